#include "StagingTableModel.h"

#include "RegionalFormat.h"
#include "StagingTable.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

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

namespace {

// Latin-1 case folding, as the staging table stores its texts.
struct Latin1Fold
{
    unsigned char map[256];
    Latin1Fold()
    {
        for (int c = 0; c < 256; ++c)
            map[c] = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)
                         ? static_cast<unsigned char>(c + 32)
                         : static_cast<unsigned char>(c);
    }
};

const Latin1Fold& latin1Fold()
{
    static const Latin1Fold fold;
    return fold;
}

// Whether text holds needle (folded already), whatever the case; no copy of the text.
bool containsFolded(QByteArrayView text, QByteArrayView needle)
{
    const qsizetype n = needle.size();
    if (n == 0 || text.size() < n)
        return n == 0;
    const unsigned char* map = latin1Fold().map;
    const auto* h = reinterpret_cast<const unsigned char*>(text.data());
    const auto* k = reinterpret_cast<const unsigned char*>(needle.data());
    for (qsizetype i = 0, last = text.size() - n; i <= last; ++i) {
        if (map[h[i]] != k[0])
            continue;
        qsizetype j = 1;
        while (j < n && map[h[i + j]] == k[j])
            ++j;
        if (j == n)
            return true;
    }
    return false;
}

} // namespace

void StagingTableModel::applyFilter()
{
    m_shown.clear();
    if (m_filter.isEmpty())
        return;
    // The texts are searched in the table's own Latin-1 bytes, with no copy: a search over
    // 100,000 rows must take a moment, not seconds. A text that Latin-1 cannot hold can only be
    // in a reason. Numbers are formatted only for a search that could be part of one, each
    // value once.
    const bool latin1 =
        std::all_of(m_filter.cbegin(), m_filter.cend(), [](QChar c) { return c.unicode() < 256; });
    QByteArray needle = m_filter.toLatin1();
    for (char& c : needle)
        c = char(latin1Fold().map[static_cast<unsigned char>(c)]);
    // A shown number is digits, a sign and a decimal separator: any other character rules
    // every number out.
    const bool numeric = std::all_of(m_filter.cbegin(), m_filter.cend(), [](QChar c) {
        return c.isDigit() || c == u'-' || c == u'.' || c == u',';
    });
    QList<int> texts, numbers;
    for (int field = 0; field < m_table.fieldCount(); ++field) {
        const StagingField& f = m_table.fields().at(field);
        if (f.masked)
            continue;
        if (f.type == FieldType::Text && latin1)
            texts << field;
        else if (f.type != FieldType::Text && numeric && latin1)
            numbers << field;
    }
    QHash<double, bool> numberMatches; // by value: whether its shown text holds the search
    // A column often repeats its value from row to row (a tax rate, a zero): that costs no
    // look-up at all.
    struct Last
    {
        double value = std::numeric_limits<double>::quiet_NaN();
        bool found = false;
    };
    std::vector<Last> last(size_t(m_table.fieldCount()));
    const auto numberMatch = [&](int row, int field) {
        const double value = m_table.numberAt(row, field);
        if (std::isnan(value))
            return false;
        Last& previous = last[size_t(field)];
        if (value == previous.value)
            return previous.found;
        const auto known = numberMatches.constFind(value);
        const bool found =
            known != numberMatches.cend()
                ? *known
                : *numberMatches.insert(value, containsFolded(shownText(row, field).toLatin1(),
                                                              QByteArrayView(needle)));
        previous = {value, found};
        return found;
    };
    const int rows = m_table.rowCount();
    for (int row = 0; row < rows; ++row) {
        bool found = false;
        for (qsizetype i = 0; !found && i < texts.size(); ++i)
            found = containsFolded(m_table.textBytesAt(row, texts[i]), needle);
        for (qsizetype i = 0; !found && i < numbers.size(); ++i)
            found = numberMatch(row, numbers[i]);
        if (!found) {
            const QString reason = m_table.reasonAt(row);
            found = !reason.isEmpty() && reason.contains(m_filter, Qt::CaseInsensitive);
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
