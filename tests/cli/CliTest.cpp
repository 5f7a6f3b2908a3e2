#include "StoreConnection.h"
#include "StoreStatement.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class CliTest : public QObject
{
    Q_OBJECT

    struct Run
    {
        int status;
        QString out;
        QString err;
    };

    static Run cli(const QStringList& args)
    {
        QProcess p;
        p.start(QStringLiteral(TREVASOL_CLI), args);
        p.closeWriteChannel();
        if (!p.waitForFinished(120000))
            return {-1, {}, QStringLiteral("timed out")};
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                QString::fromLocal8Bit(p.readAllStandardError())};
    }

    static QString todaysLog(const QString& folder)
    {
        const QDate d = QDate::currentDate();
        QFile f(QStringLiteral("%1/LogTrevasol/%2/%3/%4/Bitacora_%4_%3_%2.txt")
                    .arg(folder)
                    .arg(d.year())
                    .arg(d.month())
                    .arg(d.day()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // Every row of every table of the store, sorted, read on a connection of its own.
    static QStringList snapshot(const QString& database)
    {
        StoreConnection connection;
        connection.open(database);
        StoreStatement tables(
            connection, QStringLiteral("select trim(r.rdb$relation_name) from rdb$relations r "
                                       "where r.rdb$system_flag = 0 order by 1"));
        QStringList names;
        tables.exec();
        while (tables.next())
            names << tables.text(0);
        QStringList rows;
        for (const QString& name : std::as_const(names)) {
            StoreStatement select(connection,
                                  QStringLiteral("select * from ") + quoteIdentifier(name));
            select.exec();
            QStringList tableRows;
            while (select.next()) {
                QStringList values;
                for (int column = 0; column < select.columnCount(); ++column)
                    values << select.text(column);
                tableRows << name + QLatin1Char(':') + values.join(QLatin1Char('|'));
            }
            tableRows.sort();
            rows << tableRows;
        }
        return rows;
    }

private Q_SLOTS:
    // A dry run says and exits as the real run does, marks its log lines, and leaves every
    // table as it was; the real run after it then finds everything still to do.
    void aDryRunChangesNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("productos") << "productos";
        QTest::newRow("clientes") << "clientes";
    }

    void aDryRunChangesNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const Run demo = cli({"--carpeta", dir.path(), "demo"});
        QCOMPARE(demo.status, 0);
        const QString database = demo.out.trimmed();
        const Run plantilla = cli({"--carpeta", dir.path(), "plantilla", kind});
        QCOMPARE(plantilla.status, 0);
        const QString workbook = plantilla.out.trimmed();
        const QStringList before = snapshot(database);

        const QStringList args{"--carpeta", dir.path(),    "importar", kind,
                               workbook,    "--verificar", "--guardar"};
        const Run dry = cli(args + QStringList{"--simular"});
        QCOMPARE(snapshot(database), before);
        // Beyond the start-up, every line of the dry run is marked (products log their drops).
        const QStringList dryLines = todaysLog(dir.path()).split("\r\n", Qt::SkipEmptyParts);
        for (const QString& line : dryLines)
            QVERIFY2(line.contains(" ==> [SIMULACION] ") || line.contains("==>conectar") ||
                         line.contains("==>FormCreate"),
                     qPrintable(line));
        if (kind == QLatin1String("productos"))
            QVERIFY(!dryLines.filter(" ==> [SIMULACION] ").isEmpty());

        const Run real = cli(args);
        QCOMPARE(dry.status, real.status);
        QCOMPARE(dry.err, real.err);
        QVERIFY2(real.status == 0, qPrintable(real.err));
        QVERIFY(snapshot(database) != before);
    }

    void demoThenEstadoShowsTheActivePriceLists()
    {
        QTemporaryDir dir;
        const Run demo = cli({"--carpeta", dir.path(), "demo"});
        QCOMPARE(demo.status, 0);
        QVERIFY(QFile::exists(dir.filePath("zentaflo.ini")));
        const QString database = demo.out.trimmed();
        QVERIFY2(QFile::exists(database), qPrintable(demo.out + demo.err));

        const Run estado = cli({"--carpeta", dir.path(), "estado"});
        QCOMPARE(estado.status, 0);
        QVERIFY(estado.out.startsWith(QStringLiteral("Ver ")));
        QVERIFY(estado.out.contains(QStringLiteral("Base de datos: ") + database));
        QCOMPARE(estado.out.count(QStringLiteral("Lista de precios: ")), 2);
        const QString log = todaysLog(dir.path());
        QVERIFY(log.contains(QStringLiteral(" ==> Se conecta a la base de datos. ") + database +
                             QStringLiteral(" ==> UDM_Plantilla ==>conectar\r\n")));
        QVERIFY(log.contains(
            QStringLiteral(" ==> Se inicia la aplicacion ==> FUPrincipal ==>FormCreate\r\n")));

        // A second demo keeps what is there.
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).out.trimmed(), database);
    }

    void estadoWithoutConfigurationSaysSoTwice()
    {
        QTemporaryDir dir;
        const Run estado = cli({"--carpeta", dir.path(), "estado"});
        QCOMPARE(estado.status, 3);
        const QString ini = QDir(dir.path()).filePath("zentaflo.ini");
        QCOMPARE(estado.err.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Advertencia: No se encontro el archivo: " + ini +
                                  ", verifique y vuelva a intentarlo",
                              "Advertencia: No fue posible conectarse a la base de datos."}));
        QVERIFY(todaysLog(dir.path())
                    .contains(" ==> No se encontro el archivo de configuracion ==> UDM_Plantilla "
                              "==>conectar\r\n"));
        QVERIFY(estado.out.isEmpty());
    }

    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"borrar"};
        QTest::newRow("estado with extra") << QStringList{"estado", "x"};
        QTest::newRow("unknown kind") << QStringList{"importar", "gatos", "a.xlsx"};
        QTest::newRow("no file") << QStringList{"importar", "productos"};
        QTest::newRow("costs have no Verificar")
            << QStringList{"importar", "costos", "a.xlsx", "--verificar"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, args);
        QTemporaryDir dir;
        QCOMPARE(cli(QStringList{"--carpeta", dir.path()} + args).status, 2);
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "CliTest.moc"
