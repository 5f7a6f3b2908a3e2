// Times Buscar on the presentations tab (the header check and CargarPresentaciones) from a
// 100,000-row .xlsx to a filled staging table, against `unzip -p` of the sheet's XML in the same
// run. Each Buscar reads its own copy of the workbook, so none finds the sheet the reader kept
// from the run before.
// Usage: bench_presentation_load [rows]   (default 100000)

#include "Messages.h"
#include "ProductBenchStore.h"
#include "WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void writeWorkbook(const QString& path, int dataRows)
{
    WorkbookWriter writer(path, QStringLiteral("Presentaciones"));
    const QStringList headers{"PRODUCTO",      "UNIDAD", "FACTOR",
                              "CODIGO BARRAS", "VENDER", "DESCRIPCION"};
    for (int column = 1; column <= 6; ++column)
        writer.setText(1, column, headers[column - 1]);
    for (int row = 2; row <= dataRows + 1; ++row) {
        writer.setText(row, 1, QStringLiteral("P%1").arg(row / 3, 6, 10, QLatin1Char('0')));
        writer.setText(row, 2, row % 3 ? QStringLiteral("PAQ") : QStringLiteral("CAJA"));
        writer.setText(row, 3, QStringLiteral("%1.5").arg(row % 24 + 1));
        writer.setText(row, 4, QStringLiteral("75%1").arg(row, 11, 10, QLatin1Char('0')));
        writer.setText(row, 5, row % 10 ? QStringLiteral("S") : QStringLiteral("N"));
        writer.setText(row, 6, QStringLiteral("PRESENTACION DE PRUEBA NÚMERO %1").arg(row));
    }
    writer.save();
}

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

    ProductBenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    const QString folder = QFileInfo(store.database()).path();
    const QString first = folder + QStringLiteral("/presentaciones0.xlsx");
    writeWorkbook(first, rows);
    Importer& presentations = *session.importer(QStringLiteral("presentaciones"));

    std::vector<double> buscar, unzip;
    for (int run = 0; run < 3; ++run) {
        const QString path = folder + QStringLiteral("/presentaciones%1.xlsx").arg(run + 1);
        QFile::copy(first, path);
        QElapsedTimer timer;
        timer.start();
        if (!presentations.validateColumns(path) || !presentations.load(path))
            return 1;
        buscar.push_back(double(timer.nsecsElapsed()) / 1e6);

        QProcess process;
        process.setStandardOutputFile(QProcess::nullDevice());
        timer.restart();
        process.start(QStringLiteral("unzip"),
                      {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return 1;
        unzip.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf(".xlsx %d rows (%lld bytes): Buscar median %.0f ms, %d rows staged\n", rows,
                static_cast<long long>(QFileInfo(first).size()), median(buscar),
                presentations.staging().rowCount());
    std::printf("baseline unzip -p of the sheet: median %.0f ms -> Buscar is %.2fx (target <= "
                "3x)\n",
                median(unzip), median(buscar) / median(unzip));
    return 0;
}
