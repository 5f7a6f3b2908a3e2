#include "StagingTableModel.h"

#include "RegionalFormat.h"
#include "StagingTable.h"

#include <cmath>

StagingTableModel::StagingTableModel(StagingTable& table, QObject* parent)
    : QAbstractTableModel(parent), m_table(table)
{
    connect(&m_table, &StagingTable::reset, this, &StagingTableModel::refresh);
    connect(&m_table, &StagingTable::fieldsChanged, this, &StagingTableModel::refresh);
}

void StagingTableModel::refresh()
{
    beginResetModel();
    endResetModel();
}

int StagingTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_table.rowCount();
}

int StagingTableModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_table.fieldCount() == 0)
        return 0;
    return m_table.fieldCount() + 1; // the fields, then "Motivo"
}

bool StagingTableModel::isReasonColumn(int column) const
{
    return column == m_table.fieldCount();
}

QVariant StagingTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (isReasonColumn(index.column()))
        return role == Qt::DisplayRole ? QVariant(m_table.reasonAt(index.row())) : QVariant();
    const StagingField& field = m_table.fields().at(index.column());
    if (role == Qt::TextAlignmentRole && field.type != FieldType::Text)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (field.masked)
        return QStringLiteral("••••••");
    const QVariant value = m_table.valueAt(index.row(), index.column());
    if (field.type == FieldType::Float) {
        const double number = value.toDouble();
        return std::isnan(number) ? QString() : RegionalFormat::current().formatNumber(number);
    }
    return value;
}

QVariant StagingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (isReasonColumn(section))
        return QStringLiteral("Motivo");
    return m_table.fields().value(section).name;
}
