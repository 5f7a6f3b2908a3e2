#pragma once

#include <QAbstractTableModel>

class StagingTable;

// Shows a staging table in a read-only grid. It follows the table's reset signal, so a load
// that disables the table's controls costs the grid one repaint, not one per row. Masked
// columns show a fixed mask instead of their text. A last column, "Motivo", shows why a row
// still staged was not saved.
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

private:
    void refresh();
    bool isReasonColumn(int column) const;

    StagingTable& m_table;
};
