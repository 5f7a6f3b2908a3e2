// Times what the import journal costs, on an embedded store with forced writes on, in one run:
//   - Guardar of new products and of new clients, unjournaled, journaled, and unjournaled again
//     (the store grows between runs; the journaled one is compared with the mean of the two
//     around it), in several rounds: each round's ratio of wall and of CPU time (the embedded
//     engine works in this process), then their medians and ranges;
//   - the undo of the last journaled products against the Guardar that wrote them.
// Usage: bench_journal [products] [clients] [rounds]   (defaults 5000 10000 3)

#include "BenchStore.h"
#include "BenchTiming.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportUndo.h"
#include "Importer.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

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
Timing timeSave(ImportSession& session, Importer& importer, void (*stage)(ImportSession&, int, int),
                int from, int count, bool journaled, int& id)
{
    stage(session, from, count);
    ImportJournal& journal = session.FDCConexion.journal();
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    if (journaled)
        journal.begin(importer.kind(), QStringLiteral("Guardar"), QStringLiteral("bench"));
    const SaveOutcome outcome = importer.save();
    id = journal.currentImport();
    if (journaled)
        journal.finish(count - outcome.refused, outcome.refused, 0, QStringLiteral("terminada"),
                       QString(), true);
    const Timing timing{elapsedMs(timer), cpuMs(RUSAGE_SELF) - cpuBefore};
    if (outcome.refused)
        std::printf("(%d refused)\n", outcome.refused);
    return timing;
}

struct Spread
{
    double median, low, high;
};

Spread spread(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    const double middle = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {middle, values.front(), values.back()};
}

// How many journal rows and characters an import took.
void printJournalSize(ImportSession& session, const QString& kind, int count, int id)
{
    StoreStatement size(session.FDCConexion,
                        QStringLiteral("select count(*), sum(char_length(FILAS)) from "
                                       "TREVASOL_REGISTROS where IMPORTACION = :pId"));
    size.bind(QStringLiteral(":pId"), id).exec();
    if (size.next())
        std::printf("journal of %d %s: %d rows, %lld characters\n", count, qPrintable(kind),
                    size.value(0).toInt(), size.value(1).toLongLong());
}

// Rounds of unjournaled, journaled, unjournaled; prints each round and the ratios' medians and
// ranges, and returns the last journaled time; the last journaled import's id in id.
Timing compare(ImportSession& session, const QString& kind, void (*stage)(ImportSession&, int, int),
               int count, int rounds, int& id)
{
    Importer& importer = *session.importer(kind);
    int unused = 0;
    int from = 0;
    std::vector<double> wallRatios, cpuRatios;
    Timing journaled;
    for (int round = 1; round <= rounds; ++round) {
        const Timing before = timeSave(session, importer, stage, from, count, false, unused);
        journaled = timeSave(session, importer, stage, from + count, count, true, id);
        const Timing after =
            timeSave(session, importer, stage, from + 2 * count, count, false, unused);
        from += 3 * count;
        wallRatios.push_back(journaled.wallMs * 2 / (before.wallMs + after.wallMs));
        cpuRatios.push_back(journaled.cpuMs * 2 / (before.cpuMs + after.cpuMs));
        std::printf("Guardar, %d %s, round %d: unjournaled %.2f s and %.2f s (CPU %.2f s and "
                    "%.2f s), journaled %.2f s (CPU %.2f s): %.2fx wall, %.2fx CPU\n",
                    count, qPrintable(kind), round, before.wallMs / 1000, after.wallMs / 1000,
                    before.cpuMs / 1000, after.cpuMs / 1000, journaled.wallMs / 1000,
                    journaled.cpuMs / 1000, wallRatios.back(), cpuRatios.back());
    }
    const Spread wall = spread(wallRatios);
    const Spread cpu = spread(cpuRatios);
    std::printf("Guardar, %d %s: journaled / unjournaled, median of %d rounds: %.2fx wall "
                "(%.2f-%.2f), %.2fx CPU (%.2f-%.2f) (target <= 1.3)\n",
                count, qPrintable(kind), rounds, wall.median, wall.low, wall.high, cpu.median,
                cpu.low, cpu.high);
    return journaled;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000;
    const int clients = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 10'000;
    const int rounds = std::max(1, argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 3);
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;

    int productImport = 0, clientImport = 0;
    const Timing productSave = compare(session, QStringLiteral("productos"), stageProducts,
                                       products, rounds, productImport);
    compare(session, QStringLiteral("clientes"), stageClients, clients, rounds, clientImport);
    printJournalSize(session, QStringLiteral("productos"), products, productImport);
    printJournalSize(session, QStringLiteral("clientes"), clients, clientImport);

    ImportUndo undo(session.FDCConexion, productImport);
    QElapsedTimer timer;
    timer.start();
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    if (undo.load() != ImportUndo::Status::Ready)
        return 1;
    undo.run();
    const double undoMs = elapsedMs(timer);
    const double undoCpuMs = cpuMs(RUSAGE_SELF) - cpuBefore;
    std::printf("undo of the last %d journaled products (%d records undone, %d kept): %.2f s "
                "(CPU %.2f s), %.2fx their Guardar's wall, %.2fx its CPU (target <= 2)\n",
                products, undo.recordsUndone(), undo.recordsKept(), undoMs / 1000, undoCpuMs / 1000,
                undoMs / productSave.wallMs, undoCpuMs / productSave.cpuMs);
    return 0;
}
