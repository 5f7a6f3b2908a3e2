/*
 * Turns a libgsf input into records through two layers of buffering. Refills load the stream in
 * blocks, fetch copies from them across block borders, and next() assembles one whole record in
 * m_record. The typed reads then move m_position through that record and pull in CONTINUE records
 * when it runs out. Callers start with next() or seek() followed by next(), since seek() leaves
 * the current record as it was. Damage surfaces as an exception from fail().
 */
#include "BiffRecordStream.h"

#include "GsfSupport.h"
#include "WorkbookError.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int chunkSize = 64 * 1024;
constexpr quint8 highByteFlag = 0x01;
constexpr quint8 phoneticFlag = 0x04;
constexpr quint8 richTextFlag = 0x08;
} // namespace

// The input must stand at its start, because the first refill reads from wherever it is and counts
// that as offset 0.
BiffRecordStream::BiffRecordStream(GsfInput* input, QString fileName)
    : m_input(input), m_fileName(std::move(fileName)),
      m_streamSize(GsfSupport::gsf().input_size(input))
{
    // A length field holds 16 bits, so no record needs more room than this.
    m_record.reserve(0xFFFF);
}

bool BiffRecordStream::next()
{
    // The record is already in m_record with its id and offset; only the cursor has to go back to
    // its start.
    if (m_pushedBack) {
        m_pushedBack = false;
        m_position = 0;
        return true;
    }
    const qint64 offset = m_chunkStart + m_chunkPosition;
    // Some writers pad the stream; a tail shorter than a header is no record.
    if (m_streamSize - offset < 4)
        return false;
    uchar header[4];
    fetch(reinterpret_cast<char*>(header), 4);
    const quint16 length = qFromLittleEndian<quint16>(header + 2);
    // Checked before the body is fetched: with 10 bytes left in the stream, the header takes 4 and
    // a length of 7 fails.
    if (length > m_streamSize - offset - 4)
        fail(QStringLiteral("el archivo termina a mitad de un registro"));
    m_id = qFromLittleEndian<quint16>(header);
    // Offset of the header, not of the data, so seek(recordOffset()) and next() read the same
    // record again.
    m_recordOffset = offset;
    m_record.resize(length);
    fetch(m_record.data(), length);
    m_position = 0;
    return true;
}

bool BiffRecordStream::nextContinue()
{
    if (!next())
        return false;
    if (m_id == continueId)
        return true;
    // By now the id and data are those of the following record, so the one before it can no longer
    // be read.
    m_pushedBack = true;
    return false;
}

void BiffRecordStream::seek(qint64 offset)
{
    // The end itself is a valid target; next() then returns false.
    if (offset < 0 || offset > m_streamSize)
        fail(QStringLiteral("una posición fuera del archivo"));
    m_pushedBack = false;
    // The input always stands at the end of the loaded block, so a target there needs no real
    // seek: the next fetch simply refills.
    if (offset >= m_chunkStart && offset <= m_chunkStart + m_chunk.size()) {
        m_chunkPosition = int(offset - m_chunkStart);
        return;
    }
    if (!GsfSupport::gsf().input_seek(m_input, offset, G_SEEK_SET))
        fail(QStringLiteral("una posición fuera del archivo"));
    m_chunk.clear();
    m_chunkStart = offset;
    m_chunkPosition = 0;
}

double BiffRecordStream::readDouble()
{
    // Reading the bits as an integer first settles the byte order.
    const quint64 bits = readScalar<quint64>();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BiffRecordStream::skip(qint64 count)
{
    // An empty CONTINUE gives a step of 0 and the loop moves on to the next one.
    while (count > 0) {
        if (m_position == m_record.size() && !nextContinue())
            fail(QStringLiteral("un texto excede su registro"));
        const int step = int(std::min<qint64>(count, remaining()));
        m_position += step;
        count -= step;
    }
}

QString BiffRecordStream::readString(int countBytes)
{
    const int count = countBytes == 1 ? readU8() : readU16();
    const quint8 options = readU8();
    const int runs = (options & richTextFlag) ? readU16() : 0;
    const quint32 phoneticSize = (options & phoneticFlag) ? readU32() : 0;

    // count is at most 65535: the allocation is bounded whatever the file claims.
    QString text(count, Qt::Uninitialized);
    QChar* out = text.data();
    bool wide = options & highByteFlag;
    int left = count;
    while (left > 0) {
        if (m_position == m_record.size()) {
            if (!nextContinue())
                fail(QStringLiteral("un texto excede su registro"));
            // Each CONTINUE that carries characters says again how they are stored.
            if (m_record.isEmpty())
                continue;
            // The width can change in mid-text, so it is taken anew from this byte, which is not a
            // character.
            wide = quint8(m_record.at(0)) & highByteFlag;
            m_position = 1;
            continue;
        }
        const auto* bytes = reinterpret_cast<const uchar*>(m_record.constData()) + m_position;
        // Whole characters only: 3 bytes left hold one wide character, and the odd byte then gives
        // 0 and fails.
        const int available = remaining() / (wide ? 2 : 1);
        if (available == 0)
            fail(QStringLiteral("un carácter partido entre registros"));
        const int step = std::min(left, available);
        if (wide) {
            for (int i = 0; i < step; ++i)
                out[i] = QChar(qFromLittleEndian<quint16>(bytes + 2 * i));
        } else {
            for (int i = 0; i < step; ++i)
                out[i] = QLatin1Char(char(bytes[i]));
        }
        out += step;
        left -= step;
        m_position += step * (wide ? 2 : 1);
    }
    // Each run takes 4 bytes, so 2 runs and 10 phonetic bytes skip 18, leaving the cursor just
    // after the string.
    skip(qint64(runs) * 4 + phoneticSize);
    return text;
}

QByteArray BiffRecordStream::readByteString(int countBytes)
{
    const int count = countBytes == 1 ? readU8() : readU16();
    QByteArray bytes(count, Qt::Uninitialized);
    read(bytes.data(), count);
    return bytes;
}

void BiffRecordStream::fail(const QString& reason) const
{
    throw WorkbookError(QStringLiteral("El libro \"%1\" está dañado: %2.").arg(m_fileName, reason));
}

void BiffRecordStream::read(void* destination, int count)
{
    auto* out = static_cast<uchar*>(destination);
    while (count > 0) {
        // A 4-byte value with 1 byte left takes the other 3 from the CONTINUE, with no option byte
        // in between.
        if (m_position == m_record.size() && !nextContinue())
            fail(QStringLiteral("un registro más corto de lo que declara"));
        const int step = std::min(count, remaining());
        std::memcpy(out, m_record.constData() + m_position, step);
        m_position += step;
        out += step;
        count -= step;
    }
}

void BiffRecordStream::fetch(char* destination, qint64 count)
{
    while (count > 0) {
        if (m_chunkPosition == m_chunk.size())
            refill();
        const int step = int(std::min<qint64>(count, m_chunk.size() - m_chunkPosition));
        std::memcpy(destination, m_chunk.constData() + m_chunkPosition, step);
        m_chunkPosition += step;
        destination += step;
        count -= step;
    }
}

void BiffRecordStream::refill()
{
    // Adds the old block's size before the resize below changes it; after a seek the block is
    // empty and the start stays put.
    m_chunkStart += m_chunk.size();
    m_chunkPosition = 0;
    const qint64 size = std::min<qint64>(chunkSize, m_streamSize - m_chunkStart);
    if (size <= 0)
        fail(QStringLiteral("el archivo termina antes de tiempo"));
    m_chunk.resize(size);
    if (!GsfSupport::gsf().input_read(m_input, size_t(size),
                                      reinterpret_cast<guint8*>(m_chunk.data())))
        fail(QStringLiteral("no se puede leer una parte del archivo"));
}
