#include "HostileWorkbooks.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sys/resource.h>

#if defined(__SANITIZE_ADDRESS__)
#define TREVASOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TREVASOL_ASAN 1
#endif
#endif

// Small files that expand past the readers' limits: trevasol-cli hoja, run with its address
// space limited to 1.5 GB, ends each with its clear message, never with an abort.
class HostileWorkbookTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesWhatExpandsPastTheLimits_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        for (const HostileWorkbooks::Case& hostile : HostileWorkbooks::cases())
            QTest::newRow(qPrintable(hostile.name)) << hostile.name << hostile.expected;
    }

    void refusesWhatExpandsPastTheLimits()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir folder;
        const QString path = HostileWorkbooks::write({name, expected}, folder.path());
        QVERIFY(!path.isEmpty());
        QVERIFY2(QFileInfo(path).size() < 400 * 1024, "the hostile file is not small");

        QProcess process;
#ifndef TREVASOL_ASAN
        // The sanitizer reserves terabytes of address space, so it runs without the limit.
        process.setChildProcessModifier([] {
            const rlim_t limit = rlim_t(1536) << 20;
            const rlimit bound{limit, limit};
            setrlimit(RLIMIT_AS, &bound);
        });
#endif
        process.start(QStringLiteral(TREVASOL_CLI), {QStringLiteral("hoja"), path});
        QVERIFY(process.waitForFinished(300000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.startsWith(QStringLiteral("WorkbookError: ")), qPrintable(err));
        QVERIFY2(err.contains(expected), qPrintable(err));
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(HostileWorkbookTest)
#include "HostileWorkbookTest.moc"
