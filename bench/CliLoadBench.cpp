// `trevasol-cli importar KIND` of a 100,000-row .xlsx of every kind, as a whole process (start-up,
// the store's attach, the header check and the load into the staging table), against `unzip -p`
// of the same file's sheet: wall and CPU time ratios and the peak resident memory, measured with
// /usr/bin/time over five pairs of runs, one of each in turn. A ratio is the median of the
// pairs' ratios, so that a machine whose speed drifts between pairs still compares each run with
// its neighbour. Targets: within 2x unzip, under 150 MB. The start-up every load pays first (the
// store's attach and its lists: `trevasol-cli estado`) is printed too, as the floor of the
// narrow kinds, whose sheets unzip in less than twice that.
// Each kind's rows repeat the sample rows of its own template; the texts of the columns that
// identify a row end in the row's number, so that no row repeats another.
// Usage: bench_cli_load [--cli PROGRAM] [--keep DIR] [rows] [kind...]   (default: this build's
// trevasol-cli, 100000 rows, every kind); --cli measures another build, an earlier one for
// instance; --keep leaves the workbooks in DIR, for a profiler.

#include "BenchStore.h"
#include "BenchWorkbook.h"
#include "CellText.h"
#include "Sheet.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Run
{
    double wallS = -1;
    double cpuS = -1;
    long peakMb = 0;
};

// One run of a command under /usr/bin/time; its output is thrown away, its errors kept.
Run timeProcess(const QString& program, const QStringList& arguments, QString* errors = nullptr)
{
    QTemporaryFile figures;
    if (!figures.open())
        return {};
    QProcess child;
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(QStringLiteral("/usr/bin/time"),
                QStringList{QStringLiteral("-f"), QStringLiteral("%e %U %S %M"),
                            QStringLiteral("-o"), figures.fileName(), program} +
                    arguments);
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return {};
    if (errors)
        *errors = QString::fromLocal8Bit(child.readAllStandardError()).trimmed();
    const QStringList parts = QString::fromLatin1(figures.readAll()).split(QLatin1Char(' '));
    if (parts.size() != 4)
        return {};
    return {parts[0].toDouble(), parts[1].toDouble() + parts[2].toDouble(),
            parts[3].toLong() / 1024};
}

constexpr int pairs = 5;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

Run medianRun(const std::vector<Run>& runs)
{
    auto middle = [&](auto member) {
        std::vector<double> values;
        for (const Run& r : runs)
            values.push_back(double(r.*member));
        return median(values);
    };
    return {middle(&Run::wallS), middle(&Run::cpuS), long(middle(&Run::peakMb))};
}

// The median over the pairs of a's figure over b's.
double medianRatio(const std::vector<Run>& a, const std::vector<Run>& b, double Run::*member)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < a.size(); ++i)
        ratios.push_back(a[i].*member / std::max(b[i].*member, 0.01));
    return median(ratios);
}

// The columns whose texts get the row's number: those that identify a row of the kind (its
// repeat test and the store's keys), by header. Catalogue names, flags and list values stay as
// the template has them.
QStringList numberedHeaders(const QString& kind)
{
    if (kind == QLatin1String("productos"))
        return {QStringLiteral("CLAVE PRODUCTO"), QStringLiteral("DESCRIPCION"),
                QStringLiteral("DESCRIPCION LARGA"), QStringLiteral("CODIGO DE BARRA")};
    if (kind == QLatin1String("clientes"))
        return {QStringLiteral("RAZON SOCIAL")};
    if (kind == QLatin1String("proveedores"))
        return {QStringLiteral("RAZON_SOCIAL"), QStringLiteral("RFC")};
    if (kind == QLatin1String("empleados"))
        return {QStringLiteral("USUARIO")};
    if (kind == QLatin1String("kits"))
        return {QStringLiteral("PRODUCTO")};
    if (kind == QLatin1String("proveedores-producto"))
        return {QStringLiteral("PRODUCTO"), QStringLiteral("CLAVE")};
    if (kind == QLatin1String("presentaciones"))
        return {QStringLiteral("PRODUCTO"), QStringLiteral("CODIGO BARRAS")};
    if (kind == QLatin1String("caracteristicas"))
        return {QStringLiteral("CLAVE_CARACTERISTICA")};
    if (kind == QLatin1String("costos"))
        return {QStringLiteral("PRODUCTO"), QStringLiteral("CLAVE_PRODUCTO"),
                QStringLiteral("DESCRIPCION")};
    return {};
}

// Writes rows data rows of the kind from its template, whose header row it keeps.
bool writeKindWorkbook(const QString& cli, const QString& folder, const QString& kind,
                       const QString& path, int rows)
{
    QProcess plantilla;
    plantilla.start(cli, {QStringLiteral("--carpeta"), folder, QStringLiteral("plantilla"), kind});
    if (!plantilla.waitForFinished(-1) || plantilla.exitCode() != 0)
        return false;
    const QString templatePath =
        QString::fromLocal8Bit(plantilla.readAllStandardOutput()).trimmed();
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(templatePath);
    const int columns = sheet->lastColumn();
    const int samples = std::max(sheet->lastRow() - 1, 1);
    const QStringList numbered = numberedHeaders(kind);
    std::vector<bool> numberedColumn(size_t(columns) + 1, false);
    for (int column = 1; column <= columns; ++column) {
        const QString header = CellText::trimmed(sheet->textView(1, column)).toUpper();
        numberedColumn[size_t(column)] = numbered.contains(header);
    }
    writeTextWorkbook(path, kind, columns, rows, [&](int row, int column) -> QString {
        const QString sample = sheet->text(2 + (row - 2) % samples, column);
        if (!numberedColumn[size_t(column)] || sample.isEmpty())
            return sample;
        // The row's number in place of the sample's last six characters keeps it as wide.
        const QString number = QStringLiteral("%1").arg(row, 6, 10, QLatin1Char('0'));
        return QString(sample.size() > 6 ? sample.first(sample.size() - 6) : sample) + number;
    });
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    QString cli = QStringLiteral(TREVASOL_CLI);
    QString keep;
    while (arguments.size() >= 2 && arguments[0].startsWith(QLatin1String("--"))) {
        (arguments[0] == QLatin1String("--cli") ? cli : keep) = arguments[1];
        arguments = arguments.mid(2);
    }
    const int rows =
        !arguments.isEmpty() && arguments[0].toInt() > 0 ? arguments.takeFirst().toInt() : 100'000;
    const QStringList kinds =
        !arguments.isEmpty()
            ? arguments
            : QStringList{QStringLiteral("productos"),      QStringLiteral("clientes"),
                          QStringLiteral("proveedores"),    QStringLiteral("empleados"),
                          QStringLiteral("kits"),           QStringLiteral("proveedores-producto"),
                          QStringLiteral("presentaciones"), QStringLiteral("caracteristicas"),
                          QStringLiteral("costos")};

    BenchStore store;
    std::printf("importar of %d rows as a whole process against unzip -p of the sheet "
                "(median of %d pairs; wall / cpu = user + system; targets: <= 2x, < 150 MB)\n",
                rows, pairs);
    std::vector<Run> startups;
    for (int run = 0; run < pairs; ++run)
        startups.push_back(timeProcess(
            cli, {QStringLiteral("--carpeta"), store.folder(), QStringLiteral("estado")}));
    const Run startup = medianRun(startups);
    std::printf("%-21s %.2f / %.2f s; peak %ld MB\n", "start-up (estado)", startup.wallS,
                startup.cpuS, startup.peakMb);
    for (const QString& kind : kinds) {
        const QString xlsx = keep.isEmpty()
                                 ? store.filePath(kind + QStringLiteral(".xlsx"))
                                 : keep + QLatin1Char('/') + kind + QStringLiteral(".xlsx");
        if (!writeKindWorkbook(cli, store.folder(), kind, xlsx, rows)) {
            std::printf("%-21s cannot write the workbook\n", qPrintable(kind));
            continue;
        }
        std::vector<Run> imports, unzips;
        QString said;
        for (int run = 0; run < pairs; ++run) {
            imports.push_back(timeProcess(cli,
                                          {QStringLiteral("--carpeta"), store.folder(),
                                           QStringLiteral("importar"), kind, xlsx},
                                          &said));
            unzips.push_back(
                timeProcess(QStringLiteral("unzip"), {QStringLiteral("-p"), xlsx,
                                                      QStringLiteral("xl/worksheets/sheet1.xml")}));
        }
        const Run load = medianRun(imports);
        const Run unzip = medianRun(unzips);
        const auto failed = [](const Run& r) { return r.wallS < 0; };
        if (std::any_of(imports.begin(), imports.end(), failed) ||
            std::any_of(unzips.begin(), unzips.end(), failed)) {
            std::printf("%-21s failed: %s\n", qPrintable(kind), qPrintable(said));
            continue;
        }
        std::printf("%-21s importar %.2f / %.2f s, unzip -p %.2f / %.2f s -> %.2fx wall, %.2fx "
                    "cpu; peak %ld MB (unzip %ld MB)\n",
                    qPrintable(kind), load.wallS, load.cpuS, unzip.wallS, unzip.cpuS,
                    medianRatio(imports, unzips, &Run::wallS),
                    medianRatio(imports, unzips, &Run::cpuS), load.peakMb, unzip.peakMb);
        if (!said.isEmpty())
            std::printf("%-21s   said: %s\n", "",
                        qPrintable(said.replace(QLatin1Char('\n'), QStringLiteral(" | "))));
        std::fflush(stdout);
    }
    return 0;
}
