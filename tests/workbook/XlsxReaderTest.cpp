/*
 * Builds small workbook packages on disk, reads each one back through ZipArchive and XlsxReader,
 * and compares a printed listing of the sheet with expected bytes, or checks the error raised.
 * Most tests are a pair: a _data slot fills a table and the slot of the same name runs once per
 * row, fetching columns by name. A listing starts with the row and column counts, then gives one
 * line per row with tabs between cells; control characters and backslashes inside a cell are
 * printed as escapes. The regional format is shared by the whole process, so it is reset before
 * each run. Two tests go below this path, one feeding the sheet scanner directly and one asking
 * how number formats are classified.
 */
#include "XlsxReader.h"

#include "GridSheet.h"
#include "RegionalFormat.h"
#include "WorkbookError.h"
#include "WorkbookFixtures.h"
#include "XlsxSheetScanner.h"
#include "ZipArchive.h"

#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFixtures;

namespace {

// Serves both as the namespace bound to the r: prefix and as the stem of relationship types, which
// are made by appending a suffix such as "/worksheet".
const QByteArray relationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Cell formats: 0 general, 1 built-in date 14, 2 a custom date and time, 3 a custom number
// with a quoted "d", 4 built-in time 20, 5 a date escaped as text.
const QByteArray dateStyles =
    "<numFmts><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\\ hh:mm\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"0.00&quot; d&quot;\"/>"
    "<numFmt numFmtId=\"166\" formatCode=\"[Red]0.0\"/></numFmts>"
    "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"20\"/><xf numFmtId=\"166\"/></cellXfs>";

const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// The part in UTF-16: little-endian after a byte-order mark, or big-endian without one.
QByteArray utf16(const QByteArray& utf8, bool littleEndianWithMark)
{
    // Iterating over QChar yields UTF-16 code units, so a character beyond U+FFFF is written as
    // its two surrogates in order. "<" (U+003C) becomes 3C 00 in little-endian and 00 3C in
    // big-endian.
    const QString text = QString::fromUtf8(utf8);
    // The explicit length 2 gives exactly the two mark bytes; the big-endian form starts straight
    // with the text.
    QByteArray result = littleEndianWithMark ? QByteArray("\xFF\xFE", 2) : QByteArray();
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8);
        const char low = char(c.unicode() & 0xFF);
        result.append(littleEndianWithMark ? low : high);
        result.append(littleEndianWithMark ? high : low);
    }
    return result;
}

} // namespace

// Qt Test creates one instance for the whole run, so the slots share the temporary folder but no
// sheet or package.
class XlsxReaderTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // Each call overwrites the same file, so a test can hold just one package on disk at a time.
    // The archive is local and is gone when this returns, so the sheet must own all it needs:
    // callers query it afterwards. The file name matters too, since refusesDamagedSheets looks for
    // it in the error message.
    std::shared_ptr<const Sheet> read(const Entries& entries)
    {
        const QString path = m_dir.filePath(QStringLiteral("libro.xlsx"));
        writeZip(path, entries);
        const ZipArchive package(path);
        return XlsxReader(package).readFirstSheet();
    }

private Q_SLOTS:
    // A point and dd/MM/yyyy, whatever the machine's locale.
    void init() { RegionalFormat::setCurrent(RegionalFormat()); }

    // The expected column is the output of listing(), so a doubled backslash in these literals
    // stands for an escape that listing() printed, while a plain \t or \n separates cells or ends
    // a row.
    void readsCellsAsTheLoadersSeeThem_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("sharedStrings");
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QByteArray>("expected");

        // Rich text is the runs joined in order, with their spaces kept: "ri" and "co " give "rico
        // ". The text inside rPh is a phonetic guide and must not be added, although it sits in a
        // t element like the runs.
        QTest::newRow("shared, inline and rich strings")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                   "<c r=\"C1\" t=\"inlineStr\"><is><t>en línea</t></is></c>"
                   "<c r=\"D1\" t=\"inlineStr\"><is><r><t>a</t></r><r><rPr><b/></rPr>"
                   "<t xml:space=\"preserve\"> b </t></r><rPh><t>x</t></rPh></is></c></row>")
            << QByteArray("<si><t>Niño</t></si><si><r><t>ri</t></r><r><rPr><b/></rPr>"
                          "<t xml:space=\"preserve\">co </t></r><rPh sb=\"0\" eb=\"1\"><t>フリ</t>"
                          "</rPh></si>")
            << QByteArray() << QByteArray("1 4\nNiño\trico \ten línea\ta b \n");
        // Numbers are rewritten with at most 15 significant digits and without an exponent. So
        // 0.30000000000000004 becomes 0.3, 123456789012345678 becomes 123456789012346000, and
        // 1.4E-2 reads the same as 0.014. Negative zero loses its sign and blanks around the value
        // are dropped.
        QTest::newRow("numbers in the plain regional form")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>12.5</v></c><c r=\"B1\" t=\"n\">"
                          "<v>7501234567890</v></c><c r=\"C1\"><v>0.014</v></c>"
                          "<c r=\"D1\"><v>1.4E-2</v></c><c r=\"E1\"><v>0.30000000000000004</v></c>"
                          "<c r=\"F1\"><v>-0</v></c><c r=\"G1\"><v> 16 </v></c>"
                          "<c r=\"H1\"><v>123456789012345678</v></c></row>")
            << QByteArray() << QByteArray()
            << QByteArray(
                   "1 8\n12.5\t7501234567890\t0.014\t0.014\t0.3\t0\t16\t123456789012346000\n");
        // A formula cell gives its stored result, not the formula. E1 has a formula but no stored
        // value, so it reads as empty, yet it still counts in the width of 5.
        QTest::newRow("booleans, errors and formula texts")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"b\"><v>1</v></c><c r=\"B1\" t=\"b\"><v>0</v></c>"
                   "<c r=\"C1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                   "<c r=\"D1\" t=\"str\"><f>A2&amp;\"x\"</f><v>abcx</v></c>"
                   "<c r=\"E1\"><f>A2*2</f></c></row>")
            << QByteArray() << QByteArray() << QByteArray("1 5\nTrue\tFalse\t#DIV/0!\tabcx\t\n");
        // An _xHHHH_ escape is decoded once, from left to right: _x005F_x000D_ turns into the text
        // _x000D_, not into a carriage return. Raw line ends in the XML become a line feed, so a
        // carriage return survives only when escaped, as in A1. Entities stay literal inside
        // CDATA. The commented-out G1 must not count, which keeps the width at 6.
        QTest::newRow("escapes, entities, CDATA and line ends")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x000D_\nb</t></is></c>"
                   "<c r=\"B1\" t=\"inlineStr\"><is><t>_x005F_x000D_</t></is></c>"
                   "<c r=\"C1\" t=\"inlineStr\"><is><t>&amp;&lt;&#241;&#xF1;&quot;</t></is></c>"
                   "<c r=\"D1\" t=\"inlineStr\"><is><t><![CDATA[<a>&amp;]]>\\z</t></is></c>"
                   "<c r=\"E1\" t=\"inlineStr\"><is><t>x\r\ny\rz\t</t></is></c>"
                   "<c r=\"F1\" t=\"s\"><v>0</v></c>"
                   "<!-- <c r=\"G1\"><v>1</v></c> --></row>")
            << QByteArray("<si><t>_x0041__x0042_</t></si>") << QByteArray()
            << QByteArray("1 6\na\\r\\nb\t_x000D_\t&<ññ\"\t<a>&amp;\\\\z\tx\\ny\\nz\\t\tAB\n");
        // AB5 has no value, just a style, yet it sets the extent to 5 rows by 28 columns (AB is 26
        // + 2). Row 1 therefore ends with 26 tabs after "2", and each other row is 27 tabs.
        QTest::newRow("formatted empty cell beyond the data widens the extent")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><v>2</v></c></row>"
                          "<row r=\"3\"><c r=\"Z3\"/><c r=\"Y3\" s=\"0\"/></row>"
                          "<row r=\"5\"><c r=\"AB5\" s=\"3\"/></row>")
            << QByteArray() << QByteArray()
            << QByteArray("5 28\n1\t2" + QByteArray(26, '\t') + "\n" + QByteArray(27, '\t') + "\n" +
                          QByteArray(27, '\t') + "\n" + QByteArray(27, '\t') + "\n" +
                          QByteArray(27, '\t') + "\n");
        // The first row and its cells have no reference and count from 1. In the second row the
        // cell after B2 falls on C2, so the sheet is 3 columns wide even though spans says 1:2.
        QTest::newRow("cells and rows without references follow the previous ones")
            << QByteArray("<row><c><v>1</v></c><c><v>2</v></c></row><row spans=\"1:2\">"
                          "<c r=\"B2\"><v>3</v></c><c><v>4</v></c></row>")
            << QByteArray() << QByteArray() << QByteArray("2 3\n1\t2\t\n\t3\t4\n");
        // Elements are matched by their local name, whatever the prefix, and attributes may be in
        // single quotes, as in B1.
        QTest::newRow("prefixed names")
            << QByteArray(
                   "<x:row r=\"1\" xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/"
                   "2006/main\"><x:c r=\"A1\" t=\"inlineStr\"><x:is><x:t>p</x:t></x:is>"
                   "</x:c><x:c r='B1' t='n'><x:v>2</x:v></x:c></x:row>")
            << QByteArray() << QByteArray() << QByteArray("1 2\np\t2\n");
        // The s attribute is a zero-based index into cellXfs. The xf inside cellStyleXfs must not
        // be counted: it would shift the list by one, A1 would get the general format and would
        // read 45306. Style 5 is a number whose only "d" is in the colour tag [Red], and style 99
        // is past the end, so F1 and J1 stay numbers. I1 carries an ISO date as text and needs no
        // style.
        QTest::newRow("dates by cell format")
            << QByteArray(
                   "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>45306</v></c>"
                   "<c r=\"B1\" s=\"2\"><v>45306.75</v></c><c r=\"C1\" s=\"3\"><v>45306</v></c>"
                   "<c r=\"D1\" s=\"4\"><v>0.5</v></c><c r=\"E1\" s=\"1\"><v>-1</v></c>"
                   "<c r=\"F1\" s=\"5\"><v>2.5</v></c><c r=\"G1\" s=\"1\"><v>59</v></c>"
                   "<c r=\"H1\" s=\"1\"><v>61</v></c><c r=\"I1\" t=\"d\">"
                   "<v>2024-02-29T10:00:00</v></c><c r=\"J1\" s=\"99\"><v>7</v></c></row>")
            << QByteArray() << dateStyles
            << QByteArray("1 10\n15/01/2024\t15/01/2024\t45306\t30/12/1899\t-1\t2.5\t28/02/1900\t"
                          "01/03/1900\t29/02/2024\t7\n");
    }
    void readsCellsAsTheLoadersSeeThem()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, sharedStrings);
        QFETCH(QByteArray, styles);
        QFETCH(QByteArray, expected);
        Xlsx xlsx;
        xlsx.sheetData = sheetData;
        xlsx.sharedStrings = sharedStrings;
        xlsx.styles = styles;
        const auto sheet = read(xlsx.entries());
        QCOMPARE(listing(*sheet), expected);
    }

    // The file always writes a decimal point, and the comma comes from the regional format in
    // force when the sheet is read. The German format set here does not leak into later tests
    // because init() restores the default before each one.
    void textsFollowTheRegionalFormat()
    {
        RegionalFormat::setCurrent(RegionalFormat::fromLocale(QLocale(QLocale::German)));
        Xlsx xlsx;
        xlsx.styles = dateStyles;
        xlsx.sheetData = "<row r=\"1\"><c r=\"A1\"><v>12.5</v></c><c r=\"B1\"><v>1E-3</v></c>"
                         "<c r=\"C1\" s=\"1\"><v>45306</v></c></row>";
        const auto sheet = read(xlsx.entries());
        QCOMPARE(sheet->text(1, 1), QStringLiteral("12,5"));
        QCOMPARE(sheet->text(1, 2), QStringLiteral("0,001"));
        // The expected text comes from the same formatter, so this line ties the cell to the day,
        // 15 January 2024, and not to a particular German pattern.
        QCOMPARE(sheet->text(1, 3), RegionalFormat::current().formatDate(QDate(2024, 1, 15)));
        QCOMPARE(sheet->kind(1, 3), CellKind::Date);
    }

    // All three spellings must lead to xl/worksheets/sheet2.xml: a plain target is resolved
    // against xl/, a leading slash starts at the package root, and dot segments are folded away.
    void readsTheFirstWorksheetByPosition_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("relative target") << QByteArray("worksheets/sheet2.xml");
        QTest::newRow("absolute target") << QByteArray("/xl/worksheets/sheet2.xml");
        QTest::newRow("dotted target") << QByteArray("./worksheets/../worksheets/sheet2.xml");
    }
    void readsTheFirstWorksheetByPosition()
    {
        // The workbook lists a chart sheet, then sheet2.xml, then sheet1.xml; the second
        // worksheet is the active one. Worksheets[1] is sheet2.xml.
        QFETCH(QByteArray, target);
        Xlsx xlsx;
        // This text belongs to sheet1.xml, the wrong sheet; seeing it in the listing means the
        // choice was made by part name, sheet id, relationship order or active tab.
        xlsx.sheetData =
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>segunda</t></is></c></row>";
        xlsx.workbook =
            "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"" +
            relationshipsNs +
            "\"><bookViews><workbookView activeTab=\"2\"/>"
            "</bookViews><sheets><sheet name=\"Gráfica\" sheetId=\"3\" r:id=\"rId9\"/>"
            "<sheet name=\"Primera\" sheetId=\"2\" r:id=\"rId7\"/>"
            "<sheet name=\"Segunda\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        // The relationships are listed in another order than the sheets, so each r:id has to be
        // looked up. The first sheet, rId9, is passed over because its type is chartsheet, and the
        // next, rId7, is the first worksheet.
        xlsx.workbookRelationships =
            "<Relationship Id=\"rId1\" Type=\"" + relationshipsNs +
            "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId9\" Type=\"" +
            relationshipsNs +
            "/chartsheet\" Target=\"chartsheets/sheet1.xml\"/>"
            "<Relationship Id=\"rId7\" Type=\"" +
            relationshipsNs + "/worksheet\" Target=\"" + target + "\"/>";
        xlsx.extraParts.append(
            {QStringLiteral("xl/worksheets/sheet2.xml"),
             "<worksheet><sheetData><row r=\"2\"><c r=\"C2\" t=\"inlineStr\"><is><t>primera</t>"
             "</is></c></row></sheetData></worksheet>"});
        const auto sheet = read(xlsx.entries());
        // C2 is the one cell present, so the extent runs from A1 to C2 and the empty row 1 and
        // columns A and B are still printed.
        QCOMPARE(listing(*sheet), QByteArray("2 3\n\t\t\n\t\tprimera\n"));
    }

    // With date1904 set, serial 0 is 1 January 1904, where the default system puts it on
    // 30/12/1899. The date style is needed as well, since without it the cell would read as the
    // number 0.
    void readsThe1904DateSystem()
    {
        Xlsx xlsx;
        xlsx.styles = dateStyles;
        xlsx.workbook = "<workbook xmlns:r=\"" + relationshipsNs +
                        "\"><workbookPr date1904=\"1\"/><sheets>"
                        "<sheet name=\"A\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        xlsx.sheetData = "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>";
        QCOMPARE(read(xlsx.entries())->text(1, 1), QStringLiteral("01/01/1904"));
    }

    // Valid packages other writers make that a stricter reading once refused. "utf16le" and
    // "utf16be" store the worksheet and shared strings in UTF-16, the first with a byte-order
    // mark, the second told only by its first characters; "missing" leaves the shared-strings
    // part out while the workbook still names it.
    void readsWhatOtherWritersWrite_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QByteArray>("sharedStringsPart");
        QTest::addColumn<QString>("encoding");
        QTest::addColumn<QByteArray>("expected");
        // These cells use no shared string, so the rows built on them differ only in how an empty
        // or absent table is written.
        const QByteArray inlineCells =
            "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>solo</t></is></c>"
            "<c r=\"B1\"><v>3</v></c></row>";
        const QByteArray inlineListing = "1 2\nsolo\t3\n";
        QTest::newRow("empty table, self-closed")
            << inlineCells
            << QByteArray("<?xml version=\"1.0\"?><sst xmlns=\"" + main +
                          "\" count=\"0\" uniqueCount=\"0\"/>")
            << QString() << inlineListing;
        QTest::newRow("empty table, prefixed and self-closed")
            << inlineCells << QByteArray("<x:sst xmlns:x=\"" + main + "\"/>") << QString()
            << inlineListing;
        QTest::newRow("empty table, bare")
            << inlineCells << QByteArray("<sst/>") << QString() << inlineListing;
        QTest::newRow("missing table no cell needs")
            << inlineCells << QByteArray("missing") << QString() << inlineListing;
        // An s that is empty or blank is taken as no style instead of a malformed index: A1 stays
        // the plain number 45306, and C1 still finds its shared string.
        QTest::newRow("empty style attribute")
            << QByteArray("<row r=\"1\"><c r=\"A1\" s=\"\"><v>45306</v></c><c r=\"B1\" s=\"\"/>"
                          "<c r=\"C1\" s=\" \" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<sst xmlns=\"" + main + "\"><si><t>uno</t></si></sst>") << QString()
            << QByteArray("1 3\n45306\t\tuno\n");
        const QByteArray sharedText =
            "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"inlineStr\">"
            "<is><t>año €</t></is></c><c r=\"C1\"><v>2.5</v></c></row>";
        // These bytes are UTF-8 in spite of the declaration, until the test converts the part with
        // utf16(). The last character, U+1F600, needs a surrogate pair there, so it also checks
        // that pairs are joined again.
        const QByteArray sharedTable = "<?xml version=\"1.0\" encoding=\"UTF-16\"?><sst xmlns=\"" +
                                       main + "\"><si><t>Niño \xF0\x9F\x98\x80</t></si></sst>";
        const QByteArray sharedListing = "1 3\nNiño \xF0\x9F\x98\x80\taño €\t2.5\n";
        QTest::newRow("UTF-16LE with a byte-order mark")
            << sharedText << sharedTable << QStringLiteral("utf16le") << sharedListing;
        QTest::newRow("UTF-16BE told by the declaration")
            << sharedText << sharedTable << QStringLiteral("utf16be") << sharedListing;
    }
    void readsWhatOtherWritersWrite()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QByteArray, sharedStringsPart);
        QFETCH(QString, encoding);
        QFETCH(QByteArray, expected);
        Xlsx xlsx;
        xlsx.sheetData = sheetData;
        // A placeholder for the loop below to swap for the part given by the row; if the swap were
        // missed, a shared cell would show this text.
        xlsx.sharedStrings = "<si><t>replaced below</t></si>";
        Entries entries;
        for (auto [name, contents] : xlsx.entries()) {
            const bool sharedStrings = name == QLatin1String("xl/sharedStrings.xml");
            // Dropping just the entry leaves the workbook's reference to it in place, which is the
            // case under test.
            if (sharedStrings && sharedStringsPart == "missing")
                continue;
            if (sharedStrings)
                contents = sharedStringsPart;
            // Conversion comes after the swap so that the row's own table is what gets encoded.
            // The other parts stay as they are, so one package mixes encodings and each part has
            // to be detected by itself.
            if (!encoding.isEmpty() &&
                (sharedStrings || name.endsWith(QLatin1String("sheet1.xml"))))
                contents = utf16(contents, encoding == QLatin1String("utf16le"));
            entries.append({name, contents});
        }
        QCOMPARE(listing(*read(entries)), expected);
    }

    // The counterpart of the "missing table no cell needs" row: the absent part becomes an error
    // once a cell points into it. A1 is a number and reads without the table, so the message has
    // to name B1 as well as the part.
    void refusesAMissingSharedStringsPartACellNeeds()
    {
        Xlsx xlsx;
        xlsx.sheetData =
            "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>";
        xlsx.sharedStrings = "<si><t>a</t></si>";
        Entries entries = xlsx.entries();
        entries.removeIf(
            [](const auto& entry) { return entry.first == QLatin1String("xl/sharedStrings.xml"); });
        try {
            read(entries);
            // Reached only if read() returns normally. The try block is used in place of
            // QVERIFY_THROWS_EXCEPTION because the message must be inspected too.
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(QLatin1String("falta xl/sharedStrings.xml")) &&
                         error.message().contains(QLatin1String("B1")),
                     qPrintable(error.message()));
        }
    }

    // The detail column is text that the message must contain, mostly the reference or number that
    // lets a user find the damage. Excel's grid ends at row 1048576 and column XFD (16384), so
    // 1048577 and XFE are the first values outside it.
    void refusesDamagedSheets_data()
    {
        QTest::addColumn<QByteArray>("sheetData");
        QTest::addColumn<QString>("detail");
        QTest::newRow("row beyond Excel") << QByteArray("<row r=\"1048577\"/>") << "1048577";
        QTest::newRow("cell beyond Excel")
            << QByteArray("<row r=\"1\"><c r=\"XFD1048577\"><v>1</v></c></row>") << "XFD1048577";
        // The cell has a style and no value, and is still refused: formatted empty cells widen the
        // extent, so they are held to the same limits.
        QTest::newRow("column beyond Excel")
            << QByteArray("<row r=\"1\"><c r=\"XFE1\" s=\"1\"/></row>") << "XFE1";
        // The table in this test has one string, so 0 is the only valid index.
        QTest::newRow("unknown shared string")
            << QByteArray("<row r=\"1\"><c r=\"B1\" t=\"s\"><v>5</v></c></row>") << "B1";
        // The file format uses a decimal point in every locale, so a comma is damage. The cell
        // calls itself C7 inside row 1, and the message must quote the cell's own reference.
        QTest::newRow("not a number")
            << QByteArray("<row r=\"1\"><c r=\"C7\"><v>12,5</v></c></row>") << "C7";
        QTest::newRow("bad reference")
            << QByteArray("<row r=\"1\"><c r=\"7A\"><v>1</v></c></row>") << "7A";
        // XML predefines just amp, lt, gt, quot and apos; nbsp comes from HTML and has no meaning
        // here without a declaration.
        QTest::newRow("unknown entity")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"str\"><v>&nbsp;</v></c></row>")
            << "entidad";
        QTest::newRow("cut short") << QByteArray("<row r=\"1\"><c r=\"A1\"><v>1</v>") << "antes";
    }
    void refusesDamagedSheets()
    {
        QFETCH(QByteArray, sheetData);
        QFETCH(QString, detail);
        Xlsx xlsx;
        xlsx.sharedStrings = "<si><t>a</t></si>";
        xlsx.sheetData = sheetData;
        Entries entries = xlsx.entries();
        // This row needs a part with its closing tags missing, so the whole worksheet is replaced.
        // It relies on the worksheet being the last entry that Xlsx::entries() returns; a change
        // of that order would damage another part instead.
        if (QByteArray(QTest::currentDataTag()) == "cut short") {
            entries.last().second = "<worksheet><sheetData>" + sheetData;
        }
        try {
            read(entries);
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(detail), qPrintable(error.message()));
            QVERIFY2(error.message().contains(QLatin1String("libro.xlsx")),
                     qPrintable(error.message()));
        }
    }

    // A shared-strings part that declares its own entity has to end in a WorkbookError, not in a
    // cell that reads "boom". The loop binds by reference because it edits the entry in place.
    void refusesADocumentTypeDeclaration()
    {
        Xlsx xlsx;
        xlsx.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>";
        xlsx.sharedStrings = "<si><t>&e;</t></si>";
        Entries entries = xlsx.entries();
        for (auto& [name, contents] : entries) {
            if (name == QLatin1String("xl/sharedStrings.xml"))
                contents = "<!DOCTYPE sst [<!ENTITY e \"boom\">]><sst><si><t>&e;</t></si></sst>";
        }
        QVERIFY_THROWS_EXCEPTION(WorkbookError, read(entries));
    }

    // The package is written by hand with just the parts that lead to the workbook. The main
    // relationship points at workbook.bin, and the message must name .xlsb so that the user learns
    // which format was refused.
    void refusesTheBinaryFormat()
    {
        Entries entries{{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                        {QStringLiteral("_rels/.rels"),
                         "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationshipsNs +
                             "/officeDocument\" Target=\"xl/workbook.bin\"/></Relationships>"},
                        {QStringLiteral("xl/workbook.bin"), "\x83\x01"}};
        try {
            read(entries);
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(QLatin1String(".xlsb")), qPrintable(error.message()));
        }
    }

    // The worksheet reaches the scanner in pieces cut anywhere: inside a tag, an attribute,
    // an entity, a CDATA section or between a carriage return and its line feed.
    void scannerReadsTheSameWhereverThePiecesAreCut()
    {
        // Each construct that can be cut is present once or more. The Z9 cell after sheetData must
        // be ignored; if it were read, the extent would grow to 9 rows by 26 columns.
        const QByteArray xml =
            "<?xml version=\"1.0\"?>\r\n<worksheet><sheetData><!-- c --><row r=\"1\" spans=\"1:3\">"
            "<c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>a&amp;b&#x1F600;\r\nc</t></is></c>"
            "<c r=\"B1\" t='str'><f>\"&gt;\"</f><v><![CDATA[x>]]>y</v></c>"
            "<c r=\"C1\"><v>0.014</v></c></row><row r=\"3\"><c r=\"D3\" s=\"2\"/></row>"
            "</sheetData><extLst>ignored <c r=\"Z9\"><v>1</v></c></extLst></worksheet>";
        // Scans the text in pieces of the given size, with a fresh builder and scanner each time
        // so that no state carries over. The last piece is clipped to what is left. A false from
        // feed() ends the feeding early, and the scanner must be finished before the builder hands
        // over the sheet.
        auto scan = [&](qsizetype piece) {
            GridSheetBuilder builder;
            XlsxSheetScanner::Context context;
            context.fileName = QStringLiteral("libro.xlsx");
            context.partName = QStringLiteral("sheet1.xml");
            XlsxSheetScanner scanner(builder, context, RegionalFormat::current());
            for (qsizetype at = 0; at < xml.size(); at += piece) {
                if (!scanner.feed(xml.constData() + at, std::min(piece, xml.size() - at)))
                    break;
            }
            scanner.finish();
            return listing(*builder.finish());
        };
        const QByteArray whole = scan(xml.size());
        // The uncut scan is checked against fixed bytes first, so the loop below compares with a
        // result known to be right. The 3 by 4 extent comes from D3, an empty cell with a style.
        QCOMPARE(whole, QByteArray("3 4\na&b\xF0\x9F\x98\x80\\nc\tx>y\t0.014\t\n\t\t\t\n\t\t\t\n"));
        // Pieces of 1 byte put a cut at every position; the longer sizes up to 39 vary which
        // tokens share a piece.
        for (qsizetype piece = 1; piece < 40; ++piece)
            QCOMPARE(scan(piece), whole);
    }

    // Built-in formats have no code, so the id decides: 14 and 46 are dates or times, 0 and 4 are
    // not. From 164 on the formats are custom and the code decides, by whether a date letter
    // remains outside quotes, brackets and escapes.
    void tellsDateFormats_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("date");
        QTest::newRow("general") << 0 << "" << false;
        QTest::newRow("built-in date") << 14 << "" << true;
        QTest::newRow("built-in time") << 46 << "" << true;
        QTest::newRow("built-in number") << 4 << "" << false;
        QTest::newRow("custom date") << 164 << "d-mmm-yy" << true;
        QTest::newRow("custom General") << 164 << "General" << false;
        QTest::newRow("quoted letters") << 164 << "0.00\" days\"" << false;
        QTest::newRow("bracketed colour and locale") << 164 << "[Red][$-409]#,##0" << false;
        // The backslash, the underscore and the asterisk each take the next character with them,
        // so d, m and y here are a literal, a width and a filler, and only the digit 0 is left.
        QTest::newRow("escaped and padding") << 164 << "0\\d_m*y" << false;
        // The tag and the quoted "de" are skipped, and dddd, d and mmmm still make it a date.
        QTest::newRow("locale-tagged date") << 165 << "[$-80A]dddd, d \"de\" mmmm" << true;
    }
    void tellsDateFormats()
    {
        QFETCH(int, id);
        QFETCH(QString, code);
        QFETCH(bool, date);
        QCOMPARE(XlsxReader::isDateFormat(id, code), date);
    }
};

// Runs with a QCoreApplication, so no display is needed. The .moc include after it is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(XlsxReaderTest)
#include "XlsxReaderTest.moc"
