// Times Buscar on the kits and supplier-product tabs (the header check and CargarKits /
// CargarProvProd) from a 100,000-row .xlsx to a filled staging table, against `unzip -p` of the
// sheet's XML measured in the same run on the same file. Each Buscar runs in a fresh child
// process, so each peak memory figure is one Buscar's.
// Usage: bench_relation_load [rows]   (default 100000)

#include "BenchBuscar.h"
#include "BenchStore.h"
#include "BenchTiming.h"
#include "BenchWorkbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// A kit row: 1,000 kits of 100 components, quantities with decimals.
QStringList kitRow(int row)
{
    return {QStringLiteral("KIT DE PRUEBA %1").arg(row / 100),
            QStringLiteral("COMPONENTE DE PRUEBA NÚMERO %1").arg(row),
            QStringLiteral("%1.%2").arg(row % 7).arg(row % 1000)};
}

// A link row: 1,000 suppliers of 100 products, with codes and discounts; one row in 500
// repeats the row before it and is dropped.
QStringList linkRow(int row)
{
    const int n = row % 500 == 0 ? row - 1 : row;
    return {QStringLiteral("PROVEEDOR DE PRUEBA %1 SA DE CV").arg(n / 100),
            QStringLiteral("PRODUCTO DE PRUEBA NÚMERO %1 20/12/40ML").arg(n),
            QStringLiteral("C-%1").arg(n, 6, 10, QLatin1Char('0')),
            QStringLiteral("%1.5").arg(n % 20),
            QStringLiteral("0"),
            QStringLiteral("2"),
            QString(),
            QStringLiteral("0")};
}

void writeWorkbook(const QString& path, const QString& kind, int dataRows)
{
    const bool kits = kind == QLatin1String("kits");
    int cachedRow = 0;
    QStringList cells;
    writeTextWorkbook(
        path, kits ? QStringLiteral("Kits-Recetas") : QStringLiteral("ProveedoresProductos"),
        kits ? 3 : 8, dataRows, [&](int row, int column) {
            if (row != cachedRow) {
                cells = kits ? kitRow(row) : linkRow(row);
                cachedRow = row;
            }
            return cells[column - 1];
        });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--write")) {
        writeWorkbook(arguments[2], arguments[3], arguments[4].toInt());
        return 0;
    }
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--buscar"))
        return buscarInChild(arguments[2], arguments[3], arguments[4]);
    const int rows = arguments.size() > 1 ? arguments[1].toInt() : 100'000;

    BenchStore store;
    std::printf("(wall / cpu: elapsed time, and user + system time of every thread)\n");

    for (const QString& kind : {QStringLiteral("kits"), QStringLiteral("proveedores-producto")}) {
        const QString xlsx = store.filePath(kind + QStringLiteral(".xlsx"));
        if (QProcess::execute(app.applicationFilePath(),
                              {QStringLiteral("--write"), xlsx, kind, QString::number(rows)}) != 0)
            return 1;
        std::vector<Timing> buscarRuns, unzipRuns;
        BuscarRun last;
        long peak = 0;
        for (int run = 0; run < 3; ++run) {
            last = runBuscar(app.applicationFilePath(), store.folder(), kind, xlsx);
            if (last.time.wallMs < 0)
                return 1;
            buscarRuns.push_back(last.time);
            peak = std::max(peak, last.peakMb);
            unzipRuns.push_back(
                timeCommand(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx,
                                                      QStringLiteral("xl/worksheets/sheet1.xml")}));
        }
        const Timing buscarTime = median(buscarRuns);
        const Timing unzipTime = median(unzipRuns);
        std::printf("%s: .xlsx %d rows (%lld bytes): Buscar median %.0f / %.0f ms, %d rows "
                    "staged, peak memory %ld MB\n",
                    qPrintable(kind), rows, static_cast<long long>(QFileInfo(xlsx).size()),
                    buscarTime.wallMs, buscarTime.cpuMs, last.rows, peak);
        std::printf("  unzip -p of the sheet: median %.0f / %.0f ms -> Buscar is %.2fx wall, "
                    "%.2fx cpu (target <= 3x)\n",
                    unzipTime.wallMs, unzipTime.cpuMs, buscarTime.wallMs / unzipTime.wallMs,
                    buscarTime.cpuMs / unzipTime.cpuMs);
    }
    return 0;
}
