/*
 * Sends entries through Bitacora() and reads them back as raw bytes from the day file that
 * ActivityLog::filePath() names. init() points the program's folder at a temporary one and fixes
 * the regional format before each test, a test pins the clock with at() before it logs, and
 * cleanup() unpins it. Folder, clock, format and failure state are all reached through static
 * calls, so they outlast a test unless something sets them again. Tests that damage the log
 * therefore work in a fresh folder of their own, and those that look at failures call
 * resetFailures() first.
 */
#include "Bitacora.h"

#include "AppFolder.h"
#include "RecordingOperator.h"
#include "RegionalFormat.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class BitacoraTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    static void at(const QDateTime& stamp)
    {
        // The lambda keeps its own copy of stamp, so the time stands still for every entry until
        // at() or cleanup() sets another clock.
        ActivityLog::setClock([stamp] { return stamp; });
    }
    // The log of day in a fresh folder of the program, the clock at 9:00 of it; its file's path.
    static QString logInFreshFolder(const QTemporaryDir& fresh, const QDate& day)
    {
        // The folder comes first, because the path returned below lies under it.
        AppFolder::setPath(fresh.path());
        at(QDateTime(day, QTime(9, 0)));
        return ActivityLog::filePath(day);
    }
    static QByteArray contents(const QDate& day)
    {
        // A file that cannot be opened reads as empty, so a missing log fails the caller's
        // contains() or line count. Without text mode the \r\n stays visible to the checks.
        QFile f(ActivityLog::filePath(day));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        AppFolder::setPath(m_dir.path());
        // Entries carry a regional date and time; a fixed locale keeps them independent of the
        // machine's settings.
        RegionalFormat::setCurrent(
            RegionalFormat::fromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)));
    }
    // Runs after failed tests too, so a pinned time never leaks into the next one.
    void cleanup() { ActivityLog::setClock({}); }

    void linesGoToTheDayFileInTheLayout()
    {
        // Day and month have one digit, which shows that the path does not pad them:
        // 2024/3/5/Bitacora_5_3_2024.txt.
        const QDate day(2024, 3, 5);
        at(QDateTime(day, QTime(9, 7, 3)));
        Bitacora(QStringLiteral("Se inicia la aplicacion"), QStringLiteral("FUPrincipal"),
                 QStringLiteral("FormCreate"));
        Bitacora(QStringLiteral("dos\r\nlineas"), QStringLiteral("Trevasol"), QStringLiteral("P"));
        QCOMPARE(ActivityLog::filePath(day),
                 m_dir.path() + QStringLiteral("/LogTrevasol/2024/3/5/Bitacora_5_3_2024.txt"));
        // Both come from the formatter itself, so this test pins the layout around them and not
        // their own format.
        const QString date = RegionalFormat::current().formatDate(day);
        const QString time = RegionalFormat::current().formatTime(QTime(9, 7, 3));
        // The last arrow has a blank before it and none after it, and each entry ends in CRLF. The
        // break inside "dos\r\nlineas" turns into visible backslash sequences.
        const QByteArray expected =
            ("==> " + date + " " + time +
             " ==> Se inicia la aplicacion ==> FUPrincipal ==>FormCreate\r\n" + "==> " + date +
             " " + time + " ==> dos\\r\\nlineas ==> Trevasol ==>P\r\n")
                .toLocal8Bit();
        QCOMPARE(contents(day), expected);
    }

    // A cell's text cannot end its entry and write a false one: one call, one line.
    void controlCharactersAreWrittenEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("written");
        // Holds the tail of an entry, a CRLF and the head of another; written raw, it would read
        // as two entries.
        const QString forged = QStringLiteral(" ==> Trevasol ==>P\r\n==> 01/01/2024 09:00:00 ==> "
                                              "Se guardo todo");
        QTest::newRow("forged CRLF line")
            << QStringLiteral("Se elimina el producto : A1") + forged
            << QByteArray("Se elimina el producto : A1 ==> Trevasol ==>P\\r\\n==> 01/01/2024 "
                          "09:00:00 ==> Se guardo todo");
        QTest::newRow("lone LF and CR") << QStringLiteral("a\nb\rc") << QByteArray("a\\nb\\rc");
        // Tab has a short escape; the other control characters become \x and two lowercase hex
        // digits, also above ASCII: U+0085 gives \x85.
        QTest::newRow("tab, escape, DEL, C1")
            << QStringLiteral("a\tb") + QChar(0x1B) + QChar(0x7F) + QChar(0x85)
            << QByteArray("a\\tb\\x1b\\x7f\\x85");
        QTest::newRow("line separators")
            << QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b") + QChar(0x2029)
            << QByteArray("a\\u2028b\\u2029");
        // Backslashes are not doubled, so paths stay readable; a literal \n in a text therefore
        // looks the same as an escaped line feed.
        QTest::newRow("accents and backslashes stay")
            << QStringLiteral("Ñandú C:\\POS\\n.fdb")
            << QStringLiteral("Ñandú C:\\POS\\n.fdb").toLocal8Bit();
    }
    void controlCharactersAreWrittenEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, written);
        const QDate day(2024, 3, 6);
        at(QDateTime(day, QTime(9, 0, 0)));
        Bitacora(text, QStringLiteral("FUPrincipal"), QStringLiteral("BBBuscarClick"));
        const QByteArray log = contents(day);
        // Just the CRLF that ends the entry may remain, whatever breaks the text held.
        QCOMPARE(log.count('\n'), 1);
        QCOMPARE(log.count('\r'), 1);
        QVERIFY2(
            log.contains(QByteArray(" ==> " + written + " ==> FUPrincipal ==>BBBuscarClick\r\n")),
            log.constData());
        // The rows share one day file, so it has to go before the next row counts its lines.
        QFile::remove(ActivityLog::filePath(day));
    }

    void aNewYearStartsANewFolderAndFile()
    {
        // The two entries are two seconds apart, on either side of midnight; the date alone must
        // pick the file.
        at(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        Bitacora(QStringLiteral("viejo"), QStringLiteral("M"), QStringLiteral("P"));
        at(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)));
        Bitacora(QStringLiteral("nuevo"), QStringLiteral("M"), QStringLiteral("P"));
        QVERIFY(contents(QDate(2024, 12, 31)).contains("viejo"));
        QVERIFY(!contents(QDate(2024, 12, 31)).contains("nuevo"));
        QVERIFY(QFile::exists(m_dir.path() + "/LogTrevasol/2025/1/1/Bitacora_1_1_2025.txt"));
    }

    // The file stays open between lines, yet each line lands in the file its path names at that
    // moment: one removed, moved away or replaced meanwhile is not written to any more.
    void eachLineGoesToTheFileItsPathNamesNow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("file removed") << QStringLiteral("remove");
        QTest::newRow("file moved away") << QStringLiteral("move");
        QTest::newRow("day folder removed") << QStringLiteral("folder");
        QTest::newRow("file replaced") << QStringLiteral("replace");
    }
    void eachLineGoesToTheFileItsPathNamesNow()
    {
        QFETCH(QString, change);
        QTemporaryDir fresh;
        const QDate day(2024, 3, 7);
        const QString file = logInFreshFolder(fresh, day);
        // This entry makes the log open its file; finding it on disk proves that the change below
        // hits a file already in use.
        Bitacora(QStringLiteral("antes"), QStringLiteral("M"), QStringLiteral("P"));
        QVERIFY(contents(day).contains("antes"));
        if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(file));
        } else if (change == QLatin1String("move")) {
            // An open handle follows a renamed file, so a log that trusted its handle would go on
            // writing to movido.txt.
            QVERIFY(QFile::rename(file, fresh.filePath(QStringLiteral("movido.txt"))));
        } else if (change == QLatin1String("folder")) {
            // The next entry has to create the folder again as well as the file.
            QVERIFY(QDir(ActivityLog::dayFolder(day)).removeRecursively());
        } else {
            // Removing before creating puts a different file under the same path, instead of new
            // contents in the old one. The block's end closes it, so its 6 bytes are on disk
            // before the next entry.
            QVERIFY(QFile::remove(file));
            QFile other(file);
            QVERIFY(other.open(QIODevice::WriteOnly));
            QVERIFY(other.write("otro\r\n") == 6);
        }
        Bitacora(QStringLiteral("despues"), QStringLiteral("M"), QStringLiteral("P"));
        const QByteArray log = contents(day);
        QVERIFY2(log.contains("despues") && !log.contains("antes"), log.constData());
        // A replaced file keeps its "otro" line and gains "despues", which makes 2 and shows that
        // it is appended to; the other changes start a new file with 1.
        QCOMPARE(log.count('\n'), change == QLatin1String("replace") ? 2 : 1);
        if (change == QLatin1String("move")) {
            QFile moved(fresh.filePath(QStringLiteral("movido.txt")));
            QVERIFY(moved.open(QIODevice::ReadOnly));
            QVERIFY(!moved.readAll().contains("despues"));
        }
    }

    // However the log fails, the caller goes on: one box for the run, naming the file and the
    // reason, and every entry after it dropped without another box.
    void anUnwritableLogIsSaidOnceAndNeverRaises_data()
    {
        QTest::addColumn<QString>("breaks");
        QTest::newRow("a file where the folder should be") << QStringLiteral("LogTrevasol");
        // The trailing slash tells the test to make a folder of this name instead of a file.
        QTest::newRow("a folder where the file should be")
            << QStringLiteral("LogTrevasol/2024/3/5/Bitacora_5_3_2024.txt/");
        QTest::newRow("a full disk") << QStringLiteral("full");
    }
    void anUnwritableLogIsSaidOnceAndNeverRaises()
    {
        QFETCH(QString, breaks);
        QTemporaryDir fresh;
        const QDate day(2024, 3, 5);
        const QString file = logInFreshFolder(fresh, day);
        if (breaks == QLatin1String("full")) {
            if (!QFile::exists(QStringLiteral("/dev/full")))
                QSKIP("no /dev/full here");
            QVERIFY(QDir().mkpath(ActivityLog::dayFolder(day)));
            // Through this link the log opens normally and fails only when it writes, since
            // /dev/full refuses every write for lack of space.
            QVERIFY(QFile::link(QStringLiteral("/dev/full"), file));
        } else if (breaks.endsWith(QLatin1Char('/'))) {
            QVERIFY(QDir().mkpath(file));
        } else {
            QFile blocker(fresh.filePath(breaks));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }

        RecordingOperator op;
        // The box is shown once per run, so without this an earlier row would have used it up.
        ActivityLog::resetFailures();
        // Nothing else reaches the screen either (Qt warned of a seek on a device per line).
        static QStringList warnings;
        // The message handler is a plain function pointer and cannot capture, hence the static
        // list; it keeps its contents between rows and is emptied here.
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
        // Three failing entries against one expected box show that the second and third are
        // silent.
        for (int i = 0; i < 3; ++i)
            Bitacora(QStringLiteral("linea"), QStringLiteral("M"), QStringLiteral("P"));
        // Put back before the first check, because a failing check returns at once and would leave
        // this handler installed.
        qInstallMessageHandler(previous);
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        QCOMPARE(op.boxes().size(), 1);
        QCOMPARE(op.boxes().first().caption, QStringLiteral("Informacion"));
        const QStringList text = op.boxes().first().text.split(QLatin1Char('\n'));
        QCOMPARE(text.first(), QStringLiteral("No se encuentra el archivo de Bitacora"));
        // The second line is the path, ": " and the reason. The 2 stands for that separator, so
        // the comparison demands at least one character of reason.
        QVERIFY2(text.value(1).startsWith(file + QStringLiteral(": ")) &&
                     text.value(1).size() > file.size() + 2,
                 qPrintable(text.value(1)));
        QVERIFY(ActivityLog::entriesDropped());
        ActivityLog::resetFailures();
    }

    void aLogWrittenAfterAFailureIsNotCountedAsDropped()
    {
        RecordingOperator op;
        ActivityLog::resetFailures();
        // This adds to the day file that linesGoToTheDayFileInTheLayout() compares as a whole. Qt
        // runs the slots in the order they are declared, so this test has to stay after that one.
        at(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        Bitacora(QStringLiteral("bien"), QStringLiteral("M"), QStringLiteral("P"));
        QVERIFY(op.boxes().isEmpty());
        QVERIFY(!ActivityLog::entriesDropped());
    }
};

QTEST_GUILESS_MAIN(BitacoraTest)
#include "BitacoraTest.moc"
