/*
 * Builds BIFF8 streams from little-endian pieces and packs them into an OLE2 container held in
 * memory. The fixed-width helpers feed the record builders, whose output is joined into a workbook
 * stream or passed on as a named stream of the container.
 */
#include "BiffTestFiles.h"

#include "GsfSupport.h"

#include <QtEndian>
#include <cstring>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

namespace BiffTestFiles {

QByteArray u8(quint8 value)
{
    return QByteArray(1, char(value));
}

QByteArray u16(quint16 value)
{
    QByteArray bytes(2, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray u32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

QByteArray f64(double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    QByteArray bytes(8, '\0');
    qToLittleEndian(bits, bytes.data());
    return bytes;
}

// The size field has 16 bits, so data must stay under 65536 bytes. The size excludes the four
// bytes of id and size.
QByteArray record(quint16 id, const QByteArray& data)
{
    return u16(id) + u16(quint16(data.size())) + data;
}

QByteArray bof(quint16 type)
{
    return record(0x0809, u16(0x0600) + u16(type) + u16(0x0DBB) + u16(0x07CC) + u32(0) + u32(6));
}

// The stream counts rows and columns from 0: cell(1, 1) writes 0 and 0.
QByteArray cell(int row, int column, quint16 cellFormat)
{
    return u16(quint16(row - 1)) + u16(quint16(column - 1)) + u16(cellFormat);
}

QByteArray characters(QStringView text, bool wide)
{
    if (!wide)
        return text.toLatin1();
    QByteArray bytes(2 * text.size(), '\0');
    qToLittleEndian<quint16>(text.utf16(), text.size(), bytes.data());
    return bytes;
}

QByteArray workbookStream(const QByteArray& globals, const QByteArray& sheet, quint8 sheetType,
                          bool sheetEof)
{
    const QByteArray eof = record(0x000A, {});
    const QByteArray name = u8(5) + u8(0) + "Hoja1";
    const QByteArray head = bof(0x0005) + globals;
    // BOUNDSHEET must hold the position of the sheet's BOF, so its own size is worked out
    // beforehand: 4 of header, 6 of fixed fields, 7 of name. With no globals the offset is 20 + 17
    // + 4 = 41.
    const int boundSheetSize = 4 + 6 + name.size();
    const quint32 sheetOffset = quint32(head.size() + boundSheetSize + eof.size());
    return head + record(0x0085, u32(sheetOffset) + u8(0) + u8(sheetType) + name) + eof +
           bof(0x0010) + sheet + (sheetEof ? eof : QByteArray());
}

QByteArray compoundFile(const std::vector<std::pair<const char*, QByteArray>>& streams)
{
    GsfSupport::init();
    GObjectPtr<GsfOutput> sink(gsf_output_memory_new());
    GObjectPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    for (const auto& [name, bytes] : streams) {
        GObjectPtr<GsfOutput> child(gsf_outfile_new_child(ole.get(), name, FALSE));
        gsf_output_write(child.get(), size_t(bytes.size()),
                         reinterpret_cast<const guint8*>(bytes.constData()));
        gsf_output_close(child.get());
    }
    // Closing the container completes the file in the sink, so it comes after every child is
    // closed and before the size is read.
    gsf_output_close(GSF_OUTPUT(ole.get()));
    const gsf_off_t size = gsf_output_size(sink.get());
    return QByteArray(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()))),
        qsizetype(size));
}

} // namespace BiffTestFiles
