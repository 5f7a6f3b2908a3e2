/*
 * Finds staging rows by exact values through hash tables keyed by the joined bytes of the searched
 * fields. find() builds the table for a list of fields at its first search; insert() and remove()
 * then keep each built table in step. This relies on both keyOf() overloads giving the same bytes
 * for the same values.
 */
#include "StagingIndexes.h"

#include "StagingTable.h"

namespace {

// Keeps neighbouring parts apart: without it "ab", "c" and "a", "bc" would share a key.
constexpr char keySeparator = '\x1f';

QByteArray numberKey(double value)
{
    // 17 significant digits tell any two different doubles apart.
    return QByteArray::number(value, 'g', 17);
}

} // namespace

StagingIndexes::StagingIndexes(const QList<StagingField>& fields, const std::vector<int>& slots,
                               const StagingRows& rows)
    : m_fields(fields), m_slots(slots), m_rows(rows)
{
}

StagingIndexes::~StagingIndexes() = default;

QByteArray StagingIndexes::keyOf(const Row* row, const QList<int>& fields) const
{
    QByteArray key;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            key += keySeparator;
        const int f = fields[i];
        // A slot counts within the row's texts or within its numbers; the field's type decides
        // which.
        const int slot = m_slots[f];
        if (m_fields.at(f).type == FieldType::Text)
            key.append(m_rows.text(row, slot));
        else
            key += numberKey(m_rows.number(row, slot));
    }
    return key;
}

QByteArray StagingIndexes::keyOf(const QList<int>& fields, const QVariantList& values) const
{
    QByteArray key;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            key += keySeparator;
        // A value missing from a short list comes back as an invalid QVariant and is keyed as
        // empty text or 0.
        const QVariant& v = values.value(i);
        switch (m_fields.at(fields[i]).type) {
        case FieldType::Text:
            key += v.toString().toLatin1();
            break;
        case FieldType::Float:
            key += numberKey(v.toDouble());
            break;
        case FieldType::Integer:
            // Rows hold their numbers as doubles, so an integer takes the same route to match
            // them.
            key += numberKey(double(v.toInt()));
            break;
        }
    }
    return key;
}

// The result points into the index, so a later insert(), remove() or clear() can invalidate it.
const std::vector<StagingIndexes::Row*>* StagingIndexes::find(const QList<int>& fields,
                                                              const QVariantList& values)
{
    Index* index = nullptr;
    for (auto& candidate : m_indexes) {
        // Lists match by order too: the same fields in another order get an index of their own.
        if (candidate->fields == fields) {
            index = candidate.get();
            break;
        }
    }
    if (!index) {
        m_indexes.push_back(std::make_unique<Index>());
        index = m_indexes.back().get();
        index->fields = fields;
        index->rows.reserve(m_rows.liveCount());
        for (Row* row : m_rows.posted()) {
            // posted() still lists deleted rows, which must not be found.
            if (!row->deleted)
                index->rows[keyOf(row, fields)].push_back(row);
        }
    }
    const auto it = index->rows.constFind(keyOf(fields, values));
    return it == index->rows.cend() || it.value().empty() ? nullptr : &it.value();
}

bool StagingIndexes::covers(int field) const
{
    for (const auto& index : m_indexes) {
        if (index->fields.contains(field))
            return true;
    }
    return false;
}

void StagingIndexes::insert(Row* row)
{
    for (auto& index : m_indexes)
        index->rows[keyOf(row, index->fields)].push_back(row);
}

// The key is worked out from the row's present values, so this has to run before an indexed value
// changes, and insert() after it; otherwise the row stays listed under its old key.
void StagingIndexes::remove(Row* row)
{
    for (auto& index : m_indexes) {
        auto it = index->rows.find(keyOf(row, index->fields));
        if (it == index->rows.end())
            continue;
        std::erase(it.value(), row);
        if (it.value().empty())
            index->rows.erase(it);
    }
}
