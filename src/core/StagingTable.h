#pragma once

#include "StagingIndexes.h"
#include "StagingRows.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariant>
#include <memory>
#include <vector>

enum class FieldType
{
    Text,
    Float,
    Integer
};

struct StagingField
{
    QString name;
    FieldType type = FieldType::Text;
    int width = 0;       // text only; 0 means the store has no such column: the text is kept whole
    bool masked = false; // a secret (an employee's password): never shown, logged or exported
};

// An in-memory table of the rows read from a workbook, ordered by its index field (stable for
// equal keys). Text assigned to a field is converted to Latin-1 and cut to the field's width
// without notice; numbers and integers read as 0 until set. A number field set to NaN holds an
// empty cell (a price left as it is); the grid and the CSV export show it empty. Locate is exact
// and uses hash indexes kept up to date, so a loader that checks every row for repeats stays
// linear.
//
// Rows are reached with a cursor, as the loaders, verifications and saves walk them:
//     for (table.first(); !table.eof(); table.next()) ... table.text(f) ...
// deleteRow() removes the current row and leaves the cursor on the one after it.
// append() starts a new row that joins the order when post() is called.
class StagingTable : public QObject
{
    Q_OBJECT

public:
    explicit StagingTable(const QString& name, QObject* parent = nullptr);
    ~StagingTable() override;

    QString name() const { return objectName(); }

    // Structure. Changing it empties the table.
    void clearFields();
    void addField(const QString& name, FieldType type, int width = 0, bool masked = false);
    void setIndexFieldName(const QString& name);
    QString indexFieldName() const;
    const QList<StagingField>& fields() const { return m_fields; }
    int fieldCount() const { return int(m_fields.size()); }
    // Position of a field; StagingError when there is none.
    int field(const QString& name) const;
    int findField(const QString& name) const; // -1 when there is none

    // Rows.
    int rowCount() const;
    bool isEmpty() const { return rowCount() == 0; }
    void emptyDataSet();
    // Replaces this table's rows with those of another table of the same fields, which is left
    // empty: a loader fills a scratch table and moves its rows over only once the load succeeded.
    // Row ids stay unique: the moved rows get ids this table never gave. StagingError when the
    // fields differ.
    void takeRowsFrom(StagingTable& other);

    // Cursor.
    void first();
    void next();
    bool eof() const;
    // Moves the cursor to the first row (in order) whose fields equal the values exactly.
    bool locate(const QStringList& fieldNames, const QVariantList& values);
    bool locate(const QString& fieldName, const QVariant& value);
    // Whether such a row exists, without moving the cursor.
    bool contains(const QStringList& fieldNames, const QVariantList& values) const;
    bool contains(const QString& fieldName, const QVariant& value) const;
    void deleteRow();

    // A posted row's identity, stable while it lives: a save that commits rows in groups
    // removes them by id once their group is committed, wherever the cursor is by then.
    using RowId = qint64;
    RowId rowId() const;
    // Removes the row if it is still there; the cursor moves on only when it stood on it.
    bool deleteRowById(RowId id);
    // Moves the cursor to the row if it is still there.
    bool moveToRowId(RowId id);

    // What travels with a row besides its fields: the workbook row it was loaded from (1 is the
    // header row) and why the tool did not save it, shown in the grid's "Motivo" column.
    void setSourceRow(int sheetRow);
    int sourceRow() const;
    int sourceRowAt(int row) const;
    void setReason(const QString& reason);
    QString reason() const;
    QString reasonAt(int row) const;

    // New rows.
    // Room for that many more rows, for a load that knows how many it brings.
    void reserve(qsizetype rows);
    void append();
    void post();
    void cancel();

    // Values of the current row (or of the row being appended).
    QString text(int field) const;
    double number(int field) const;
    qint32 integer(int field) const;
    QVariant value(int field) const;
    void setText(int field, QStringView value);
    void setText(int field, const QString& value) { setText(field, QStringView(value)); }
    void setNumber(int field, double value);
    void setInteger(int field, qint32 value);
    QString text(const QString& name) const { return text(field(name)); }
    double number(const QString& name) const { return number(field(name)); }
    qint32 integer(const QString& name) const { return integer(field(name)); }
    void setText(const QString& name, const QString& v) { setText(field(name), v); }
    void setNumber(const QString& name, double v) { setNumber(field(name), v); }
    void setInteger(const QString& name, qint32 v) { setInteger(field(name), v); }

    // Random access in order, for the grid model and exports.
    QVariant valueAt(int row, int field) const;
    QString textAt(int row, int field) const;
    // The same without a copy, for a search over every row: a text field's stored Latin-1
    // bytes (empty for another field), a number field's value.
    QByteArrayView textBytesAt(int row, int field) const;
    double numberAt(int row, int field) const;

    // While controls are disabled no change signal is sent; enabling them sends one reset,
    // so a load of many rows costs the grid one repaint.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabledControls > 0; }

Q_SIGNALS:
    // The rows changed in a way the grid must redraw from scratch.
    void reset();
    // The structure (fields) changed.
    void fieldsChanged();

private:
    using Row = StagingRows::Row;

    void changed();
    void orderKeyChanged();
    Row* current() const; // the row being appended, else the cursor's; StagingError for none
    Row* cursor() const;  // the cursor's row; null at the end
    void setCursor(Row* row);
    Row* firstMatch(const QStringList& fieldNames, const QVariantList& values) const;
    QList<int> fieldList(const QStringList& names) const;
    Row& target(int field, FieldType type) const;
    void beforeChange(Row& row, int field);
    void afterChange(Row& row, int field);
    void clearRows();

    QList<StagingField> m_fields;
    std::vector<int> m_slot; // field -> position in the row's texts or numbers
    int m_textCount = 0;
    int m_numberCount = 0;
    int m_indexField = -1;

    StagingRows m_rows;
    mutable StagingIndexes m_indexes{m_fields, m_slot, m_rows};

    mutable Row* m_current = nullptr; // cursor; null at the end
    mutable bool m_atFirst = false;   // the cursor stands on the first row, not yet looked up
    Row* m_edit = nullptr;            // row being appended
    int m_disabledControls = 0;
    bool m_changedWhileDisabled = false;
};
