/*
 * Checks the .xls and .xlsx files WorkbookWriter produces by writing small workbooks into
 * temporary folders and reading them back with the project's own reader, xlrd and LibreOffice. A
 * writer is opened on a path, given texts, numbers, notes and lists with its rows in ascending
 * order, and replaces the file at that path only when save is called. The helpers at the top
 * supply the contents that several tests share. Other tests cover refused input, leftover
 * temporary files and the process locale. Those that need xlrd or LibreOffice are skipped where it
 * is not installed.
 */
#include "WorkbookWriter.h"

#include "OfficeFlatCopy.h"
#include "Sheet.h"
#include "WorkbookError.h"
#include "XlrdScript.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <clocale>
#include <map>
#include <sys/file.h>

namespace {

using Cells = std::map<std::pair<int, int>, QString>;

// A template bigger than any real one in the ways that matter to the formats: accents, a
// UTF-16 text longer than a BIFF record, and enough distinct texts for several CONTINUE records.
Cells templateCells()
{
    Cells cells;
    const QStringList headers{QStringLiteral("CLAVE PRODUCTO"), QStringLiteral("DESCRIPCIÓN"),
                              QStringLiteral("AÑO"), QStringLiteral("PRECIO €")};
    for (int column = 1; column <= headers.size(); ++column)
        cells[{1, column}] = headers[column - 1];
    // With the header this makes 401 rows of four cells, 1604 in all, a count the xlrd and
    // LibreOffice tests rely on.
    for (int row = 2; row <= 401; ++row) {
        // The row is padded to five digits, so row 2 gives "´P00002"; the leading accent is part
        // of the text and must survive.
        cells[{row, 1}] = QStringLiteral("´P%1").arg(row, 5, 10, QLatin1Char('0'));
        // The row number makes each text distinct, so a shared table cannot fold them into one.
        // The trailing space left by the repetition must be kept too.
        cells[{row, 2}] = QStringLiteral("Aceite de oliva ñandú número %1 ").arg(row).repeated(4);
        // Texts that look like numbers: a writer or reader that converted them would give "123"
        // here and "15.5" in the next column.
        cells[{row, 3}] = QStringLiteral("00123");
        cells[{row, 4}] = QStringLiteral("15.50");
    }
    // 28 characters repeated 180 times make 5040. The euro sign is outside Latin-1, so in .xls
    // they take two bytes each, 10080 bytes, over the 8224 that one BIFF8 record can hold.
    cells[{2, 4}] = QStringLiteral("precio en € con acentuación ").repeated(180);
    return cells;
}

// Writes the cells as a one-sheet workbook. The map is sorted by row and then by column, which
// gives the writer its rows in the ascending order it demands.
void write(const QString& path, const Cells& cells)
{
    WorkbookWriter writer(path, QStringLiteral("Productos"));
    for (const auto& [position, text] : cells)
        writer.setText(position.first, position.second, text);
    writer.save();
}

// A template with a note on two headers, a short list (S, N) that refuses other values, and a
// list of 300 values, one with a comma and one with a quote, that lets others in.
const QString claveNote = QStringLiteral("Clave del producto.\nTexto, obligatorio; sin repetirse.");
const QString grupoNote = QStringLiteral("Grupo: elija uno de la lista o escriba uno nuevo.");

// Gives "GRUPO 001" to "GRUPO 298" and then the two values with a comma and with quotes, which a
// list joined by commas or put between quotes would break.
QStringList longList()
{
    QStringList values;
    for (int i = 1; i <= 298; ++i)
        values << QStringLiteral("GRUPO %1").arg(i, 3, 10, QLatin1Char('0'));
    values << QStringLiteral("ACEITES, GRASAS") << QStringLiteral("PAN \"DULCE\"");
    return values;
}

void writeWithNotesAndLists(const QString& path)
{
    WorkbookWriter writer(path, QStringLiteral("Productos"));
    writer.setText(1, 1, QStringLiteral("CLAVE"));
    writer.setText(1, 2, QStringLiteral("GRUPO"));
    writer.setText(1, 3, QStringLiteral("NEGATIVOS"));
    // The note of column 2 is set before that of column 1, so the writer must accept notes in an
    // order other than that of the cells.
    writer.setNote(1, 2, grupoNote);
    writer.setNote(1, 1, claveNote);
    CellList yesNo;
    yesNo.column = 3;
    yesNo.lastRow = 1000;
    // S is given twice on purpose for the check: the list that LibreOffice shows must hold it
    // once, with the order of first appearance kept.
    yesNo.values = {QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("S")};
    yesNo.name = QStringLiteral("NEGATIVOS");
    writer.addList(yesNo);
    CellList groups;
    groups.column = 2;
    groups.lastRow = 1000;
    // The 298 numbered values alone take 9 characters each, 2682 in total, far more than the 255 a
    // validation can hold inline, so this list has to go to a sheet of its own.
    groups.values = longList();
    // This is what separates the two lists: a value outside this one only brings up a message,
    // while the one above stops it.
    groups.allowOthers = true;
    groups.name = QStringLiteral("GRUPO");
    groups.errorTitle = QStringLiteral("GRUPO");
    groups.errorMessage = QStringLiteral("Verificar lo da de alta.");
    writer.addList(groups);
    // Row 2 is written after the notes and lists, so setting those must not close the sheet to
    // further cells.
    writer.setText(2, 1, QStringLiteral("A1"));
    writer.setText(2, 2, QStringLiteral("ACEITES, GRASAS"));
    writer.setText(2, 3, QStringLiteral("S"));
    writer.save();
}

} // namespace

class WorkbookWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One row for each format; the tests that must hold in both take their rows from here.
    void formats_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::newRow("xls") << "Plantilla_Productos.xls";
        QTest::newRow("xlsx") << "Plantilla_ActualizaCostos.xlsx";
    }

    // QTest looks up the rows by the test's name with _data added, so each test needs its own
    // forwarding function.
    void readsBackTheSameCells_data() { formats_data(); }
    void readsBackTheSameCells()
    {
        QFETCH(QString, fileName);
        // The folder and all that is in it are deleted when this goes out of scope, so each row
        // starts with nothing on disk.
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        Cells cells = templateCells();
        {
            // The writer lives in its own block so that it is gone, with its file handles, before
            // the reader opens the path.
            WorkbookWriter writer(path, QStringLiteral("Productos"));
            for (const auto& [position, text] : cells)
                writer.setText(position.first, position.second, text);
            // Within a row columns may come in any order; an empty text leaves no cell.
            writer.setText(402, 3, QStringLiteral("último"));
            writer.setText(402, 1, QStringLiteral("primero"));
            writer.setText(402, 5, QString());
            writer.save();
        }
        // The empty text at column 5 is left out of the expected cells, and the last column
        // checked below therefore stays 4.
        cells[{402, 1}] = QStringLiteral("primero");
        cells[{402, 3}] = QStringLiteral("último");

        const auto sheet = WorkbookReader::readFirstSheet(path);
        QCOMPARE(sheet->lastRow(), 402);
        QCOMPARE(sheet->lastColumn(), 4);
        for (const auto& [position, text] : cells) {
            QCOMPARE(sheet->text(position.first, position.second), text);
            QCOMPARE(sheet->kind(position.first, position.second), CellKind::Text);
        }
        // Column 2 was skipped between two written cells, so it must read as empty and not as a
        // text of length zero.
        QCOMPARE(sheet->kind(402, 2), CellKind::Empty);
    }

    void xlrdReadsTheSameCells_data() { formats_data(); }
    void xlrdReadsTheSameCells()
    {
        QFETCH(QString, fileName);
        // A missing interpreter or module is no fault of the writer, so the test is skipped rather
        // than failed.
        if (XlrdScript::python().isEmpty())
            QSKIP("python3 with xlrd is not installed");
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        const Cells cells = templateCells();
        write(path, cells);

        QString error;
        // The Python lines start at the left margin because its indentation is part of the raw
        // string. xlrd counts from 0, so 1 is added to give keys such as "1,1" that match the
        // positions in Cells; empty cells are left out.
        const QJsonObject read = XlrdScript::run(QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
sheet = book.sheet_by_index(0)
cells = {'%d,%d' % (r + 1, c + 1): sheet.cell_value(r, c)
         for r in range(sheet.nrows) for c in range(sheet.ncols) if sheet.cell_type(r, c)}
json.dump({'sheets': book.sheet_names(), 'cells': cells}, sys.stdout)
)"),
                                                 path, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The template has no lists, so no second sheet may have been added to hold them.
        QCOMPARE(read.value(QLatin1String("sheets")).toVariant().toStringList(),
                 QStringList{QStringLiteral("Productos")});
        const QJsonObject readCells = read.value(QLatin1String("cells")).toObject();
        // Comparing the count first catches cells the writer should not have made, which the loop
        // over the expected ones would miss.
        QCOMPARE(readCells.size(), qsizetype(cells.size()));
        for (const auto& [position, text] : cells) {
            const QString key = QStringLiteral("%1,%2").arg(position.first).arg(position.second);
            // toString gives an empty string for a JSON number, so "00123" stored as a number
            // fails here.
            QCOMPARE(readCells.value(key).toString(), text);
        }
    }

    void libreOfficeReadsTheSameCells()
    {
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir folder;
        const Cells cells = templateCells();
        // The two base names differ because both results go to the same folder as .csv, and one
        // would overwrite the other.
        write(folder.filePath(QStringLiteral("libro.xls")), cells);
        write(folder.filePath(QStringLiteral("libro2.xlsx")), cells);

        QProcess office;
        // A profile inside the temporary folder keeps this run apart from a LibreOffice that the
        // user has open, which would otherwise take over the request, and leaves the user's
        // settings alone.
        office.start(soffice,
                     {QStringLiteral("-env:UserInstallation=file://") + folder.filePath("profile"),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                      QStringLiteral("--outdir"), folder.filePath(QStringLiteral("csv")),
                      folder.filePath(QStringLiteral("libro.xls")),
                      folder.filePath(QStringLiteral("libro2.xlsx"))});
        // The first start has to create the profile, which can take longer than the 30 seconds
        // waitForFinished allows by default.
        QVERIFY(office.waitForFinished(180000));
        for (const QString& name : {QStringLiteral("libro.csv"), QStringLiteral("libro2.csv")}) {
            QFile csv(folder.filePath(QStringLiteral("csv/") + name));
            QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(name));
            // The file ends with a line break, and skipping empty parts drops the empty piece that
            // it would leave after the last row.
            const QStringList lines =
                QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            QCOMPARE(lines.size(), 401);
            // None of the texts holds a comma or a quote, so the fields are plain.
            for (int row = 1; row <= lines.size(); ++row) {
                const QStringList fields = lines[row - 1].split(QLatin1Char(','));
                QCOMPARE(fields.size(), 4);
                // The fields are not trimmed, so the trailing spaces of the long texts are
                // compared as well.
                for (int column = 1; column <= 4; ++column)
                    QCOMPARE(fields[column - 1], cells.at({row, column}));
            }
        }
    }

    // Notes and lists are for the operator's spreadsheet: our reader sees the same cells.
    void notesAndListsLeaveTheCellsAlone_data() { formats_data(); }
    // Both lists run to row 1000, yet the last row must be 2: cells covered only by a validation
    // do not count as data. The sheet that holds the long list must not be taken for the first one
    // either.
    void notesAndListsLeaveTheCellsAlone()
    {
        QFETCH(QString, fileName);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        writeWithNotesAndLists(path);
        const auto sheet = WorkbookReader::readFirstSheet(path);
        QCOMPARE(sheet->lastRow(), 2);
        QCOMPARE(sheet->lastColumn(), 3);
        QCOMPARE(sheet->text(1, 2), QStringLiteral("GRUPO"));
        QCOMPARE(sheet->text(2, 2), QStringLiteral("ACEITES, GRASAS"));
    }

    // A list just inside and just beyond what a validation holds is written either way.
    void listsAtTheInlineLimitAreWritten_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("length");
        // Each format is tried at both lengths, so the list is written inline and in its own sheet
        // for .xls as well as for .xlsx.
        for (const char* fileName : {"limite.xls", "limite.xlsx"}) {
            for (int length : {255, 256})
                QTest::addRow("%s %d", fileName, length) << fileName << length;
        }
    }
    void listsAtTheInlineLimitAreWritten()
    {
        QFETCH(QString, fileName);
        QFETCH(int, length);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        // 51 values of four letters and their 50 commas make 254 characters.
        CellList list;
        for (int i = 0; i < 51; ++i)
            list.values << QStringLiteral("V%1").arg(i, 3, 10, QLatin1Char('0'));
        // Pads the last value to reach the wanted total: for 255 it becomes "V050X" and for 256
        // "V050XX".
        list.values.last() += QString(length - 254, QLatin1Char('X'));
        list.name = QStringLiteral("LIMITE");
        {
            WorkbookWriter writer(path, QStringLiteral("Hoja"));
            writer.setText(1, 1, QStringLiteral("LIMITE"));
            writer.addList(list);
            writer.save();
        }
        // Reading the cell back shows that the file is whole; where the list ended up is checked
        // in the LibreOffice test.
        QCOMPARE(WorkbookReader::readFirstSheet(path)->text(1, 1), QStringLiteral("LIMITE"));
    }

    // Has LibreOffice convert the two workbooks and looks up the result by sheet name and then by
    // a "row,column" key counted from 1. A cell leads to its validation in two steps:
    // cellValidations gives the validation's name, and validations gives its condition and message
    // type.
    void libreOfficeShowsTheNotesAndLists()
    {
        if (OfficeFlatCopy::office().isEmpty())
            QSKIP("LibreOffice is not installed");
        QTemporaryDir folder;
        const QStringList paths{folder.filePath(QStringLiteral("notas.xls")),
                                folder.filePath(QStringLiteral("notas2.xlsx"))};
        for (const QString& path : paths)
            writeWithNotesAndLists(path);
        // Both files go through one conversion, which saves starting LibreOffice twice, so the
        // checks below must hold for each copy alike.
        const QList<OfficeFlatCopy> copies = OfficeFlatCopy::convert(paths, folder.path());
        QCOMPARE(copies.size(), 2);
        for (const OfficeFlatCopy& copy : copies) {
            const auto& notes = copy.notes.value(QStringLiteral("Productos"));
            QCOMPARE(notes.size(), 2);
            // This note has a line break in it, which must come back as one break in the same
            // place.
            QCOMPARE(notes.value(QStringLiteral("1,1")), claveNote);
            QCOMPARE(notes.value(QStringLiteral("1,2")), grupoNote);
            QCOMPARE(copy.cells.value(QStringLiteral("Productos")).value("1,2"), "GRUPO");

            // The short list sits in its validation, once each value, and refuses others.
            const auto& validations = copy.cellValidations.value(QStringLiteral("Productos"));
            const OfficeFlatCopy::Validation yesNo =
                copy.validations.value(validations.value(QStringLiteral("2,3")));
            // Only the end of the condition is compared, because LibreOffice puts the namespace
            // prefix of the formula before it.
            QVERIFY2(yesNo.condition.endsWith(QLatin1String("in-list(\"S\";\"N\")")),
                     qPrintable(yesNo.condition));
            QCOMPARE(yesNo.messageType, QStringLiteral("stop"));

            // The long one is a hidden sheet's column, every value whole, and lets others in.
            const OfficeFlatCopy::Validation groups =
                copy.validations.value(validations.value(QStringLiteral("2,2")));
            QCOMPARE(groups.messageType, QStringLiteral("information"));
            // The condition refers to the list by a range name made of "Lista_" and the list's own
            // name, and that range must in turn point to the sheet that holds the values.
            QVERIFY2(groups.condition.contains(QLatin1String("Lista_GRUPO")),
                     qPrintable(groups.condition));
            QVERIFY2(copy.namedRanges.value(QStringLiteral("Lista_GRUPO"))
                         .contains(QLatin1String("Listas")),
                     qPrintable(copy.namedRanges.value(QStringLiteral("Lista_GRUPO"))));
            QCOMPARE(copy.hiddenSheets, QStringList{QStringLiteral("Listas")});
            const auto& listCells = copy.cells.value(QStringLiteral("Listas"));
            const QStringList values = longList();
            // The exact count shows that nothing else was put in the hidden sheet, no heading for
            // example.
            QCOMPARE(listCells.size(), values.size());
            // The values run down column 1 from the first row, so index 0 is found under "1,1" and
            // index 299 under "300,1".
            for (int i = 0; i < values.size(); ++i)
                QCOMPARE(listCells.value(QStringLiteral("%1,1").arg(i + 1)), values.at(i));
            // The header row has no list.
            QVERIFY(!validations.contains(QStringLiteral("1,2")));
        }
    }

    // Only .xls is tried, since xlrd supports formatting_info, which it needs to load the notes
    // here, just for that format.
    void xlrdReadsTheNotes()
    {
        if (XlrdScript::python().isEmpty())
            QSKIP("python3 with xlrd is not installed");
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("notas.xls"));
        writeWithNotesAndLists(path);
        QString error;
        const QJsonObject read = XlrdScript::run(QStringLiteral(R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
notes = {'%d,%d' % (r + 1, c + 1): n.text for (r, c), n in sheet.cell_note_map.items()}
json.dump({'sheets': book.sheet_names(), 'hidden': [s.visibility for s in book.sheets()],
           'notes': notes, 'header': sheet.row_values(0)}, sys.stdout)
)"),
                                                 path, error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The extra parentheses are needed because the preprocessor would take the comma inside
        // the braces as one more macro argument.
        QCOMPARE(read.value(QLatin1String("sheets")).toVariant().toStringList(),
                 (QStringList{QStringLiteral("Productos"), QStringLiteral("Listas")}));
        // xlrd gives 0 for a visible sheet and 1 for a hidden one that the user can show again, so
        // the list sheet is hidden but still within reach.
        QCOMPARE(read.value(QLatin1String("hidden")).toVariant().toList(), (QVariantList{0, 1}));
        const QJsonObject notes = read.value(QLatin1String("notes")).toObject();
        QCOMPARE(notes.size(), 2);
        QCOMPARE(notes.value(QLatin1String("1,1")).toString(), claveNote);
        QCOMPARE(notes.value(QLatin1String("1,2")).toString(), grupoNote);
    }

    void replacesAnOlderFileLeavingNothingElse_data() { formats_data(); }
    void replacesAnOlderFileLeavingNothingElse()
    {
        QFETCH(QString, fileName);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        // The first version has a second column and the other does not, so a last column of 1
        // proves that the file was replaced and not updated in place.
        write(path, {{{1, 1}, QStringLiteral("antes")}, {{1, 2}, QStringLiteral("columna")}});
        write(path, {{{1, 1}, QStringLiteral("después")}});

        const auto sheet = WorkbookReader::readFirstSheet(path);
        QCOMPARE(sheet->text(1, 1), QStringLiteral("después"));
        QCOMPARE(sheet->lastColumn(), 1);
        // Hidden files are listed too, so a temporary file left by either write would show up
        // here.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    }

    // A kill mid-write leaves "~<name>.<random>.tmp" behind: the next write of the same name
    // removes it, but not one another writer holds (locked) right now, nor another name's.
    void theFilesAKilledWriterLeftAreRemovedAtTheNextWrite()
    {
        QTemporaryDir folder;
        const QStringList left{"~libro.xlsx.0123abcd.tmp", "~libro.xlsx.89ef0123.tmp"};
        const QString live = "~libro.xlsx.deadbeef.tmp";
        const QString other = "~otro.xlsx.0123abcd.tmp";
        // The files are empty and closed at once, so no lock is held on them, just as after the
        // death of the process that made them.
        for (const QString& name : left + QStringList{live, other}) {
            QFile file(folder.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QFile held(folder.filePath(live));
        QVERIFY(held.open(QIODevice::ReadWrite));
        // flock ties the lock to this open file and not to the process, so the writer is refused
        // it although it runs in the same process. held must stay open until the write is over.
        QCOMPARE(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);

        // The writer must clear the two abandoned files and its own temporary one, while the
        // locked file and the one of another name stay.
        write(folder.filePath("libro.xlsx"), {{{1, 1}, QStringLiteral("nuevo")}});
        QStringList names = QDir(folder.path()).entryList(QDir::Files | QDir::Hidden);
        // Sorted by character code, "libro.xlsx" comes before the names that start with a tilde,
        // so the order does not depend on how the folder was listed.
        names.sort();
        QCOMPARE(names, (QStringList{"libro.xlsx", live, other}));
    }

    // Number cells hold the value: read back as numbers with every digit the store keeps, also
    // under a locale whose decimal separator is a comma; in both formats.
    void numberCellsKeepTheirValue_data()
    {
        QTest::addColumn<QString>("numericLocale");
        QTest::addColumn<QString>("fileName");
        // The row name is built from the locale and the file name, so a failure tells which of the
        // four combinations broke.
        for (const char* fileName : {"numeros.xlsx", "numeros.xls"}) {
            QTest::addRow("C %s", fileName) << "C" << fileName;
            QTest::addRow("decimal comma %s", fileName) << "de_DE.UTF-8" << fileName;
        }
    }
    void numberCellsKeepTheirValue()
    {
        QFETCH(QString, numericLocale);
        QFETCH(QString, fileName);
        // The current name is copied into a QByteArray because setlocale returns a pointer to
        // storage that a later call may change.
        const QByteArray previous = std::setlocale(LC_NUMERIC, nullptr);
        // When the locale is not available setlocale returns null and changes nothing, so skipping
        // here leaves nothing to restore.
        if (!std::setlocale(LC_NUMERIC, numericLocale.toLatin1().constData()))
            QSKIP("locale not installed");
        QTemporaryDir folder;
        // These cover fractions that binary cannot hold exactly, a negative whole number that must
        // read "-7" with no decimals, and 99999999999.9999, whose 15 digits are as many as a
        // double is sure to keep.
        const QList<std::pair<double, QString>> values = {
            {0.1, "0.1"}, {2.4583, "2.4583"}, {99999999999.9999, "99999999999.9999"},
            {-7, "-7"},   {0.0001, "0.0001"}, {1234567.1234, "1234567.1234"}};
        const QString path = folder.filePath(fileName);
        {
            WorkbookWriter writer(path, QStringLiteral("Costos"));
            for (int i = 0; i < values.size(); ++i) {
                writer.setText(i + 1, 1, QStringLiteral("n"));
                // This runs while the decimal comma is in force, so number formatting that follows
                // the C locale would write "0,1" here.
                writer.setNumber(i + 1, 2, values[i].first);
            }
            writer.save();
        }
        // The locale is restored before reading, so only the writer is tested under it and the
        // tests that follow find the process as it was.
        std::setlocale(LC_NUMERIC, previous.constData());
        const auto sheet = WorkbookReader::readFirstSheet(path);
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(sheet->kind(i + 1, 1), CellKind::Text);
            // The kind is checked as well as the text, since a number written as a text cell would
            // show the same digits.
            QCOMPARE(sheet->kind(i + 1, 2), CellKind::Number);
            QCOMPARE(sheet->text(i + 1, 2), values[i].second);
        }
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("sheetName");
        QTest::addColumn<QString>("message");
        QTest::newRow("csv") << "Plantilla.csv"
                             << "Hoja"
                             << "solo se escriben libros .xls y .xlsx";
        // The message must hold the path that could not be written. The test turns the separators
        // of every expected message into native ones for the sake of this row.
        QTest::newRow("missing folder") << "no/existe/Plantilla.xls"
                                        << "Hoja"
                                        << "no/existe/Plantilla.xls";
        // Excel forbids square brackets in sheet names, so this name is refused although the file
        // name is good.
        QTest::newRow("sheet name") << "Plantilla.xlsx"
                                    << "Hoja[1]"
                                    << "nombre de hoja";
    }
    // The refusal must come from the constructor, before the caller has set a single cell, and it
    // must not leave a file behind.
    void refusesWhatItCannotWrite()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, sheetName);
        QFETCH(QString, message);
        QTemporaryDir folder;
        try {
            WorkbookWriter writer(folder.filePath(fileName), sheetName);
            QFAIL("accepted a workbook it cannot write");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(QDir::toNativeSeparators(message)),
                     qPrintable(error.message()));
        }
        // Checked after the failed constructor, so a temporary file made before the refusal would
        // be found here.
        QVERIFY(QDir(folder.path()).isEmpty());
    }

    void aBadCellLeavesTheOlderFileAlone_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("length");
        // The test writes row 2 first, so going back to row 1 breaks the ascending order. The rows
        // below use row 3 or later, where only the length or the position can be the cause.
        QTest::newRow("xls: row before the last") << "t.xls" << 1 << 1 << 1;
        QTest::newRow("xlsx: row before the last") << "t.xlsx" << 1 << 1 << 1;
        // 32767 characters is the most a cell can hold in either format, so 32768 is the first
        // length that is refused.
        QTest::newRow("xls: text over 32767") << "t.xls" << 3 << 1 << 32768;
        QTest::newRow("xlsx: text over 32767") << "t.xlsx" << 3 << 1 << 32768;
        // An .xls sheet ends at row 65536 and column 256. Only .xls is tried with these two rows,
        // because .xlsx has room for both positions.
        QTest::newRow("xls: row 65537") << "t.xls" << 65537 << 1 << 1;
        QTest::newRow("xls: column 257") << "t.xls" << 3 << 257 << 1;
    }
    void aBadCellLeavesTheOlderFileAlone()
    {
        QFETCH(QString, fileName);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(int, length);
        QTemporaryDir folder;
        const QString path = folder.filePath(fileName);
        write(path, {{{1, 1}, QStringLiteral("antes")}});
        {
            // save is never called, and the writer is destroyed at the end of the block after a
            // good cell and a refused one. The next two checks need that to be over: the old file
            // must still read "antes", and no temporary file may remain beside it.
            WorkbookWriter writer(path, QStringLiteral("Hoja"));
            writer.setText(2, 1, QStringLiteral("nuevo"));
            QVERIFY_THROWS_EXCEPTION(
                WorkbookError, writer.setText(row, column, QString(length, QLatin1Char('x'))));
        }
        QCOMPARE(WorkbookReader::readFirstSheet(path)->text(1, 1), QStringLiteral("antes"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{fileName});
    }
};

// As in the reader's tests, no window is needed, and the moc output is included because the
// Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(WorkbookWriterTest)
#include "WorkbookWriterTest.moc"
