#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Process-level figures the benchmarks print: peak memory, CPU time and the wall and CPU time
// of a child command.

// The process's peak resident memory so far.
long peakMegabytes();
// User + system milliseconds of RUSAGE_SELF or RUSAGE_CHILDREN, every thread.
double cpuMs(int who);

struct Timing
{
    double wallMs = -1;
    double cpuMs = -1; // user + system, every thread
};

// The run of median elapsed time.
Timing median(std::vector<Timing> runs);

// A command's times, its output thrown away; negative figures when it failed.
Timing timeCommand(const QString& program, const QStringList& arguments);
