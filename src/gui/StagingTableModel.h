#pragma once

#include <QAbstractTableModel>
#include <QList>

class StagingTable;

// Shows a staging table in a read-only grid. It follows the table's reset signal, so a load
// that disables the table's controls costs the grid one repaint, not one per row. Masked
// columns show a fixed mask instead of their text. A last column, "Motivo", shows why a row
// still staged was not saved. The row headers are the rows' numbers in the workbook, and a
// filter narrows the grid to the rows holding a text in any column.
class StagingTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit StagingTableModel(StagingTable& table, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Shows only the rows with text in some column's shown value, whatever its case; an empty
    // text shows every row. Kept across the table's changes.
    void setFilterText(const QString& text);
    const QString& filterText() const { return m_filter; }
    // Every staged row, whether the filter shows it or not.
    int stagedRowCount() const;

Q_SIGNALS:
    // The rows shown changed: a new load, a step, or the filter.
    void rowsShownChanged();

private:
    void refresh();
    void applyFilter();
    bool isReasonColumn(int column) const;
    // The staged row behind a grid row.
    int stagedRow(int row) const;
    QString shownText(int row, int column) const;

    StagingTable& m_table;
    QString m_filter;
    QList<int> m_shown; // the staged rows the filter lets through, while there is a filter
};
