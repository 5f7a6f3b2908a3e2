#include "XlsWriter.h"

#include "BiffRecordWriter.h"
#include "GsfSupport.h"
#include "WorkbookError.h"

#include <algorithm>
#include <initializer_list>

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
    supBookId = 0x01AE,
    externSheetId = 0x0017,
    nameId = 0x0018,
    drawingGroupId = 0x00EB,
    drawingId = 0x00EC,
    objId = 0x005D,
    txoId = 0x01B6,
    noteId = 0x001C,
    dvalId = 0x01B2,
    dvId = 0x01BE,
};

// Office drawing records inside MSODRAWINGGROUP and MSODRAWING.
enum DrawingRecord : quint16
{
    dggContainer = 0xF000,
    dgContainer = 0xF002,
    spgrContainer = 0xF003,
    spContainer = 0xF004,
    dgg = 0xF006,
    dg = 0xF008,
    spgr = 0xF009,
    sp = 0xF00A,
    opt = 0xF00B,
    clientTextbox = 0xF00D,
    clientAnchor = 0xF010,
    clientData = 0xF011,
    splitMenuColors = 0xF11E,
};

constexpr quint32 firstShapeId = 1024; // drawing 1's group; its notes follow
// A note's shape container holds 112 bytes of shape and its 8-byte text box, although the text
// box comes in a record of its own after the note's OBJ.
constexpr quint32 noteShapeLength = 120;
// Option flags of a note's text box: left and top aligned, text locked.
constexpr quint16 noteTextOptions = 0x0212;
const QString noteAuthor = QStringLiteral("Trevasol");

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

void writeDrawingHeader(BiffRecordWriter& out, quint16 type, quint16 version, quint16 instance,
                        quint32 length)
{
    out.writeU16(quint16(version | (instance << 4)));
    out.writeU16(type);
    out.writeU32(length);
}

// A drawing's options: each property a 16-bit id and a 32-bit value.
void writeOptions(BiffRecordWriter& out,
                  std::initializer_list<std::pair<quint16, quint32>> properties)
{
    writeDrawingHeader(out, opt, 3, quint16(properties.size()), quint32(6 * properties.size()));
    for (const auto& [id, value] : properties) {
        out.writeU16(id);
        out.writeU32(value);
    }
}

// An XLUnicodeString of at most maxLength characters; an empty one is a single NUL, as the
// spreadsheet writes it.
void writeUnicodeString(BiffRecordWriter& out, QString text, int maxLength)
{
    if (text.isEmpty())
        text = QChar(0);
    text.truncate(maxLength);
    const bool compressed = BiffRecordWriter::fitsLatin1(text);
    out.writeU16(quint16(text.size()));
    out.writeU8(compressed ? 0x00 : 0x01);
    out.writeCharacters(text, compressed);
}

// Rows of a note's box, for text wrapped at about 28 characters a line.
quint16 noteHeightInRows(const QString& text)
{
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines += std::max<int>(1, int((paragraph.size() + 27) / 28));
    return quint16(std::clamp(1 + lines * 4 / 5, 4, 40));
}

void write(GsfOutput* stream, const QByteArray& bytes, const QString& fileName)
{
    if (!bytes.isEmpty() &&
        !GsfSupport::gsf().output_write(stream, size_t(bytes.size()),
                                        reinterpret_cast<const guint8*>(bytes.constData()))) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\".").arg(fileName));
    }
}

void close(GsfOutput* output, const QString& fileName)
{
    if (GsfSupport::gsf().output_is_closed(output))
        return;
    if (!GsfSupport::gsf().output_close(output)) {
        const GError* error = GsfSupport::gsf().output_error(output);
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
    m_cells.push_back(Cell{quint16(row - 1), quint16(column - 1), textIndex(text)});
}

quint32 XlsWriter::textIndex(const QString& text)
{
    const auto found = m_textIndex.constFind(text);
    if (found != m_textIndex.cend())
        return *found;
    const auto index = quint32(m_texts.size());
    m_texts.push_back(text);
    m_textIndex.insert(text, index); // shares the characters with m_texts
    return index;
}

void XlsWriter::setNote(int row, int column, const QString& text)
{
    checkPlace(row, column);
    for (Note& note : m_notes) {
        if (note.row == row - 1 && note.column == column - 1) {
            note.text = text.left(maxTextLength);
            return;
        }
    }
    if (int(m_notes.size()) >= maxNotes) {
        throw WorkbookError(
            QStringLiteral("Un libro .xls admite como máximo %1 notas.").arg(maxNotes));
    }
    m_notes.push_back(Note{quint16(row - 1), quint16(column - 1), text.left(maxTextLength)});
}

void XlsWriter::addList(const CellList& list)
{
    checkPlace(list.lastRow, list.column);
    m_lists.push_back(List{list});
}

void XlsWriter::placeLongLists()
{
    // One column of the hidden sheet per list that cannot sit in its validation.
    int column = 0;
    for (List& list : m_lists) {
        if (CellListRules::fitsInline(list.spec.values))
            continue;
        if (column == maxColumns) {
            throw WorkbookError(QStringLiteral("Un libro .xls admite como máximo %1 listas largas.")
                                    .arg(maxColumns));
        }
        list.sheetColumn = column++;
        list.nameIndex = column;
        const int count = std::min<int>(int(list.spec.values.size()), maxRows);
        for (int row = 0; row < count; ++row) {
            const QString& value = list.spec.values.at(row);
            m_listCells.push_back(Cell{quint16(row), quint16(list.sheetColumn),
                                       textIndex(value.left(maxTextLength))});
        }
    }
    std::stable_sort(m_listCells.begin(), m_listCells.end(), [](const Cell& a, const Cell& b) {
        return a.row != b.row ? a.row < b.row : a.column < b.column;
    });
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
    placeLongLists();
    m_textCells =
        quint32(std::count_if(m_cells.cbegin(), m_cells.cend(),
                              [](const Cell& cell) { return !(cell.value & numberFlag); })) +
        quint32(m_listCells.size());

    GError* error = nullptr;
    GObjectPtr<GsfOutput> sink(
        GsfSupport::gsf().output_stdio_new(GsfSupport::fileName(m_path).constData(), &error));
    if (!sink) {
        const QString reason = error ? QString::fromUtf8(error->message) : QString();
        g_clear_error(&error);
        throw WorkbookError(
            QStringLiteral("No se puede escribir el libro \"%1\": %2").arg(m_fileName, reason));
    }
    GObjectPtr<GsfOutfile> ole(GsfSupport::gsf().outfile_msole_new(sink.get()));
    GObjectPtr<GsfOutput> stream(GsfSupport::gsf().outfile_new_child(ole.get(), "Workbook", FALSE));
    if (!stream) {
        throw WorkbookError(
            QStringLiteral("No se puede escribir el libro \"%1\".").arg(m_fileName));
    }

    BiffRecordWriter out;
    qint64 listSheetOffsetAt = -1;
    writeGlobals(out, listSheetOffsetAt);
    // The list sheet's place is patched into the globals, so they stay in memory until then.
    if (!hasListSheet())
        write(stream.get(), out.take(), m_fileName);
    writeSheet(out, stream.get());
    if (hasListSheet()) {
        out.patchU32(listSheetOffsetAt, quint32(out.position()));
        writeListSheet(out);
    }
    if (out.position() < minimumStreamSize)
        out.writeZeros(int(minimumStreamSize - out.position()));
    write(stream.get(), out.take(), m_fileName);

    close(stream.get(), m_fileName);
    close(reinterpret_cast<GsfOutput*>(ole.get()), m_fileName);
    close(sink.get(), m_fileName);
}

void XlsWriter::writeGlobals(BiffRecordWriter& out, qint64& listSheetOffsetAt) const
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

    if (hasListSheet()) {
        out.beginRecord(boundSheetId);
        listSheetOffsetAt = out.position();
        out.writeU32(0); // patched once the first sheet is written
        out.writeU8(1);  // hidden
        out.writeU8(0);  // worksheet
        out.writeShortString(CellListRules::listSheetName(m_sheetName));
        out.endRecord();
        writeNames(out);
    }
    if (!m_notes.empty())
        writeDrawingGroup(out);

    writeSharedStrings(out);
    writeEof(out);
    out.patchU32(sheetOffsetAt, quint32(out.position()));
}

void XlsWriter::writeNames(BiffRecordWriter& out) const
{
    // The names refer to the list sheet through the workbook's own reference table.
    out.beginRecord(supBookId);
    out.writeU16(2);      // sheets
    out.writeU16(0x0401); // this workbook
    out.endRecord();
    out.beginRecord(externSheetId);
    out.writeU16(1);
    out.writeU16(0); // the reference above
    out.writeU16(1); // the list sheet, first and last
    out.writeU16(1);
    out.endRecord();

    for (const List& list : m_lists) {
        if (list.sheetColumn < 0)
            continue;
        const QString& name = list.spec.name;
        out.beginRecord(nameId);
        out.writeU16(0); // a plain name, visible
        out.writeU8(0);  // no shortcut key
        out.writeU8(quint8(name.size()));
        out.writeU16(11); // formula size
        out.writeU16(0);
        out.writeU16(0); // of the whole workbook
        out.writeZeros(4);
        out.writeU8(0); // name characters: one byte each (letters, digits and _ only)
        out.writeCharacters(name, true);
        // The absolute range holding the list: ptgArea3d.
        out.writeU8(0x3B);
        out.writeU16(0);
        out.writeU16(0);
        out.writeU16(quint16(std::min<qsizetype>(list.spec.values.size(), maxRows) - 1));
        out.writeU16(quint16(list.sheetColumn));
        out.writeU16(quint16(list.sheetColumn));
        out.endRecord();
    }
}

void XlsWriter::writeDrawingGroup(BiffRecordWriter& out) const
{
    // One drawing (the sheet's) of one group shape and one shape per note.
    const auto shapes = quint32(m_notes.size() + 1);
    out.beginRecord(drawingGroupId);
    writeDrawingHeader(out, dggContainer, 0xF, 0, 82);
    writeDrawingHeader(out, dgg, 0, 0, 24);
    out.writeU32(firstShapeId + shapes); // next free shape id
    out.writeU32(2);                     // id clusters + 1
    out.writeU32(shapes);
    out.writeU32(1); // drawings
    out.writeU32(1); // the cluster of drawing 1
    out.writeU32(shapes);
    // Default text, fill and line of new shapes.
    writeOptions(out, {{0x00BF, 0x00080008}, {0x0181, 0x08000041}, {0x01C0, 0x08000040}});
    writeDrawingHeader(out, splitMenuColors, 0, 4, 16);
    for (quint32 colour : {0x0800000Du, 0x0800000Cu, 0x08000017u, 0x100000F7u})
        out.writeU32(colour);
    out.endRecord();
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
    writeCells(out, m_cells, hasListSheet() ? nullptr : stream);
    writeNotes(out);

    out.beginRecord(window2Id);
    out.writeU16(0x06B6); // grid, headers, zeros, outline; selected and shown
    out.writeU16(0);      // top row and left column in view
    out.writeU16(0);
    out.writeU32(0x40); // automatic grid colour
    out.writeU16(0);    // zoom: default
    out.writeU16(0);
    out.writeU32(0);
    out.endRecord();

    writeValidations(out);
    writeEof(out);
}

void XlsWriter::writeListSheet(BiffRecordWriter& out) const
{
    writeBof(out, 0x0010);
    writeCells(out, m_listCells, nullptr);
    out.beginRecord(window2Id);
    out.writeU16(0x00B6); // grid, headers, zeros, outline; neither selected nor shown
    out.writeZeros(4);
    out.writeU32(0x40);
    out.writeZeros(8);
    out.endRecord();
    writeEof(out);
}

void XlsWriter::writeCells(BiffRecordWriter& out, const std::vector<Cell>& cells,
                           GsfOutput* stream) const
{
    out.beginRecord(dimensionsId);
    if (cells.empty()) {
        out.writeZeros(12);
    } else {
        quint16 firstColumn = cells.front().column;
        quint16 lastColumn = 0;
        for (const Cell& cell : cells) {
            firstColumn = std::min(firstColumn, cell.column);
            lastColumn = std::max(lastColumn, cell.column);
        }
        out.writeU32(cells.front().row);
        out.writeU32(cells.back().row + 1u);
        out.writeU16(firstColumn);
        out.writeU16(lastColumn + 1);
    }
    out.writeU16(0);
    out.endRecord();

    // Excel groups rows by 32: their ROW records first, then their cells.
    size_t blockStart = 0;
    while (blockStart < cells.size()) {
        const quint32 blockEndRow =
            cells[blockStart].row / rowsPerBlock * rowsPerBlock + rowsPerBlock;
        size_t blockEnd = blockStart;
        while (blockEnd < cells.size() && cells[blockEnd].row < blockEndRow)
            ++blockEnd;
        writeRowBlock(out, cells, blockStart, blockEnd);
        blockStart = blockEnd;
        if (stream && out.size() >= flushSize)
            write(stream, out.take(), m_fileName);
    }
}

void XlsWriter::writeRowBlock(BiffRecordWriter& out, const std::vector<Cell>& cells, size_t first,
                              size_t end) const
{
    for (size_t i = first; i < end;) {
        const quint16 row = cells[i].row;
        const quint16 firstColumn = cells[i].column;
        while (i + 1 < end && cells[i + 1].row == row)
            ++i;
        out.beginRecord(rowId);
        out.writeU16(row);
        out.writeU16(firstColumn);
        out.writeU16(cells[i].column + 1);
        out.writeU16(0x00FF); // default height
        out.writeU32(0);
        out.writeU32(0x000F0100); // default format, XF 15
        out.endRecord();
        ++i;
    }
    for (size_t i = first; i < end; ++i) {
        const Cell& cell = cells[i];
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

void XlsWriter::writeNotes(BiffRecordWriter& out) const
{
    if (m_notes.empty())
        return;
    // Each note is a text box shape of the sheet's drawing (MSODRAWING), an object (OBJ) and
    // its text (TXO); the NOTE records that tie them to their cells come after all of them.
    const auto count = quint32(m_notes.size());
    // The group holds its own shape (48 bytes) and each note's shape container.
    const quint32 groupLength = 48 + count * (8 + noteShapeLength);
    for (quint32 i = 0; i < count; ++i) {
        const Note& note = m_notes[i];
        out.beginRecord(drawingId);
        if (i == 0) {
            writeDrawingHeader(out, dgContainer, 0xF, 0, 16 + 8 + groupLength);
            writeDrawingHeader(out, dg, 0, 1, 8); // drawing 1
            out.writeU32(count + 1);              // shapes
            out.writeU32(firstShapeId + count);   // last shape id
            writeDrawingHeader(out, spgrContainer, 0xF, 0, groupLength);
            writeDrawingHeader(out, spContainer, 0xF, 0, 40);
            writeDrawingHeader(out, spgr, 1, 0, 16);
            out.writeZeros(16);
            writeDrawingHeader(out, sp, 2, 0, 8);
            out.writeU32(firstShapeId);
            out.writeU32(0x0005); // the group of all shapes
        }
        writeDrawingHeader(out, spContainer, 0xF, 0, noteShapeLength);
        writeDrawingHeader(out, sp, 2, 202, 8); // a text box
        out.writeU32(firstShapeId + 1 + i);
        out.writeU32(0x0A00);                    // anchored, of a preset kind
        writeOptions(out, {{0x0080, 0},          // text id
                           {0x00BF, 0x00080008}, // text fits its shape
                           {0x0158, 0},          // no connection points
                           {0x0181, 0x08000050}, // fill: the note colour
                           {0x0183, 0x08000050},
                           {0x01BF, 0x00110010},   // filled
                           {0x0201, 0},            // shadow colour
                           {0x023F, 0x00030003},   // shadowed
                           {0x03BF, 0x000A0002}}); // hidden until pointed at
        // The box: beside the cell, three columns wide, as tall as its text.
        const auto column = quint16(std::min(note.column + 1, maxColumns - 4));
        const auto row = quint16(note.row > 0 ? note.row - 1 : 0);
        writeDrawingHeader(out, clientAnchor, 0, 0, 18);
        out.writeU16(3); // neither moved nor sized with the cells
        out.writeU16(column);
        out.writeU16(64);
        out.writeU16(row);
        out.writeU16(32);
        out.writeU16(column + 3);
        out.writeU16(64);
        out.writeU16(quint16(std::min(row + noteHeightInRows(note.text), maxRows - 1)));
        out.writeU16(0);
        writeDrawingHeader(out, clientData, 0, 0, 0);
        out.endRecord();

        out.beginRecord(objId);
        out.writeU16(0x0015); // common object data
        out.writeU16(18);
        out.writeU16(0x0019); // a note
        out.writeU16(quint16(i + 1));
        out.writeU16(0x4011); // locked, printed, lines automatic
        out.writeZeros(12);
        out.writeU16(0x000D); // note data
        out.writeU16(22);
        out.writeZeros(22);
        out.writeU16(0); // end
        out.writeU16(0);
        out.endRecord();

        out.beginRecord(drawingId);
        writeDrawingHeader(out, clientTextbox, 0, 0, 0);
        out.endRecord();

        out.beginRecord(txoId);
        out.writeU16(noteTextOptions);
        out.writeU16(0); // not rotated
        out.writeZeros(6);
        out.writeU16(quint16(note.text.size()));
        out.writeU16(16); // two formatting runs
        out.writeZeros(4);
        out.endRecord();
        // The text in CONTINUE records, each starting with how its characters are stored.
        const bool compressed = BiffRecordWriter::fitsLatin1(note.text);
        const qsizetype step = (BiffRecordWriter::maxDataSize - 1) / (compressed ? 1 : 2);
        for (qsizetype start = 0; start < note.text.size(); start += step) {
            out.beginRecord(BiffRecordWriter::continueId);
            out.writeU8(compressed ? 0x00 : 0x01);
            out.writeCharacters(QStringView(note.text).mid(start, step), compressed);
            out.endRecord();
        }
        out.beginRecord(BiffRecordWriter::continueId);
        out.writeU16(0); // from the first character: font 0
        out.writeU16(0);
        out.writeU32(0);
        out.writeU16(quint16(note.text.size())); // the end of the text
        out.writeU16(0);
        out.writeU32(0);
        out.endRecord();
    }

    for (quint32 i = 0; i < count; ++i) {
        out.beginRecord(noteId);
        out.writeU16(m_notes[i].row);
        out.writeU16(m_notes[i].column);
        out.writeU16(0); // hidden until pointed at
        out.writeU16(quint16(i + 1));
        out.writeU16(quint16(noteAuthor.size()));
        out.writeU8(0);
        out.writeCharacters(noteAuthor, true);
        out.writeU8(0);
        out.endRecord();
    }
}

void XlsWriter::writeValidations(BiffRecordWriter& out) const
{
    if (m_lists.empty())
        return;
    out.beginRecord(dvalId);
    out.writeU16(0x0004);
    out.writeU32(0); // where the input box was
    out.writeU32(0);
    out.writeU32(0xFFFFFFFF); // no drop-down object yet
    out.writeU32(quint32(m_lists.size()));
    out.endRecord();

    for (const List& list : m_lists) {
        const CellList& spec = list.spec;
        const bool inlined = list.sheetColumn < 0;
        quint32 options = 3;                          // a list
        options |= (spec.allowOthers ? 2u : 0u) << 4; // information, or stop
        options |= (inlined ? 1u : 0u) << 7;          // the values are in the formula itself
        options |= 1u << 8;                           // blanks allowed
        options |= 1u << 19;                          // the notice is shown
        out.beginRecord(dvId);
        out.writeU32(options);
        writeUnicodeString(out, {}, 32); // no input prompt
        writeUnicodeString(out, spec.errorTitle, 32);
        writeUnicodeString(out, {}, 255);
        writeUnicodeString(out, spec.errorMessage, 255);
        if (inlined) {
            // ptgStr with the values separated by NUL characters.
            const QString joined = spec.values.join(QChar(0));
            const bool compressed = BiffRecordWriter::fitsLatin1(joined);
            out.writeU16(quint16(3 + joined.size() * (compressed ? 1 : 2)));
            out.writeU16(0);
            out.writeU8(0x17);
            out.writeU8(quint8(joined.size()));
            out.writeU8(compressed ? 0x00 : 0x01);
            out.writeCharacters(joined, compressed);
        } else {
            out.writeU16(5); // ptgName (reference class) of the list's name
            out.writeU16(0);
            out.writeU8(0x23);
            out.writeU16(quint16(list.nameIndex));
            out.writeU16(0);
        }
        out.writeU16(0); // no second formula
        out.writeU16(0);
        out.writeU16(1); // one range
        out.writeU16(quint16(spec.firstRow - 1));
        out.writeU16(quint16(spec.lastRow - 1));
        out.writeU16(quint16(spec.column - 1));
        out.writeU16(quint16(spec.column - 1));
        out.endRecord();
    }
}
