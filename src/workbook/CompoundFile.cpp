/*
 * Opens a compound file through libgsf and finds its top-level streams by name. When libgsf
 * refuses the input, the constructor copies the file into memory, walks the FAT to measure the
 * mini-FAT chain, lowers the header's count to that length and tries once more on the copy. It
 * throws if that fails too, so openStream() and hasStream() use m_ole without checking it.
 */
#include "CompoundFile.h"

#include "GsfSupport.h"
#include "WorkbookError.h"

#include <QtEndian>
#include <vector>

namespace {

// Reads outside the file or the FAT give this value as well. No sector count here reaches it, so a
// walk that tests its sector against the count stops there.
constexpr quint32 endOfChain = 0xFFFFFFFE;
constexpr int headerFatSectors = 109;
// A file this large is read in place, never copied to repair its header.
constexpr gsf_off_t maxRepairBytes = gsf_off_t(512) << 20;

// The file with the header's mini-FAT sector count set to the length of the chain the FAT
// really gives it; empty when the count needs no correction or the file cannot be walked.
QByteArray withMiniFatCountOfItsChain(GsfInput* input)
{
    const gsf_off_t size = GsfSupport::gsf().input_size(input);
    if (size < 512 || size > maxRepairBytes)
        return {};
    QByteArray file(qsizetype(size), Qt::Uninitialized);
    if (GsfSupport::gsf().input_seek(input, 0, G_SEEK_SET) ||
        !GsfSupport::gsf().input_read(input, size_t(size),
                                      reinterpret_cast<guint8*>(file.data()))) {
        return {};
    }
    const auto at = [&](qint64 offset) -> quint32 {
        return offset >= 0 && offset + 4 <= file.size()
                   ? qFromLittleEndian<quint32>(file.constData() + offset)
                   : endOfChain;
    };
    const int shift = qFromLittleEndian<quint16>(file.constData() + 0x1E);
    if (shift != 9 && shift != 12)
        return {};
    const qint64 sectorSize = qint64(1) << shift;
    const quint32 sectors = quint32(size / sectorSize); // the header takes one
    // Sector 0 starts right after the header: at 512 with a shift of 9, at 4096 with 12.
    const auto offsetOf = [&](quint32 sector) { return (qint64(sector) + 1) << shift; };
    const int perSector = int(sectorSize / 4);

    // The FAT's own sectors: 109 in the header, the rest in the DIFAT chain.
    const quint32 fatCount = std::min(at(0x2C), sectors);
    // fatCount is capped by the sectors the file has, so a wild count in the header cannot make
    // this list longer than that.
    std::vector<quint32> fatSectors;
    for (int i = 0; i < headerFatSectors && fatSectors.size() < fatCount; ++i)
        fatSectors.push_back(at(0x4C + 4 * i));
    quint32 difat = at(0x44);
    for (quint32 guard = 0; fatSectors.size() < fatCount && difat < sectors && guard < sectors;
         ++guard) {
        for (int i = 0; i < perSector - 1 && fatSectors.size() < fatCount; ++i)
            fatSectors.push_back(at(offsetOf(difat) + 4 * i));
        // The last entry of a DIFAT sector links to the next one; with 512-byte sectors the 127
        // before it name FAT sectors.
        difat = at(offsetOf(difat) + 4 * (perSector - 1));
    }
    // With 512-byte sectors a FAT sector holds 128 entries, so the link of sector 300 is entry 44
    // of the third one.
    const auto next = [&](quint32 sector) {
        const size_t index = sector / quint32(perSector);
        if (index >= fatSectors.size() || fatSectors[index] >= sectors)
            return endOfChain;
        return at(offsetOf(fatSectors[index]) + 4 * (sector % quint32(perSector)));
    };

    const quint32 declared = at(0x40);
    quint32 length = 0;
    // The test on length ends a chain that loops back on itself.
    for (quint32 sector = at(0x3C); sector < sectors && length <= sectors; sector = next(sector))
        ++length;
    // The count is only ever lowered: 5 declared with a chain of 3 is corrected, 3 or 2 declared
    // is left alone.
    if (length >= declared)
        return {};
    qToLittleEndian(length, file.data() + 0x40);
    return file;
}

} // namespace

CompoundFile::CompoundFile(GsfInput* input, const QString& fileName) : m_fileName(fileName)
{
    GsfSupport::LogCapture log;
    GError* error = nullptr;
    m_ole.reset(GsfSupport::gsf().infile_msole_new(input, &error));
    if (m_ole)
        return;
    // Copied before g_clear_error() frees the message, and kept so that the exception gives the
    // first failure's reason even after a second attempt.
    const QString reason = error ? QString::fromUtf8(error->message) : log.firstMessage();
    g_clear_error(&error);

    m_repaired = withMiniFatCountOfItsChain(input);
    if (!m_repaired.isEmpty()) {
        // FALSE leaves the bytes with m_repaired, which must stay unchanged for as long as this
        // input is in use.
        m_repairedInput.reset(GsfSupport::gsf().input_memory_new(
            reinterpret_cast<const guint8*>(m_repaired.constData()), m_repaired.size(), FALSE));
        if (m_repairedInput)
            m_ole.reset(GsfSupport::gsf().infile_msole_new(m_repairedInput.get(), &error));
        g_clear_error(&error);
    }
    if (!m_ole) {
        throw WorkbookError(
            QStringLiteral("El archivo \"%1\" no es un libro de Excel o está dañado (%2).")
                .arg(m_fileName, reason));
    }
}

GObjectPtr<GsfInput> CompoundFile::openStream(const char* name) const
{
    GsfSupport::LogCapture log;
    const int count = GsfSupport::gsf().infile_num_children(m_ole.get());
    for (int i = 0; i < count; ++i) {
        if (qstricmp(GsfSupport::gsf().infile_name_by_index(m_ole.get(), i), name) != 0)
            continue;
        GObjectPtr<GsfInput> stream(GsfSupport::gsf().infile_child_by_index(m_ole.get(), i));
        if (!stream) {
            throw WorkbookError(
                QStringLiteral("El libro \"%1\" está dañado: no se puede abrir su contenido (%2).")
                    .arg(m_fileName, log.firstMessage(QString::fromUtf8(name))));
        }
        return stream;
    }
    return nullptr;
}

bool CompoundFile::hasStream(const char* name) const
{
    const int count = GsfSupport::gsf().infile_num_children(m_ole.get());
    for (int i = 0; i < count; ++i) {
        if (qstricmp(GsfSupport::gsf().infile_name_by_index(m_ole.get(), i), name) == 0)
            return true;
    }
    return false;
}
