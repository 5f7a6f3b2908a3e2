#include "StagingTable.h"

#include "TrevasolError.h"

#include <QHash>
#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

// A row and its values live in one block: a load of 100,000 rows allocates and frees one block
// per row (and one per text) instead of three.
struct StagingTable::Row
{
    QByteArray* texts = nullptr; // textCount of them, after the row in its block
    double* numbers = nullptr;   // after the texts
    int textCount = 0;
    qint64 sequence = 0;
    int sourceRow = 0;
    QString reason;
    int position = -1; // in m_order, valid while the order is clean
    bool deleted = false;
};

namespace {

constexpr size_t alignedUp(size_t offset, size_t alignment)
{
    return (offset + alignment - 1) / alignment * alignment;
}

} // namespace

void StagingTable::RowDeleter::operator()(Row* row) const
{
    std::destroy_n(row->texts, row->textCount);
    row->~Row();
    ::operator delete(row);
}

StagingTable::RowPtr StagingTable::newRow() const
{
    const size_t textsAt = alignedUp(sizeof(Row), alignof(QByteArray));
    const size_t numbersAt =
        alignedUp(textsAt + sizeof(QByteArray) * size_t(m_textCount), alignof(double));
    static_assert(alignof(Row) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ &&
                  alignof(QByteArray) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    char* block =
        static_cast<char*>(::operator new(numbersAt + sizeof(double) * size_t(m_numberCount)));
    RowPtr row(new (block) Row);
    row->texts = reinterpret_cast<QByteArray*>(block + textsAt);
    std::uninitialized_default_construct_n(row->texts, m_textCount);
    row->textCount = m_textCount;
    row->numbers = reinterpret_cast<double*>(block + numbersAt);
    std::uninitialized_fill_n(row->numbers, m_numberCount, 0.0);
    return row;
}

struct StagingTable::Index
{
    QList<int> fields;
    QHash<QByteArray, std::vector<Row*>> rows;
};

namespace {

constexpr char keySeparator = '\x1f';

QByteArray toLatin1Cut(const QString& text, int width)
{
    QByteArray bytes = text.toLatin1();
    if (width > 0 && bytes.size() > width)
        bytes.truncate(width);
    return bytes;
}

QByteArray numberKey(double value)
{
    return QByteArray::number(value, 'g', 17);
}

} // namespace

StagingTable::StagingTable(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

StagingTable::~StagingTable() = default;

// ---- structure ----------------------------------------------------------------------------

void StagingTable::clearFields()
{
    clearRows();
    m_fields.clear();
    m_slot.clear();
    m_textCount = m_numberCount = 0;
    m_indexField = -1;
    Q_EMIT fieldsChanged();
}

void StagingTable::addField(const QString& name, FieldType type, int width, bool masked)
{
    clearRows();
    m_fields.append(StagingField{name, type, type == FieldType::Text ? width : 0, masked});
    m_slot.push_back(type == FieldType::Text ? m_textCount++ : m_numberCount++);
    Q_EMIT fieldsChanged();
}

void StagingTable::setIndexFieldName(const QString& name)
{
    m_indexField = field(name);
    m_orderDirty = true;
    changed();
}

QString StagingTable::indexFieldName() const
{
    return m_indexField < 0 ? QString() : m_fields.at(m_indexField).name;
}

int StagingTable::findField(const QString& name) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields.at(i).name == name)
            return i;
    }
    return -1;
}

int StagingTable::field(const QString& name) const
{
    const int i = findField(name);
    if (i < 0)
        throw StagingError(QStringLiteral("%1: no existe el campo '%2'").arg(objectName(), name));
    return i;
}

// ---- rows ---------------------------------------------------------------------------------

int StagingTable::rowCount() const
{
    return m_live;
}

void StagingTable::clearRows()
{
    m_storage.clear();
    m_order.clear();
    m_tree.clear();
    m_indexes.clear();
    m_orderDirty = false;
    m_deleted = 0;
    m_live = 0;
    m_current = nullptr;
    m_edit.reset();
}

void StagingTable::emptyDataSet()
{
    clearRows();
    changed();
}

void StagingTable::takeRowsFrom(StagingTable& other)
{
    bool sameFields = other.m_fields.size() == m_fields.size();
    for (int f = 0; sameFields && f < m_fields.size(); ++f) {
        sameFields = other.m_fields[f].type == m_fields[f].type &&
                     other.m_fields[f].width == m_fields[f].width;
    }
    if (!sameFields || other.m_indexField != m_indexField || other.m_edit)
        throw StagingError(QStringLiteral("%1: las filas de %2 no tienen los mismos campos")
                               .arg(objectName(), other.objectName()));
    clearRows();
    for (const RowPtr& row : other.m_storage)
        row->sequence += m_nextSequence;
    m_nextSequence += other.m_nextSequence;
    m_storage = std::move(other.m_storage);
    m_order = std::move(other.m_order);
    m_tree = std::move(other.m_tree);
    m_indexes = std::move(other.m_indexes);
    m_orderDirty = other.m_orderDirty;
    m_deleted = other.m_deleted;
    m_live = other.m_live;
    other.clearRows();
    other.changed();
    first();
    changed();
}

void StagingTable::changed()
{
    if (m_disabledControls > 0)
        m_changedWhileDisabled = true;
    else
        Q_EMIT reset();
}

void StagingTable::disableControls()
{
    ++m_disabledControls;
}

void StagingTable::enableControls()
{
    if (m_disabledControls == 0 || --m_disabledControls > 0)
        return;
    if (m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        Q_EMIT reset();
    }
}

// ---- order --------------------------------------------------------------------------------

bool StagingTable::lessInOrder(const Row* a, const Row* b) const
{
    if (m_indexField >= 0) {
        const int slot = m_slot[m_indexField];
        if (m_fields.at(m_indexField).type == FieldType::Text) {
            const int c = a->texts[slot].compare(b->texts[slot]);
            if (c != 0)
                return c < 0;
        } else if (a->numbers[slot] != b->numbers[slot]) {
            return a->numbers[slot] < b->numbers[slot];
        }
    }
    return a->sequence < b->sequence; // stable for equal keys
}

void StagingTable::sortOrder() const
{
    if (m_indexField < 0 || m_fields.at(m_indexField).type != FieldType::Text) {
        std::sort(m_order.begin(), m_order.end(),
                  [this](const Row* a, const Row* b) { return lessInOrder(a, b); });
        return;
    }
    // Text keys sorted beside their rows: a comparison reads two keys, not two rows and their
    // texts. The order is lessInOrder's (bytes as unsigned, then the sequence).
    struct Keyed
    {
        std::string_view key;
        qint64 sequence;
        Row* row;
    };
    const int slot = m_slot[m_indexField];
    std::vector<Keyed> keyed;
    keyed.reserve(m_order.size());
    for (Row* row : m_order) {
        const QByteArray& key = row->texts[slot];
        keyed.push_back(
            {std::string_view(key.constData(), size_t(key.size())), row->sequence, row});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.sequence < b.sequence;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_order[i] = keyed[i].row;
}

// Sorting happens lazily, when somebody walks the rows: a load that posts thousands of rows
// sorts once instead of shifting the order at every post. Deleted rows linger as tombstones
// (counted out by the Fenwick tree) until they outnumber the live ones.
void StagingTable::ensureOrdered() const
{
    if (!m_orderDirty && m_deleted * 2 <= int(m_order.size()))
        return;
    if (m_deleted > 0) {
        std::erase_if(m_order, [](const Row* r) { return r->deleted; });
        auto& storage = const_cast<std::vector<RowPtr>&>(m_storage);
        std::erase_if(storage, [](const RowPtr& r) { return r->deleted; });
        m_deleted = 0;
    }
    if (m_orderDirty) {
        sortOrder();
        m_orderDirty = false;
    }
    const int n = int(m_order.size());
    m_tree.assign(n + 1, 0);
    for (int i = 0; i < n; ++i) {
        m_order[i]->position = i;
        // Linear Fenwick build: every row is live after compaction.
        m_tree[i + 1] += 1;
        const int parent = (i + 1) + ((i + 1) & -(i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i + 1];
    }
}

StagingTable::Row* StagingTable::rowAtPosition(int position) const
{
    if (position < 0 || position >= m_live)
        return nullptr;
    ensureOrdered();
    // Fenwick descent to the (position + 1)-th live row.
    int index = 0;
    int remaining = position + 1;
    int step = 1;
    while (step * 2 <= int(m_order.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = index + step;
        if (next <= int(m_order.size()) && m_tree[next] < remaining) {
            index = next;
            remaining -= m_tree[next];
        }
    }
    return m_order[index];
}

StagingTable::Row* StagingTable::nextLive(int position) const
{
    // Number of live rows before position, then the row that follows them.
    int before = 0;
    for (int i = position; i > 0; i -= i & -i)
        before += m_tree[i];
    return rowAtPosition(before);
}

// ---- cursor -------------------------------------------------------------------------------

void StagingTable::first()
{
    m_current = rowAtPosition(0);
}

void StagingTable::next()
{
    if (!m_current)
        return;
    ensureOrdered();
    m_current = nextLive(m_current->position + 1);
}

bool StagingTable::eof() const
{
    return m_current == nullptr;
}

void StagingTable::deleteRow()
{
    if (!m_current)
        return;
    ensureOrdered();
    Row* row = m_current;
    indexRemove(row);
    row->deleted = true;
    ++m_deleted;
    --m_live;
    for (int i = row->position + 1; i < int(m_tree.size()); i += i & -i)
        m_tree[i] -= 1;
    m_current = nextLive(row->position + 1);
    changed();
}

StagingTable::RowId StagingTable::rowId() const
{
    if (!m_current)
        throw StagingError(QStringLiteral("%1: no hay registro actual").arg(objectName()));
    return m_current->sequence;
}

bool StagingTable::deleteRowById(RowId id)
{
    ensureOrdered();
    // Storage keeps posted rows in the order of their sequence, compaction included.
    const auto it =
        std::lower_bound(m_storage.begin(), m_storage.end(), id,
                         [](const RowPtr& row, RowId wanted) { return row->sequence < wanted; });
    if (it == m_storage.end() || (*it)->sequence != id || (*it)->deleted)
        return false;
    Row* row = it->get();
    const bool wasCurrent = row == m_current;
    indexRemove(row);
    row->deleted = true;
    ++m_deleted;
    --m_live;
    for (int i = row->position + 1; i < int(m_tree.size()); i += i & -i)
        m_tree[i] -= 1;
    if (wasCurrent)
        m_current = nextLive(row->position + 1);
    changed();
    return true;
}

void StagingTable::setSourceRow(int sheetRow)
{
    Row* row = m_edit ? m_edit.get() : m_current;
    if (!row)
        throw StagingError(QStringLiteral("%1: no hay registro actual").arg(objectName()));
    row->sourceRow = sheetRow;
}

int StagingTable::sourceRow() const
{
    const Row* row = m_edit ? m_edit.get() : m_current;
    return row ? row->sourceRow : 0;
}

int StagingTable::sourceRowAt(int row) const
{
    const Row* r = rowAtPosition(row);
    return r ? r->sourceRow : 0;
}

void StagingTable::setReason(const QString& reason)
{
    Row* row = m_edit ? m_edit.get() : m_current;
    if (!row)
        throw StagingError(QStringLiteral("%1: no hay registro actual").arg(objectName()));
    row->reason = reason;
    changed();
}

QString StagingTable::reason() const
{
    const Row* row = m_edit ? m_edit.get() : m_current;
    return row ? row->reason : QString();
}

QString StagingTable::reasonAt(int row) const
{
    const Row* r = rowAtPosition(row);
    return r ? r->reason : QString();
}

// ---- locate -------------------------------------------------------------------------------

QList<int> StagingTable::fieldList(const QStringList& names) const
{
    QList<int> list;
    list.reserve(names.size());
    for (const QString& name : names)
        list.append(field(name));
    return list;
}

QByteArray StagingTable::keyOf(const Row* row, const QList<int>& fields) const
{
    QByteArray key;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            key += keySeparator;
        const int f = fields[i];
        const int slot = m_slot[f];
        key += m_fields.at(f).type == FieldType::Text ? row->texts[slot]
                                                      : numberKey(row->numbers[slot]);
    }
    return key;
}

// Search values are compared as given, not cut to the field's width.
QByteArray StagingTable::keyOf(const QList<int>& fields, const QVariantList& values) const
{
    QByteArray key;
    for (int i = 0; i < fields.size(); ++i) {
        if (i > 0)
            key += keySeparator;
        const QVariant& v = values.value(i);
        switch (m_fields.at(fields[i]).type) {
        case FieldType::Text:
            key += v.toString().toLatin1();
            break;
        case FieldType::Float:
            key += numberKey(v.toDouble());
            break;
        case FieldType::Integer:
            key += numberKey(double(v.toInt()));
            break;
        }
    }
    return key;
}

StagingTable::Index& StagingTable::indexFor(const QList<int>& fields) const
{
    for (auto& index : m_indexes) {
        if (index->fields == fields)
            return *index;
    }
    auto index = std::make_unique<Index>();
    index->fields = fields;
    index->rows.reserve(m_live);
    for (Row* row : m_order) {
        if (!row->deleted)
            index->rows[keyOf(row, fields)].push_back(row);
    }
    m_indexes.push_back(std::move(index));
    return *m_indexes.back();
}

void StagingTable::indexInsert(Row* row) const
{
    for (auto& index : m_indexes)
        index->rows[keyOf(row, index->fields)].push_back(row);
}

void StagingTable::indexRemove(Row* row) const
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

StagingTable::Row* StagingTable::firstMatch(const QStringList& fieldNames,
                                            const QVariantList& values) const
{
    const QList<int> fields = fieldList(fieldNames);
    const Index& index = indexFor(fields);
    const auto it = index.rows.constFind(keyOf(fields, values));
    if (it == index.rows.cend() || it.value().empty())
        return nullptr;
    const auto& candidates = it.value();
    return *std::min_element(candidates.begin(), candidates.end(),
                             [this](const Row* a, const Row* b) { return lessInOrder(a, b); });
}

bool StagingTable::locate(const QStringList& fieldNames, const QVariantList& values)
{
    Row* row = firstMatch(fieldNames, values);
    if (row)
        m_current = row;
    return row != nullptr;
}

bool StagingTable::locate(const QString& fieldName, const QVariant& value)
{
    return locate(QStringList{fieldName}, QVariantList{value});
}

bool StagingTable::contains(const QStringList& fieldNames, const QVariantList& values) const
{
    return firstMatch(fieldNames, values) != nullptr;
}

bool StagingTable::contains(const QString& fieldName, const QVariant& value) const
{
    return contains(QStringList{fieldName}, QVariantList{value});
}

// ---- new rows -----------------------------------------------------------------------------

void StagingTable::append()
{
    m_edit = newRow();
}

void StagingTable::post()
{
    if (!m_edit)
        return;
    Row* row = m_edit.get();
    row->sequence = m_nextSequence++;
    row->position = int(m_order.size());
    m_storage.push_back(std::move(m_edit));
    m_order.push_back(row);
    m_tree.push_back(0); // rebuilt when the order is next needed
    m_orderDirty = true;
    ++m_live;
    indexInsert(row);
    m_current = row;
    changed();
}

void StagingTable::cancel()
{
    m_edit.reset();
}

// ---- values -------------------------------------------------------------------------------

StagingTable::Row& StagingTable::target(int field, FieldType type) const
{
    if (field < 0 || field >= m_fields.size())
        throw StagingError(
            QStringLiteral("%1: campo %2 fuera de rango").arg(objectName()).arg(field));
    const bool textField = m_fields.at(field).type == FieldType::Text;
    if (textField != (type == FieldType::Text))
        throw StagingError(QStringLiteral("%1: el campo '%2' es de otro tipo")
                               .arg(objectName(), m_fields.at(field).name));
    Row* row = m_edit ? m_edit.get() : m_current;
    if (!row)
        throw StagingError(QStringLiteral("%1: no hay registro actual").arg(objectName()));
    return *row;
}

QString StagingTable::text(int field) const
{
    if (field >= 0 && field < m_fields.size() && m_fields.at(field).type != FieldType::Text) {
        const double n = number(field);
        return m_fields.at(field).type == FieldType::Integer ? QString::number(qint64(n))
                                                             : QString::number(n, 'g', 15);
    }
    return QString::fromLatin1(target(field, FieldType::Text).texts[m_slot[field]]);
}

double StagingTable::number(int field) const
{
    return target(field, FieldType::Float).numbers[m_slot[field]];
}

qint32 StagingTable::integer(int field) const
{
    return qint32(number(field));
}

QVariant StagingTable::value(int field) const
{
    switch (m_fields.value(field).type) {
    case FieldType::Text:
        return text(field);
    case FieldType::Float:
        return number(field);
    case FieldType::Integer:
        return integer(field);
    }
    return {};
}

void StagingTable::beforeChange(Row& row, int field)
{
    if (&row == m_edit.get())
        return;
    for (auto& index : m_indexes) {
        if (index->fields.contains(field)) {
            indexRemove(&row);
            break;
        }
    }
}

void StagingTable::afterChange(Row& row, int field)
{
    if (&row == m_edit.get())
        return;
    bool indexed = false;
    for (auto& index : m_indexes)
        indexed = indexed || index->fields.contains(field);
    if (indexed)
        indexInsert(&row);
    if (field == m_indexField)
        m_orderDirty = true;
    changed();
}

void StagingTable::setText(int field, const QString& value)
{
    Row& row = target(field, FieldType::Text);
    beforeChange(row, field);
    row.texts[m_slot[field]] = toLatin1Cut(value, m_fields.at(field).width);
    afterChange(row, field);
}

void StagingTable::setNumber(int field, double value)
{
    Row& row = target(field, FieldType::Float);
    beforeChange(row, field);
    row.numbers[m_slot[field]] =
        m_fields.at(field).type == FieldType::Integer ? double(qint32(value)) : value;
    afterChange(row, field);
}

void StagingTable::setInteger(int field, qint32 value)
{
    setNumber(field, double(value));
}

// ---- random access ------------------------------------------------------------------------

QVariant StagingTable::valueAt(int row, int field) const
{
    const Row* r = rowAtPosition(row);
    if (!r || field < 0 || field >= m_fields.size())
        return {};
    const int slot = m_slot[field];
    switch (m_fields.at(field).type) {
    case FieldType::Text:
        return QString::fromLatin1(r->texts[slot]);
    case FieldType::Float:
        return r->numbers[slot];
    case FieldType::Integer:
        return qint32(r->numbers[slot]);
    }
    return {};
}

QString StagingTable::textAt(int row, int field) const
{
    return valueAt(row, field).toString();
}
