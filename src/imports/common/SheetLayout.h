#pragma once

#include "ColumnLayout.h"

#include <QList>
#include <QString>
#include <QStringList>

class ImportSession;
class StagingTable;

// How a workbook cell becomes a staged value.
enum class CellRule
{
    Text,          // trimmed text
    NumberOrZero,  // decimal number in the regional format; 0 when it does not read
    WholeOrZero,   // whole number; 0 when it does not read (a fraction included)
    WholeRequired, // whole number; anything else stops the load
    // Decimal number in the regional format, read before the row's repeat test; anything else
    // (an empty cell included) stops the load with a SheetCellError naming the cell.
    NumberRequired,
    // Decimal number; an empty cell is 0 and anything else that does not read stops the load.
    NumberOrBlank,
    // Decimal number; 0 when it does not read, and a cell that held something unreadable gets a
    // log line naming its row and column, so the value the store receives is no surprise.
    NumberOrZeroLogged
};

struct LayoutColumn
{
    ColumnSpec spec;
    CellRule rule = CellRule::Text;
    bool masked = false; // a secret: the grid, the log and exports never show it
    // A key, description, name used for look-ups, login or password: cut to the store's width
    // it would be other data, so a longer value drops the row instead.
    bool identifying = false;
};

// A trimmed text column as wide as the store column table.column.
LayoutColumn textColumn(const char* header, const char* sample, const char* field,
                        const QString& table, const char* column);
// A number column, read by rule.
LayoutColumn numberColumn(const char* header, const char* sample, const char* field, FieldType type,
                          CellRule rule);

// The same column with its header note (UTF-8) and its drop-down list.
LayoutColumn withNote(LayoutColumn column, const char* note,
                      ChoiceSource choices = ChoiceSource::None,
                      ChoiceRule rule = ChoiceRule::OnlyListed);
// The same column, marked as a secret.
LayoutColumn secretColumn(LayoutColumn column);
// The same column, marked as identifying.
LayoutColumn identifyingColumn(LayoutColumn column);

// The workbook layout of one kind of record, declared once: it builds the staging
// table, writes the template and checks a workbook's width.
struct SheetLayout
{
    QString sheetName;
    QString templateFile;
    QString indexField;
    QList<LayoutColumn> columns;
    // Template rows after the one made of each column's sample.
    QList<QStringList> extraSamples;

    int columnCount() const { return int(columns.size()); }
    // Position (from 0) of the column that fills a staging field; -1 when there is none.
    int columnOf(const QString& field) const;

    // Adds one field per column, text widths from the store, then sets the index field.
    void buildStaging(StagingTable& table, ImportSession& session) const;
    // Header row with its notes, sample rows and the drop-down lists read from the session's
    // store, beside the executable; returns the full path.
    QString writeTemplate(ImportSession& session) const;
    // Whether the last used column of the workbook's first sheet is the layout's last.
    bool matchesColumns(const QString& path) const;
};
