/*
 * Checks OdsReader on small packages composed by the test itself. Helpers write the XML of cells
 * and rows, ods() wraps it into a complete package, and read() zips that into a temporary file and
 * reads its first sheet. Accepted tables are compared through listing(), which gives the extent on
 * its first line and then one line per row with tabs between cells. Refused ones must raise a
 * WorkbookError whose message contains a given word.
 */
#include "OdsReader.h"

#include "RegionalFormat.h"
#include "WorkbookError.h"
#include "WorkbookFixtures.h"
#include "ZipArchive.h"

#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFixtures;

namespace {

// An .ods package around the body of its first table, with these automatic styles.
Entries ods(const QByteArray& table, const QByteArray& styles = {},
            const QByteArray& manifestExtra = {})
{
    // The namespace prefixes are declared here, so the fragments the cases pass in can use them
    // freely. A second table with the text "otra" follows in every package: it would show up in a
    // result if the reader went past the first.
    const QByteArray content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:calcext=\"urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0\">"
        "<office:automatic-styles>" +
        styles +
        "</office:automatic-styles><office:body><office:spreadsheet>"
        "<table:table table:name=\"Hoja1\">" +
        table +
        "</table:table><table:table table:name=\"Hoja2\"><table:table-row><table:table-cell "
        "office:value-type=\"string\"><text:p>otra</text:p></table:table-cell></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    // The extra part goes inside the entry of content.xml, because that is where a manifest marks
    // a file as encrypted.
    const QByteArray manifest =
        "<?xml version=\"1.0\"?><manifest:manifest "
        "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
        "<manifest:file-entry manifest:full-path=\"content.xml\" "
        "manifest:media-type=\"text/xml\">" +
        manifestExtra + "</manifest:file-entry></manifest:manifest>";
    // The mimetype must stay first: the OpenDocument format asks for it, and refuses() replaces it
    // by its index.
    return {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("META-INF/manifest.xml"), manifest},
            {QStringLiteral("content.xml"), content}};
}

// Attributes are pasted directly behind the element's name, so they must begin with a space. The
// same holds for text() and number().
QByteArray row(const QByteArray& cells, const QByteArray& attributes = {})
{
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// The content is inserted as XML without escaping, so callers supply the text:p elements and write
// & as &amp;amp;.
QByteArray text(const QByteArray& paragraphs, const QByteArray& attributes = {})
{
    return "<table:table-cell office:value-type=\"string\"" + attributes + ">" + paragraphs +
           "</table:table-cell>";
}

// The stored value and the shown text are the same here. Cases where they must differ, such as
// 0.16 shown as 16%, write the cell out in full.
QByteArray number(const QByteArray& value, const QByteArray& attributes = {})
{
    return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"" +
           attributes + "><text:p>" + value + "</text:p></table:table-cell>";
}

// Only ce1 changes the look of a cell. ce2 has a name of its own but inherits everything from
// Default, so an empty cell that uses it must count as plain.
const QByteArray boldStyle =
    "<style:style style:name=\"ce1\" style:family=\"table-cell\" "
    "style:parent-style-name=\"Default\"><style:text-properties fo:font-weight=\"bold\"/>"
    "</style:style>"
    "<style:style style:name=\"ce2\" style:family=\"table-cell\" "
    "style:parent-style-name=\"Default\"/>";

// What Calc writes below and right of a sheet's last cell: plain cells repeated to its limits.
const QByteArray calcTail = row("<table:table-cell table:number-columns-repeated=\"16384\"/>",
                                " table:style-name=\"ro1\" table:number-rows-repeated=\"1048570\"");

} // namespace

class OdsReaderTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // The file is overwritten at each call. The package and the reader are gone when this returns,
    // so the sheet must not depend on them.
    std::shared_ptr<const Sheet> read(const Entries& entries)
    {
        const QString path = m_dir.filePath(QStringLiteral("libro.ods"));
        writeZip(path, entries);
        const ZipArchive package(path);
        return OdsReader(package).readFirstSheet();
    }

private Q_SLOTS:
    // QtTest calls this before each test function and data row. The regional format is shared by
    // the whole process, so setting it here keeps the expected dates and decimals independent of
    // the machine's locale.
    void init() { RegionalFormat::setCurrent(RegionalFormat()); }

    void readsCellsAsTheLoadersSeeThem_data()
    {
        QTest::addColumn<QByteArray>("styles");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("expected");

        // The stored value wins over the shown text: 0.16 and not 16%, "stored" and not "shown".
        // The error cell is the exception, as its stored string is empty and the shown #DIV/0! is
        // used. A date loses its time, and a time alone becomes day zero, 30/12/1899. The second
        // row is padded to the eight columns of the first.
        QTest::newRow("value types")
            << QByteArray()
            << row(number("12.5") + number("7501234567890") + number("0.014") +
                   "<table:table-cell office:value-type=\"percentage\" office:value=\"0.16\">"
                   "<text:p>16%</text:p></table:table-cell>"
                   "<table:table-cell office:value-type=\"currency\" office:currency=\"MXN\" "
                   "office:value=\"-2.4583\"><text:p>-$2.46</text:p></table:table-cell>"
                   "<table:table-cell office:value-type=\"date\" "
                   "office:date-value=\"2024-01-15T10:30:00\"><text:p>x</text:p></table:table-cell>"
                   "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\">"
                   "<text:p>FALSO</text:p></table:table-cell>"
                   "<table:table-cell office:value-type=\"time\" office:time-value=\"PT12H30M00S\">"
                   "<text:p>12:30</text:p></table:table-cell>") +
                   row(text("<text:p>shown</text:p>", " office:string-value=\"stored\"") +
                       "<table:table-cell table:formula=\"of:=1/0\" office:value-type=\"string\" "
                       "office:string-value=\"\" calcext:value-type=\"error\"><text:p>#DIV/0!"
                       "</text:p></table:table-cell>")
            << QByteArray("2 8\n12.5\t7501234567890\t0.014\t0.16\t-2.4583\t15/01/2024\tFalse\t"
                          "30/12/1899\nstored\t#DIV/0!\t\t\t\t\t\t\n");
        // A text:s stands for as many spaces as its count, or one without it. Paragraphs are
        // joined by a line break, so the empty one leaves two breaks in a row. The paragraphs of
        // the note and the drawing are nested in the cell but are not part of its text. The
        // listing escapes tabs and breaks inside a cell, which keeps them apart from its own
        // separators.
        QTest::newRow("paragraphs, spaces, notes and drawings")
            << QByteArray()
            << row(text("<text:p>Niño<text:s text:c=\"3\"/>año</text:p><text:p/>"
                        "<text:p>a<text:tab/>b<text:line-break/><text:span>c</text:span>"
                        "<text:s/></text:p><office:annotation><text:p>nota</text:p>"
                        "</office:annotation><draw:frame><draw:text-box><text:p>dibujo</text:p>"
                        "</draw:text-box></draw:frame>") +
                   text("<text:p>&amp; &lt;x&gt;</text:p>"))
            << QByteArray("1 2\nNiño   año\\n\\na\\tb\\nc \t& <x>\n");
        // One empty cell and a number repeated twice make three columns; that row repeated twice,
        // plus the row of x, makes three rows.
        QTest::newRow("repeated cells and rows are spelled out")
            << QByteArray()
            << row("<table:table-cell/>" + number("1", " table:number-columns-repeated=\"2\""),
                   " table:number-rows-repeated=\"2\"") +
                   row(text("<text:p>x</text:p>", " table:number-columns-repeated=\"3\""))
            << QByteArray("3 3\n\t1\t1\n\t1\t1\nx\tx\tx\n");
        // A covered cell still takes up its column, so the 3 stays in column 3, and a covered cell
        // with a text of its own keeps it. Rows inside header or group elements count like direct
        // children of the table.
        QTest::newRow("merged, covered and grouped rows")
            << QByteArray()
            << "<table:table-header-rows>" +
                   row(text("<text:p>ab</text:p>", " table:number-columns-spanned=\"2\"") +
                       "<table:covered-table-cell/>" + number("3")) +
                   "</table:table-header-rows><table:table-row-group>" +
                   row("<table:covered-table-cell office:value-type=\"string\"><text:p>c</text:p>"
                       "</table:covered-table-cell>") +
                   "</table:table-row-group>"
            << QByteArray("2 3\nab\t\t3\nc\t\t\n");
        // The rows add up to the whole sheet, 1 + 5 + 1048570 = 1048576, yet only the two values
        // count. Cells styled Default or ce2 must be taken as plain for that.
        QTest::newRow("Calc's plain tail leaves the extent alone")
            << boldStyle
            << row(text("<text:p>a</text:p>") + text("<text:p>b</text:p>") +
                   "<table:table-cell table:number-columns-repeated=\"16382\"/>") +
                   row("<table:table-cell table:style-name=\"Default\" "
                       "table:number-columns-repeated=\"5\"/><table:table-cell "
                       "table:style-name=\"ce2\" table:number-columns-repeated=\"3\"/>",
                       " table:number-rows-repeated=\"5\"") +
                   calcTail
            << QByteArray("1 2\na\tb\n");
        // The bold cell follows three plain ones in row 2, so the extent grows to 2 by 4 although
        // the only value is in A1.
        QTest::newRow("a formatted empty cell widens the extent")
            << boldStyle
            << row(text("<text:p>a</text:p>")) +
                   row("<table:table-cell table:number-columns-repeated=\"3\"/>"
                       "<table:table-cell table:style-name=\"ce1\"/>") +
                   calcTail
            << QByteArray("2 4\na\t\t\t\n\t\t\t\n");
        // How Calc saves a header row made bold as a whole: its style runs to the last column.
        QTest::newRow("a style given to a whole row leaves the extent alone")
            << boldStyle
            << row(text("<text:p>a</text:p>", " table:style-name=\"ce1\"") +
                   text("<text:p>b</text:p>", " table:style-name=\"ce1\"") +
                   "<table:table-cell table:style-name=\"ce1\" "
                   "table:number-columns-repeated=\"16382\"/>") +
                   row(text("<text:p>x</text:p>") +
                       "<table:table-cell table:number-columns-repeated=\"16383\"/>") +
                   calcTail
            << QByteArray("2 2\na\tb\nx\t\n");
        // The value and the run of 1023 cells fill 1024 columns. The end of the sheet must be
        // recognised at this width too, not just at 16384.
        QTest::newRow("a whole-row style of a sheet 1024 columns wide")
            << boldStyle
            << row(text("<text:p>a</text:p>") + "<table:table-cell table:style-name=\"ce1\" "
                                                "table:number-columns-repeated=\"1023\"/>")
            << QByteArray("1 1\na\n");
        // Here the style belongs to the row element and the repeated cells name none, so they must
        // not count as formatted.
        QTest::newRow("a row's default cell style leaves the extent alone")
            << boldStyle
            << row(text("<text:p>a</text:p>") +
                       "<table:table-cell table:number-columns-repeated=\"16383\"/>",
                   " table:default-cell-style-name=\"ce1\"")
            << QByteArray("1 1\na\n");
        // The single bold cell in column 2 widens the extent, while the run from column 3 to 16384
        // does not. The two carry the same style, so only the run's reach to the last column tells
        // them apart.
        QTest::newRow("a formatted empty cell just past the values still counts")
            << boldStyle
            << row(text("<text:p>a</text:p>") + "<table:table-cell table:style-name=\"ce1\"/>" +
                   "<table:table-cell table:style-name=\"ce1\" "
                   "table:number-columns-repeated=\"16382\"/>")
            << QByteArray("1 2\na\t\n");
    }
    void readsCellsAsTheLoadersSeeThem()
    {
        QFETCH(QByteArray, styles);
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, expected);
        QCOMPARE(listing(*read(ods(table, styles))), expected);
    }

    // A style really applied to a whole block down to the sheet's end makes all of it used,
    // as it does in Excel; nothing of the block is held in memory for that.
    void aFormattedTailReachesTheSheetsEnd()
    {
        // One row of text and 1048575 styled rows end exactly at the sheet's limit. The styled
        // block covers two columns and stops far from the last one, so it is not a whole-row style
        // and its extent counts.
        const auto sheet = read(
            ods(row(text("<text:p>a</text:p>")) + row("<table:table-cell table:style-name=\"ce1\" "
                                                      "table:number-columns-repeated=\"2\"/>",
                                                      " table:number-rows-repeated=\"1048575\""),
                boldStyle));
        QCOMPARE(sheet->lastRow(), 1048576);
        QCOMPARE(sheet->lastColumn(), 2);
        QCOMPARE(sheet->text(1, 1), QStringLiteral("a"));
        QCOMPARE(sheet->kind(500000, 2), CellKind::Empty);
    }

    // Each case changes one thing in an otherwise readable package and names a word of the
    // message, so that a refusal for a different reason does not pass.
    void refuses_data()
    {
        QTest::addColumn<QByteArray>("mimetype");
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<QByteArray>("manifest");
        QTest::addColumn<QString>("detail");
        const QByteArray spreadsheet = "application/vnd.oasis.opendocument.spreadsheet";
        // The content itself is left readable; only the manifest says it is encrypted, so the
        // refusal has to come from there.
        QTest::newRow("encrypted")
            << spreadsheet << row(text("<text:p>a</text:p>"))
            << QByteArray("<manifest:encryption-data manifest:checksum-type=\"SHA1/1K\"/>")
            << "contraseña";
        QTest::newRow("a text document")
            << QByteArray("application/vnd.oasis.opendocument.text")
            << row(text("<text:p>a</text:p>")) << QByteArray() << "no una hoja";
        // Every position is within the limits, but one short element asks for 16384 x 1048576 =
        // 17,179,869,184 values. The count must be refused before the repeats are spelled out in
        // full.
        QTest::newRow("values beyond the cells a sheet may hold")
            << spreadsheet
            << row(number("1", " table:number-columns-repeated=\"16384\""),
                   " table:number-rows-repeated=\"1048576\"")
            << QByteArray() << "celdas";
        // The empty rows alone would fit exactly, as in Calc's tail; the number after them falls
        // in row 1048577.
        QTest::newRow("a value beyond the last row")
            << spreadsheet
            << row("<table:table-cell/>", " table:number-rows-repeated=\"1048576\"") +
                   row(number("1"))
            << QByteArray() << "límites";
        // After 16384 empty cells the number falls in column 16385.
        QTest::newRow("a value beyond the last column")
            << spreadsheet
            << row("<table:table-cell table:number-columns-repeated=\"16384\"/>" + number("1"))
            << QByteArray() << "límites";
        // The row is never closed, so the closing tag of the table does not match.
        QTest::newRow("malformed")
            << spreadsheet << QByteArray("<table:table-row>") << QByteArray() << "dañado";
    }
    void refuses()
    {
        QFETCH(QByteArray, mimetype);
        QFETCH(QByteArray, table);
        QFETCH(QByteArray, manifest);
        QFETCH(QString, detail);
        Entries entries = ods(table, {}, manifest);
        // Entry 0 is the mimetype, by the order ods() returns.
        entries[0].second = mimetype;
        try {
            read(entries);
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(detail), qPrintable(error.message()));
        }
    }
};

QTEST_GUILESS_MAIN(OdsReaderTest)
#include "OdsReaderTest.moc"
