// Times Buscar on the presentations tab (the header check and CargarPresentaciones) from a
// 100,000-row .xlsx to a filled staging table, against `unzip -p` of the sheet's XML in the same
// run. Each Buscar reads its own copy of the workbook, so none finds the sheet the reader kept
// from the run before.
// Usage: bench_presentation_load [rows]   (default 100000)

#include "BenchStore.h"
#include "BenchTiming.h"
#include "ImportSession.h"
#include "Importer.h"
#include "Messages.h"
#include "Sheet.h"
#include "WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// Builds a header row and then dataRows rows numbered 2 to dataRows + 1, so the last row of the
// sheet is dataRows + 1, the figure main checks against. Each value is derived from the row
// number, which makes every run read the same content.
void writeWorkbook(const QString& path, int dataRows)
{
    WorkbookWriter writer(path, QStringLiteral("Presentaciones"));
    const QStringList headers{"PRODUCTO",      "UNIDAD", "FACTOR",
                              "CODIGO BARRAS", "VENDER", "DESCRIPCION"};
    for (int column = 1; column <= 6; ++column)
        writer.setText(1, column, headers[column - 1]);
    for (int row = 2; row <= dataRows + 1; ++row) {
        // Integer division gives up to three neighbouring rows the same product: rows 3, 4 and 5
        // are all P000001, the first of them in CAJA and the other two in PAQ.
        writer.setText(row, 1, QStringLiteral("P%1").arg(row / 3, 6, 10, QLatin1Char('0')));
        writer.setText(row, 2, row % 3 ? QStringLiteral("PAQ") : QStringLiteral("CAJA"));
        // Factors cycle from 1.5 to 24.5; row 25 gives 25 % 24 + 1 = 2, hence 2.5.
        writer.setText(row, 3, QStringLiteral("%1.5").arg(row % 24 + 1));
        // "75" and the row padded to 11 digits make a 13-digit code that differs on every row.
        writer.setText(row, 4, QStringLiteral("75%1").arg(row, 11, 10, QLatin1Char('0')));
        writer.setText(row, 5, row % 10 ? QStringLiteral("S") : QStringLiteral("N"));
        writer.setText(row, 6, QStringLiteral("PRESENTACION DE PRUEBA NÚMERO %1").arg(row));
    }
    writer.save();
}

// Takes its own copy, since sorting must not reorder the caller's runs. The list must not be
// empty; with three runs index 1 is the middle one.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100'000;
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    const QString folder = QFileInfo(store.database()).path();
    const QString first = folder + QStringLiteral("/presentaciones0.xlsx");
    writeWorkbook(first, rows);
    Importer& presentations = *session.importer(QStringLiteral("presentaciones"));

    std::vector<double> buscar, unzip, reader, buscarCpu, unzipCpu;
    for (int run = 0; run < 3; ++run) {
        const QString path = folder + QStringLiteral("/presentaciones%1.xlsx").arg(run + 1);
        // The reader is timed on a copy apart from Buscar's, or the sheet it has just read could
        // be found again by the Buscar below and shorten its time.
        const QString readerPath = folder + QStringLiteral("/lectura%1.xlsx").arg(run + 1);
        QFile::copy(first, path);
        QFile::copy(first, readerPath);
        QElapsedTimer timer;
        timer.start();
        if (WorkbookReader::readFirstSheet(readerPath)->lastRow() != rows + 1)
            return 1;
        reader.push_back(double(timer.nsecsElapsed()) / 1e6);
        double cpu = cpuMs(RUSAGE_SELF);
        timer.restart();
        // Both steps fall inside the timed span, and load runs only when the headers pass.
        if (!presentations.validateColumns(path) || !presentations.load(path))
            return 1;
        buscar.push_back(double(timer.nsecsElapsed()) / 1e6);
        buscarCpu.push_back(cpuMs(RUSAGE_SELF) - cpu);

        QProcess process;
        // The XML is discarded, so the baseline pays for decompression and not for storing the
        // output.
        process.setStandardOutputFile(QProcess::nullDevice());
        // RUSAGE_CHILDREN counts a child only once it has ended and been waited for, so the second
        // reading has to come after waitForFinished.
        cpu = cpuMs(RUSAGE_CHILDREN);
        timer.restart();
        process.start(QStringLiteral("unzip"),
                      {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return 1;
        unzip.push_back(double(timer.nsecsElapsed()) / 1e6);
        unzipCpu.push_back(cpuMs(RUSAGE_CHILDREN) - cpu);
    }
    std::printf("(wall / cpu: elapsed time, and user + system time of every thread)\n");
    std::printf(".xlsx %d rows (%lld bytes): Buscar median %.0f / %.0f ms, %d rows staged\n", rows,
                static_cast<long long>(QFileInfo(first).size()), median(buscar), median(buscarCpu),
                presentations.staging().rowCount());
    std::printf("  of which the sheet read alone: median %.0f ms wall\n", median(reader));
    // These are ratios of medians, not medians of each run's ratio: 600 ms against 300 ms prints
    // 2.00x.
    std::printf("baseline unzip -p of the sheet: median %.0f / %.0f ms -> Buscar is %.2fx wall, "
                "%.2fx cpu (target <= 3x)\n",
                median(unzip), median(unzipCpu), median(buscar) / median(unzip),
                median(buscarCpu) / median(unzipCpu));
    return 0;
}
