#include "TextSet.h"

#include <QHashFunctions>
#include <cstring>
#include <utility>

namespace {

constexpr qsizetype initialSlots = 16;

// A power of two that holds count at most 80% full: linear probing stays short there.
qsizetype slotsFor(qsizetype count)
{
    qsizetype slots = initialSlots;
    while (slots * 4 < count * 5)
        slots *= 2;
    return slots;
}

quint32 hashOf(QByteArrayView text)
{
    const size_t hash = qHash(text);
    return quint32(hash ^ (hash >> 32));
}

} // namespace

void TextSet::reserve(qsizetype count)
{
    if (slotsFor(count) > qsizetype(m_slots.size()))
        grow(slotsFor(count));
}

qsizetype TextSet::find(QByteArrayView text, quint32 hash) const
{
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (qsizetype i = qsizetype(hash) & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (slot.offset < 0)
            return i;
        if (slot.hash == hash && qsizetype(slot.length) == text.size() &&
            (text.isEmpty() ||
             std::memcmp(m_bytes.data() + slot.offset, text.data(), size_t(text.size())) == 0))
            return i;
    }
}

bool TextSet::contains(QByteArrayView text) const
{
    return !m_slots.empty() && m_slots[find(text, hashOf(text))].offset >= 0;
}

bool TextSet::insert(QByteArrayView text)
{
    if (slotsFor(m_size + 1) > qsizetype(m_slots.size()))
        grow(slotsFor(m_size + 1));
    const quint32 hash = hashOf(text);
    Slot& slot = m_slots[find(text, hash)];
    if (slot.offset >= 0)
        return false;
    slot = {hash, quint32(text.size()), qint64(m_bytes.size())};
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
    ++m_size;
    return true;
}

void TextSet::grow(qsizetype slots)
{
    std::vector<Slot> old = std::exchange(m_slots, std::vector<Slot>(size_t(slots)));
    const qsizetype mask = slots - 1;
    for (const Slot& slot : old) {
        if (slot.offset < 0)
            continue;
        qsizetype i = qsizetype(slot.hash) & mask;
        while (m_slots[i].offset >= 0)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}
