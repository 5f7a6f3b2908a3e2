// Times what the import journal costs, on an embedded store with forced writes on, in one run:
//   - Guardar of new products and of new clients, unjournaled, journaled, and unjournaled again
//     (the store grows between runs; the journaled one is compared with the mean of the two
//     around it);
//   - the undo of the journaled products against the Guardar that wrote them.
// Usage: bench_journal [products] [clients]   (defaults 5000 10000)

#include "BenchStore.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportUndo.h"
#include "Importer.h"
#include "StagingTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

void stageProducts(ImportSession& session, int from, int count)
{
    for (int i = from; i < from + count; ++i)
        stageProduct(session.FDMDatos, QStringLiteral("J%1").arg(i),
                     QStringLiteral("JOURNAL %1").arg(i), QStringLiteral("ACEITES"),
                     QStringLiteral("ABARROTES"), QStringLiteral("PATRONA"), QStringLiteral("S/U"),
                     QStringLiteral("01010101"));
}

void stageClients(ImportSession& session, int from, int count)
{
    StagingTable& table = session.FDMClientes;
    for (int i = from; i < from + count; ++i) {
        table.append();
        table.setText(QStringLiteral("Razon Social"), QStringLiteral("JOURNAL %1").arg(i));
        table.setText(QStringLiteral("RFC"), QStringLiteral("XAXX010101000"));
        table.setText(QStringLiteral("Agente"), QStringLiteral("OMX"));
        table.setText(QStringLiteral("Zona"), QStringLiteral("OMX"));
        table.post();
    }
}

double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// Stages count rows from `from` on and times Guardar, journaled or not; the import's id in id.
double timeSave(ImportSession& session, Importer& importer, void (*stage)(ImportSession&, int, int),
                int from, int count, bool journaled, int& id)
{
    stage(session, from, count);
    ImportJournal& journal = session.FDCConexion.journal();
    QElapsedTimer timer;
    timer.start();
    if (journaled)
        journal.begin(importer.kind(), QStringLiteral("Guardar"), QStringLiteral("bench"));
    const SaveOutcome outcome = importer.save();
    id = journal.currentImport();
    if (journaled)
        journal.finish(count - outcome.refused, outcome.refused, 0, QStringLiteral("terminada"),
                       QString(), true);
    const double ms = elapsedMs(timer);
    if (outcome.refused)
        std::printf("(%d refused)\n", outcome.refused);
    return ms;
}

// Unjournaled, journaled, unjournaled; prints the figures and returns the journaled time.
double compare(ImportSession& session, const QString& kind, void (*stage)(ImportSession&, int, int),
               int count, int& id)
{
    Importer& importer = *session.importer(kind);
    int unused = 0;
    const double before = timeSave(session, importer, stage, 0, count, false, unused);
    const double journaled = timeSave(session, importer, stage, count, count, true, id);
    const double after = timeSave(session, importer, stage, 2 * count, count, false, unused);
    const double plain = (before + after) / 2;
    std::printf("Guardar, %d %s: unjournaled %.2f s and %.2f s, journaled %.2f s: "
                "%.2fx (target <= 1.3)\n",
                count, qPrintable(kind), before / 1000, after / 1000, journaled / 1000,
                journaled / plain);
    return journaled;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000;
    const int clients = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10'000;
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;

    int productImport = 0, clientImport = 0;
    const double productSave =
        compare(session, QStringLiteral("productos"), stageProducts, products, productImport);
    compare(session, QStringLiteral("clientes"), stageClients, clients, clientImport);

    ImportUndo undo(session.FDCConexion, productImport);
    QElapsedTimer timer;
    timer.start();
    if (undo.load() != ImportUndo::Status::Ready)
        return 1;
    undo.run();
    const double undoMs = elapsedMs(timer);
    std::printf("undo of the %d journaled products (%d records undone, %d kept): %.2f s, "
                "%.2fx their Guardar (target <= 2)\n",
                products, undo.recordsUndone(), undo.recordsKept(), undoMs / 1000,
                undoMs / productSave);
    return 0;
}
