/*
 * Appends little-endian values to one growing buffer and fills in a record's length once its
 * contents are written. beginRecord() must come before the data and endRecord() after it, with
 * continueRecord() splitting long contents in between. Stream positions include the bytes take()
 * has handed over, so they keep their meaning across calls to it.
 */
#include "BiffRecordWriter.h"

#include <QtEndian>
#include <cstring>
#include <utility>

void BiffRecordWriter::beginRecord(quint16 id)
{
    m_recordStart = m_data.size();
    writeU16(id);
    writeU16(0); // patched by endRecord()
}

void BiffRecordWriter::endRecord()
{
    // The 4 header bytes are not counted: a record that starts at 10 and ends at 22 gets length 8,
    // stored at offset 12.
    const auto length = quint16(m_data.size() - m_recordStart - 4);
    qToLittleEndian(length, m_data.data() + m_recordStart + 2);
}

void BiffRecordWriter::continueRecord()
{
    endRecord();
    beginRecord(continueId);
}

void BiffRecordWriter::writeU8(quint8 value)
{
    m_data.append(char(value));
}

void BiffRecordWriter::writeU16(quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 2);
}

void BiffRecordWriter::writeU32(quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    m_data.append(bytes, 4);
}

void BiffRecordWriter::writeDouble(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    m_data.append(bytes, 8);
}

void BiffRecordWriter::writeZeros(int count)
{
    m_data.append(count, '\0');
}

void BiffRecordWriter::writeCharacters(QStringView text, bool compressed)
{
    if (compressed) {
        // Only the low byte is kept, so compressed suits only text that passes fitsLatin1().
        for (QChar c : text)
            m_data.append(char(c.unicode()));
        return;
    }
    const qsizetype start = m_data.size();
    m_data.resize(start + 2 * text.size());
    qToLittleEndian<quint16>(text.utf16(), text.size(), m_data.data() + start);
}

void BiffRecordWriter::writeShortString(QStringView text)
{
    const bool compressed = fitsLatin1(text);
    // The count is one byte, so the text must have at most 255 characters.
    writeU8(quint8(text.size()));
    writeU8(compressed ? 0x00 : 0x01);
    writeCharacters(text, compressed);
}

// The four bytes at position must still be in m_data: with 100 bytes taken, position 108 is offset
// 8.
void BiffRecordWriter::patchU32(qint64 position, quint32 value)
{
    qToLittleEndian(value, m_data.data() + (position - m_taken));
}

QByteArray BiffRecordWriter::take()
{
    m_taken += m_data.size();
    m_recordStart = 0;
    return std::exchange(m_data, QByteArray());
}

bool BiffRecordWriter::fitsLatin1(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() > 0xFF)
            return false;
    }
    return true;
}
