#include "StagingRows.h"

#include "Latin1Text.h"
#include "MemoryBlock.h"
#include "TrevasolError.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

// Blocks of 64 KiB, reached by a 32-bit offset: the offset's high half picks the block. Once the
// table has outgrown its first block, blocks are huge pages; a larger request gets a block of
// its own. A block larger than 64 KiB spans several entries of the block list.
class StagingRows::Arena
{
public:
    static constexpr int blockShift = 16;
    static constexpr quint64 blockSize = quint64(1) << blockShift;

    quint32 allocate(quint64 bytes, quint64 alignment)
    {
        quint64 offset = (m_end + alignment - 1) / alignment * alignment;
        if (offset + bytes > m_limit) {
            const bool huge = m_limit >= blockSize;
            const quint64 unit = huge ? MemoryBlock::hugePageBytes : blockSize;
            const quint64 size = std::max(unit, (bytes + unit - 1) / unit * unit);
            offset = quint64(m_starts.size()) << blockShift;
            if (offset + size > (quint64(1) << 32))
                throw StagingError(QStringLiteral("La tabla de carga excede 4 GB."));
            m_blocks.push_back(MemoryBlock::allocate<char>(qint64(size), huge));
            for (quint64 part = 0; part < size; part += blockSize)
                m_starts.push_back(m_blocks.back().get() + part);
            m_limit = offset + size;
        }
        m_end = offset + bytes;
        return quint32(offset);
    }

    // Frees the last allocation, which began at offset.
    void giveBack(quint32 offset) { m_end = offset; }

    char* at(quint32 offset) const
    {
        return m_starts[offset >> blockShift] + (offset & (blockSize - 1));
    }

private:
    std::vector<MemoryBlock::Block<char>> m_blocks;
    std::vector<char*> m_starts; // where each 64 KiB of the offsets begins
    quint64 m_end = 0;
    quint64 m_limit = 0;
};

StagingRows::StagingRows() : m_arena(std::make_unique<Arena>()), m_reasons(1) {}

StagingRows::~StagingRows() = default;

void StagingRows::reset(int textCount, int numberCount)
{
    m_arena = std::make_unique<Arena>();
    m_textCount = textCount;
    m_numberCount = numberCount;
    m_lastTexts.assign(size_t(textCount), TextSlot{});
    m_reasons.assign(1, QString());
    m_posted.clear();
    m_order.clear();
    m_tree.clear();
    m_orderDirty = false;
    m_deleted = 0;
    m_live = 0;
}

void StagingRows::reserve(qsizetype rows)
{
    m_posted.reserve(m_posted.size() + size_t(std::max<qsizetype>(rows, 0)));
}

void StagingRows::setOrderKey(int slot, bool text)
{
    m_keySlot = slot;
    m_keyIsText = text;
    m_orderDirty = true;
}

StagingRows::Row* StagingRows::newRow()
{
    static_assert(sizeof(Row) % alignof(double) == 0 && sizeof(TextSlot) == 8);
    const quint64 bytes = sizeof(Row) + sizeof(TextSlot) * quint64(m_textCount) +
                          sizeof(double) * quint64(m_numberCount);
    Row* row = new (m_arena->at(m_arena->allocate(bytes, alignof(Row)))) Row;
    std::uninitialized_default_construct_n(texts(row), m_textCount);
    std::uninitialized_fill_n(numbers(row), m_numberCount, 0.0);
    return row;
}

void StagingRows::post(Row* row)
{
    row->sequence = m_nextSequence++;
    // The row joins the order when the order is next needed: a load that is never walked
    // never builds it.
    m_posted.push_back(row);
    m_orderDirty = true;
    ++m_live;
}

StagingRows::Row* StagingRows::remove(Row* row)
{
    ensureOrdered();
    row->deleted = true;
    ++m_deleted;
    --m_live;
    for (int i = row->position + 1; i < int(m_tree.size()); i += i & -i)
        m_tree[i] -= 1;
    // The rank is taken before at() may compact the order and move the positions.
    return at(liveUpTo(row));
}

// ---- order --------------------------------------------------------------------------------

bool StagingRows::lessInOrder(const Row* a, const Row* b) const
{
    if (m_keySlot >= 0) {
        if (m_keyIsText) {
            const int c = text(a, m_keySlot).compare(text(b, m_keySlot));
            if (c != 0)
                return c < 0;
        } else if (number(a, m_keySlot) != number(b, m_keySlot)) {
            return number(a, m_keySlot) < number(b, m_keySlot);
        }
    }
    return a->sequence < b->sequence; // stable for equal keys
}

void StagingRows::sortOrder() const
{
    if (m_keySlot < 0 || !m_keyIsText) {
        std::sort(m_order.begin(), m_order.end(),
                  [this](const Row* a, const Row* b) { return lessInOrder(a, b); });
        return;
    }
    // Text keys sorted beside their rows: a comparison reads two keys, not two rows and the
    // arena. The order is lessInOrder's (bytes as unsigned, then the sequence).
    struct Keyed
    {
        std::string_view key;
        qint64 sequence;
        Row* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(m_order.size());
    for (Row* row : m_order) {
        const QByteArrayView key = text(row, m_keySlot);
        keyed.push_back({std::string_view(key.data(), size_t(key.size())), row->sequence, row});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        const int c = a.key.compare(b.key);
        return c != 0 ? c < 0 : a.sequence < b.sequence;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        m_order[i] = keyed[i].row;
}

void StagingRows::ensureOrdered() const
{
    if (!m_orderDirty && m_deleted * 2 <= int(m_order.size()))
        return;
    // The order holds the rows posted before it was last built (deleted ones were all in it
    // when they were deleted); the later ones join it at its end.
    m_order.insert(m_order.end(), m_posted.begin() + qsizetype(m_order.size()), m_posted.end());
    if (m_deleted > 0) {
        std::erase_if(m_order, [](const Row* r) { return r->deleted; });
        auto& posted = const_cast<RowList&>(m_posted);
        std::erase_if(posted, [](const Row* r) { return r->deleted; });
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

StagingRows::Row* StagingRows::at(int position) const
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

int StagingRows::liveUpTo(const Row* row) const
{
    int live = 0;
    for (int i = row->position + 1; i > 0; i -= i & -i)
        live += m_tree[i];
    return live;
}

StagingRows::Row* StagingRows::after(const Row* row) const
{
    ensureOrdered();
    return at(liveUpTo(row));
}

StagingRows::Row* StagingRows::byId(qint64 sequence) const
{
    ensureOrdered();
    // Posted rows stay in the order of their sequence, compaction included.
    const auto it =
        std::lower_bound(m_posted.begin(), m_posted.end(), sequence,
                         [](const Row* row, qint64 wanted) { return row->sequence < wanted; });
    if (it == m_posted.end() || (*it)->sequence != sequence || (*it)->deleted)
        return nullptr;
    return *it;
}

// ---- values -------------------------------------------------------------------------------

QByteArrayView StagingRows::text(const Row* row, int slot) const
{
    const TextSlot& t = texts(row)[slot];
    if (t.size == 0)
        return {};
    return {m_arena->at(t.offset), qsizetype(t.size)};
}

void StagingRows::setText(Row* row, int slot, QStringView text, int width)
{
    if (width > 0 && text.size() > width)
        text = text.first(width);
    TextSlot& t = texts(row)[slot];
    t = TextSlot{};
    if (text.isEmpty())
        return;
    const quint32 offset = m_arena->allocate(quint64(text.size()), 1);
    const char* out = Latin1Text::write(text, m_arena->at(offset));
    t = TextSlot{offset, quint32(text.size())};
    // A column's text often repeats the one above it (a group, a unit, a flag): the row then
    // shares those bytes and gives the new ones back. Texts are never written over, so sharing
    // is safe.
    TextSlot& last = m_lastTexts[size_t(slot)];
    if (last.size == t.size && std::memcmp(m_arena->at(last.offset), out - t.size, t.size) == 0) {
        m_arena->giveBack(offset);
        t = last;
    }
    last = t;
}

QString StagingRows::reason(const Row* row) const
{
    return m_reasons[row->reason];
}

void StagingRows::setReason(Row* row, const QString& reason)
{
    if (row->reason == 0) {
        row->reason = quint32(m_reasons.size());
        m_reasons.push_back(reason);
    } else {
        m_reasons[row->reason] = reason;
    }
}

void StagingRows::takeFrom(StagingRows& other)
{
    const qint64 firstSequence = m_nextSequence;
    for (Row* row : other.m_posted)
        row->sequence += firstSequence;
    m_nextSequence += other.m_nextSequence;
    m_arena = std::move(other.m_arena);
    m_textCount = other.m_textCount;
    m_numberCount = other.m_numberCount;
    m_lastTexts = std::move(other.m_lastTexts);
    m_reasons = std::move(other.m_reasons);
    m_posted = std::move(other.m_posted);
    m_order = std::move(other.m_order);
    m_tree = std::move(other.m_tree);
    m_orderDirty = other.m_orderDirty;
    m_deleted = other.m_deleted;
    m_live = other.m_live;
    other.reset(m_textCount, m_numberCount);
}
