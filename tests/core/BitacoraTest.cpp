#include "Bitacora.h"

#include "AppFolder.h"
#include "RegionalFormat.h"
#include "TrevasolError.h"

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
        ActivityLog::setClock([stamp] { return stamp; });
    }
    static QByteArray contents(const QDate& day)
    {
        QFile f(ActivityLog::filePath(day));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        AppFolder::setPath(m_dir.path());
        RegionalFormat::setCurrent(
            RegionalFormat::fromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)));
    }
    void cleanup() { ActivityLog::setClock({}); }

    void linesGoToTheDayFileInTheLayout()
    {
        const QDate day(2024, 3, 5);
        at(QDateTime(day, QTime(9, 7, 3)));
        Bitacora(QStringLiteral("Se inicia la aplicacion"), QStringLiteral("FUPrincipal"),
                 QStringLiteral("FormCreate"));
        Bitacora(QStringLiteral("dos\r\nlineas"), QStringLiteral("Trevasol"), QStringLiteral("P"));
        QCOMPARE(ActivityLog::filePath(day),
                 m_dir.path() + QStringLiteral("/LogTrevasol/2024/3/5/Bitacora_5_3_2024.txt"));
        const QString date = RegionalFormat::current().formatDate(day);
        const QString time = RegionalFormat::current().formatTime(QTime(9, 7, 3));
        const QByteArray expected =
            ("==> " + date + " " + time +
             " ==> Se inicia la aplicacion ==> FUPrincipal ==>FormCreate\r\n" + "==> " + date +
             " " + time + " ==> dos\r\nlineas ==> Trevasol ==>P\r\n")
                .toLocal8Bit();
        QCOMPARE(contents(day), expected);
    }

    void aNewYearStartsANewFolderAndFile()
    {
        at(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59)));
        Bitacora(QStringLiteral("viejo"), QStringLiteral("M"), QStringLiteral("P"));
        at(QDateTime(QDate(2025, 1, 1), QTime(0, 0, 1)));
        Bitacora(QStringLiteral("nuevo"), QStringLiteral("M"), QStringLiteral("P"));
        QVERIFY(contents(QDate(2024, 12, 31)).contains("viejo"));
        QVERIFY(!contents(QDate(2024, 12, 31)).contains("nuevo"));
        QVERIFY(QFile::exists(m_dir.path() + "/LogTrevasol/2025/1/1/Bitacora_1_1_2025.txt"));
    }

    void anUnwritableFolderIsAnInputOutputError()
    {
        QVERIFY(QDir().mkpath(m_dir.path() + QStringLiteral("/blocked")));
        AppFolder::setPath(m_dir.path() + QStringLiteral("/blocked"));
        QFile blocker(m_dir.path() + QStringLiteral("/blocked/LogTrevasol"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        at(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
        QVERIFY_THROWS_EXCEPTION(
            InputOutputError,
            Bitacora(QStringLiteral("x"), QStringLiteral("M"), QStringLiteral("P")));
        QFile::remove(blocker.fileName());
    }
};

QTEST_GUILESS_MAIN(BitacoraTest)
#include "BitacoraTest.moc"
