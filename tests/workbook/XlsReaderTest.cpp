/*
 * Feeds readXlsFirstSheet both fixture files and workbooks built record by record, then checks the
 * text, kind and extent of the sheet it returns, or the WorkbookError it throws. A slot with a
 * matching _data function runs once for each row of that table. Tests over named workbooks get
 * them through sheet(), which parses a name on first use and keeps the result in m_sheets for
 * later rows. initTestCase has to set the German format before the rest, because expected dates
 * are made with the current format and expected numbers carry a decimal comma. Several bad inputs
 * are valid containers whose bytes are altered or cut short afterwards.
 */
#include "XlsReader.h"

#include "BiffTestFiles.h"
#include "RegionalFormat.h"
#include "WorkbookError.h"
#include "WorkbookFixtures.h"

#include <QFile>
#include <QHash>
#include <QTemporaryFile>
#include <QTest>
#include <QtEndian>
#include <cstdio>
#include <unistd.h>

using namespace BiffTestFiles;

namespace {

// A missing fixture ends the whole run through qFatal instead of failing one row, since the bytes
// are needed while a data table is still being built.
QByteArray fixtureBytes(const QString& name)
{
    QFile file(WorkbookFixtures::dataFile(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// The texts of xls_long_strings.xls, as make_xls_fixtures.py writes them.
QString longText(int row)
{
    // The euro sign is outside Latin-1, so every third text needs two bytes per character, while
    // the accents of the others fit in one. Both widths therefore occur among the strings.
    const QString piece =
        row % 3 == 0 ? QStringLiteral("precio en € ") : QStringLiteral("año y ñandú ");
    // Lengths cycle with the row: row 8 repeats its piece 1 + 8 = 9 times, row 9 only once. The
    // varying lengths keep record boundaries from falling at the same place in each string.
    return QStringLiteral("Renglón %1: ").arg(row) + piece.repeated(1 + row % 9);
}

// The records LibreOffice does not write: STRING after a text formula, split strings with
// formatting runs and phonetic data, MULBLANK, the 1904 date system, a chart inside the sheet,
// and DIMENSIONS claiming the whole sheet.
QByteArray handMadeWorkbook()
{
    // A string is a 16-bit character count, a flag byte, the sizes of any extras, the characters,
    // then the extras themselves. Flag 0x01 means two bytes per character, 0x04 phonetic data with
    // a 32-bit byte size, and 0x08 formatting runs with a 16-bit count. This one uses none of
    // them.
    const QByteArray s0 = u16(3) + u8(0) + "uno";
    // Two runs of four bytes each make the eight filler bytes after the text. They have to be
    // skipped, or the next string's header would be read from the middle of them.
    const QByteArray s1 = u16(4) + u8(0x08) + u16(2) + "rico" + QByteArray(8, 'r');
    // The last four of the ten phonetic bytes go into the next CONTINUE. They stand there with no
    // flag byte before them, because only a split inside the characters brings a new one; s3a
    // starts right after them.
    const QByteArray s2 =
        u16(8) + u8(0x04) + u32(10) + characters(u"fonética", false) + QByteArray(10, 'p');
    // "Mañana€": three characters stored compressed, then the rest in a CONTINUE as UTF-16.
    const QByteArray s3a = u16(7) + u8(0) + characters(u"Mañ", false);
    // The first byte is a new width flag, not a character. The length in s3a counts characters and
    // not bytes, so three compressed ones (3 bytes) and four wide ones (8 bytes) make up the 7.
    const QByteArray s3b = u8(1) + characters(u"ana€", true);
    // 0x0D combines 0x01, 0x04 and 0x08, so the run count comes first, then the phonetic size,
    // then wide characters. Cutting six bytes from the end splits the formatting run itself: two
    // of its bytes stay behind, and the other two move to the last CONTINUE with the four phonetic
    // bytes.
    const QByteArray s4 = u16(2) + u8(0x0D) + u16(1) + u32(4) + characters(u"ñ€", true) +
                          QByteArray(4, 'r') + QByteArray(4, 'p');
    // The table claims four thousand million strings: only the five present count.
    const QByteArray sst = record(0x00FC, u32(5) + u32(0xFFFFFFFF) + s0 + s1 + s2.chopped(4)) +
                           record(0x003C, s2.right(4) + s3a) + record(0x003C, s3b + s4.chopped(6)) +
                           record(0x003C, s4.right(6));

    QByteArray xfs;
    // Cells refer to these by position, not by format number: index 0 is the general format, 1 the
    // built-in date format 14, and 2 the format 170 defined by the FORMAT record below. Reordering
    // the list would change which cells are dates.
    for (quint16 format : {0, 14, 170})
        xfs += record(0x00E0, u16(0) + u16(format) + QByteArray(16, '\0'));
    const QByteArray globals = record(0x0022, u16(1)) +
                               record(0x041E, u16(170) + u16(10) + u8(0) + "yyyy-mm-dd") + xfs +
                               sst;

    // An RK value keeps two flags in its low bits: 0x01 divides by 100 and 0x02 marks a 30-bit
    // signed integer. So 4200 << 2 | 3 gives 42. Without 0x02 the bits are the upper half of a
    // double, and 0x3FF80000 is 1.5.
    const auto rk = [](quint32 value) { return u32(value); };
    // cell() takes positions counted from one, while a bare u16 row or column counts from zero, so
    // the MULRK at row 3 is read back as row 4. In a formula's eight result bytes, a final 0xFFFF
    // means the result is not a number, and the first byte then gives its type: 0 for text in a
    // later STRING, 1 for a boolean, 2 for an error, 3 for empty text. The third byte holds the
    // boolean or error code.
    const QByteArray sheet =
        record(0x0200, u32(0) + u32(65536) + u16(0) + u16(256) + u16(0)) +
        record(0x00FD, cell(1, 1, 0) + u32(0)) + record(0x00FD, cell(1, 2, 0) + u32(1)) +
        record(0x00FD, cell(1, 3, 0) + u32(2)) + record(0x00FD, cell(1, 4, 0) + u32(3)) +
        record(0x00FD, cell(1, 5, 0) + u32(4)) +
        record(0x0204, cell(2, 1, 0) + u16(10) + u8(0) + characters(u"etiqueta ñ", false)) +
        record(0x027E, cell(2, 2, 0) + rk(4200u << 2 | 0x03)) + // 4200 / 100
        record(0x027E, cell(2, 3, 0) + rk(0x3FF80000)) +        // 1.5
        record(0x0203, cell(2, 4, 1) + f64(0)) +                // built-in date format
        record(0x0203, cell(2, 5, 2) + f64(1)) +                // custom date format
        // A text formula, an unrelated record, then its STRING split over a CONTINUE.
        record(0x0006,
               cell(3, 1, 0) + u8(0) + QByteArray(5, '\0') + u16(0xFFFF) + QByteArray(6, '\0')) +
        record(0x04BC, QByteArray(8, '\0')) + record(0x0207, u16(6) + u8(0) + "ab") +
        record(0x003C, u8(1) + characters(u"cdéf", true)) +
        record(0x0006, cell(3, 2, 0) + u8(1) + u8(0) + u8(0) + QByteArray(3, '\0') + u16(0xFFFF) +
                           QByteArray(6, '\0')) +
        record(0x0006, cell(3, 3, 0) + u8(2) + u8(0) + u8(0x2A) + QByteArray(3, '\0') +
                           u16(0xFFFF) + QByteArray(6, '\0')) +
        record(0x0006,
               cell(3, 4, 0) + u8(3) + QByteArray(5, '\0') + u16(0xFFFF) + QByteArray(6, '\0')) +
        record(0x0205, cell(3, 5, 0) + u8(0x07) + u8(1)) +
        record(0x00BD, u16(3) + u16(0) + u16(0) + rk(1u << 2 | 2) + u16(0) + rk(2u << 2 | 2) +
                           u16(0) + rk(quint32(-3) << 2 | 2) + u16(2)) +
        record(0x00BE, u16(5) + u16(1) + QByteArray(22, '\0') + u16(11)) + // B6:L6
        record(0x0201, cell(7, 1, 0)) + bof(0x0020) + // a chart embedded in the sheet
        record(0x0203, cell(50, 50, 0) + f64(9)) + record(0x000A, {});
    return compoundFile({{"Workbook", workbookStream(globals, sheet)}});
}

} // namespace

class XlsReaderTest : public QObject
{
    Q_OBJECT

private:
    // Returns the parsed workbook for a fixture name, or for "hand made", which is a key for the
    // bytes built above and not a file. The parse finishes before the insert, so a read that
    // throws leaves no entry behind.
    std::shared_ptr<const Sheet> sheet(const QString& file)
    {
        auto found = m_sheets.find(file);
        if (found == m_sheets.end()) {
            found =
                m_sheets.insert(file, file == QLatin1String("hand made")
                                          ? readXlsFirstSheet(handMadeWorkbook(), file)
                                          : readXlsFirstSheet(WorkbookFixtures::dataFile(file)));
        }
        return *found;
    }

    // QTest runs all rows on one test object, so entries last for the whole run. The sheets are
    // const, which lets rows share them without affecting each other.
    QHash<QString, std::shared_ptr<const Sheet>> m_sheets;

private Q_SLOTS:
    void initTestCase()
    {
        // A comma separator shows that numbers go through the regional format.
        RegionalFormat::setCurrent(RegionalFormat::fromLocale(QLocale(QLocale::German)));
    }

    void readsValuesAndTypes_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<CellKind>("kind");
        QTest::addColumn<QString>("text");
        // The expected dates are computed while the table is filled, which QTest does after
        // initTestCase, so they follow the German format as well.
        const RegionalFormat& regional = RegionalFormat::current();
        const QString lo = QStringLiteral("xls_values.xls");
        QTest::newRow("shared text") << lo << 1 << 1 << CellKind::Text << "Texto";
        QTest::newRow("number") << lo << 1 << 2 << CellKind::Number << "12,5";
        QTest::newRow("boolean") << lo << 1 << 3 << CellKind::Boolean << "True";
        QTest::newRow("custom date")
            << lo << 1 << 4 << CellKind::Date << regional.formatDate(QDate(2024, 3, 15));
        QTest::newRow("formula number") << lo << 1 << 5 << CellKind::Number << "25";
        QTest::newRow("quoted d is no date") << lo << 1 << 6 << CellKind::Number << "3,5";
        QTest::newRow("formula error") << lo << 1 << 7 << CellKind::Error << "#DIV/0!";
        QTest::newRow("formula boolean") << lo << 1 << 8 << CellKind::Boolean << "True";
        QTest::newRow("accents") << lo << 2 << 1 << CellKind::Text << "Ñandú acentuación";
        QTest::newRow("number as text") << lo << 2 << 2 << CellKind::Text << "00123";
        QTest::newRow("decimal as text") << lo << 2 << 3 << CellKind::Text << "2.4583";
        QTest::newRow("MULRK") << lo << 2 << 4 << CellKind::Number << "7";
        QTest::newRow("negative") << lo << 2 << 5 << CellKind::Number << "-3,25";
        // Empty text and an empty cell both read as "", so only the kind tells this row from the
        // "gap" row below.
        QTest::newRow("formula empty text") << lo << 2 << 6 << CellKind::Text << "";
        // All thirteen digits must appear, with no exponent and no grouping separators, even under
        // the German format.
        QTest::newRow("bar code") << lo << 2 << 7 << CellKind::Number << "7501234567890";
        QTest::newRow("rich text") << lo << 2 << 8 << CellKind::Text << "Hola mundo";
        QTest::newRow("acute accent key") << lo << 3 << 3 << CellKind::Text << "´ACSS40M";
        QTest::newRow("formula #N/A") << lo << 3 << 4 << CellKind::Error << "#N/A";
        QTest::newRow("gap") << lo << 3 << 1 << CellKind::Empty << "";
        QTest::newRow("formatted empty") << lo << 5 << 10 << CellKind::Empty << "";
        QTest::newRow("second sheet unread") << lo << 21 << 15 << CellKind::Empty << "";

        const QString hand = QStringLiteral("hand made");
        QTest::newRow("sst plain") << hand << 1 << 1 << CellKind::Text << "uno";
        QTest::newRow("sst runs") << hand << 1 << 2 << CellKind::Text << "rico";
        QTest::newRow("sst phonetic split") << hand << 1 << 3 << CellKind::Text << "fonética";
        QTest::newRow("sst split, then wide") << hand << 1 << 4 << CellKind::Text << "Mañana€";
        QTest::newRow("sst runs and phonetic split") << hand << 1 << 5 << CellKind::Text << "ñ€";
        QTest::newRow("LABEL") << hand << 2 << 1 << CellKind::Text << "etiqueta ñ";
        QTest::newRow("RK integer / 100") << hand << 2 << 2 << CellKind::Number << "42";
        QTest::newRow("RK double") << hand << 2 << 3 << CellKind::Number << "1,5";
        // With the 1904 date system day 0 is 1 January 1904, so the stored values 0 and 1 give 1
        // and 2 January. Ignoring the date system record would put both dates about four years too
        // early.
        QTest::newRow("built-in date, 1904")
            << hand << 2 << 4 << CellKind::Date << regional.formatDate(QDate(1904, 1, 1));
        QTest::newRow("custom date, 1904")
            << hand << 2 << 5 << CellKind::Date << regional.formatDate(QDate(1904, 1, 2));
        // The text is "ab" from the STRING record plus "cdéf" from its CONTINUE, six characters in
        // all. The unrelated record in between must not make the reader forget which formula is
        // waiting for its text.
        QTest::newRow("STRING after formula") << hand << 3 << 1 << CellKind::Text << "abcdéf";
        QTest::newRow("formula false") << hand << 3 << 2 << CellKind::Boolean << "False";
        QTest::newRow("formula #N/A") << hand << 3 << 3 << CellKind::Error << "#N/A";
        QTest::newRow("formula empty") << hand << 3 << 4 << CellKind::Text << "";
        // The second byte of a BOOLERR value tells the two uses apart: 1 makes the 7 an error
        // code, here #DIV/0!, where 0 would make it a boolean.
        QTest::newRow("BOOLERR error") << hand << 3 << 5 << CellKind::Error << "#DIV/0!";
        // The third value of the run lands in column 3. Shifting -3 left by two drops its top
        // bits, so the reader has to extend the sign to get -3 back.
        QTest::newRow("MULRK last") << hand << 4 << 3 << CellKind::Number << "-3";
        // The embedded chart has its own BOF and EOF. Its cell must be skipped, and its EOF must
        // not be taken for the end of the sheet.
        QTest::newRow("chart cell unread") << hand << 50 << 50 << CellKind::Empty << "";

        // The same cells in each older format (make_old_xls_fixtures.py), texts in the
        // file's code page.
        const QList<std::pair<const char*, QString>> older{
            {"xls_biff2.xls", QStringLiteral("Молоко 1 л")},
            {"xls_biff3.xls", QStringLiteral("Ñandú añejo")},
            {"xls_biff4.xls", QStringLiteral("Café € ñ")},
            {"xls_biff5.xls", QStringLiteral("Łódź žluťoučký")}};
        for (const auto& [name, text] : older) {
            const QString file = QString::fromLatin1(name);
            // Starts a table row with the file and row 1 already filled in. Callers append column,
            // kind and text, in the order in which addColumn declared them.
            const auto row = [&](const char* what) -> QTestData& {
                return QTest::addRow("%s %s", name, what) << file << 1;
            };
            row("text") << 1 << CellKind::Text << "Clave";
            row("code page") << 2 << CellKind::Text << text;
            row("number") << 3 << CellKind::Number << "12,5";
            row("integer") << 4 << CellKind::Number << "42";
            row("date") << 5 << CellKind::Date << regional.formatDate(QDate(2024, 3, 15));
            row("formula number") << 6 << CellKind::Number << "25";
            row("boolean") << 7 << CellKind::Boolean << "True";
            row("formula text") << 8 << CellKind::Text << "abc";
            row("error") << 9 << CellKind::Error << "#DIV/0!";
            row("formula boolean") << 10 << CellKind::Boolean << "False";
        }
    }
    void readsValuesAndTypes()
    {
        QFETCH(QString, file);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(CellKind, kind);
        QFETCH(QString, text);
        const auto read = sheet(file);
        QCOMPARE(read->text(row, column), text);
        QCOMPARE(read->kind(row, column), kind);
    }

    void extentCountsFormattedCellsNotDimensions_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<int>("lastColumn");
        // This matches the "formatted empty" row above: cell (5, 10) holds no value but still
        // counts towards the extent.
        QTest::newRow("BLANK beyond the data") << "xls_values.xls" << 5 << 10;
        // Row 7 comes from the lone BLANK, and column 12 from the MULBLANK, whose last zero-based
        // column is 11. Neither the chart's cell at (50, 50) nor the claimed 65536 x 256 may
        // count.
        QTest::newRow("MULBLANK, DIMENSIONS 65536 x 256") << "hand made" << 7 << 12;
        QTest::newRow("long strings") << "xls_long_strings.xls" << 300 << 1;
        for (const char* name :
             {"xls_biff2.xls", "xls_biff3.xls", "xls_biff4.xls", "xls_biff5.xls"})
            QTest::newRow(name) << name << 3 << 11;
    }
    void extentCountsFormattedCellsNotDimensions()
    {
        QFETCH(QString, file);
        QFETCH(int, lastRow);
        QFETCH(int, lastColumn);
        QCOMPARE(sheet(file)->lastRow(), lastRow);
        QCOMPARE(sheet(file)->lastColumn(), lastColumn);
    }

    // LibreOffice splits these strings over CONTINUE records, mid-string.
    void readsStringsSplitOverContinueRecords()
    {
        const auto read = sheet(QStringLiteral("xls_long_strings.xls"));
        // The strings lie one after another, so one wrong step at a split can spoil those after
        // it. QCOMPARE leaves at the first mismatch, which is the row nearest to the cause.
        for (int row = 1; row <= 300; ++row)
            QCOMPARE(read->text(row, 1), longText(row));
    }

    // The stream's name does not tell the version: its BOF does, and Excel 97's stream wins.
    void choosesTheStreamByItsBof_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        // Builds a workbook whose only cell names its version, 8 or 5, so the text read back shows
        // which stream was chosen.
        const auto stream = [](quint16 version) {
            const QByteArray biff8 =
                workbookStream({}, record(0x0203, cell(1, 1, 0) + f64(version == 0x0600 ? 8 : 5)));
            if (version == 0x0600)
                return biff8;
            QByteArray biff5 = biff8;
            // Both BOFs, globals and sheet, get the older version number. mid(6) drops the
            // four-byte record header and the two-byte version and keeps the rest, so the record's
            // length does not change and the sheet offset stored in the globals still points at
            // the sheet's BOF.
            for (const quint16 type : {0x0005, 0x0010})
                biff5.replace(bof(type), record(0x0809, u16(version) + bof(type).mid(6)));
            return biff5;
        };
        const QByteArray biff8 = stream(0x0600);
        const QByteArray biff5 = stream(0x0500);
        QTest::newRow("Excel 97 in Book") << compoundFile({{"Book", biff8}}) << "8";
        QTest::newRow("Excel 97 in BOOK") << compoundFile({{"BOOK", biff8}}) << "8";
        QTest::newRow("Excel 95 in Workbook") << compoundFile({{"Workbook", biff5}}) << "5";
        QTest::newRow("Excel 95 in Book") << compoundFile({{"Book", biff5}}) << "5";
        QTest::newRow("both, Book first")
            << compoundFile({{"Book", biff5}, {"Workbook", biff8}}) << "8";
        QTest::newRow("both, Workbook first")
            << compoundFile({{"Workbook", biff8}, {"Book", biff5}}) << "8";
        QTest::newRow("Excel 97 in Book, Excel 95 in Workbook")
            << compoundFile({{"Workbook", biff5}, {"Book", biff8}}) << "8";
    }
    void choosesTheStreamByItsBof()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(readXlsFirstSheet(bytes, QStringLiteral("libro.xls"))->text(1, 1), text);
    }

    // A .NET writer leaves the header's mini-FAT sector count too high; the chain is whole.
    void readsAHeaderOverstatingTheMiniFat()
    {
        QByteArray bytes =
            compoundFile({{"Workbook", workbookStream({}, record(0x0203, cell(1, 1) + f64(7)))}});
        // Offset 0x40 of the header holds the number of mini-FAT sectors. At least one shows that
        // this small stream really lives in the mini stream; otherwise the altered count would
        // have no bearing on reading it.
        QVERIFY(qFromLittleEndian<quint32>(bytes.constData() + 0x40) >= 1);
        qToLittleEndian<quint32>(1000, bytes.data() + 0x40);
        QCOMPARE(readXlsFirstSheet(bytes, QStringLiteral("libro.xls"))->text(1, 1),
                 QStringLiteral("7"));
    }

    // libgsf's warnings about a damaged file end in our message, not on standard error.
    void keepsTheContainerLibrarysWarningsOffStandardError()
    {
        QByteArray bytes =
            compoundFile({{"Workbook", workbookStream({}, record(0x0203, cell(1, 1) + f64(7)))}});
        // Finds the stream's directory entry by its UTF-16 name. The explicit length of 16 is
        // needed because the literal contains zero bytes. The name opens the 128-byte entry, and
        // the stream size is 120 bytes into it, which is the field overwritten below.
        const qsizetype name = bytes.indexOf(QByteArray("W\0o\0r\0k\0b\0o\0o\0k\0", 16));
        QVERIFY(name > 0);
        // More than the mini stream holds, less than the file (past it libgsf drops the entry).
        qToLittleEndian<quint32>(2000, bytes.data() + name + 120);
        QVERIFY(bytes.size() > 2000);

        QTemporaryFile captured;
        QVERIFY(captured.open());
        // Flushing here sends earlier output to the real standard error, not into the temporary
        // file.
        std::fflush(stderr);
        const int saved = ::dup(STDERR_FILENO);
        ::dup2(captured.handle(), STDERR_FILENO);
        QString message;
        // If the read does not throw, the message stays empty and the check after the restore
        // fails.
        try {
            readXlsFirstSheet(bytes, QStringLiteral("libro.xls"));
        } catch (const WorkbookError& error) {
            message = error.message();
        }
        // Pending text is flushed while the redirection still holds. Standard error is restored
        // before any further check, because a failing QVERIFY2 returns at once and would leave
        // later output going to the temporary file.
        std::fflush(stderr);
        ::dup2(saved, STDERR_FILENO);
        ::close(saved);
        QVERIFY2(message.contains(QStringLiteral("dañado")) &&
                     message.contains(QLatin1String("insufficient blocks")),
                 qPrintable(message));
        QCOMPARE(captured.readAll(), QByteArray());
    }

    // Each row pairs the bytes with a fragment of the expected message, not the full text. Inputs
    // that begin directly with a BOF record are the older formats, which are plain record streams
    // with no OLE2 container.
    void refusesWithAClearMessage_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray values = fixtureBytes(QStringLiteral("xls_values.xls"));
        const QByteArray noSheet = record(0x000A, {});
        const QByteArray oneCell = record(0x0203, cell(1, 1) + f64(1));

        QTest::newRow("encrypted .xls")
            << fixtureBytes(QStringLiteral("xls_encrypted.xls")) << "protegido con contraseña";
        QTest::newRow("default password .xls")
            << fixtureBytes(QStringLiteral("xls_default_password.xls"))
            << "lo abren sin pedir contraseña";
        QTest::newRow("encrypted .xlsx")
            << compoundFile({{"EncryptionInfo", QByteArray(512, 'i')},
                             {"EncryptedPackage", QByteArray(4096, 'p')}})
            << "protegido con contraseña";
        QTest::newRow("Book stream of zeros")
            << compoundFile({{"Book", QByteArray(4096, '\0')}}) << "dañado";
        QTest::newRow("Excel 95 globals cut short")
            << compoundFile({{"Workbook", record(0x0809, u16(0x0500) + u16(5) + u32(0)) +
                                              QByteArray(4096, '\0')}})
            << "dañado";
        QTest::newRow("Excel 4.0 workbook of several sheets")
            << record(0x0409, u16(0) + u16(0x0100) + u16(0)) + record(0x000A, {}) << "varias hojas";
        QTest::newRow("code page without a converter")
            << record(0x0009, u16(0) + u16(0x0010)) + record(0x0042, u16(4242)) + record(0x000A, {})
            << "4242";
        // The record counts from zero and the message from one, so row 4 and column 300 are
        // reported as row 5 and column 301.
        QTest::newRow("Excel 2.x cell beyond column 256")
            << record(0x0009, u16(0) + u16(0x0010)) +
                   record(0x0003, u16(4) + u16(300) + QByteArray(3, '\0') + f64(1)) +
                   record(0x000A, {})
            << "fila 5, columna 301";
        QTest::newRow("Excel 2.x sheet without its end")
            << record(0x0009, u16(0) + u16(0x0010)) + record(0x0002, QByteArray(9, '\0'))
            << "dañado";
        QTest::newRow("other OLE2 file")
            << compoundFile({{"WordDocument", QByteArray(4096, 'w')}}) << "no es un libro";
        QTest::newRow("not OLE2") << QByteArray("CLAVE;DESCRIPCION\n") << "no es un libro";
        QTest::newRow("truncated file") << values.left(values.size() / 2) << "dañado";
        // Dropping ten bytes removes the closing record and part of the cell before it, whose
        // header still announces the full length.
        QTest::newRow("record past the end")
            << compoundFile({{"Workbook", workbookStream({}, oneCell).chopped(10)}}) << "dañado";
        QTest::newRow("sheet without its end")
            << compoundFile({{"Workbook", workbookStream({}, oneCell, 0, false)}}) << "dañado";
        // The table is present but holds no strings, so even index 0 is out of range.
        QTest::newRow("string not in the table")
            << compoundFile({{"Workbook", workbookStream(record(0x00FC, u32(0) + u32(0)),
                                                         record(0x00FD, cell(1, 1) + u32(0)))}})
            << "dañado";
        // Columns run from 1 to 256 here, so this is the first one past the limit.
        QTest::newRow("column 257")
            << compoundFile(
                   {{"Workbook", workbookStream({}, record(0x0203, cell(1, 257) + f64(1)))}})
            << "dañado";
        QTest::newRow("chart sheet only")
            << compoundFile({{"Workbook", workbookStream({}, noSheet, 2)}})
            << "no tiene hojas de cálculo";
        // The sheet entry is written by hand so that its offset, 0xFFFF, points far beyond this
        // stream of a few dozen bytes.
        QTest::newRow("sheet offset outside the stream")
            << compoundFile({{"Workbook", bof(0x0005) +
                                              record(0x0085, u32(0xFFFF) + u8(0) + u8(0) + u8(5) +
                                                                 u8(0) + "Hoja1") +
                                              noSheet}})
            << "dañado";
    }
    void refusesWithAClearMessage()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        try {
            readXlsFirstSheet(bytes, QStringLiteral("Plantilla_Productos.xls"));
            // Reached only if nothing was thrown; QFAIL then records the failure, so a bad
            // workbook that is accepted cannot pass unnoticed.
            QFAIL("read a workbook it should refuse");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(message), qPrintable(error.message()));
            // Every refusal must also name the file passed in, whichever check in the reader
            // raised it.
            QVERIFY2(error.message().contains(QLatin1String("Plantilla_Productos.xls")),
                     qPrintable(error.message()));
        }
    }
};

// No GUI application is created, so the test runs without a display. The .moc include below is
// needed because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(XlsReaderTest)
#include "XlsReaderTest.moc"
