#pragma once

#include "BenchTiming.h"

#include <QString>

// Buscar (the header check and the load) in a fresh child process, so that no run finds the
// sheet the reader kept from the run before and each peak memory figure is one Buscar's.

struct BuscarRun
{
    Timing time; // negative when the child failed
    long peakMb = 0;
    int rows = 0;
};

// Starts `program --buscar folder kind path` and reads back the figures it prints.
BuscarRun runBuscar(const QString& program, const QString& folder, const QString& kind,
                    const QString& path);

// The child's side: Buscar of the kind's tab on path, the program's folder being folder; prints
// "wall-ms cpu-ms peak-MB rows" and returns the exit code.
int buscarInChild(const QString& folder, const QString& kind, const QString& path);
