#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

// A set of byte strings kept in one growing buffer: a load that remembers a key for each of
// 100,000 rows makes a few large allocations instead of one per key, and frees them as quickly.
class TextSet
{
public:
    void reserve(qsizetype count);
    bool contains(QByteArrayView text) const;
    // False when the text was there already.
    bool insert(QByteArrayView text);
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
        qint64 offset = -1; // into m_bytes; -1 for an empty slot
    };

    // The slot holding text, or the empty slot where it would go.
    qsizetype find(QByteArrayView text, quint32 hash) const;
    void grow(qsizetype slots);

    std::vector<Slot> m_slots; // open addressing, linear probing; a power of two, 80% full at most
    std::vector<char> m_bytes;
    qsizetype m_size = 0;
};
