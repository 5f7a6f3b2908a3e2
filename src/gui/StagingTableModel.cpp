#include "StagingTableModel.h"

#include "RegionalFormat.h"
#include "StagingTable.h"

#include <algorithm>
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
    applyFilter();
    endResetModel();
    Q_EMIT rowsShownChanged();
}

void StagingTableModel::setFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    refresh();
}

void StagingTableModel::applyFilter()
{
    m_shown.clear();
    if (m_filter.isEmpty())
        return;
    // Numbers are formatted only for a text that could be part of one: most searches are for
    // a name, and formatting every number of 100,000 rows would cost more than the search.
    const bool numeric =
        std::any_of(m_filter.cbegin(), m_filter.cend(), [](QChar c) { return c.isDigit(); });
    const QList<StagingField>& fields = m_table.fields();
    const int rows = m_table.rowCount();
    for (int row = 0; row < rows; ++row) {
        bool found = m_table.reasonAt(row).contains(m_filter, Qt::CaseInsensitive);
        for (int field = 0; !found && field < fields.size(); ++field) {
            const StagingField& f = fields.at(field);
            if (f.masked || (f.type != FieldType::Text && !numeric))
                continue;
            found = (f.type == FieldType::Text ? m_table.textAt(row, field) : shownText(row, field))
                        .contains(m_filter, Qt::CaseInsensitive);
        }
        if (found)
            m_shown.append(row);
    }
}

int StagingTableModel::stagedRow(int row) const
{
    // A save takes rows out as it goes and the grid may paint before the table's reset.
    const int staged = m_filter.isEmpty() ? row : m_shown.value(row, -1);
    return staged < m_table.rowCount() ? staged : -1;
}

int StagingTableModel::stagedRowCount() const
{
    return m_table.rowCount();
}

int StagingTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return m_filter.isEmpty() ? m_table.rowCount() : int(m_shown.size());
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

QString StagingTableModel::shownText(int row, int column) const
{
    if (isReasonColumn(column))
        return m_table.reasonAt(row);
    const StagingField& field = m_table.fields().at(column);
    if (field.masked)
        return QStringLiteral("••••••");
    const QVariant value = m_table.valueAt(row, column);
    if (field.type == FieldType::Float) {
        const double number = value.toDouble();
        return std::isnan(number) ? QString() : RegionalFormat::current().formatNumber(number);
    }
    return value.toString();
}

QVariant StagingTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = stagedRow(index.row());
    if (row < 0)
        return {};
    if (role == Qt::DisplayRole)
        return shownText(row, index.column());
    if (role == Qt::TextAlignmentRole && !isReasonColumn(index.column()) &&
        m_table.fields().at(index.column()).type != FieldType::Text)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant StagingTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole && (role != Qt::ToolTipRole || orientation == Qt::Vertical))
        return {};
    if (orientation == Qt::Vertical) {
        // The row's number in the workbook, as the operator finds it there.
        const int row = stagedRow(section);
        const int sheetRow = row < 0 ? 0 : m_table.sourceRowAt(row);
        return sheetRow > 0 ? sheetRow : section + 1;
    }
    if (isReasonColumn(section))
        return QStringLiteral("Motivo");
    return m_table.fields().value(section).name;
}
