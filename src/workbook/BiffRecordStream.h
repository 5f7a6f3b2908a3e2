#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <gsf/gsf-fwd.h>

// Walks the records of a BIFF stream (Excel 2.x to 97-2003): a 16-bit id, a 16-bit length, then
// that many bytes. Reads are bounded by the bytes actually present: a record cut short, or a read
// that runs past a record and the CONTINUE records after it, raises WorkbookError (damaged
// workbook).
class BiffRecordStream
{
public:
    static constexpr quint16 continueId = 0x003C;

    // The input is not owned. fileName only names the file in messages.
    BiffRecordStream(GsfInput* input, QString fileName);

    // Moves to the next record; false at the end of the stream.
    bool next();
    // Moves to the next record only if it is a CONTINUE; otherwise leaves it for next().
    bool nextContinue();
    void seek(qint64 offset);

    quint16 id() const { return m_id; }
    qint64 recordOffset() const { return m_recordOffset; }
    qint64 streamSize() const { return m_streamSize; }

    // A cursor over the current record's data. Reads past its end go on into the CONTINUE
    // records that follow, as long strings and the shared-string table need.
    int size() const { return int(m_record.size()); }
    const QByteArray& data() const { return m_record; }
    int remaining() const { return int(m_record.size()) - m_position; }
    quint8 readU8() { return readScalar<quint8>(); }
    quint16 readU16() { return readScalar<quint16>(); }
    quint32 readU32() { return readScalar<quint32>(); }
    double readDouble();
    void skip(qint64 count);
    // An XLUnicodeString or XLUnicodeRichExtendedString whose character count takes
    // countBytes (1 or 2). Characters split over a CONTINUE record restart with an option byte
    // there; formatting runs and phonetic data are skipped.
    QString readString(int countBytes);
    // The bytes of an 8-bit string of Excel 2.x to 5.0/95 whose length takes countBytes.
    QByteArray readByteString(int countBytes);

    [[noreturn]] void fail(const QString& reason) const;

private:
    // Inline for the common case of a value inside the current record.
    template <typename T> T readScalar()
    {
        if (remaining() >= int(sizeof(T))) {
            const T value = qFromLittleEndian<T>(m_record.constData() + m_position);
            m_position += int(sizeof(T));
            return value;
        }
        uchar bytes[sizeof(T)];
        read(bytes, int(sizeof(T)));
        return qFromLittleEndian<T>(bytes);
    }
    void read(void* destination, int count);
    void fetch(char* destination, qint64 count);
    void refill();

    GsfInput* m_input;
    QString m_fileName;
    qint64 m_streamSize = 0;

    QByteArray m_chunk;
    qint64 m_chunkStart = 0; // stream offset of m_chunk[0]
    int m_chunkPosition = 0;

    quint16 m_id = 0;
    qint64 m_recordOffset = 0;
    QByteArray m_record;
    int m_position = 0;
    bool m_pushedBack = false;
};
