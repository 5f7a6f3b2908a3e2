#pragma once

#include <QByteArray>
#include <QString>

// Lays BIFF8 records out in memory: a 16-bit id, a 16-bit length, then the data, which a
// record keeps within maxDataSize bytes (longer contents go on in CONTINUE records). The bytes
// can be taken out in pieces while position() keeps counting from the start of the stream.
class BiffRecordWriter
{
public:
    static constexpr int maxDataSize = 8224;
    static constexpr quint16 continueId = 0x003C;

    void beginRecord(quint16 id);
    void endRecord();
    // Ends the current record and goes on in a CONTINUE record.
    void continueRecord();
    // Bytes still free in the current record.
    int room() const { return maxDataSize - int(m_data.size() - m_recordStart - 4); }

    void writeU8(quint8 value);
    void writeU16(quint16 value);
    void writeU32(quint32 value);
    void writeDouble(double value);
    void writeZeros(int count);
    // Characters as BIFF8 stores them: one byte each when compressed, else UTF-16LE.
    void writeCharacters(QStringView text, bool compressed);
    // A ShortXLUnicodeString (one-byte length) as sheet and font names use.
    void writeShortString(QStringView text);
    void patchU32(qint64 position, quint32 value);

    // Stream position of the next byte written.
    qint64 position() const { return m_taken + m_data.size(); }
    // Position of the current record's header.
    qint64 recordPosition() const { return m_taken + m_recordStart; }
    qint64 size() const { return m_data.size(); }
    // Hands over the bytes written so far; only between records.
    QByteArray take();

    static bool fitsLatin1(QStringView text);

private:
    QByteArray m_data;
    qint64 m_taken = 0;
    qint64 m_recordStart = 0;
};
