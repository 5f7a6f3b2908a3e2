#include "AppVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

    static Run cli(const QStringList& args) { return run(QStringLiteral(TREVASOL_CLI), args); }

    static Run run(const QString& program, const QStringList& args)
    {
        QProcess p;
        p.start(program, args);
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

private Q_SLOTS:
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
        QVERIFY2(estado.out.startsWith(folderLines(dir.path()) + QStringLiteral("Ver ")),
                 qPrintable(estado.out));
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
        QCOMPARE(estado.out, folderLines(dir.path())); // where it looked
    }

    // What estado says first: the folders in use, here all the --carpeta one.
    static QString folderLines(const QString& folder)
    {
        return "Carpeta: " + folder + " (--carpeta)\nConfiguracion: " + folder +
               "/zentaflo.ini\nPlantillas: " + folder + "\n";
    }

    void optionsAnswerAsLinuxProgramsDo_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // what standard output starts with
        QTest::addColumn<QString>("err"); // what standard error contains

        const QString cliProgram = QStringLiteral(TREVASOL_CLI);
        const QString window = QStringLiteral(TREVASOL_WINDOW);
        const QString version = appVersionNumber();
        QTest::newRow("cli --help")
            << cliProgram << QStringList{"--help"} << 0 << "uso: trevasol-cli"
            << "";
        QTest::newRow("cli -h after --carpeta")
            << cliProgram << QStringList{"--carpeta", "/nada", "-h"} << 0 << "uso: trevasol-cli"
            << "";
        QTest::newRow("cli --version")
            << cliProgram << QStringList{"--version"} << 0 << "trevasol-cli " + version + "\n"
            << "";
        QTest::newRow("cli unknown option")
            << cliProgram << QStringList{"--bogus", "estado"} << 2 << ""
            << "opcion desconocida: --bogus";
        QTest::newRow("cli --carpeta without a folder")
            << cliProgram << QStringList{"--carpeta"} << 2 << ""
            << "--carpeta necesita";
        QTest::newRow("window --help") << window << QStringList{"--help"} << 0 << "uso: trevasol"
                                       << "";
        QTest::newRow("window --version")
            << window << QStringList{"--version"} << 0 << "trevasol " + version + "\n"
            << "";
        QTest::newRow("window unknown option")
            << window << QStringList{"--carpeta", "/nada", "--bogus"} << 2 << ""
            << "opcion desconocida: --bogus";
    }
    void optionsAnswerAsLinuxProgramsDo()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run r = run(program, args);
        QCOMPARE(r.status, status);
        QVERIFY2(out.isEmpty() ? r.out.isEmpty() : r.out.startsWith(out), qPrintable(r.out));
        QVERIFY2(err.isEmpty() ? r.err.isEmpty() : r.err.contains(err), qPrintable(r.err));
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

    // The templates as written, on the demo: the characteristic's group is created and linked,
    // and linking it again is skipped (exit 4); the presentation's product 123 is not in the
    // demo, so Verificar removes it and Guardar has nothing to write.
    void relationTemplatesFromPlantillaToGuardar_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("firstStatus");
        QTest::addColumn<int>("secondStatus");
        QTest::addColumn<QString>("logged");
        QTest::newRow("caracteristicas")
            << "caracteristicas"
            << "Plantilla_Caracteristicas.xls" << 0 << 4
            << "Se omite la caracteristica CDB del grupo ESTEREO porque ya esta ligada al grupo.";
        QTest::newRow("presentaciones")
            << "presentaciones"
            << "Plantilla_Presentaciones.xls" << 0 << 0
            << "Se elimina el producto 123 porque no existe en el catalogo.";
    }
    void relationTemplatesFromPlantillaToGuardar()
    {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(int, firstStatus);
        QFETCH(int, secondStatus);
        QFETCH(QString, logged);
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const Run plantilla = cli({"--carpeta", dir.path(), "plantilla", kind});
        QCOMPARE(plantilla.status, 0);
        const QString path = plantilla.out.trimmed();
        QCOMPARE(QFileInfo(path).fileName(), file);

        const QStringList importar{"--carpeta", dir.path(), "importar",
                                   kind,        path,       "--verificar",
                                   "--guardar", "--csv",    dir.filePath("staged.csv")};
        const Run first = cli(importar);
        QVERIFY2(first.status == firstStatus, qPrintable(first.err));
        QVERIFY(QFile::exists(dir.filePath("staged.csv")));
        const Run second = cli(importar);
        QVERIFY2(second.status == secondStatus, qPrintable(second.err));
        QVERIFY(todaysLog(dir.path()).contains(logged));
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "CliTest.moc"
