#include "AppVersion.h"
#include "EmbeddedEngine.h"
#include "RejectedRowsFile.h"
#include "Sheet.h"
#include "StoreConnection.h"
#include "StoreSnapshot.h"
#include "StoreStatement.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <unistd.h>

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

    static Run run(const QString& program, const QStringList& args, const QString& folder = {})
    {
        QProcess p;
        if (!folder.isEmpty())
            p.setWorkingDirectory(folder);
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

    // Every row of every table of the store, sorted, read on a connection of its own.
    static QStringList snapshot(const QString& database) { return storeSnapshot(database); }

    // A demo store in dir and a products workbook of `rows` new products for its layout (two
    // price lists, two warehouses); the database's path. A workbook of each size is written once
    // a process and copied: the second data row does not pay for 100,000 rows again.
    static QString demoWithProducts(const QTemporaryDir& dir, int rows)
    {
        const Run demo = cli({"--carpeta", dir.path(), "demo"});
        if (demo.status != 0)
            return {};
        static QTemporaryDir written;
        const QString workbook = written.filePath(QStringLiteral("productos-%1.xlsx").arg(rows));
        if (!QFile::exists(workbook))
            writeProducts(workbook, rows);
        if (!QFile::copy(workbook, dir.filePath("productos.xlsx")))
            return {};
        return demo.out.trimmed();
    }

    static void writeProducts(const QString& path, int rows)
    {
        WorkbookWriter writer(path, "Productos");
        for (int column = 1; column <= 26; ++column)
            writer.setText(1, column, QStringLiteral("C%1").arg(column));
        for (int i = 0; i < rows; ++i) {
            const QString key = QStringLiteral("PARO%1").arg(i);
            const QStringList cells = {
                key,          "PARO " + key, "LARGA",   "ACEITES", "PZA",   key,        "S/U",
                "INVENTARIO", "ABARROTES",   "PATRONA", "CAJA",    "10.5",  "16",       "8",
                "1",          "10",          "3",       "N",       "VENTA", "01010101", "15.5",
                "1",          "14",          "6",       "1",       "0"};
            for (int column = 0; column < cells.size(); ++column)
                writer.setText(i + 2, column + 1, cells.at(column));
        }
        writer.save();
    }

    // Starts the import of productos.xlsx; its standard error gathers in err as it comes.
    static QProcess* startImport(const QTemporaryDir& dir, const QStringList& steps, QString* err)
    {
        auto* p = new QProcess;
        p->start(QStringLiteral(TREVASOL_CLI),
                 QStringList{"--carpeta", dir.path(), "importar", "productos",
                             dir.filePath("productos.xlsx")} +
                     steps);
        p->closeWriteChannel();
        QObject::connect(p, &QProcess::readyReadStandardError,
                         [p, err] { *err += QString::fromLocal8Bit(p->readAllStandardError()); });
        return p;
    }

    static int scalar(StoreConnection& store, const QString& sql)
    {
        StoreStatement statement(store, sql);
        return statement.lookupInt();
    }

    // One demo store for the cases that only load, made on first use: CTest runs each case in
    // a process of its own, and most cases make their own store.
    QTemporaryDir m_demo;
    bool m_demoMade = false;
    bool demoReady()
    {
        if (!m_demoMade)
            m_demoMade = m_demo.isValid() && cli({"--carpeta", m_demo.path(), "demo"}).status == 0;
        return m_demoMade;
    }

private Q_SLOTS:

    // Ctrl+C or SIGTERM during Guardar: the save ends at the next whole product, the whole
    // products done stay committed, the rest is reported, and the status is 128 + the signal.
    void aSignalDuringASaveStopsItAtARecordBoundary_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void aSignalDuringASaveStopsItAtARecordBoundary()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const int rows = 8000;
        const QString database = demoWithProducts(dir, rows);
        QVERIFY(!database.isEmpty());

        QString err;
        std::unique_ptr<QProcess> p(startImport(dir, {"--verificar", "--guardar"}, &err));
        QVERIFY(p->waitForStarted());
        // Guardar starts right after Verificar says it is done; let it save a while.
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("Verificacion terminada"), 120000);
        QTest::qWait(300);
        QCOMPARE(p->state(), QProcess::Running);
        ::kill(pid_t(p->processId()), signal);
        QVERIFY(p->waitForFinished(120000));
        err += QString::fromLocal8Bit(p->readAllStandardError());

        QCOMPARE(p->exitStatus(), QProcess::NormalExit);
        QCOMPARE(p->exitCode(), 128 + signal);
        const QRegularExpressionMatch report =
            QRegularExpression("\nSe detuvo a peticion del usuario: (\\d+) guardados, (\\d+) "
                               "pendientes\\.\nResumen: [^\n]*, \\1 guardados[^\n]*; detenido a "
                               "petición del usuario\\.\n$")
                .match(err);
        QVERIFY2(report.hasMatch(), qPrintable(err));
        const int saved = report.captured(1).toInt();
        QCOMPARE(saved + report.captured(2).toInt(), rows);
        QVERIFY2(report.captured(2).toInt() > 0, qPrintable(err));
        QVERIFY(!err.contains('\r')); // no progress line when standard error is not a terminal

        StoreConnection store;
        store.open(database);
        QCOMPARE(scalar(store, "select count(*) from \"Productos\" p "
                               "where p.\"Descripcion\" starting 'PARO '"),
                 saved);
        // Whole products only: two stock rows, the presentation, the cost and two prices each.
        QCOMPARE(scalar(store,
                        "select count(*) from \"Productos\" p where p.\"Descripcion\" "
                        "starting 'PARO ' and ("
                        "(select count(*) from \"Existencias\" e where e.\"Producto\" = "
                        "p.\"Producto\") <> 2 or (select count(*) from \"Presentaciones\" r "
                        "where r.\"Producto\" = p.\"Producto\") <> 1 or (select count(*) from "
                        "\"Costo_Precio\" cp join \"Costos\" c on c.\"Costo\" = cp.\"Costo\" "
                        "where c.\"Producto\" = p.\"Producto\") <> 2)"),
                 0);
        QVERIFY(todaysLog(dir.path())
                    .contains(report.captured(0).section('\n', 1, 1) +
                              " ==> FUPrincipal ==>BBGuardarClick"));
    }

    // Outside a save or verification (here Buscar) a signal ends the program at once, also after
    // the Firebird client attached and put handlers of its own in place.
    void aSignalOutsideASaveEndsTheProgramAtOnce_data()
    {
        aSignalDuringASaveStopsItAtARecordBoundary_data();
    }
    void aSignalOutsideASaveEndsTheProgramAtOnce()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        // Large enough that Buscar is still running when the signal comes: the workbook is read
        // while the store attaches, so a small one is loaded by then.
        QVERIFY(!demoWithProducts(dir, 100000).isEmpty());
        const QString connected = QStringLiteral("Se conecta a la base de datos");
        const qsizetype before = todaysLog(dir.path()).count(connected);
        QString err;
        std::unique_ptr<QProcess> p(startImport(dir, {}, &err));
        QVERIFY(p->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(todaysLog(dir.path()).count(connected) > before, 60000);
        ::kill(pid_t(p->processId()), signal);
        QVERIFY(p->waitForFinished(60000));
        QCOMPARE(p->exitStatus(), QProcess::CrashExit);
        QVERIFY2(!err.contains("Productos cargados"), qPrintable(err));
    }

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
        // The same messages, each marked, and the same summary, said to be a simulation.
        const QStringList dryErr = dry.err.split('\n', Qt::SkipEmptyParts);
        QVERIFY(!dryErr.isEmpty());
        for (const QString& line : dryErr.mid(0, dryErr.size() - 1))
            QVERIFY2(line.contains(": [SIMULACION] "), qPrintable(line));
        QVERIFY2(dryErr.last().startsWith("Resumen: ") &&
                     dryErr.last().endsWith(" (simulación: no se guardó nada)."),
                 qPrintable(dryErr.last()));
        QCOMPARE(
            QString(dry.err).remove("[SIMULACION] ").remove(" (simulación: no se guardó nada)"),
            real.err);
        QVERIFY2(real.err.split('\n', Qt::SkipEmptyParts).last().startsWith("Resumen: "),
                 qPrintable(real.err));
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
        // Then the way out: the demo, or the line to write.
        QCOMPARE(estado.err.split('\n', Qt::SkipEmptyParts),
                 (QStringList{"Advertencia: No se encontro el archivo: " + ini +
                                  ", verifique y vuelva a intentarlo",
                              "Advertencia: No fue posible conectarse a la base de datos.",
                              "Para empezar con la base de datos de demostracion: trevasol-cli "
                              "--carpeta " +
                                  dir.path() + " demo",
                              "Para usar la base de datos de la tienda, escriba en " + ini + ":",
                              "  [Base_Datos]",
                              "  Ruta=RUTA_DE_LA_BASE_DE_DATOS (un archivo, o servidor:ruta)"}));
        QVERIFY(todaysLog(dir.path())
                    .contains(" ==> No se encontro el archivo de configuracion ==> UDM_Plantilla "
                              "==>conectar\r\n"));
        QCOMPARE(estado.out, folderLines(dir.path())); // where it looked
    }

    // What estado says first: the folders in use, here all the --carpeta one, and where the
    // embedded engine keeps its locks (this process decides as the CLI does).
    static QString folderLines(const QString& folder)
    {
        const EmbeddedEngine::Setup& engine = EmbeddedEngine::prepare();
        return "Carpeta: " + folder + " (--carpeta)\nConfiguracion: " + folder +
               "/zentaflo.ini\nPlantillas: " + folder +
               "\nBloqueos de Firebird: " + engine.lockFolder +
               (engine.shared ? QStringLiteral(" (compartida)\n")
                              : " (propia, porque " + engine.commonProblem + ")\n");
    }

    // Two programs on one local store: estado while an import holds it open, both succeed.
    void estadoWhileAnImportHoldsTheLocalStore()
    {
        QTemporaryDir dir;
        const QString database = demoWithProducts(dir, 3000);
        QVERIFY(!database.isEmpty());
        QString err;
        std::unique_ptr<QProcess> import(startImport(dir, {"--verificar", "--guardar"}, &err));
        QVERIFY(import->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(err.contains("Productos cargados"), 120000);
        QCOMPARE(import->state(), QProcess::Running);

        const Run estado = cli({"--carpeta", dir.path(), "estado"});
        const bool importStillRunning = import->state() == QProcess::Running;
        QVERIFY2(estado.status == 0, qPrintable(estado.err));
        QVERIFY(estado.out.contains(QStringLiteral("Base de datos: ") + database));
        QVERIFY(import->waitForFinished(300000));
        err += QString::fromLocal8Bit(import->readAllStandardError());
        QVERIFY2(import->exitCode() == 0, qPrintable(err));
        QVERIFY(importStillRunning); // they really overlapped
        StoreConnection store;
        store.open(database);
        QCOMPARE(scalar(store, "select count(*) from \"Productos\" p "
                               "where p.\"Descripcion\" starting 'PARO '"),
                 3000);
    }

    // SIGTERM ends the window whatever box holds its start-up: the missing-configuration
    // warning, the password dialog of a server store.
    void theWindowEndsOnASignalWhateverBoxIsOpen_data()
    {
        QTest::addColumn<QByteArray>("ini"); // empty: none
        QTest::newRow("start-up warning") << QByteArray();
        QTest::newRow("password dialog")
            << QByteArray("[Base_Datos]\r\nRuta=localhost/1:/srv/tienda.fdb\r\n");
    }
    void theWindowEndsOnASignalWhateverBoxIsOpen()
    {
        QFETCH(QByteArray, ini);
        QTemporaryDir dir;
        if (!ini.isEmpty()) {
            QFile file(dir.filePath("zentaflo.ini"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        QProcess window;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        environment.remove("TREVASOL_CLAVE");
        window.setProcessEnvironment(environment);
        window.start(QStringLiteral(TREVASOL_WINDOW), {"--carpeta", dir.path()});
        QVERIFY(window.waitForStarted());
        // Long enough for the box to be up; it waits for a click that never comes.
        QVERIFY(!window.waitForFinished(5000));
        ::kill(pid_t(window.processId()), SIGTERM);
        QVERIFY2(window.waitForFinished(10000), "the window did not end on SIGTERM");
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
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

    // Workbooks saved by LibreOffice: a bold header row (a style out to the sheet's last
    // column) and, where a cell may be empty, a formatted empty one. Each loads whole, whatever
    // its format.
    void libreOfficeWorkbooksLoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("rows");
        const std::pair<const char*, int> kinds[] = {
            {"productos", 12},     {"clientes", 3},
            {"proveedores", 2},    {"empleados", 2},
            {"kits", 3},           {"proveedores-producto", 2},
            {"presentaciones", 2}, {"caracteristicas", 2},
            {"costos", 3}};
        for (const auto& [kind, rows] : kinds) {
            for (const char* format : {"xlsx", "xls", "ods"}) {
                QTest::addRow("%s.%s", kind, format)
                    << QString::fromLatin1(kind) << QString::fromLatin1(format) << rows;
            }
        }
    }
    void libreOfficeWorkbooksLoad()
    {
        QFETCH(QString, kind);
        QFETCH(QString, format);
        QFETCH(int, rows);
        QVERIFY(demoReady());
        const QString workbook = QStringLiteral("%1/lo_%2.%3")
                                     .arg(qEnvironmentVariable("TREVASOL_TEST_DATA"), kind, format);
        QVERIFY(QFile::exists(workbook));
        const QString csv = m_demo.filePath(kind + QLatin1Char('.') + format + ".csv");
        const Run run = cli({"--carpeta", m_demo.path(), "importar", kind, workbook, "--csv", csv});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QFile staged(csv);
        QVERIFY(staged.open(QIODevice::ReadOnly));
        QCOMPARE(staged.readAll().count('\n'), rows + 1);
    }

    // A log that cannot be written is said once, with the file and the reason; the work goes
    // on, and the run does not end as a clean one.
    void aBrokenLogIsSaidOnceAndFailsTheRun()
    {
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        QVERIFY(QDir(dir.filePath("LogTrevasol")).removeRecursively());
        QFile blocker(dir.filePath("LogTrevasol")); // a file where the folder should be
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        const QString csv = dir.filePath("clientes.csv");
        const Run run =
            cli({"--carpeta", dir.path(), "importar", "clientes",
                 qEnvironmentVariable("TREVASOL_TEST_DATA") + "/lo_clientes.xlsx", "--csv", csv});
        QCOMPARE(run.status, 5);
        QCOMPARE(run.err.count(QStringLiteral("No se encuentra el archivo de Bitacora")), 1);
        const QString said =
            run.err.section(QStringLiteral("No se encuentra el archivo de Bitacora\n"), 1);
        QVERIFY2(said.startsWith(dir.filePath("LogTrevasol/")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Clientes cargados exitosamente.")));
        QFile staged(csv);
        QVERIFY(staged.open(QIODevice::ReadOnly));
        QCOMPARE(staged.readAll().count('\n'), 4);
    }

    // The path of the rejected rows goes to standard error; --rechazados chooses it.
    void importarSaysWhereTheRejectedRowsWent()
    {
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const QString workbook = dir.filePath("clientes.xlsx");
        {
            WorkbookWriter writer(workbook, "Hoja1");
            for (int column = 1; column <= 18; ++column)
                writer.setText(1, column, QString("C%1").arg(column));
            writer.setText(2, 4, "PUBLICO EN GENERAL"); // in the demo data
            writer.setText(3, 4, "NUEVO SA");
            writer.save();
        }
        const QStringList import{"--carpeta", dir.path(),    "importar", "clientes",
                                 workbook,    "--verificar", "--guardar"};
        const QString told = "Información: Los renglones rechazados se escribieron en: ";
        const QString beside = dir.filePath("clientes_rechazados.xlsx");
        const Run first = cli(import);
        QCOMPARE(first.status, 0);
        QVERIFY2(first.err.contains(told + beside + "\n"), qPrintable(first.err));
        QCOMPARE(first.err.count(told), 1); // once for the one step that turned rows away
        QCOMPARE(RejectedRowsFile::rows(beside).size(), 2);

        // Now both are stored.
        const QString chosen = dir.filePath("elegido.xlsx");
        const Run second = cli(import + QStringList{"--rechazados", chosen});
        QVERIFY2(second.err.contains(told + chosen + "\n"), qPrintable(second.err));
        QCOMPARE(second.err.count(told), 1);
        QCOMPARE(RejectedRowsFile::rows(chosen).size(), 3);
        QCOMPARE(RejectedRowsFile::reasons(chosen).value(2).value(2), QString("Verificar"));
    }

    // The template of each relation kind, as written, imports into the demo store; a row the
    // save has to skip ends the run with exit 4.
    void relationTemplatesImportIntoTheDemo_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("skippedRow");
        QTest::addColumn<QString>("refused");
        QTest::newRow("kits") << "kits"
                              << "Plantilla_Kits.xls"
                              << "Información: Kits guardados exitosamente."
                              << QStringList{"CAFÉ CON LECHE", "", "1"}
                              << "Advertencia: No se guardaron 1 kits. Revise la bitacora para "
                                 "mas información.";
        QTest::newRow("proveedores-producto")
            << "proveedores-producto"
            << "Plantilla_ProveedoresProductos.xls"
            << "Información: Proveedores-Producto guardados exitosamente."
            << QStringList{"NADIE", "LECHE ENTERA 1 LT", "X", "0", "0", "0", "0", "0"}
            << "Advertencia: No se guardaron 1 proveedores-producto. Revise la bitacora para mas "
               "información.";
    }
    void relationTemplatesImportIntoTheDemo()
    {
        QFETCH(QString, kind);
        QFETCH(QString, fileName);
        QFETCH(QString, saved);
        QFETCH(QStringList, skippedRow);
        QFETCH(QString, refused);
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const Run plantilla = cli({"--carpeta", dir.path(), "plantilla", kind});
        QCOMPARE(plantilla.status, 0);
        const QString workbook = plantilla.out.trimmed();
        QCOMPARE(QFileInfo(workbook).fileName(), fileName);

        // As in the window, Guardar opens only after a Verificar.
        QCOMPARE(cli({"--carpeta", dir.path(), "importar", kind, workbook, "--guardar"}).status, 2);
        const QString csv = dir.filePath("staged.csv");
        const Run first = cli({"--carpeta", dir.path(), "importar", kind, workbook, "--verificar",
                               "--guardar", "--csv", csv});
        QVERIFY2(first.status == 0, qPrintable(first.err));
        QVERIFY(first.err.contains(saved));
        QVERIFY(QFile::exists(csv));

        const QString skipped = dir.filePath("omitido.xlsx");
        {
            WorkbookWriter writer(skipped, QStringLiteral("Hoja1"));
            for (int column = 1; column <= skippedRow.size(); ++column)
                writer.setText(1, column, QStringLiteral("H"));
            for (int column = 1; column <= skippedRow.size(); ++column) {
                if (!skippedRow[column - 1].isEmpty())
                    writer.setText(2, column, skippedRow[column - 1]);
            }
            writer.save();
        }
        const Run second =
            cli({"--carpeta", dir.path(), "importar", kind, skipped, "--verificar", "--guardar"});
        QCOMPARE(second.status, 4);
        QVERIFY2(second.err.contains(saved + QLatin1Char('\n') + refused), qPrintable(second.err));
    }

    // plantilla costos, then importar costos of that export and of edited copies: success (0),
    // rows skipped with a warning (4), a workbook that does not load (1).
    void costsExportImportAndWarnings()
    {
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const Run plantilla = cli({"--carpeta", dir.path(), "plantilla", "costos"});
        QCOMPARE(plantilla.status, 0);
        const QString exported = plantilla.out.trimmed();
        QCOMPARE(exported, QDir(dir.path()).filePath("Plantilla_ActualizaCostos.xlsx"));

        const Run saved =
            cli({"--carpeta", dir.path(), "importar", "costos", exported, "--guardar"});
        QCOMPARE(saved.status, 0);
        const QStringList savedErr = saved.err.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(savedErr.mid(0, 2), (QStringList{"Información: Productos cargados exitosamente.",
                                                  "Información: Costos actualizados."}));
        // The last line sums the run up: every exported product loaded and saved.
        QCOMPARE(savedErr.size(), 3);
        QVERIFY2(QRegularExpression("^Resumen: (\\d+) cargados, 0 quitados, \\1 guardados, 0 "
                                    "rechazados por la base de datos\\.$")
                     .match(savedErr.last())
                     .hasMatch(),
                 qPrintable(savedErr.last()));

        // The export with one description that no product has.
        const auto sheet = WorkbookReader::readFirstSheet(exported);
        const QString edited = QDir(dir.path()).filePath("editado.xlsx");
        const QString headingOnly = QDir(dir.path()).filePath("encabezado.xlsx");
        {
            WorkbookWriter writer(edited, "Costos");
            WorkbookWriter heading(headingOnly, "Costos");
            for (int r = 1; r <= sheet->lastRow(); ++r) {
                for (int c = 1; c <= sheet->lastColumn(); ++c) {
                    const QString text =
                        r == 2 && c == 3 ? QStringLiteral("NINGUNO") : sheet->text(r, c);
                    writer.setText(r, c, text);
                    if (r == 1)
                        heading.setText(r, c, text);
                }
            }
            writer.save();
            heading.save();
        }
        const Run warned =
            cli({"--carpeta", dir.path(), "importar", "costos", edited, "--guardar"});
        QCOMPARE(warned.status, 4);
        QVERIFY2(warned.err.contains("Advertencia: Se omitieron 1 productos."),
                 qPrintable(warned.err));
        QVERIFY(todaysLog(dir.path())
                    .contains(" ==> No existe el producto con la descripcion: NINGUNO ==> "
                              "FUPrincipal ==>ActualizaCostos\r\n"));

        const Run failed =
            cli({"--carpeta", dir.path(), "importar", "costos", headingOnly, "--guardar"});
        QCOMPARE(failed.status, 1);
        QVERIFY(failed.err.contains("Advertencia: Error al convertir la celda: [2,5]"));
    }

    // A clients workbook whose row 3 repeats row 2 (Buscar turns it away) and whose row 4 is
    // in the demo already (Verificar does).
    static QString clientsWorkbook(const QString& path)
    {
        WorkbookWriter writer(path, "Hoja1");
        for (int column = 1; column <= 18; ++column)
            writer.setText(1, column, QString("C%1").arg(column));
        writer.setText(2, 4, "NUEVO SA");
        writer.setText(3, 4, "NUEVO SA");
        writer.setText(4, 4, "PUBLICO EN GENERAL");
        writer.save();
        return path;
    }

    // Every usage error is found before any work: status 2, the reason, and neither a log line
    // nor a workbook written. "F" stands for a clients workbook whose Buscar turns a row away.
    void usageErrorsComeBeforeAnyWork_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("said"); // a part of standard error
        QTest::newRow("nothing") << QStringList{} << "uso: trevasol-cli";
        QTest::newRow("unknown command") << QStringList{"borrar"} << "comando desconocido: borrar";
        QTest::newRow("estado with extra") << QStringList{"estado", "x"} << "estado";
        QTest::newRow("unknown kind")
            << QStringList{"importar", "gatos", "F"}
            << "tipo desconocido: gatos\nLos tipos son: productos, clientes, proveedores, kits, "
               "empleados, proveedores-producto, caracteristicas, presentaciones, costos.";
        QTest::newRow("a kind near a known one")
            << QStringList{"importar", "producto", "F"} << "Quiza quiso decir: productos\n";
        QTest::newRow("plantilla of a kind near a known one")
            << QStringList{"plantilla", "Clientess"} << "Quiza quiso decir: clientes\n";
        QTest::newRow("no file") << QStringList{"importar", "clientes"} << "TIPO y ARCHIVO";
        QTest::newRow("costs have no Verificar")
            << QStringList{"importar", "costos", "F", "--verificar"} << "no tiene Verificar";
        QTest::newRow("rejected rows need .xlsx")
            << QStringList{"importar", "clientes", "F", "--rechazados", "b.xls"} << ".xlsx";
        QTest::newRow("--guardar without --verificar")
            << QStringList{"importar", "clientes", "F", "--guardar"}
            << "--guardar necesita --verificar";
        QTest::newRow("--guardar without --verificar, kind in capitals")
            << QStringList{"importar", "CLIENTES", "F", "--guardar"}
            << "--guardar necesita --verificar";
        QTest::newRow("--sin-clave-sat outside products")
            << QStringList{"importar", "clientes", "F", "--verificar", "--sin-clave-sat"}
            << "--sin-clave-sat solo vale para productos";
        QTest::newRow("--rechazados is the input")
            << QStringList{"importar", "clientes", "F", "--verificar", "--rechazados", "F"}
            << "--rechazados no puede ser un archivo que se lee";
        QTest::newRow("--rechazados is the input by another name")
            << QStringList{"importar", "clientes", "F", "--rechazados", "./sub/../F"}
            << "--rechazados no puede ser un archivo que se lee";
        QTest::newRow("--csv is the input")
            << QStringList{"importar", "clientes", "F", "--csv", "F"}
            << "--csv no puede ser un archivo que se lee";
        QTest::newRow("unknown option")
            << QStringList{"importar", "clientes", "F", "--bogus"} << "opcion desconocida: --bogus";
        QTest::newRow("--csv without a file")
            << QStringList{"importar", "clientes", "F", "--csv"} << "--csv necesita";
    }
    void usageErrorsComeBeforeAnyWork()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, said);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        const QString input = clientsWorkbook(dir.filePath("F.xlsx"));
        args.replaceInStrings(QRegularExpression("^F$"), input);
        args.replaceInStrings(QRegularExpression("^\\./sub/\\.\\./F$"),
                              dir.filePath("sub/../F.xlsx"));
        QVERIFY(demoReady());
        const QString logBefore = todaysLog(m_demo.path());

        const Run r = cli(QStringList{"--carpeta", m_demo.path()} + args);
        QCOMPARE(r.status, 2);
        QVERIFY2(r.err.contains(said), qPrintable(r.err));
        QCOMPARE(todaysLog(m_demo.path()), logBefore);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"F.xlsx"});
    }

    // The program's options stand before or after the command, kinds are told without regard
    // to case, and "--" ends the options: a file may start with '-'.
    void optionsStandWhereAPersonPutsThem()
    {
        QTemporaryDir dir;
        QVERIFY(demoReady());
        const Run estado = cli({"estado", "--carpeta", m_demo.path()});
        QVERIFY2(estado.status == 0, qPrintable(estado.err));
        QVERIFY(estado.out.startsWith(folderLines(m_demo.path())));

        clientsWorkbook(dir.filePath("-x.xlsx"));
        const QString csv = dir.filePath("staged.csv");
        const Run late =
            run(QStringLiteral(TREVASOL_CLI),
                {"importar", "Clientes", "--csv", csv, "--carpeta", m_demo.path(), "--", "-x.xlsx"},
                dir.path());
        QVERIFY2(late.status == 0, qPrintable(late.err));
        QVERIFY(late.err.contains("Clientes cargados exitosamente."));
        QVERIFY(QFile::exists(csv));
    }

    // A workbook whose name is not UTF-8 (a Latin-1 "café") opens by its bytes, as the shell
    // passes them, and its rejected rows go beside it under the same bytes.
    void aFileNameThatIsNotUtf8Opens()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path());
        QCOMPARE(
            ::rename(QFile::encodeName(clientsWorkbook(dir.filePath("plain.xlsx"))).constData(),
                     QByteArray(folder + "/caf\xe9.xlsx").constData()),
            0);
        QVERIFY(demoReady());
        const Run r = run("/bin/sh", {"-c",
                                      "exec \"$0\" --carpeta \"$1\" importar clientes "
                                      "\"$2/$(printf 'caf\\351.xlsx')\" --verificar",
                                      QStringLiteral(TREVASOL_CLI), m_demo.path(), dir.path()});
        const bool besideIt =
            ::unlink(QByteArray(folder + "/caf\xe9_rechazados.xlsx").constData()) == 0;
        ::unlink(QByteArray(folder + "/caf\xe9.xlsx").constData()); // Qt cannot name them
        QVERIFY2(r.status == 0, qPrintable(r.err));
        QVERIFY(r.err.contains("Clientes cargados exitosamente."));
        QVERIFY(besideIt);
    }

    // A rejected-rows workbook that cannot be written (a folder holds its name) ends the run
    // with status 6, the rows being in the log only.
    void rejectedRowsThatCannotBeWrittenFailTheRun()
    {
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const QString input = clientsWorkbook(dir.filePath("clientes.xlsx"));
        QVERIFY(QDir(dir.path()).mkdir("carpeta.xlsx"));
        const Run r = cli({"--carpeta", dir.path(), "importar", "clientes", input, "--verificar",
                           "--guardar", "--rechazados", dir.filePath("carpeta.xlsx")});
        QCOMPARE(r.status, 6);
        QVERIFY2(r.err.contains("No se pudieron escribir los renglones rechazados"),
                 qPrintable(r.err));
    }

    // Standard error never carries a cell's or a path's control characters raw: no terminal
    // escape, and no line that is not the program's own.
    void outputCannotBeForged()
    {
        QTemporaryDir dir;
        QCOMPARE(cli({"--carpeta", dir.path(), "demo"}).status, 0);
        const QString forged = "1\x1b[31m\nAdvertencia: falso";

        // A supplier's PLAZO cell that is not a whole number, named in the load's warning.
        const QString plantilla =
            cli({"--carpeta", dir.path(), "plantilla", "proveedores"}).out.trimmed();
        const auto sheet = WorkbookReader::readFirstSheet(plantilla);
        const QString suppliers = dir.filePath("proveedores.xlsx");
        {
            WorkbookWriter writer(suppliers, "Hoja1");
            for (int column = 1; column <= sheet->lastColumn(); ++column)
                writer.setText(1, column, sheet->text(1, column));
            for (int column = 1; column <= sheet->lastColumn(); ++column) {
                writer.setText(2, column,
                               sheet->text(1, column) == "PLAZO" ? forged : sheet->text(2, column));
            }
            writer.save();
        }
        const Run plazo = cli({"--carpeta", dir.path(), "importar", "proveedores", suppliers});
        QCOMPARE(plazo.status, 1);
        QVERIFY2(plazo.err.contains("1\\x1b[31m\\nAdvertencia: falso"), qPrintable(plazo.err));

        // A workbook in a folder whose name holds a line break: its rejected rows' path.
        const QString folder = dir.filePath("a\nAdvertencia: falso");
        QVERIFY(QDir().mkpath(folder));
        const QString clients = clientsWorkbook(folder + "/clientes.xlsx");
        const Run path =
            cli({"--carpeta", dir.path(), "importar", "clientes", clients, "--verificar"});
        QVERIFY2(path.status == 0, qPrintable(path.err));
        QVERIFY2(path.err.contains("Los renglones rechazados se escribieron en: " +
                                   dir.filePath("a\\nAdvertencia: falso/clientes_rechazados.xlsx")),
                 qPrintable(path.err));

        for (const Run& r : {plazo, path}) {
            QVERIFY(!r.err.contains(QChar(0x1b)));
            for (const QString& line : r.err.split('\n'))
                QVERIFY2(!line.startsWith("Advertencia: falso"), qPrintable(r.err));
        }
    }

    // The templates as written, on the demo: the characteristic's group is created and linked,
    // and linking it again is skipped as existing (exit 0, no rejected rows); the presentation's
    // product 123 is not in the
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
            << "Plantilla_Caracteristicas.xls" << 0 << 0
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
        if (kind == QLatin1String("caracteristicas"))
            QVERIFY2(!second.err.contains(QStringLiteral("Los renglones rechazados")),
                     qPrintable(second.err));
    }
};

QTEST_GUILESS_MAIN(CliTest)
#include "CliTest.moc"
