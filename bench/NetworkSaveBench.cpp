// Times Verificar and Guardar of products and clients, and Verificar of characteristics, on the
// test server's store through a proxy that delays every message as a network would (0, 1 and
// 10 ms round trip), and prints the round trips each row cost: what the store's own counter saw
// and the requests that crossed the proxy.
// Records go many to a statement; with --por-sentencia each run is repeated statement by
// statement (slow: about 17 round trips a product).
// Needs the test server: eval "$(scripts/firebird-server.sh start)"
// Usage: bench_network_save [rows] [--por-sentencia]   (default 2000 rows of each kind)

#include "AppFolder.h"
#include "BenchStore.h"
#include "DelayProxy.h"
#include "ImportSession.h"
#include "Importer.h"
#include "ServerDemoStore.h"
#include "StagingTable.h"
#include "StoreConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {

constexpr int kServerPort = 3050;

void stageClients(StagingTable& table, const QString& run, int count)
{
    for (int i = 0; i < count; ++i) {
        table.append();
        table.setText(QStringLiteral("Nombre"), QStringLiteral("CLIENTE"));
        table.setText(QStringLiteral("Razon Social"),
                      QStringLiteral("CLIENTE %1 %2").arg(run).arg(i));
        table.setText(QStringLiteral("RFC"), QStringLiteral("XAXX010101000"));
        table.setText(QStringLiteral("Ciudad"), QStringLiteral("GUADALAJARA"));
        table.setNumber(QStringLiteral("Limite Saldo"), 1000);
        table.setInteger(QStringLiteral("Plazo CxC"), 15);
        table.setText(QStringLiteral("Agente"), QStringLiteral("OMX"));
        // A few dozen new zones each run, which Verificar creates.
        table.setText(QStringLiteral("Zona"), QStringLiteral("Z%1 %2").arg(run).arg(i % 30));
        table.post();
    }
}

// Characteristics of their own, naming a few dozen new groups and types each run.
void stageCharacteristics(StagingTable& table, const QString& run, int count)
{
    for (int i = 0; i < count; ++i) {
        table.append();
        table.setText(QStringLiteral("Grupo"), QStringLiteral("GC %1 %2").arg(run).arg(i % 50));
        table.setText(QStringLiteral("Clave_Caracteristica"),
                      QStringLiteral("%1-%2").arg(run).arg(i));
        table.setText(QStringLiteral("Descripcion"),
                      QStringLiteral("CARACTERISTICA %1 %2").arg(run).arg(i));
        table.setText(QStringLiteral("Tipo_Caracteristica"),
                      QStringLiteral("TIPO %1 %2").arg(run).arg(i % 20));
        table.post();
    }
}

// Products naming a few dozen new groups, divisions, brands and locations each run.
void stageProducts(StagingTable& table, const QString& run, int count)
{
    for (int i = 0; i < count; ++i)
        stageProduct(table, QStringLiteral("%1-%2").arg(run).arg(i),
                     QStringLiteral("PRODUCTO %1 %2").arg(run).arg(i),
                     QStringLiteral("GRUPO %1 %2").arg(run).arg(i % 50),
                     QStringLiteral("DIV %1 %2").arg(run).arg(i % 20),
                     QStringLiteral("M%1 %2").arg(run).arg(i % 40),
                     QStringLiteral("U%1 %2").arg(run).arg(i % 40), QStringLiteral("01010101"));
}

struct Step
{
    double seconds = 0;
    qint64 roundTrips = 0;
    long requests = 0;
};

Step measure(StoreConnection& connection, const DelayProxy& proxy, const std::function<void()>& run)
{
    const qint64 trips = connection.roundTrips();
    const long requests = proxy.requests();
    QElapsedTimer timer;
    timer.start();
    run();
    return Step{double(timer.nsecsElapsed()) / 1e9, connection.roundTrips() - trips,
                proxy.requests() - requests};
}

void print(const char* what, int roundTripMs, bool batched, int rows, const Step& step)
{
    std::printf("%-26s %3d ms  %-13s %6.2f s  %6.2f round trips/row (proxy %6.2f)\n", what,
                roundTripMs, batched ? "batched" : "by statement", step.seconds,
                double(step.roundTrips) / rows, double(step.requests) / rows);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    int rows = 2'000;
    bool statements = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--por-sentencia"))
            statements = true;
        else
            rows = arg.toInt();
    }
    if (qEnvironmentVariable("TREVASOL_TEST_SERVER").isEmpty()) {
        std::fprintf(stderr, "start the test server first: "
                             "eval \"$(scripts/firebird-server.sh start)\"\n");
        return 1;
    }
    StderrOperator quiet;
    setOperator(&quiet);
    QTemporaryDir dir;
    QString why;
    const QString database = createServerDemoStore(dir.path(), why);
    if (database.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(why));
        return 1;
    }
    AppFolder::setPath(dir.path());

    int runs = 0;
    for (const int roundTripMs : {0, 1, 10}) {
        for (const bool batched : {true, false}) {
            if (!batched && !statements)
                continue;
            DelayProxy proxy(kServerPort, roundTripMs);
            QFile ini(QDir(dir.path()).filePath(QStringLiteral("zentaflo.ini")));
            if (!ini.open(QIODevice::WriteOnly))
                return 1;
            ini.write(QStringLiteral("[Base_Datos]\r\nRuta=localhost/%1:%2\r\n")
                          .arg(proxy.port())
                          .arg(database)
                          .toLocal8Bit());
            ini.close();
            ImportSession session;
            if (!session.FormCreate())
                return 1;
            StoreConnection& connection = session.FDCConexion;
            connection.setRecordBatches(batched);
            const QString run = QStringLiteral("R%1").arg(++runs);

            Importer& products = *session.importer(QStringLiteral("productos"));
            stageProducts(session.FDMDatos, run, rows);
            print("products Verificar", roundTripMs, batched, rows,
                  measure(connection, proxy, [&] { products.verify(); }));
            print("products Guardar", roundTripMs, batched, rows,
                  measure(connection, proxy, [&] { products.save(); }));

            Importer& clients = *session.importer(QStringLiteral("clientes"));
            stageClients(session.FDMClientes, run, rows);
            print("clients Verificar", roundTripMs, batched, rows,
                  measure(connection, proxy, [&] { clients.verify(); }));
            print("clients Guardar", roundTripMs, batched, rows,
                  measure(connection, proxy, [&] { clients.save(); }));

            Importer& characteristics = *session.importer(QStringLiteral("caracteristicas"));
            stageCharacteristics(session.FDMCaracteristica, run, rows);
            print("characteristics Verificar", roundTripMs, batched, rows,
                  measure(connection, proxy, [&] { characteristics.verify(); }));
        }
    }
    AppFolder::setPath(QString());
    return 0;
}
