/*
 * Lays out a ZIP archive byte by byte and cuts a raw buffer into the pieces that fill it. While
 * build walks the entries, each local header and its data go straight to the output and the
 * matching directory record gathers in a second buffer. That buffer is appended after the last
 * entry, followed by the end record that says where it starts.
 */
#pragma once

// A ZIP of stored (uncompressed) entries written in memory, so that a fuzzer's mutations land
// in the XML of a package instead of in deflate data that no longer inflates.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <zlib.h>

namespace StoredZip {

// Low byte first, as ZIP wants its numbers: 0x0403 becomes 03 04.
inline void put16(QByteArray& out, quint16 value)
{
    out.append(char(value & 0xFF)).append(char(value >> 8));
}

// The low half goes first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" signature.
inline void put32(QByteArray& out, quint32 value)
{
    put16(out, quint16(value & 0xFFFF));
    put16(out, quint16(value >> 16));
}

inline QByteArray build(const QList<QPair<QByteArray, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray directory;
    for (const auto& [name, data] : entries) {
        const quint32 crc =
            quint32(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
        // Taken before the local header is appended, because the directory record must point at
        // the header's first byte, not at the data.
        const quint32 offset = quint32(out.size());
        put32(out, 0x04034b50);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0); // stored
        put32(out, 0);
        put32(out, crc);
        // Compressed and uncompressed size are the same number, since stored data is not
        // transformed.
        put32(out, quint32(data.size()));
        put32(out, quint32(data.size()));
        put16(out, quint16(name.size()));
        put16(out, 0);
        out += name;
        out += data;

        put32(directory, 0x02014b50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, quint32(data.size()));
        put32(directory, quint32(data.size()));
        put16(directory, quint16(name.size()));
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put16(directory, 0);
        put32(directory, 0);
        put32(directory, offset);
        directory += name;
    }
    // Also taken before appending. One entry named "a" with 3 bytes of data gives 30 + 1 + 3 = 34
    // as the offset and 46 + 1 = 47 as the directory's size.
    const quint32 directoryOffset = quint32(out.size());
    out += directory;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, quint16(entries.size()));
    put16(out, quint16(entries.size()));
    put32(out, quint32(directory.size()));
    put32(out, directoryOffset);
    put16(out, 0);
    return out;
}

// The input cut into parts at each "\n=====\n".
inline QList<QByteArray> parts(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<QByteArray> result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = input.indexOf("\n=====\n", from);
        if (at < 0)
            break;
        result.append(input.mid(from, at - from));
        // Skips the separator's 7 bytes: a newline, five equals signs and a newline.
        from = at + 7;
    }
    // The tail is added even when empty, so the result has at least one part.
    result.append(input.mid(from));
    return result;
}

} // namespace StoredZip
