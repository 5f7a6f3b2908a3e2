// Times reading the first sheet of a product workbook as large as .xls allows: a header row and
// 65,535 data rows (BIFF8 holds 65,536 rows a sheet) of 27 text columns, written by our own
// writer in a child process so that this process's peak memory is the reader's alone.
// Usage: bench_xls_read [workbook.xls]
#include "BenchTiming.h"
#include "BenchWorkbook.h"
#include "Sheet.h"
#include "XlsReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int dataRows = 65'535;
constexpr int columns = 27; // 20 fixed + 2 price lists x 2 + 3 warehouses

// A product row: unique keys, descriptions and bar codes, repeated catalogue names and numbers.
QString cellText(int row, int column)
{
    static const QStringList repeated{
        QStringLiteral("PZA"),       QStringLiteral("S/U"),     QStringLiteral("INVENTARIO"),
        QStringLiteral("ABARROTES"), QStringLiteral("PATRONA"), QStringLiteral("PZA"),
        QStringLiteral("2.4583"),    QStringLiteral("16"),      QStringLiteral("0"),
        QStringLiteral("0"),         QStringLiteral("0"),       QStringLiteral("0"),
        QStringLiteral("S"),         QStringLiteral("VENTA"),   QStringLiteral("01010101")};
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
    default:
        if (column <= 20)
            return repeated[column == 5 ? 0 : column - 6];
        return column % 2 ? QStringLiteral("15.50") : QStringLiteral("1");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--write")) {
        writeTextWorkbook(arguments[2], QStringLiteral("Productos"), columns, dataRows, cellText);
        return 0;
    }

    QTemporaryDir folder;
    QString path = arguments.size() > 1 ? arguments[1] : folder.filePath("bench.xls");
    if (arguments.size() == 1) {
        QElapsedTimer timer;
        timer.start();
        if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--write"), path}) != 0)
            return 1;
        std::printf("written %d rows x %d columns in %.0f ms\n", dataRows + 1, columns,
                    double(timer.elapsed()));
    }

    const long before = peakMegabytes();
    std::vector<double> runs;
    int lastRow = 0;
    long firstPeak = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto sheet = readXlsFirstSheet(path);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        lastRow = sheet->lastRow();
        if (i == 0)
            firstPeak = peakMegabytes();
    }
    std::sort(runs.begin(), runs.end());
    std::printf("read .xls first sheet (%d rows x %d columns, %lld bytes): min %.0f ms, "
                "median %.0f ms; peak memory %ld MB after the first read, %ld MB after all, %ld MB "
                "before reading\n",
                lastRow, columns, static_cast<long long>(QFileInfo(path).size()), runs.front(),
                runs[runs.size() / 2], firstPeak, peakMegabytes(), before);
    return 0;
}
