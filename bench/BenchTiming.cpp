/*
 * Reads memory and CPU use from getrusage and times child commands. timeCommand takes the
 * children's CPU time before and after, which works because a finished child is counted only once
 * it has been waited for; another child reaped in between would be added to the figure.
 */
#include "BenchTiming.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <sys/resource.h>

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in kilobytes, so 204800 becomes 200 MB.
    return usage.ru_maxrss / 1024;
}

double cpuMs(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

Timing median(std::vector<Timing> runs)
{
    std::sort(runs.begin(), runs.end(),
              [](const Timing& a, const Timing& b) { return a.wallMs < b.wallMs; });
    // The middle run by wall time, with its own CPU time; of four runs it is the third. The list
    // must not be empty.
    return runs[runs.size() / 2];
}

Timing timeCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    const double cpuBefore = cpuMs(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return {};
    return {double(timer.nsecsElapsed()) / 1e6, cpuMs(RUSAGE_CHILDREN) - cpuBefore};
}
