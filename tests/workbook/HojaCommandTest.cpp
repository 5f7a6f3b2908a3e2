#include "RegionalFormat.h"
#include "WorkbookFixtures.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// trevasol-cli hoja, run as a separate process in a Mexican Spanish locale.
class HojaCommandTest : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QByteArray out;
        QString err;
    };

    static Run hoja(const QStringList& args)
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("es_MX.UTF-8"));
        environment.insert(QStringLiteral("LANG"), QStringLiteral("es_MX.UTF-8"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TREVASOL_CLI), QStringList{QStringLiteral("hoja")} + args);
        process.closeWriteChannel();
        if (!process.waitForFinished(120000))
            return {-1, {}, QStringLiteral("timed out")};
        return {process.exitCode(), process.readAllStandardOutput(),
                QString::fromUtf8(process.readAllStandardError())};
    }

private Q_SLOTS:
    void printsTheFirstSheetAsTheLoadersSeeIt_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("xlsx") << "lectura.xlsx";
        QTest::newRow("ods") << "lectura.ods";
    }
    void printsTheFirstSheetAsTheLoadersSeeIt()
    {
        QFETCH(QString, file);
        const Run run = hoja({qEnvironmentVariable("TREVASOL_TEST_DATA") + u'/' + file});
        QCOMPARE(run.status, 0);
        QVERIFY(run.err.isEmpty());
        const RegionalFormat mexico = RegionalFormat::fromLocale(QLocale(QStringLiteral("es_MX")));
        // The first line is the extent the width checks see; rows and cells end at the last
        // value, not at the formatted cells past it.
        const QByteArray expected = "5 9\n"
                                    "CLAVE\tDESCRIPCION\tCOSTO\tCODIGO\tFECHA\tACTIVO\tNOTA\n"
                                    "ACSS40M\tAceite señorial añejo\t12.5\t7501234567890\t" +
                                    mexico.formatDate(QDate(2024, 1, 15)).toUtf8() +
                                    "\tTrue\tlínea uno\\nlínea dos\n"
                                    "7501234567890\t Ñandúcafé  \t0.014\t12.5\t" +
                                    mexico.formatDate(QDate(1999, 12, 31)).toUtf8() +
                                    "\tFalse\t#N/A\n";
        QCOMPARE(run.out, expected);
    }

    // A cell cannot reach the terminal raw: every control character, NUL included, is written
    // as the log writes it, and a backslash of the cell's own is doubled.
    void controlCharactersAreEscaped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("control.xlsx"));
        WorkbookFixtures::Xlsx xlsx;
        xlsx.sheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a_x001B_[31m_x0007_b"
                         "_x0000_c\\x07</t></is></c><c r=\"B1\" t=\"inlineStr\"><is><t>_xD800_"
                         "</t></is></c></row>";
        WorkbookFixtures::writeZip(path, xlsx.entries());
        const Run run = hoja({path});
        QCOMPARE(run.status, 0);
        QCOMPARE(run.out, QByteArray("1 2\na\\x1b[31m\\x07b\\x00c\\\\x07\t\\ud800\n"));
    }

    void reportsAnUnreadableFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notas.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no soy un libro");
        file.close();
        const Run run = hoja({path});
        QCOMPARE(run.status, 1);
        QVERIFY(run.out.isEmpty());
        // The file is named by the path as given, as every workbook message names it.
        QVERIFY2(run.err.startsWith(QStringLiteral("WorkbookError: El archivo \"%1\"")
                                        .arg(QDir::toNativeSeparators(path))),
                 qPrintable(run.err));
    }

    void refusesAnythingButOneFile_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList();
        QTest::newRow("two files") << QStringList{"a.xlsx", "b.xlsx"};
    }
    void refusesAnythingButOneFile()
    {
        QFETCH(QStringList, args);
        const Run run = hoja(args);
        QCOMPARE(run.status, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY(!run.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(HojaCommandTest)
#include "HojaCommandTest.moc"
