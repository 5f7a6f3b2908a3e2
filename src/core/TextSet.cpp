/*
 * Stores distinct byte strings in an open-addressing table whose slots hold hash, length and
 * position, while the bytes sit in append-only blocks. Growing the table therefore moves slots
 * only. Lookups and inserts share find(), which needs at least one empty slot to stop at.
 */
#include "TextSet.h"

#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr qsizetype initialSlots = 16;
// Each block is as large as all before it, from 4 KiB up to 64 KiB, then a huge page; a longer
// text gets a block of its own.
constexpr qsizetype firstBlockBytes = 4096;
constexpr qsizetype smallBlockBytes = 64 * 1024;
constexpr qsizetype largestBlockBytes = qsizetype(MemoryBlock::hugePageBytes);

// A power of two that holds count at most 80% full: linear probing stays short there.
qsizetype slotsFor(qsizetype count)
{
    // For 12 texts 16 slots do (64 is not below 60); for 13 they do not (64 < 65), so the result
    // is 32.
    qsizetype slots = initialSlots;
    while (slots * 4 < count * 5)
        slots *= 2;
    return slots;
}

} // namespace

quint32 TextSet::hashOf(QByteArrayView text)
{
    // Folds the upper half into the lower, so all 64 bits of the hash influence the 32 kept.
    const size_t hash = qHash(text);
    return quint32(hash ^ (hash >> 32));
}

TextSet& TextSet::operator=(TextSet&& other) noexcept
{
    m_slots = std::move(other.m_slots);
    // The counts are zeroed in the source, so it behaves as an empty set and can be filled again.
    m_slotCount = std::exchange(other.m_slotCount, 0);
    m_blocks = std::move(other.m_blocks);
    m_blockSize = std::exchange(other.m_blockSize, 0);
    m_used = std::exchange(other.m_used, 0);
    m_stored = std::exchange(other.m_stored, 0);
    m_size = std::exchange(other.m_size, 0);
    return *this;
}

void TextSet::reserve(qsizetype count)
{
    // count is the total expected, not an addition; the table never shrinks.
    if (slotsFor(count) > m_slotCount)
        grow(slotsFor(count));
}

qsizetype TextSet::find(QByteArrayView text, quint32 hash) const
{
    // The slot count is a power of two, so the mask wraps the probe from the last slot to 0.
    const qsizetype mask = m_slotCount - 1;
    for (qsizetype i = qsizetype(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.offset < 0)
            return i;
        if (slot.hash == hash && qsizetype(slot.length) == text.size() &&
            (text.isEmpty() ||
             std::memcmp(bytesAt(slot.offset), text.data(), size_t(text.size())) == 0))
            return i;
    }
}

bool TextSet::contains(QByteArrayView text, quint32 hash) const
{
    return m_slotCount > 0 && m_slots[find(text, hash)].offset >= 0;
}

bool TextSet::insert(QByteArrayView text, quint32 hash)
{
    // Growing comes before find(), as it would invalidate the slot reference. It also ensures an
    // empty slot.
    if (slotsFor(m_size + 1) > m_slotCount)
        grow(slotsFor(m_size + 1));
    Slot& slot = m_slots[find(text, hash)];
    if (slot.offset >= 0)
        return false;
    slot = {hash, quint32(text.size()), store(text)};
    ++m_size;
    return true;
}

qint64 TextSet::store(QByteArrayView text)
{
    if (m_blocks.empty() || m_used + text.size() > m_blockSize) {
        // What is left of the previous block stays unused; a text is never split across two.
        const qsizetype grown =
            m_stored >= smallBlockBytes ? largestBlockBytes : std::max(m_stored, firstBlockBytes);
        m_blockSize = std::max(text.size(), grown);
        m_blocks.push_back(MemoryBlock::allocate<char>(m_blockSize, true));
        m_used = 0;
    }
    // Byte 100 of the third block becomes 2 << 32 | 100, which bytesAt() takes apart again.
    const qint64 offset = (qint64(m_blocks.size() - 1) << 32) | qint64(m_used);
    if (!text.isEmpty())
        std::memcpy(m_blocks.back().get() + m_used, text.data(), size_t(text.size()));
    m_used += text.size();
    m_stored += text.size();
    return offset;
}

void TextSet::grow(qsizetype slots)
{
    const MemoryBlock::Block<Slot> old =
        std::exchange(m_slots, MemoryBlock::allocate<Slot>(slots, true));
    const qsizetype oldCount = std::exchange(m_slotCount, slots);
    std::uninitialized_default_construct_n(m_slots.get(), slots);
    const qsizetype mask = slots - 1;
    for (qsizetype k = 0; k < oldCount; ++k) {
        const Slot& slot = old[k];
        if (slot.offset < 0)
            continue;
        // The stored hash is enough to place a slot again; the texts are known to differ, so no
        // bytes are compared.
        qsizetype i = qsizetype(slot.hash) & mask;
        while (m_slots[i].offset >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}
