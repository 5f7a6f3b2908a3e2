#include "XlsWriter.h"

#include "BiffRecordWriter.h"
#include "GsfSupport.h"
#include "WorkbookError.h"

#include <algorithm>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>

namespace {

enum RecordId : quint16
{
    bofId = 0x0809,
    eofId = 0x000A,
    codePageId = 0x0042,
    window1Id = 0x003D,
    fontId = 0x0031,
    xfId = 0x00E0,
    styleId = 0x0293,
    boundSheetId = 0x0085,
    sstId = 0x00FC,
    extSstId = 0x00FF,
    dimensionsId = 0x0200,
    rowId = 0x0208,
    labelSstId = 0x00FD,
    numberId = 0x0203,
    window2Id = 0x023E,
};

constexpr quint16 cellXf = 15;     // the first XF after the fifteen style XFs
constexpr int rowsPerBlock = 32;   // Excel's grouping of ROW records
constexpr int flushSize = 1 << 16; // bytes of sheet records kept before writing them out
// Streams under 4096 bytes go to the compound file's mini-stream, where Excel does not
// expect its workbook.
constexpr qint64 minimumStreamSize = 4096;

void writeBof(BiffRecordWriter& out, quint16 type)
{
    out.beginRecord(bofId);
    out.writeU16(0x0600); // BIFF8
    out.writeU16(type);
    out.writeU16(0x0DBB); // build and year of Excel 97
    out.writeU16(0x07CC);
    out.writeU32(0);
    out.writeU32(0x06); // lowest version that can read all records: Excel 97
    out.endRecord();
}

void writeEof(BiffRecordWriter& out)
{
    out.beginRecord(eofId);
    out.endRecord();
}

void writeXf(BiffRecordWriter& out, quint16 font, bool style, quint8 usedAttributes)
{
    out.beginRecord(xfId);
    out.writeU16(font);
    out.writeU16(0);                       // General number format
    out.writeU16(style ? 0xFFF5 : 0x0001); // locked; style XFs have no parent
    out.writeU8(0x20);                     // bottom aligned
    out.writeU8(0);                        // no rotation
    out.writeU8(0);                        // no indent
    out.writeU8(usedAttributes);
    out.writeU32(0); // no borders
    out.writeU32(0);
    out.writeU16(0x20C0); // automatic foreground and background colours
    out.endRecord();
}

void write(GsfOutput* stream, const QByteArray& bytes, const QString& fileName)
{
    if (!bytes.isEmpty() && !gsf_output_write(stream, size_t(bytes.size()),
                                              reinterpret_cast<const guint8*>(bytes.constData()))) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\".").arg(fileName));
    }
}

void close(GsfOutput* output, const QString& fileName)
{
    if (gsf_output_is_closed(output))
        return;
    if (!gsf_output_close(output)) {
        const GError* error = gsf_output_error(output);
        throw WorkbookError(
            QStringLiteral("No se puede escribir el libro \"%1\": %2")
                .arg(fileName, error ? QString::fromUtf8(error->message) : QString()));
    }
}

} // namespace

XlsWriter::XlsWriter(QString path, QString fileName, QString sheetName)
    : m_path(std::move(path)), m_fileName(std::move(fileName)), m_sheetName(std::move(sheetName))
{
}

void XlsWriter::checkPlace(int row, int column) const
{
    if (row > maxRows || column > maxColumns) {
        throw WorkbookError(QStringLiteral("Un libro .xls no admite la celda [%1,%2]: tiene "
                                           "como máximo %3 filas y %4 columnas.")
                                .arg(row)
                                .arg(column)
                                .arg(maxRows)
                                .arg(maxColumns));
    }
}

void XlsWriter::setNumber(int row, int column, double value)
{
    checkPlace(row, column);
    m_cells.push_back(
        Cell{quint16(row - 1), quint16(column - 1), quint32(m_numbers.size()) | numberFlag});
    m_numbers.push_back(value);
}

void XlsWriter::setText(int row, int column, const QString& text)
{
    checkPlace(row, column);
    if (text.size() > maxTextLength) {
        throw WorkbookError(QStringLiteral("El texto de la celda [%1,%2] excede %3 caracteres.")
                                .arg(row)
                                .arg(column)
                                .arg(maxTextLength));
    }
    const auto found = m_textIndex.constFind(text);
    quint32 index;
    if (found != m_textIndex.cend()) {
        index = *found;
    } else {
        index = quint32(m_texts.size());
        m_texts.push_back(text);
        m_textIndex.insert(text, index); // shares the characters with m_texts
    }
    m_cells.push_back(Cell{quint16(row - 1), quint16(column - 1), index});
}

void XlsWriter::save()
{
    // Rows arrive in order; columns within a row may not, and a cell written twice keeps its
    // last text.
    std::stable_sort(m_cells.begin(), m_cells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
    auto last = m_cells.end();
    if (!m_cells.empty()) {
        last = m_cells.begin();
        for (auto it = m_cells.begin() + 1; it != m_cells.end(); ++it) {
            if (it->row == last->row && it->column == last->column)
                *last = *it;
            else
                *++last = *it;
        }
        ++last;
    }
    m_cells.erase(last, m_cells.end());
    m_textCells = quint32(std::count_if(m_cells.cbegin(), m_cells.cend(), [](const Cell& cell) {
        return !(cell.value & numberFlag);
    }));

    GsfSupport::init();

    GError* error = nullptr;
    GObjectPtr<GsfOutput> sink(
        gsf_output_stdio_new(GsfSupport::fileName(m_path).constData(), &error));
    if (!sink) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        throw WorkbookError(
            QStringLiteral("No se puede escribir el libro \"%1\": %2").arg(m_fileName, reason));
    }
    GObjectPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    GObjectPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!stream) {
        throw WorkbookError(
            QStringLiteral("No se puede escribir el libro \"%1\".").arg(m_fileName));
    }

    BiffRecordWriter out;
    writeGlobals(out);
    write(stream.get(), out.take(), m_fileName);
    writeSheet(out, stream.get());
    if (out.position() < minimumStreamSize)
        out.writeZeros(int(minimumStreamSize - out.position()));
    write(stream.get(), out.take(), m_fileName);

    close(stream.get(), m_fileName);
    close(GSF_OUTPUT(ole.get()), m_fileName);
    close(sink.get(), m_fileName);
}

void XlsWriter::writeGlobals(BiffRecordWriter& out) const
{
    writeBof(out, 0x0005);

    out.beginRecord(codePageId);
    out.writeU16(1200); // UTF-16
    out.endRecord();

    out.beginRecord(window1Id);
    out.writeU16(0); // window position
    out.writeU16(0);
    out.writeU16(0x25BC); // window size
    out.writeU16(0x1572);
    out.writeU16(0x0038); // scroll bars and sheet tabs shown
    out.writeU16(0);      // first sheet active and first in view
    out.writeU16(0);
    out.writeU16(1);      // one sheet selected
    out.writeU16(0x0258); // tab bar width
    out.endRecord();

    // Excel's default workbook has four fonts; font number 4 does not exist in BIFF.
    for (int i = 0; i < 4; ++i) {
        out.beginRecord(fontId);
        out.writeU16(200);    // 10 points, in twips
        out.writeU16(0);      // no italic, strike-out, outline or shadow
        out.writeU16(0x7FFF); // automatic colour
        out.writeU16(400);    // normal weight
        out.writeU16(0);      // no super- or subscript
        out.writeU8(0);       // no underline
        out.writeU8(0);       // family
        out.writeU8(0);       // character set
        out.writeU8(0);
        out.writeShortString(u"Arial");
        out.endRecord();
    }

    // The fifteen style XFs Excel expects before any cell XF, then the one cell XF.
    writeXf(out, 0, true, 0x00);
    for (quint16 font : {1, 1, 2, 2})
        writeXf(out, font, true, 0xF4);
    for (int i = 0; i < 10; ++i)
        writeXf(out, 0, true, 0xF4);
    writeXf(out, 0, false, 0x00);

    out.beginRecord(styleId);
    out.writeU16(0x8000); // built-in style on XF 0
    out.writeU8(0);       // "Normal"
    out.writeU8(0xFF);
    out.endRecord();

    out.beginRecord(boundSheetId);
    const qint64 sheetOffsetAt = out.position();
    out.writeU32(0); // patched below
    out.writeU8(0);  // visible
    out.writeU8(0);  // worksheet
    out.writeShortString(m_sheetName);
    out.endRecord();

    writeSharedStrings(out);
    writeEof(out);
    out.patchU32(sheetOffsetAt, quint32(out.position()));
}

void XlsWriter::writeSharedStrings(BiffRecordWriter& out) const
{
    // EXTSST lets Excel find every bucketSize-th string without reading the ones before it.
    const quint32 count = quint32(m_texts.size());
    const quint32 bucketSize = std::max<quint32>(8, count / 128 + 1);
    struct BucketStart
    {
        quint32 position;
        quint16 offsetInRecord;
    };
    std::vector<BucketStart> buckets;

    out.beginRecord(sstId);
    out.writeU32(m_textCells);
    out.writeU32(count);
    for (quint32 i = 0; i < count; ++i) {
        const QString& text = m_texts[i];
        const bool compressed = BiffRecordWriter::fitsLatin1(text);
        const int charSize = compressed ? 1 : 2;
        // A string's header stays in one record with at least its first character.
        if (out.room() < 3 + charSize)
            out.continueRecord();
        if (i % bucketSize == 0) {
            buckets.push_back(BucketStart{quint32(out.position()),
                                          quint16(out.position() - out.recordPosition())});
        }
        out.writeU16(quint16(text.size()));
        out.writeU8(compressed ? 0x00 : 0x01);
        qsizetype written = 0;
        while (written < text.size()) {
            if (out.room() < charSize) {
                // Characters that go on in a CONTINUE record repeat how they are stored.
                out.continueRecord();
                out.writeU8(compressed ? 0x00 : 0x01);
            }
            const qsizetype step =
                std::min<qsizetype>(text.size() - written, out.room() / charSize);
            out.writeCharacters(QStringView(text).mid(written, step), compressed);
            written += step;
        }
    }
    out.endRecord();

    out.beginRecord(extSstId);
    out.writeU16(quint16(bucketSize));
    for (const BucketStart& bucket : buckets) {
        out.writeU32(bucket.position);
        out.writeU16(bucket.offsetInRecord);
        out.writeU16(0);
    }
    out.endRecord();
}

void XlsWriter::writeSheet(BiffRecordWriter& out, GsfOutput* stream) const
{
    writeBof(out, 0x0010);

    out.beginRecord(dimensionsId);
    if (m_cells.empty()) {
        out.writeZeros(12);
    } else {
        quint16 firstColumn = m_cells.front().column;
        quint16 lastColumn = 0;
        for (const Cell& cell : m_cells) {
            firstColumn = std::min(firstColumn, cell.column);
            lastColumn = std::max(lastColumn, cell.column);
        }
        out.writeU32(m_cells.front().row);
        out.writeU32(m_cells.back().row + 1u);
        out.writeU16(firstColumn);
        out.writeU16(lastColumn + 1);
    }
    out.writeU16(0);
    out.endRecord();

    // Excel groups rows by 32: their ROW records first, then their cells.
    size_t blockStart = 0;
    while (blockStart < m_cells.size()) {
        const quint32 blockEndRow =
            m_cells[blockStart].row / rowsPerBlock * rowsPerBlock + rowsPerBlock;
        size_t blockEnd = blockStart;
        while (blockEnd < m_cells.size() && m_cells[blockEnd].row < blockEndRow)
            ++blockEnd;
        writeRowBlock(out, blockStart, blockEnd);
        blockStart = blockEnd;
        if (out.size() >= flushSize)
            write(stream, out.take(), m_fileName);
    }

    out.beginRecord(window2Id);
    out.writeU16(0x06B6); // grid, headers, zeros, outline; selected and shown
    out.writeU16(0);      // top row and left column in view
    out.writeU16(0);
    out.writeU32(0x40); // automatic grid colour
    out.writeU16(0);    // zoom: default
    out.writeU16(0);
    out.writeU32(0);
    out.endRecord();

    writeEof(out);
}

void XlsWriter::writeRowBlock(BiffRecordWriter& out, size_t first, size_t end) const
{
    for (size_t i = first; i < end;) {
        const quint16 row = m_cells[i].row;
        const quint16 firstColumn = m_cells[i].column;
        while (i + 1 < end && m_cells[i + 1].row == row)
            ++i;
        out.beginRecord(rowId);
        out.writeU16(row);
        out.writeU16(firstColumn);
        out.writeU16(m_cells[i].column + 1);
        out.writeU16(0x00FF); // default height
        out.writeU32(0);
        out.writeU32(0x000F0100); // default format, XF 15
        out.endRecord();
        ++i;
    }
    for (size_t i = first; i < end; ++i) {
        const Cell& cell = m_cells[i];
        const bool number = cell.value & numberFlag;
        out.beginRecord(number ? numberId : labelSstId);
        out.writeU16(cell.row);
        out.writeU16(cell.column);
        out.writeU16(cellXf);
        if (number)
            out.writeDouble(m_numbers[cell.value & ~numberFlag]);
        else
            out.writeU32(cell.value);
        out.endRecord();
    }
}
