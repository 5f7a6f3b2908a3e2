/*
 * Checks that WorkbookReader::readFirstSheet gives the same sheet for each supported format,
 * refuses bad input with a WorkbookError that says why, and returns the same sheet object while
 * nothing has changed. The tests copy data files or build small ones inside one temporary folder,
 * read them, and compare the listing text, the cell kinds or the error message. The current
 * regional format is state shared by all the tests, so it is reset before each one.
 */
#include "RegionalFormat.h"
#include "Sheet.h"
#include "WorkbookError.h"
#include "WorkbookFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

using namespace WorkbookFixtures;

namespace {

// What the loaders see in tests/data/lectura.* (made by LibreOffice from lectura.fods): a
// second sheet that must not be read, and a formatted empty cell at I5 beyond the data.
const QByteArray lectura = "5 9\n"
                           "CLAVE\tDESCRIPCION\tCOSTO\tCODIGO\tFECHA\tACTIVO\tNOTA\t\t\n"
                           "ACSS40M\tAceite señorial añejo\t12.5\t7501234567890\t15/01/2024\tTrue\t"
                           "línea uno\\nlínea dos\t\t\n"
                           "7501234567890\t Ñandúcafé  \t0.014\t12.5\t31/12/1999\tFalse\t#N/A\t\t\n"
                           "\t\t\t\t\t\t\t\t\n"
                           "\t\t\t\t\t\t\t\t\n";

// A password-protected .xlsx as Office writes it: an OLE2 file with the encrypted package.
QByteArray encryptedPackage()
{
    // The streams hold junk, so the refusal expected for this file cannot come from real
    // encryption data, only from how the container looks.
    gsf_init();
    GsfOutput* memory = gsf_output_memory_new();
    GsfOutfile* ole = gsf_outfile_msole_new(memory);
    for (const char* name : {"EncryptionInfo", "EncryptedPackage"}) {
        GsfOutput* stream = gsf_outfile_new_child(ole, name, FALSE);
        const QByteArray junk(4096, '\x5a');
        gsf_output_write(stream, size_t(junk.size()), reinterpret_cast<const guint8*>(junk.data()));
        // Each stream is closed before the next one is opened and before the container itself is
        // closed.
        gsf_output_close(stream);
        g_object_unref(stream);
    }
    // Closing the container writes its directory and tables into the memory output, so the bytes
    // are complete only after this.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    // This constructor copies the bytes, which belong to the memory output and go away when it is
    // released below.
    const QByteArray bytes(
        reinterpret_cast<const char*>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))),
        qsizetype(gsf_output_size(memory)));
    gsf_output_close(memory);
    g_object_unref(memory);
    return bytes;
}

} // namespace

class WorkbookReaderTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all the tests of the run, so a test that uses a name again has to replace the
    // earlier file; both helpers below do.
    QTemporaryDir m_dir;

    // Returns an empty path when the copy fails, so that a caller can check it with QVERIFY.
    QString copyOf(const QString& fixture, const QString& name)
    {
        const QString path = m_dir.filePath(name);
        // QFile::copy does not overwrite, and several data rows use the same target name.
        QFile::remove(path);
        if (!QFile::copy(dataFile(fixture), path))
            return {};
        return path;
    }

    // Truncates a file left by an earlier row, and returns an empty path when it cannot be opened
    // or written. Empty contents are valid and give a file of zero bytes.
    QString fileWith(const QString& name, const QByteArray& contents)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) < 0)
            return {};
        return path;
    }

private Q_SLOTS:
    // QTest calls this before each test and each data row. A test that changes the format and
    // fails half way would otherwise leave it changed for the next ones, and "12.5" would read as
    // "12,5".
    void init() { RegionalFormat::setCurrent(RegionalFormat()); }

    // The format is told by content: a workbook named with another format's extension reads
    // the same.
    void readsWhatLibreOfficeWrites_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("name");
        QTest::newRow("xlsx") << "lectura.xlsx"
                              << "lectura.xlsx";
        QTest::newRow("ods") << "lectura.ods"
                             << "lectura.ods";
        QTest::newRow("xlsx named .xls") << "lectura.xlsx"
                                         << "Plantilla_Productos.xls";
        QTest::newRow("ods named .xlsx") << "lectura.ods"
                                         << "libro.xlsx";
    }
    void readsWhatLibreOfficeWrites()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, name);
        const QString path = copyOf(fixture, name);
        QVERIFY(!path.isEmpty());
        const auto sheet = WorkbookReader::readFirstSheet(path);
        // The listing covers the texts and the extent of the sheet, so a cell read from the second
        // sheet or a lost trailing column would change it.
        QCOMPARE(listing(*sheet), lectura);
        // The listing has no types, so the kinds are checked apart: 12.5 in C2 is a number, while
        // the digits 7501234567890 in A3 are text and must stay so.
        QCOMPARE(sheet->kind(2, 3), CellKind::Number);
        QCOMPARE(sheet->kind(2, 5), CellKind::Date);
        QCOMPARE(sheet->kind(2, 6), CellKind::Boolean);
        QCOMPARE(sheet->kind(3, 1), CellKind::Text);
        QCOMPARE(sheet->kind(3, 7), CellKind::Error);
    }

    void refusesWhatIsNotAReadableWorkbook_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("detail");
        // The truncated row needs a real workbook to cut, so the whole data file is loaded first.
        QFile xlsx(dataFile(QStringLiteral("lectura.xlsx")));
        QVERIFY(xlsx.open(QIODevice::ReadOnly));
        const QByteArray workbook = xlsx.readAll();
        QTest::newRow("text") << QByteArray("CLAVE,DESCRIPCION\nA1,Aceite\n") << "no es un libro";
        QTest::newRow("empty file") << QByteArray() << "no es un libro";
        // Half a file still starts like a ZIP, but the central directory at its end is gone. The
        // reader must call it damaged, not something that is no workbook.
        QTest::newRow("truncated") << workbook.left(workbook.size() / 2) << "dañado";
        // The contents here are only a placeholder: the test finds this row by its name and writes
        // the ZIP itself, so the name must be changed in both places.
        QTest::newRow("a zip of something else") << QByteArray() << "no es un libro";
        QTest::newRow("encrypted") << encryptedPackage() << "contraseña";
    }
    void refusesWhatIsNotAReadableWorkbook()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, detail);
        QString path = fileWith(QStringLiteral("malo.xlsx"), contents);
        // A file cannot be given as plain bytes here without building the archive first, so path
        // is pointed at a new ZIP. It is a valid archive, but no part of a workbook is in it.
        if (QByteArray(QTest::currentDataTag()) == "a zip of something else") {
            path = m_dir.filePath(QStringLiteral("fotos.xlsx"));
            writeZip(path, {{QStringLiteral("foto.jpg"), QByteArray(100, 'x')}});
        }
        QVERIFY(!path.isEmpty());
        try {
            WorkbookReader::readFirstSheet(path);
            // Reached only when the reader accepted the file; the catch below checks the expected
            // outcome.
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            // Only a fragment of the message is compared, so the wording around it may change but
            // the reason may not.
            QVERIFY2(error.message().contains(detail), qPrintable(error.message()));
            QCOMPARE(error.className(), QStringLiteral("WorkbookError"));
        }
    }

    // Every format names the file the same way, the path as given, and a cell beyond a sheet's
    // limits by its real row and column.
    void namesTheFileTheSameWayInEveryFormat_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail");
        Xlsx xlsx;
        // XFD is column 16384, the last one a sheet can have, so XFE is the first column beyond
        // it.
        xlsx.sheetData = "<row r=\"2\"><c r=\"XFE2\"><v>1</v></c></row>";
        // Row 1 is a single empty cell. In row 2 an empty cell is followed by 20000 repeated ones,
        // which cover columns 2 to 20001, so the first cell over the limit is column 16385 and the
        // message must name that one, not the start of the run. writeZip keeps the order, which
        // leaves mimetype first as ODF asks.
        const Entries ods{
            {QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
            {QStringLiteral("content.xml"),
             "<office:document-content "
             "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\"><office:body>"
             "<office:spreadsheet><table:table><table:table-row><table:table-cell/>"
             "</table:table-row><table:table-row table:number-rows-repeated=\"2\">"
             "<table:table-cell/><table:table-cell table:number-columns-repeated=\"20000\" "
             "office:value-type=\"float\" office:value=\"1\"/></table:table-row>"
             "</table:table></office:spreadsheet></office:body></office:document-content>"}};
        // The damaged .xls is made from a real one cut in half, as in the test above.
        QFile values(dataFile(QStringLiteral("xls_values.xls")));
        QVERIFY(values.open(QIODevice::ReadOnly));
        const QByteArray xls = values.readAll();
        // An Excel 2.x sheet: BOF, then a NUMBER at row 5, column 301.
        const QByteArray biff2 = QByteArray("\x09\x00\x04\x00\x00\x00\x10\x00"
                                            "\x03\x00\x0F\x00\x04\x00\x2C\x01\x00\x00\x00",
                                            19) +
                                 QByteArray(8, '\0');

        // Each row fills either entries or bytes and leaves the other empty, and the test picks
        // the way to write the file from that.
        QTest::newRow("xlsx cell beyond the columns")
            << "libro.xlsx" << xlsx.entries() << QByteArray() << "XFE2";
        QTest::newRow("ods cells beyond the columns")
            << "libro.ods" << ods << QByteArray() << "fila 2, columna 16385";
        QTest::newRow("xls damaged")
            << "libro.xls" << Entries() << xls.left(xls.size() / 2) << "dañado";
        QTest::newRow("Excel 2.x cell beyond the columns")
            << "libro.xls" << Entries() << biff2 << "fila 5, columna 301";
        QTest::newRow("not a workbook")
            << "libro.txt" << Entries() << QByteArray("a;b\n") << "no es un libro";
    }
    void namesTheFileTheSameWayInEveryFormat()
    {
        QFETCH(QString, name);
        QFETCH(Entries, entries);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        QString path = m_dir.filePath(name);
        // An empty list of entries means the row gave the file's raw bytes; otherwise the entries
        // become a ZIP.
        if (entries.isEmpty())
            path = fileWith(name, bytes);
        else
            writeZip(path, entries);
        try {
            WorkbookReader::readFirstSheet(path);
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            // The message quotes the path with the platform's separators, so the expected text is
            // built the same way. Including the quotes proves that the whole path is there and not
            // just the file name.
            const QString quoted =
                QLatin1Char('"') + QDir::toNativeSeparators(path) + QLatin1Char('"');
            QVERIFY2(error.message().contains(quoted), qPrintable(error.message()));
            QVERIFY2(error.message().contains(detail), qPrintable(error.message()));
        }
    }

    void refusesAMissingFileOrAFolder()
    {
        QVERIFY_THROWS_EXCEPTION(WorkbookError, WorkbookReader::readFirstSheet(
                                                    m_dir.filePath(QStringLiteral("no.xlsx"))));
        // The folder exists and has a valid path, so a check for existence alone would not refuse
        // it.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, WorkbookReader::readFirstSheet(m_dir.path()));
    }

    // The header check and the loader read the same file one after the other: the second
    // read is the first one's sheet, until the file or the regional format changes.
    void keepsTheLastSheetReadWhileTheFileIsUnchanged()
    {
        const QString path = copyOf(QStringLiteral("lectura.xlsx"), QStringLiteral("cache.xlsx"));
        const auto first = WorkbookReader::readFirstSheet(path);
        // The addresses are compared, not the contents, since an equal sheet read anew would look
        // the same. Holding first keeps its sheet alive, so a new one could not take the same
        // address.
        QCOMPARE(WorkbookReader::readFirstSheet(path).get(), first.get());

        // German uses a decimal comma, so the number stored as 12.5 must now come out as "12,5". A
        // sheet kept from before would still hold the old text.
        RegionalFormat comma = RegionalFormat::fromLocale(QLocale(QLocale::German));
        RegionalFormat::setCurrent(comma);
        const auto regional = WorkbookReader::readFirstSheet(path);
        QVERIFY(regional.get() != first.get());
        QCOMPARE(regional->text(2, 3), QStringLiteral("12,5"));
        RegionalFormat::setCurrent(RegionalFormat());

        // Same size and contents, written again: only the modification time tells.
        const auto before = WorkbookReader::readFirstSheet(path);
        // Moving the time by a whole second makes the change visible even where the file system
        // keeps times coarsely.
        std::filesystem::last_write_time(
            QFile::encodeName(path).toStdString(),
            std::filesystem::last_write_time(QFile::encodeName(path).toStdString()) +
                std::chrono::seconds(1));
        const auto after = WorkbookReader::readFirstSheet(path);
        QVERIFY(after.get() != before.get());
        QCOMPARE(listing(*after), lectura);

        // Another path with the same data must not be answered with the sheet kept for the first
        // one.
        const QString other = copyOf(QStringLiteral("lectura.ods"), QStringLiteral("otro.ods"));
        QVERIFY(WorkbookReader::readFirstSheet(other).get() != after.get());
    }
};

// No test needs a window, so a QCoreApplication is enough and the run needs no display. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(WorkbookReaderTest)
#include "WorkbookReaderTest.moc"
