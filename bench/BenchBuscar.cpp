/*
 * Runs a workbook load in a child process and carries its figures back over standard output.
 * runBuscar launches the program and waits; the child's side, buscarInChild, prints one line of
 * four numbers, which runBuscar splits on spaces. The two must agree on the order and count of
 * those numbers.
 */
#include "BenchBuscar.h"

#include "AppFolder.h"
#include "ImportSession.h"
#include "Importer.h"
#include "Messages.h"
#include "StagingTable.h"

#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <sys/resource.h>

BuscarRun runBuscar(const QString& program, const QString& folder, const QString& kind,
                    const QString& path)
{
    QProcess child;
    child.start(program, {QStringLiteral("--buscar"), folder, kind, path});
    BuscarRun run;
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return run;
    const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
    // Any other count leaves the default run, whose negative times mark failure.
    if (figures.size() == 4) {
        run.time = {figures[0].toDouble(), figures[1].toDouble()};
        run.peakMb = figures[2].toLong();
        run.rows = figures[3].toInt();
    }
    return run;
}

int buscarInChild(const QString& folder, const QString& kind, const QString& path)
{
    AppFolder::setPath(folder);
    StderrOperator quiet;
    setOperator(&quiet);
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    Importer& importer = *session.importer(kind);
    // The clocks start once the session is open, so start-up is left out of the times but not of
    // the peak memory.
    const double cpuBefore = cpuMs(RUSAGE_SELF);
    QElapsedTimer timer;
    timer.start();
    if (!importer.validateColumns(path) || !importer.load(path))
        return 1;
    std::printf("%.1f %.1f %ld %d\n", double(timer.nsecsElapsed()) / 1e6,
                cpuMs(RUSAGE_SELF) - cpuBefore, peakMegabytes(), importer.staging().rowCount());
    return 0;
}
