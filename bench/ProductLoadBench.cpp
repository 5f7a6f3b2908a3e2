// Times Buscar on the products tab (the header check and CargarProductos) from a workbook to a
// filled staging table, for a 100,000-row .xlsx and a 65,535-row .xls (as much as BIFF8 holds),
// against two baselines measured in the same run on the same .xlsx: python3-openpyxl in
// read-only mode merely iterating the values, and `unzip -p` of the sheet's XML.
// The layout is the demo store's: 20 fixed columns, 2 price lists x 2, 2 warehouses = 26.
// The workbooks are written by a child process, and each Buscar runs in a fresh child process
// of its own, so that no run finds the sheet that the reader keeps from the run before and each
// peak memory figure is one Buscar's.
// Usage: bench_product_load [xlsxRows]   (default 100000)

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

// 20 fixed + 2 x 2 price list + 2 warehouse columns. The column branches in cellText rely on this
// split, so a change of layout has to be made in both.
constexpr int columns = 26;

// Gives the text of one cell, with columns counted from 1. Columns that vary by row are built in
// the switch; the other fixed ones come from the list, and those after column 20 are told apart by
// odd or even number.
QString cellText(int row, int column)
{
    // Static because the function runs once per cell, some 2.6 million times for 100,000 rows. The
    // empty entries, columns 1 to 4, 6 and 12, are exactly those the switch answers itself; they
    // only keep the later positions in line.
    static const QStringList fixed{{},
                                   {},
                                   {},
                                   {},
                                   QStringLiteral("PZA"),
                                   {},
                                   QStringLiteral("S/U"),
                                   QStringLiteral("INVENTARIO"),
                                   QStringLiteral("ABARROTES"),
                                   QStringLiteral("PATRONA"),
                                   QStringLiteral("PZA"),
                                   {},
                                   QStringLiteral("16"),
                                   QStringLiteral("0"),
                                   QStringLiteral("1"),
                                   QStringLiteral("10"),
                                   QStringLiteral("2"),
                                   QStringLiteral("S"),
                                   QStringLiteral("VENTA"),
                                   QStringLiteral("01010101")};
    switch (column) {
    case 1:
        return QStringLiteral("P%1").arg(row, 6, 10, QLatin1Char('0'));
    case 2:
        return QStringLiteral("PRODUCTO DE PRUEBA NÚMERO %1").arg(row);
    case 3:
        return QStringLiteral("PRODUCTO DE PRUEBA NÚMERO %1 20/12/40ML").arg(row);
    case 4:
        return QStringLiteral("GRUPO %1").arg(row % 40);
    case 6:
        return QStringLiteral("75%1").arg(row, 11, 10, QLatin1Char('0'));
    case 12:
        // Row 1234 gives 1234 % 500 = 234 and 1234 % 100 = 34, so "234.34"; row 505 gives "5.5",
        // as the second part is not padded.
        return QStringLiteral("%1.%2").arg(row % 500).arg(row % 100);
    default:
        if (column <= 20)
            return fixed[column - 1];
        // Columns 21 to 24 are two pairs, 15.5 in the odd column and 1 in the even one; 25 and 26
        // then get 1 and 0.
        if (column <= 24)
            return column % 2 ? QStringLiteral("15.5") : QStringLiteral("1");
        return column % 2 ? QStringLiteral("1") : QStringLiteral("0");
    }
}

} // namespace

// The same executable plays three parts: with --write it makes a workbook, with --buscar it does
// one load, and otherwise it is the parent that starts those children and reports. The child
// branches come first and return before a store is created, so only the parent owns one.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--write")) {
        writeTextWorkbook(arguments[2], QStringLiteral("Productos"), columns, arguments[3].toInt(),
                          cellText);
        return 0;
    }
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--buscar"))
        return buscarInChild(arguments[2], arguments[3], arguments[4]);
    // In the parent the first argument, if given, is the .xlsx row count; the .xls size stays
    // fixed.
    const int xlsxRows = arguments.size() > 1 ? arguments[1].toInt() : 100'000;
    const int xlsRows = 65'535;

    BenchStore store;
    const QString xlsx = store.filePath(QStringLiteral("productos.xlsx"));
    const QString xls = store.filePath(QStringLiteral("productos.xls"));
    for (const auto& [path, rows] : {std::pair{xlsx, xlsxRows}, std::pair{xls, xlsRows}}) {
        // execute blocks until the child ends, so both workbooks are complete before any timing. A
        // child that fails to start or crashes yields a negative code and stops the benchmark as
        // well.
        if (QProcess::execute(app.applicationFilePath(),
                              {QStringLiteral("--write"), path, QString::number(rows)}) != 0)
            return 1;
    }
    std::printf(
        "layout: 26 columns (20 fixed, 2 price lists x 2, 2 warehouses: the demo store's)\n");

    std::vector<Timing> xlsxRuns, xlsRuns, unzipRuns, openpyxlRuns;
    // Kept outside the loop because the staged row counts printed at the end come from the last
    // run.
    BuscarRun xlsxRun, xlsRun;
    long xlsxPeak = 0, xlsPeak = 0;
    // Rows are visited and dropped, so this measures reading the values alone, without staging.
    // With -c, the argument after the script arrives as sys.argv[1].
    const QString script =
        QStringLiteral("import sys, openpyxl\n"
                       "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                       "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
                       "    for value in row: pass\n");
    // Each round measures both formats and unzip in turn, so a slow spell of the machine tends to
    // touch all of them instead of one.
    for (int run = 0; run < 3; ++run) {
        const QString products = QStringLiteral("productos");
        xlsxRun = runBuscar(app.applicationFilePath(), store.folder(), products, xlsx);
        xlsRun = runBuscar(app.applicationFilePath(), store.folder(), products, xls);
        // A negative wall time marks a run that did not succeed, and no figures are printed from
        // it.
        if (xlsxRun.time.wallMs < 0 || xlsRun.time.wallMs < 0)
            return 1;
        xlsxRuns.push_back(xlsxRun.time);
        xlsRuns.push_back(xlsRun.time);
        // Memory is reported as the worst of the three runs, while times are medians.
        xlsxPeak = std::max(xlsxPeak, xlsxRun.peakMb);
        xlsPeak = std::max(xlsPeak, xlsRun.peakMb);
        unzipRuns.push_back(
            timeCommand(QStringLiteral("unzip"),
                        {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")}));
        if (run == 0) // one run: it takes a while
            openpyxlRuns.push_back(timeCommand(QStringLiteral("/usr/bin/python3"),
                                               {QStringLiteral("-c"), script, xlsx}));
    }

    const Timing xlsxTime = median(xlsxRuns);
    const Timing unzipTime = median(unzipRuns);
    // The list holds a single run, so its median is that run.
    const Timing openpyxlTime = median(openpyxlRuns);
    std::printf("(wall / cpu: elapsed time, and user + system time of every thread)\n");
    std::printf(".xlsx %d rows (%lld bytes): Buscar median %.0f / %.0f ms, %d rows staged, "
                "peak memory %ld MB\n",
                xlsxRows, static_cast<long long>(QFileInfo(xlsx).size()), xlsxTime.wallMs,
                xlsxTime.cpuMs, xlsxRun.rows, xlsxPeak);
    const Timing xlsTime = median(xlsRuns);
    std::printf(".xls  %d rows (%lld bytes): Buscar median %.0f / %.0f ms, %d rows staged, "
                "peak memory %ld MB\n",
                xlsRows, static_cast<long long>(QFileInfo(xls).size()), xlsTime.wallMs,
                xlsTime.cpuMs, xlsRun.rows, xlsPeak);
    // Here Buscar is divided by the baseline, so smaller is better: 900 ms against 400 ms is
    // 2.25x. The openpyxl ratio below is turned round, so there larger is better: 12,000 ms
    // against 900 ms is 13.3x.
    std::printf("baseline unzip -p of the sheet: median %.0f / %.0f ms -> Buscar is %.2fx wall, "
                "%.2fx cpu (target <= 3x)\n",
                unzipTime.wallMs, unzipTime.cpuMs, xlsxTime.wallMs / unzipTime.wallMs,
                xlsxTime.cpuMs / unzipTime.cpuMs);
    // Without a positive time there is nothing to divide, and the comparison is reported as not
    // available.
    if (openpyxlTime.wallMs > 0)
        std::printf("baseline openpyxl read-only iteration: %.0f / %.0f ms -> Buscar is %.1fx "
                    "faster wall, %.1fx cpu (target >= 10x)\n",
                    openpyxlTime.wallMs, openpyxlTime.cpuMs, openpyxlTime.wallMs / xlsxTime.wallMs,
                    openpyxlTime.cpuMs / xlsxTime.cpuMs);
    else
        std::printf("baseline openpyxl: not available (/usr/bin/python3 with python3-openpyxl)\n");
    // The targets are only printed for the reader; missing one does not change the exit code.
    std::printf("peak memory target: < 300 MB\n");
    return 0;
}
