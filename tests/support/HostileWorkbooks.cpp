/*
 * Builds .xlsx and .ods files that are small on disk but unfold into huge numbers of cells or
 * characters, to exercise a reader's limits. cases() pairs each file name with a fragment of
 * Spanish text about the limit it goes past. write() passes the name to entriesOf(), which picks
 * the XML parts through xlsx() or ods(), and writeZip() packs them. The name is the only link
 * between the list and the content, so a new case needs the same spelling in both cases() and
 * entriesOf().
 */
#include "HostileWorkbooks.h"

#include <QDir>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <zip.h>

namespace {

using Entries = QList<std::pair<QString, QByteArray>>;

// Packs the entries in list order and returns true only if the archive was written out. Any file
// already at the path is replaced.
bool writeZip(const QString& path, const Entries& entries)
{
    QFile::remove(path);
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const auto& [name, contents] : entries) {
        // libzip reads the data only at zip_close, so each entry gets its own heap copy; the final
        // 1 passed to zip_source_buffer makes libzip free it. Asking for at least one byte avoids
        // a zero-size malloc, which may return null.
        void* copy = std::malloc(size_t(std::max<qsizetype>(contents.size(), 1)));
        std::memcpy(copy, contents.constData(), size_t(contents.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(contents.size()), 1);
        const zip_int64_t index =
            source ? zip_file_add(archive, name.toUtf8().constData(), source, 0) : -1;
        // Deflate at level 9 is what keeps the file small, since the parts are mostly one short
        // pattern repeated.
        if (index < 0 ||
            zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9) != 0) {
            // Drops the archive without writing anything, so a failure leaves no half-built
            // workbook.
            zip_discard(archive);
            return false;
        }
    }
    // Compression and writing happen here, so a full disk, for example, shows up only in this
    // result.
    return zip_close(archive) == 0;
}

const QByteArray spreadsheetMl = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const QByteArray officeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Makes a one-sheet workbook with just the parts needed to reach the sheet: the workbook names
// rId1, and the relationships map rId1 to sheet1.xml. With empty sharedStrings both the
// relationship and the part are left out, so neither refers to a missing other.
Entries xlsx(const QByteArray& sheetData, const QByteArray& sharedStrings)
{
    QByteArray rels = "<Relationship Id=\"rId1\" Type=\"" + officeRelationships +
                      "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
    if (!sharedStrings.isEmpty())
        rels += "<Relationship Id=\"rId2\" Type=\"" + officeRelationships +
                "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
    Entries entries{
        {QStringLiteral("[Content_Types].xml"),
         "<?xml version=\"1.0\"?><Types "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"},
        {QStringLiteral("xl/workbook.xml"),
         "<?xml version=\"1.0\"?><workbook xmlns=\"" + spreadsheetMl + "\" xmlns:r=\"" +
             officeRelationships +
             "\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<?xml version=\"1.0\"?><Relationships "
         "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
             rels + "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<?xml version=\"1.0\"?><worksheet xmlns=\"" +
                                                         spreadsheetMl + "\"><sheetData>" +
                                                         sheetData + "</sheetData></worksheet>"}};
    if (!sharedStrings.isEmpty())
        entries.append({QStringLiteral("xl/sharedStrings.xml"),
                        "<?xml version=\"1.0\"?><sst xmlns=\"" + spreadsheetMl + "\">" +
                            sharedStrings + "</sst>"});
    return entries;
}

Entries ods(const QByteArray& table)
{
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"),
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\">"
             "<office:body><office:spreadsheet><table:table table:name=\"Hoja1\">" +
                 table +
                 "</table:table></office:spreadsheet></office:body></office:document-content>"}};
}

// The attributes are pasted right after the element name, so a non-empty value must begin with a
// space.
QByteArray odsRow(const QByteArray& cells, const QByteArray& attributes = {})
{
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// A single element stands for the given number of cells, each holding 1, so the count costs no
// extra bytes beyond its digits.
QByteArray odsNumbers(qint64 columns)
{
    return "<table:table-cell table:number-columns-repeated=\"" + QByteArray::number(columns) +
           "\" office:value-type=\"float\" office:value=\"1\"/>";
}

// Rows of cells one after another, no r attributes: 15 bytes a cell before deflate, so ten
// million cells come to some 150 kB at best: an .xlsx cannot repeat a cell, and deflate
// shrinks no more than about a thousand times.
QByteArray xlsxCells(qint64 count)
{
    constexpr qint64 perRow = 1000;
    QByteArray row = "<row>" + QByteArray("<c><v>1</v></c>").repeated(perRow) + "</row>";
    QByteArray data = row.repeated(int(count / perRow));
    // Adds the cells that do not fill a row: 10,000,001 gives 10,000 rows of 1,000 and a last row
    // of one.
    if (count % perRow)
        data += "<row>" + QByteArray("<c><v>1</v></c>").repeated(int(count % perRow)) + "</row>";
    return data;
}

Entries entriesOf(const QString& name)
{
    constexpr qint64 cellLimit = 10'000'000;
    constexpr int mebibyte = 1 << 20;
    // One cell past the limit, so an off-by-one in the reader's check shows.
    if (name == QLatin1String("celdas.xlsx"))
        return xlsx(xlsxCells(cellLimit + 1), {});
    // One shared text of 2,097,152 characters, used by a single cell: t="s" with value 0 points at
    // the first shared string.
    if (name == QLatin1String("texto_compartido_enorme.xlsx")) {
        return xlsx("<row><c t=\"s\"><v>0</v></c></row>",
                    "<si><t>" + QByteArray(2 * mebibyte, 'a') + "</t></si>");
    }
    if (name == QLatin1String("textos_compartidos.xlsx")) {
        // Each text just under the per-text limit; together past the sheet's text limit.
        return xlsx("<row><c t=\"s\"><v>0</v></c></row>",
                    QByteArray("<si><t>" + QByteArray(mebibyte, 'a') + "</t></si>").repeated(130));
    }
    // Empty texts add no characters, so only a limit on the number of shared strings can stop this
    // file.
    if (name == QLatin1String("textos_vacios.xlsx"))
        return xlsx("<row><c t=\"s\"><v>0</v></c></row>",
                    QByteArray("<si/>").repeated(cellLimit + 1));
    // The same 2 MiB text held in the cell itself, with no shared strings part, so it reaches the
    // reader by another path.
    if (name == QLatin1String("celda_en_linea.xlsx")) {
        return xlsx("<row><c t=\"inlineStr\"><is><t>" + QByteArray(2 * mebibyte, 'a') +
                        "</t></is></c></row>",
                    {});
    }
    // One text:s element stands for 60,000,000 spaces, so the length has to be checked before the
    // text is expanded.
    if (name == QLatin1String("espacios.ods")) {
        return ods(odsRow("<table:table-cell office:value-type=\"string\"><text:p><text:s "
                          "text:c=\"60000000\"/></text:p></table:table-cell>"));
    }
    // One row element of 100 cells repeated 1,000,000 times comes to 100,000,000 cells.
    if (name == QLatin1String("filas_repetidas.ods"))
        return ods(odsRow(odsNumbers(100), " table:number-rows-repeated=\"1000000\""));
    if (name == QLatin1String("columnas_repetidas.ods")) {
        // Each group of rows under the limit, the two together over it.
        const QByteArray group = odsRow(odsNumbers(10'000), " table:number-rows-repeated=\"600\"");
        // Each group is 10,000 columns by 600 rows, or 6,000,000 cells, and two make 12,000,000.
        // Only a count carried on from one row element to the next catches it.
        return ods(group + group);
    }
    return {};
}

} // namespace

// The texts are fragments rather than whole messages. Files that break the same kind of limit
// share one, whichever format or route they use.
QList<HostileWorkbooks::Case> HostileWorkbooks::cases()
{
    const QString cells = QStringLiteral("celdas con valor");
    const QString longText = QStringLiteral("tiene un texto de más de");
    return {
        {QStringLiteral("celdas.xlsx"), cells},
        {QStringLiteral("texto_compartido_enorme.xlsx"), longText},
        {QStringLiteral("textos_compartidos.xlsx"), QStringLiteral("caracteres de texto")},
        {QStringLiteral("textos_vacios.xlsx"), QStringLiteral("textos; no se puede leer")},
        {QStringLiteral("celda_en_linea.xlsx"), longText},
        {QStringLiteral("espacios.ods"), longText},
        {QStringLiteral("filas_repetidas.ods"), cells},
        {QStringLiteral("columnas_repetidas.ods"), cells},
    };
}

// Returns the full path of the written file, or an empty string if packing failed, so callers
// should check it before opening.
QString HostileWorkbooks::write(const Case& hostile, const QString& folder)
{
    const QString path = QDir(folder).filePath(hostile.name);
    return writeZip(path, entriesOf(hostile.name)) ? path : QString();
}
