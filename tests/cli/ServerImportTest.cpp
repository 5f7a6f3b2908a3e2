/*
 * Runs imports against a live Firebird server, then checks with SQL counts that the store holds
 * the imported records once and complete. initTestCase creates one demo store and a folder whose
 * ini names it; the tests share both, so they use separate key prefixes and number ranges to keep
 * their counts apart. The row builders produce workbook contents, which are imported either by
 * child processes of the command-line program or by an ImportSession inside this process. Results
 * are read back through scalar, on a connection separate from the one that did the saving.
 */
#include "AppFolder.h"
#include "ImportSession.h"
#include "ImportWorkflow.h"
#include "ProductFixture.h"
#include "RecordGroups.h"
#include "ServerDemoStore.h"
#include "StoreConnection.h"
#include "StoreStatement.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// Calls back on every pending-events pass of the routines (record boundaries of a save).
class SteppingOperator : public RecordingOperator
{
public:
    // The base class does its own work first, then the hook runs synchronously inside the save, so
    // whatever the hook does happens between two steps of the routine that called it.
    void processEvents() override
    {
        RecordingOperator::processEvents();
        if (onEvents)
            onEvents();
    }
    // Empty by default, which makes the class behave like its base. A test whose hook captures
    // locals by reference has to clear it before those locals go away.
    std::function<void()> onEvents;
};

} // namespace

// Saves into a store reached through the Firebird server (scripts/firebird-server.sh): two
// imports of overlapping workbooks at once, and the server going away in the middle of a save.
class ServerImportTest : public QObject
{
    Q_OBJECT

    QString m_server;
    // One folder serves as the place for the demo store, as the program folder with the ini, and
    // as the place for the workbooks. It is deleted with the test object.
    QTemporaryDir m_dir;
    // Empty until initTestCase has created the store, so serverName() gives a usable address only
    // after that.
    QString m_database;
    QStringList m_productHeader;
    // Takes key and description and returns a full product row. It is assigned in initTestCase;
    // calling it earlier would throw std::bad_function_call.
    std::function<QStringList(const QString&, const QString&)> m_productCells;

    // Firebird's server:database form. The same text goes into the ini and into the connections
    // the tests open themselves, so both reach the same store.
    QString serverName() const { return m_server + QLatin1Char(':') + m_database; }

    // First column of the first row, or an invalid QVariant when the query finds no row. Each call
    // opens a new connection, so the value comes from what is committed in the store and not from
    // an import session's unfinished work.
    QVariant scalar(const QString& sql)
    {
        StoreConnection connection;
        connection.open(serverName());
        StoreStatement select(connection, sql);
        return select.exists() ? select.value(0) : QVariant();
    }

    // Products <prefix><from>..<prefix><to>: groups and divisions new to the store, shared by
    // both runs.
    QList<QStringList> productRows(const QString& prefix, int from, int to)
    {
        // Row 0 is the header, so the list has to - from + 2 entries; both ends of the range are
        // included.
        QList<QStringList> rows{m_productHeader};
        for (int i = from; i <= to; ++i) {
            QStringList cells = m_productCells(prefix + QString::number(i),
                                               prefix + QStringLiteral(" PRODUCTO %1").arg(i));
            // Seven group names and five division names repeat over the range: product 201 gets
            // GRUPO S5 (201 % 7) and DIVISION S1 (201 % 5). Any run of seven or more consecutive
            // numbers uses all of them, so two overlapping imports both need the same new groups
            // and divisions.
            cells[3] = QStringLiteral("GRUPO S%1").arg(i % 7);
            cells[8] = QStringLiteral("DIVISION S%1").arg(i % 5);
            rows << cells;
        }
        return rows;
    }

    // Clients differ only in name and zone. Four zone names are shared out by i % 4, so 901 to 905
    // fall in zones 1, 2, 3, 0 and 1, and two imports compete to create the same zones.
    static QList<QStringList> clientRows(int from, int to)
    {
        QList<QStringList> rows{QStringList(18, QStringLiteral("H"))};
        for (int i = from; i <= to; ++i) {
            QStringList cells(18);
            cells[0] = QStringLiteral("CLIENTE");
            cells[3] = QStringLiteral("CLIENTE S%1").arg(i);
            cells[17] = QStringLiteral("ZONA S%1").arg(i % 4);
            rows << cells;
        }
        return rows;
    }

    // Name and RFC both carry the number, so a supplier saved twice shows up as a repeat in either
    // column.
    static QList<QStringList> supplierRows(int from, int to)
    {
        QList<QStringList> rows{QStringList(14, QStringLiteral("H"))};
        for (int i = from; i <= to; ++i) {
            QStringList cells(14);
            cells[3] = QStringLiteral("PROVEEDOR S%1").arg(i);
            cells[4] = QStringLiteral("SRFC%1").arg(i);
            cells[13] = QStringLiteral("15");
            rows << cells;
        }
        return rows;
    }

    // New barcodes for a product and unit of the demo store.
    static QList<QStringList> presentationRows(int from, int to)
    {
        // The header cells are filler text; what counts here is one leading row of the right width
        // before the data.
        QList<QStringList> rows{QStringList(6, QStringLiteral("H"))};
        for (int i = from; i <= to; ++i)
            rows << QStringList{QStringLiteral("REF600"), QStringLiteral("PZA"),
                                QStringLiteral("6"),      QStringLiteral("SB%1").arg(i),
                                QStringLiteral("S"),      QStringLiteral("PAQUETE S%1").arg(i)};
        return rows;
    }

    // New characteristics of new types in new groups.
    static QList<QStringList> characteristicRows(int from, int to)
    {
        // Keys are distinct, while seven groups and five types recur: number 201 belongs to GRUPO
        // C5 and TIPO C1. Two imports therefore meet on the parents as well as on the overlapping
        // characteristics.
        QList<QStringList> rows{QStringList(4, QStringLiteral("H"))};
        for (int i = from; i <= to; ++i)
            rows << QStringList{
                QStringLiteral("GRUPO C%1").arg(i % 7), QStringLiteral("CC%1").arg(i),
                QStringLiteral("CARACTERISTICA S%1").arg(i), QStringLiteral("TIPO C%1").arg(i % 5)};
        return rows;
    }

    // Maps the import name used on the command line to its row builder. Anything not matched falls
    // through to characteristics, so a new kind needs its own branch here. Products get the prefix
    // ZQ, which keeps them out of the ST counts of the server stop test.
    QList<QStringList> rowsOf(const QString& kind, int from, int to)
    {
        if (kind == QLatin1String("productos"))
            return productRows(QStringLiteral("ZQ"), from, to);
        if (kind == QLatin1String("clientes"))
            return clientRows(from, to);
        if (kind == QLatin1String("proveedores"))
            return supplierRows(from, to);
        if (kind == QLatin1String("presentaciones"))
            return presentationRows(from, to);
        return characteristicRows(from, to);
    }

    // Rows of table that share the value of column with another: none expected.
    int repeated(const char* table, const char* column, const char* where = "1 = 1")
    {
        // Counts the values that repeat, not the rows: three rows with one name and two with
        // another give 2. The identifiers are quoted because Firebird then matches them
        // case-sensitively, so callers must pass the exact spelling.
        return scalar(QStringLiteral(R"(select count(*) from (select "%2" from "%1" where %3
                                        group by "%2" having count(*) > 1))")
                          .arg(QLatin1String(table), QLatin1String(column), QLatin1String(where)))
            .toInt();
    }

    // Blocks until the script ends, so the server's state has changed before the caller goes on. A
    // failing QVERIFY here marks the test as failed but returns only from this helper.
    static void runServerScript(const QString& action)
    {
        QProcess script;
        script.start(QStringLiteral("bash"),
                     {QStringLiteral(TREVASOL_SOURCE_DIR "/scripts/firebird-server.sh"), action});
        QVERIFY(script.waitForFinished(60'000));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips all the tests, so the suite can run on machines without a
        // server.
        m_server = qEnvironmentVariable("TREVASOL_TEST_SERVER");
        if (m_server.isEmpty())
            QSKIP("TREVASOL_TEST_SERVER is not set; start a server with "
                  "`eval \"$(scripts/firebird-server.sh start)\"` to run these tests");
        {
            ProductFixture layout; // the demo store's layout: 2 price lists, 2 warehouses
            m_productHeader = layout.header();
            const QStringList sample = layout.cells(QStringLiteral("K"), QStringLiteral("D"));
            // The sample row is captured by value because the lambda outlives the fixture, which
            // is destroyed at the end of this block. Each call changes a fresh copy, leaving the
            // sample as it was.
            m_productCells = [sample](const QString& key, const QString& description) {
                QStringList cells = sample;
                cells[0] = key;
                cells[1] = description;
                cells[2] = description + QStringLiteral(" LARGA");
                return cells;
            };
        }
        QString why;
        m_database = createServerDemoStore(m_dir.path(), why);
        QVERIFY2(!m_database.isEmpty(), qPrintable(why));
        QFile ini(m_dir.filePath(QStringLiteral("zentaflo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Written after the store is created, since serverName() needs m_database. The child
        // processes find this folder through --carpeta, and the session in this process through
        // AppFolder.
        ini.write("[Base_Datos]\r\nRuta=" + serverName().toLocal8Bit() + "\r\n");
        AppFolder::setPath(m_dir.path());
    }

    void cleanupTestCase() { AppFolder::setPath(QString()); }

    void twoImportsAtOnce_data()
    {
        // The row names double as the import names passed to the program and as the keys rowsOf
        // selects by, so all three must stay in step.
        QTest::addColumn<QString>("kind");
        for (const char* kind :
             {"productos", "clientes", "proveedores", "presentaciones", "caracteristicas"})
            QTest::newRow(kind) << kind;
    }

    // Two programs import overlapping workbooks into one store at the same time: nothing twice
    // (no key, client code, product, client, supplier, presentation, characteristic, type or
    // group), nothing pointing at key 0, every product whole.
    void twoImportsAtOnce()
    {
        QFETCH(QString, kind);
        const bool products = kind == QLatin1String("productos");
        const QString first = m_dir.filePath(kind + QStringLiteral("-1.xlsx"));
        const QString second = m_dir.filePath(kind + QStringLiteral("-2.xlsx"));
        // Rows 1 to 400 and 201 to 600 overlap in 201 to 400. The two files hold 800 rows but 600
        // distinct records, which is the count expected below whichever program saves a shared
        // record.
        writeWorkbook(first, rowsOf(kind, 1, 400));
        writeWorkbook(second, rowsOf(kind, 201, 600));

        QProcess runs[2];
        const QString files[2] = {first, second};
        // Both programs are started before either is waited for; waiting inside this loop would
        // run them one after the other and remove the competition under test.
        for (int i = 0; i < 2; ++i)
            runs[i].start(QStringLiteral(TREVASOL_CLI),
                          {QStringLiteral("--carpeta"), m_dir.path(), QStringLiteral("importar"),
                           kind, files[i], QStringLiteral("--verificar"),
                           QStringLiteral("--guardar")});
        for (QProcess& run : runs) {
            QVERIFY(run.waitForFinished(300'000));
            // 0, or 4 when the other program saved some of the same products first.
            QVERIFY2(run.exitCode() == 0 || run.exitCode() == 4,
                     qPrintable(QString::fromLocal8Bit(run.readAllStandardError())));
        }

        if (kind == QLatin1String("proveedores")) {
            QCOMPARE(scalar(R"(select count(*) from "Proveedores"
                               where "Razon_Social" like 'PROVEEDOR S%')")
                         .toInt(),
                     600);
            // Checked over the whole table, so a new supplier that repeats one already in the demo
            // store would also count.
            QCOMPARE(repeated("Proveedores", "Razon_Social"), 0);
            QCOMPARE(repeated("Proveedores", "RFC"), 0);
            return;
        }
        if (kind == QLatin1String("presentaciones")) {
            QCOMPARE(scalar(R"(select count(*) from "Presentaciones"
                               where "Codigo_Barras" like 'SB%')")
                         .toInt(),
                     600);
            // Limited to the barcodes made by this test, so the other rows of the table have no
            // bearing on the result.
            QCOMPARE(repeated("Presentaciones", "Codigo_Barras", R"("Codigo_Barras" like 'SB%')"),
                     0);
            return;
        }
        if (kind == QLatin1String("caracteristicas")) {
            // Counts links between groups and characteristics, not characteristics alone: one
            // linked to no group would lower the total, and one linked twice would raise it.
            QCOMPARE(scalar(R"(select count(*) from "Caracteristicas_Grupo" cg join
                               "Caracteristicas" c on c."Id" = cg."Caracteristica"
                               where c."Clave" like 'CC%')")
                         .toInt(),
                     600);
            QCOMPARE(repeated("Caracteristicas", "Clave"), 0);
            // Types and groups are the parents both programs create from the same names, so a lost
            // race would show here as a second row with the same text.
            QCOMPARE(repeated("Tipo_Caracteristicas", "Descripcion"), 0);
            QCOMPARE(repeated("Grupos", "Nombre"), 0);
            return;
        }
        if (products) {
            QCOMPARE(scalar(R"(select count(*) from "Productos" where "Clave_Producto" like 'ZQ%')")
                         .toInt(),
                     600);
            // Key 0 would mean that a product was saved without the group or division named in its
            // row.
            QCOMPARE(scalar(R"(select count(*) from "Productos"
                               where "Grupo" = 0 or "Division" = 0)")
                         .toInt(),
                     0);
            QCOMPARE(scalar(R"(select count(*) from (select "Nombre" from "Grupos"
                               group by "Nombre" having count(*) > 1))")
                         .toInt(),
                     0);
            QCOMPARE(scalar(R"(select count(*) from (select "Nombre" from "Divisiones"
                               group by "Nombre" having count(*) > 1))")
                         .toInt(),
                     0);
            // Whole: 2 stock rows, 1 presentation, 1 cost with 2 prices, and nothing more.
            QCOMPARE(
                scalar(R"(select count(*) from "Productos" p where p."Clave_Producto" like 'ZQ%'
                               and ((select count(*) from "Existencias" e
                                     where e."Producto" = p."Producto") <> 2
                                 or (select count(*) from "Presentaciones" r
                                     where r."Producto" = p."Producto") <> 1
                                 or (select count(*) from "Costos" c
                                     where c."Producto" = p."Producto") <> 1
                                 or (select count(*) from "Costo_Precio" cp join "Costos" c
                                     on c."Costo" = cp."Costo"
                                     where c."Producto" = p."Producto") <> 2))")
                    .toInt(),
                0);
        } else {
            // The workbook rows carry no distinct client code, so unique codes have to come from
            // the import itself, even when two programs assign them at the same moment.
            QCOMPARE(scalar(R"(select count(*) from (select "ClavClie" from "Clientes"
                               group by "ClavClie" having count(*) > 1))")
                         .toInt(),
                     0);
            QCOMPARE(scalar(R"(select count(*) from "Clientes"
                               where "Razon_Social" like 'CLIENTE S%' and "Zona" = 0)")
                         .toInt(),
                     0);
            QCOMPARE(scalar(R"(select count(*) from (select "Nombre" from "Zonas"
                               group by "Nombre" having count(*) > 1))")
                         .toInt(),
                     0);
            QCOMPARE(scalar(R"(select count(*) from "Clientes"
                               where "Razon_Social" like 'CLIENTE S%')")
                         .toInt(),
                     600);
            QCOMPARE(repeated("Clientes", "Razon_Social"), 0);
        }
    }

    // Another program holds the Sistema row and does not let go: the import gives up at the
    // limit with the reason (exit 1) and its rows stay staged; SIGTERM during the wait is
    // honoured at once (exit 143). Records committed before the wait stay.
    void aHeldStoreEndsTheWait()
    {
        const QString path = m_dir.filePath(QStringLiteral("espera.xlsx"));
        writeWorkbook(path, clientRows(901, 905));
        StoreConnection holder;
        // holder and holding live until the end of the test, so both child processes run against
        // the held store.
        holder.open(serverName());
        RecordGroups holding(holder);
        StoreStatement(holder, QStringLiteral(R"(select count(*) from "Zonas")")).lookupInt();

        const QStringList importar{
            QStringLiteral("--carpeta"), m_dir.path(), QStringLiteral("importar"),
            QStringLiteral("clientes"),  path,         QStringLiteral("--verificar"),
            QStringLiteral("--guardar")};
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A small limit lets the first run give up by itself. The second run gets 600, so that the
        // signal and not the limit ends it.
        environment.insert(QStringLiteral("TREVASOL_ESPERA_BLOQUEO"), QStringLiteral("2"));
        QProcess limited;
        limited.setProcessEnvironment(environment);
        QElapsedTimer waited;
        waited.start();
        limited.start(QStringLiteral(TREVASOL_CLI), importar);
        QVERIFY(limited.waitForFinished(120'000));
        const QString said = QString::fromLocal8Bit(limited.readAllStandardError());
        QCOMPARE(limited.exitCode(), 1);
        QVERIFY2(said.contains(QStringLiteral("Otro programa tiene ocupada la base de datos")),
                 qPrintable(said));
        // The process may take up to 120 seconds before waitForFinished gives up, but it must end
        // within 60, so a run that is merely slow fails with its elapsed time in the message.
        QVERIFY2(waited.elapsed() < 60'000, qPrintable(QString::number(waited.elapsed())));

        environment.insert(QStringLiteral("TREVASOL_ESPERA_BLOQUEO"), QStringLiteral("600"));
        QProcess signalled;
        signalled.setProcessEnvironment(environment);
        signalled.start(QStringLiteral(TREVASOL_CLI), importar);
        QVERIFY(signalled.waitForStarted());
        QTest::qWait(3000); // well into the wait: Buscar is quick, Verificar's zones wait
        // Restarted just before the signal, so the 30-second bound below measures the reaction to
        // SIGTERM and not the wait before it.
        waited.restart();
        ::kill(pid_t(signalled.processId()), SIGTERM);
        QVERIFY(signalled.waitForFinished(60'000));
        // 143 is 128 + 15, the shell convention for an end by SIGTERM. It also tells this ending
        // apart from the 1 of a run that reached its limit.
        QCOMPARE(signalled.exitCode(), 143);
        QVERIFY2(waited.elapsed() < 30'000, qPrintable(QString::number(waited.elapsed())));
        // The underscore matches exactly one character, so S901 to S905 are covered and the
        // clients up to 600 from the other test are not. holder is still open here; Firebird
        // readers do not wait for a row held by a writer.
        QCOMPARE(
            scalar(R"(select count(*) from "Clientes" where "Razon_Social" like 'CLIENTE S90_')")
                .toInt(),
            0);
    }

    // The server stops in the middle of a save: every product is whole in the store or still
    // staged, and Guardar once the server is back saves exactly the rest.
    void theServerStopsInTheMiddleOfASave()
    {
        const QString path = m_dir.filePath(QStringLiteral("parada.xlsx"));
        QList<QStringList> rows = productRows(QStringLiteral("ST"), 1001, 1600);
        writeWorkbook(path, rows);

        SteppingOperator op;
        ImportSession session;
        QVERIFY(session.FormCreate());
        // Groups of 50 records put the commits at known points: three full groups make the 150
        // that the hook waits for and that is compared after the stop.
        session.FDCConexion.setGroupLimits(GroupLimits{50, 3'600'000});
        Importer& importer = *session.importer(QStringLiteral("productos"));
        RecordingControls controls;
        controls.nextWorkbook = path;
        ImportWorkflow workflow(importer, controls);
        QCOMPARE(workflow.buscarClick(), HandlerResult::Succeeded);
        QCOMPARE(workflow.verificarClick(), HandlerResult::Succeeded);

        int passes = 0;
        bool stoppedServer = false;
        // The hook works with the difference from this starting value, so records the connection
        // committed earlier do not count towards the 150.
        const int committedBefore = session.FDCConexion.recordsCommitted();
        // The order of the conditions matters: passes grows only once 150 records are committed,
        // and the stop comes on the 20th pass after that. If ++passes came first, it would count
        // from the start of the save and could go beyond 20 too early, and the equality would then
        // never hold.
        op.onEvents = [&] {
            // Three groups committed, then well into the fourth.
            if (session.FDCConexion.recordsCommitted() - committedBefore >= 150 && !stoppedServer &&
                ++passes == 20) {
                stoppedServer = true;
                runServerScript(QStringLiteral("stop"));
            }
        };
        const HandlerResult stopped = workflow.guardarClick();
        // The hook is cleared before the second Guardar, and so that it keeps no references to
        // locals of this test.
        op.onEvents = nullptr;
        // Started again before the result is compared: a failing QCOMPARE returns from the test at
        // once and would leave the server down. The queries below need it as well.
        runServerScript(QStringLiteral("start"));
        QCOMPARE(stopped, HandlerResult::Failed);

        const int staged = session.FDMDatos.rowCount();
        const QString savedSql =
            QStringLiteral(R"(select count(*) from "Productos" where "Clave_Producto" like 'ST%')");
        const int saved = scalar(savedSql).toInt();
        // 150 saved and 450 staged make 600. A product lost with the unfinished fourth group would
        // lower the sum, and one both saved and still staged would raise it.
        QCOMPARE(saved + staged, 600);
        QCOMPARE(saved, 150);
        // Two stock rows per product, one for each warehouse of the layout, so 300 here; rows left
        // behind by a half-saved product would break the match.
        QCOMPARE(scalar(R"(select count(*) from "Existencias" e join "Productos" p
                           on p."Producto" = e."Producto" where p."Clave_Producto" like 'ST%')")
                     .toInt(),
                 2 * saved);

        // The stop cut the session's connection, so it is opened again from the ini before saving.
        // Buscar and Verificar are not repeated: the second Guardar works on the rows still
        // staged.
        QVERIFY(session.FDCConexion.Conectar(QStringLiteral("zentaflo.ini")));
        QCOMPARE(workflow.guardarClick(), HandlerResult::Succeeded);
        QCOMPARE(scalar(savedSql).toInt(), 600);
        // 600 products with one cost and two prices each give 1200, which shows that the products
        // saved after the restart are as complete as the first 150.
        QCOMPARE(scalar(R"(select count(*) from "Costo_Precio" cp join "Costos" c
                           on c."Costo" = cp."Costo" join "Productos" p
                           on p."Producto" = c."Producto" where p."Clave_Producto" like 'ST%')")
                     .toInt(),
                 1200);
        session.FormClose();
    }
};

// Runs under QCoreApplication, so no display is needed. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ServerImportTest)
#include "ServerImportTest.moc"
