// Times Guardar of the clients tab for new clients on an embedded store with forced writes on,
// three ways in the same run: with the default record groups, with groups of one client (on a
// share of the clients), and against a bare loop of the same inserts (codes given, no lookups)
// in a single transaction through the same client library.
// Usage: bench_client_save [clients] [clients with groups of one]   (defaults 10000 1000)

#include "BenchStore.h"
#include "ImportSession.h"
#include "Importer.h"
#include "Messages.h"
#include "RecordGroups.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Appends clients that differ only in the number ending their Razon Social, which runs from "from"
// to from + count - 1. The table is not emptied first, so rows already staged stay in it.
void stage(StagingTable& table, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        table.append();
        table.setText(QStringLiteral("Nombre"), QStringLiteral("CLIENTE"));
        table.setText(QStringLiteral("Razon Social"), QStringLiteral("CLIENTE NUEVO %1").arg(i));
        table.setText(QStringLiteral("RFC"), QStringLiteral("XAXX010101000"));
        table.setText(QStringLiteral("Ciudad"), QStringLiteral("GUADALAJARA"));
        table.setNumber(QStringLiteral("Limite Saldo"), 1000);
        table.setInteger(QStringLiteral("Plazo CxC"), 15);
        table.setText(QStringLiteral("Agente"), QStringLiteral("OMX"));
        table.setText(QStringLiteral("Zona"), QStringLiteral("OMX"));
        table.post();
    }
}

// Staging happens before the clock starts, so the figure is for the save and not for filling the
// table. Refused clients are reported, but the time spent on them still counts.
double timeSave(ImportSession& session, Importer& clients, int from, int count)
{
    stage(session.FDMClientes, from, count);
    QElapsedTimer timer;
    timer.start();
    const SaveOutcome outcome = clients.save();
    if (outcome.refused)
        std::printf("(%d refused)\n", outcome.refused);
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10'000;
    const int lone = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1'000;
    StderrOperator quiet;
    setOperator(&quiet);

    // The store comes first because the session opens on the folder it sets up. Being declared
    // earlier, it is also destroyed later, so the folder is still there while the session closes.
    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    StoreConnection& connection = session.FDCConexion;
    Importer& clients = *session.importer(QStringLiteral("clientes"));

    connection.setGroupLimits(GroupLimits{});
    const double groupedMs = timeSave(session, clients, 0, count);
    // A limit of one makes each client a group of its own, the slow case that the default groups
    // are compared with.
    connection.setGroupLimits(GroupLimits{1, 3'600'000});
    // Numbering goes on from count, so with the defaults this run adds clients 10000 to 10999 and
    // repeats no name from the first run.
    const double loneMs = timeSave(session, clients, count, lone);

    StoreStatement insert(
        connection,
        QStringLiteral(R"(insert into "Clientes" ("Nombre", "Razon_Social", "RFC", "Ciudad",
            "Limite_Saldo", "PlazoCxC", "Empleado", "Zona", "ClavClie", "Ultima_Compra",
            "Ultimo_Pago", "Cumple", "Fecha_Cambio", "Precio", "Status", "NumCtaPagoTD",
            "FormaPago", "Clave_Forma_Pago", "Condicion_CFDI", "UsoCFDI") values ('CLIENTE',
            :pRazonSocial, 'XAXX010101000', 'GUADALAJARA', 1000, 15, 1, 1, :pClavCliente,
            current_date, current_date, current_date, current_date, '1', 1, 'No Aplica',
            'Efectivo', '01', 'PUE', 'G01'))"));
    QElapsedTimer timer;
    timer.start();
    {
        // Limits of 1 << 30, over a thousand million, are far above the default count, so the loop
        // stays in one group until finish.
        RecordGroups one(connection, GroupLimits{1 << 30, 1 << 30});
        // Codes count up from 1000000, so each insert has its own.
        for (int i = 0; i < count; ++i)
            insert.bind(QStringLiteral(":pRazonSocial"), QStringLiteral("BASE %1").arg(i))
                .bind(QStringLiteral(":pClavCliente"), QString::number(1'000'000 + i))
                .exec();
        // Finishing inside the timed part puts the cost of closing the transaction into the bare
        // figure.
        one.finish();
    }
    const double bareMs = double(timer.nsecsElapsed()) / 1e6;

    // The two runs differ in size, so they are compared per client: 2000 ms for 10000 clients is
    // 0.2 ms each, printed as 5000 clients/s. Both counts must be above zero.
    const double groupedPer = groupedMs / count, lonePer = loneMs / lone;
    std::printf("Guardar, %d clients, default groups: %.2f s, %.0f clients/s\n", count,
                groupedMs / 1000.0, 1000.0 / groupedPer);
    std::printf("Guardar, %d clients, groups of one client: %.2f s, %.0f clients/s\n", lone,
                loneMs / 1000.0, 1000.0 / lonePer);
    std::printf("bare, the same %d inserts in one transaction: %.2f s\n", count, bareMs / 1000.0);
    std::printf("default groups vs groups of one: %.1fx faster per client (target >= 20)\n",
                lonePer / groupedPer);
    // Total times can be divided directly here, since both sides cover the same number of clients.
    std::printf("default groups / bare single transaction = %.2f (target <= 3)\n",
                groupedMs / bareMs);
    return 0;
}
