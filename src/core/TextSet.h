#pragma once

#include "MemoryBlock.h"

#include <QByteArrayView>
#include <QString>
#include <memory>
#include <vector>

// A set of byte strings kept in a few blocks: a load that remembers a key for each of 100,000
// rows makes a few large allocations instead of one per key, and frees them as quickly. The
// blocks never move, so a growing set never copies (nor briefly doubles) the texts it holds.
class TextSet
{
public:
    TextSet() = default;
    TextSet(TextSet&& other) noexcept { *this = std::move(other); }
    TextSet& operator=(TextSet&& other) noexcept;

    void reserve(qsizetype count);
    bool contains(QByteArrayView text) const { return contains(text, hashOf(text)); }
    // False when the text was there already.
    bool insert(QByteArrayView text) { return insert(text, hashOf(text)); }

    // The same with the text's hash computed once by the caller, for a text looked up and then
    // inserted, or announced with prefetch first.
    static quint32 hashOf(QByteArrayView text);
    bool contains(QByteArrayView text, quint32 hash) const;
    bool insert(QByteArrayView text, quint32 hash);
    // Starts fetching the slot where a text of this hash is looked for first: in a large set
    // that slot is a cache miss, which work done meanwhile hides.
    void prefetch(quint32 hash) const
    {
        if (m_slotCount > 0)
            __builtin_prefetch(&m_slots[qsizetype(hash) & (m_slotCount - 1)]);
    }
    qsizetype size() const { return m_size; }

    // A QString's UTF-16 code units as bytes, for a set of exact (case-sensitive) texts.
    static QByteArrayView bytesOf(const QString& text)
    {
        return {reinterpret_cast<const char*>(text.utf16()),
                text.size() * qsizetype(sizeof(char16_t))};
    }

private:
    // 16 bytes, four to a cache line: a set of 100,000 texts takes 2 MB of slots.
    struct Slot
    {
        quint32 hash = 0;
        quint32 length = 0;
        qint64 offset = -1; // block << 32 | offset in the block; -1 for an empty slot
    };

    // The slot holding text, or the empty slot where it would go.
    qsizetype find(QByteArrayView text, quint32 hash) const;
    void grow(qsizetype slots);
    const char* bytesAt(qint64 offset) const
    {
        return m_blocks[size_t(offset >> 32)].get() + (offset & 0xffffffff);
    }
    // Copies text into the blocks; returns its offset.
    qint64 store(QByteArrayView text);

    // Open addressing, linear probing; a power of two, 80% full at most.
    MemoryBlock::Block<Slot> m_slots;
    qsizetype m_slotCount = 0;
    std::vector<MemoryBlock::Block<char>> m_blocks;
    qsizetype m_blockSize = 0; // of the last block
    qsizetype m_used = 0;      // of the last block
    qsizetype m_stored = 0;    // bytes in all blocks
    qsizetype m_size = 0;
};
