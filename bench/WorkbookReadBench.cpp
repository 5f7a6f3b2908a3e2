// Reading the first sheet of a 100,000-row x 27-column workbook (.xlsx and .ods) into the grid,
// against python3-openpyxl (read-only mode, iterating the values) and `unzip -p` of the sheet
// part (inflating alone), all measured in the same run. Each read of ours runs in a child
// process of its own, so its peak memory is its own.
//
// Usage: bench_workbook_read [--rows N] [--xlsx FILE] [--ods FILE]
// Without files it writes them (the .ods through soffice) under the temporary folder and keeps
// them for the next run. Exit status 1 when a target is missed.

#include "RegionalFormat.h"
#include "Sheet.h"
#include "TrevasolError.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <cstdio>
#include <limits>
#include <sys/resource.h>
#include <xlsxwriter.h>

namespace {

// The labels passed to report in main spell these limits out as text, so a change to a constant
// needs the same change there.
constexpr double openpyxlTarget = 15.0; // at least this many times faster than openpyxl
constexpr double unzipTarget = 2.5;     // at most this many times slower than unzip -p
// A peak of exactly this value counts as missed, while the two ratio targets accept equality.
constexpr double memoryTargetMb = 300.0;

// Picked with i % 6 in writeXlsx, so the divisor has to follow the number of entries.
const char* groups[] = {"ACEITES", "ABARROTES", "LACTEOS", "BEBIDAS", "LIMPIEZA", "CARNES"};

// Writes a header and the given number of data rows, 27 columns of mixed text and numbers, with
// libxlsxwriter. The content depends on the row number alone, so two runs with the same count
// produce the same cells. Returns false when the workbook cannot be written.
bool writeXlsx(const QString& path, int rows)
{
    lxw_workbook* workbook = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Productos");
    const char* headers[27] = {"CLAVE PRODUCTO",
                               "DESCRIPCION",
                               "DESCRIPCION LARGA",
                               "GRUPO",
                               "MEDIDA",
                               "CODIGO DE BARRA",
                               "UBICACION",
                               "TIPO PRODUCTO",
                               "DIVISION",
                               "MARCA",
                               "MEDIDA COMPRA",
                               "COSTO",
                               "IVA",
                               "IEPS",
                               "STOCKMIN",
                               "STOCKMAX",
                               "PUNTOREORDEN",
                               "PERMITIR NEGATIVOS",
                               "USO PRODUCTO",
                               "CLAVE SAT",
                               "Publico",
                               "RANGO Publico",
                               "Mayoreo",
                               "RANGO Mayoreo",
                               "MOSTRAR Matriz",
                               "MOSTRAR Bodega",
                               "MOSTRAR Sucursal"};
    for (int c = 0; c < 27; ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), headers[c], nullptr);
    // One buffer serves each formatted cell in turn; libxlsxwriter takes its own copy of the text,
    // so overwriting it for the next cell does no harm.
    char text[128];
    // libxlsxwriter counts rows from 0 and the header takes row 0, so data row i lands at index i
    // and the sheet ends up with rows + 1 rows.
    for (int i = 1; i <= rows; ++i) {
        const lxw_row_t r = lxw_row_t(i);
        std::snprintf(text, sizeof text, "ACSS%06d", i);
        worksheet_write_string(sheet, r, 0, text, nullptr);
        std::snprintf(text, sizeof text, "ACEITE SAN SEBASTIAN %06d", i);
        worksheet_write_string(sheet, r, 1, text, nullptr);
        std::snprintf(text, sizeof text, "ACEITE SAN SEBASTIAN 20/12/40ML CAJA %06d", i);
        worksheet_write_string(sheet, r, 2, text, nullptr);
        worksheet_write_string(sheet, r, 3, groups[i % 6], nullptr);
        worksheet_write_string(sheet, r, 4, "PZA", nullptr);
        // Written as a number, not text. Thirteen digits are far below 2^53, so a double holds the
        // value exactly.
        worksheet_write_number(sheet, r, 5, 7501234000000.0 + i, nullptr);
        worksheet_write_string(sheet, r, 6, "S/U", nullptr);
        worksheet_write_string(sheet, r, 7, "INVENTARIO", nullptr);
        // Twenty divisions and 200 brands recur through the sheet, unlike the key and the two
        // descriptions, which differ on each row.
        std::snprintf(text, sizeof text, "DIVISION %02d", i % 20);
        worksheet_write_string(sheet, r, 8, text, nullptr);
        std::snprintf(text, sizeof text, "MARCA %03d", i % 200);
        worksheet_write_string(sheet, r, 9, text, nullptr);
        worksheet_write_string(sheet, r, 10, "PZA", nullptr);
        // Gives costs with several decimals, from 0.5 up to 137.1164, repeating after 9,973 rows:
        // row 1 is 0.5137.
        worksheet_write_number(sheet, r, 11, (i % 9973) * 0.0137 + 0.5, nullptr);
        worksheet_write_number(sheet, r, 12, 16, nullptr);
        worksheet_write_number(sheet, r, 13, i % 3 == 0 ? 8 : 0, nullptr);
        worksheet_write_number(sheet, r, 14, 0, nullptr);
        worksheet_write_number(sheet, r, 15, 100, nullptr);
        worksheet_write_number(sheet, r, 16, 10, nullptr);
        worksheet_write_string(sheet, r, 17, "S", nullptr);
        worksheet_write_string(sheet, r, 18, "VENTA", nullptr);
        worksheet_write_string(sheet, r, 19, "01010101", nullptr);
        // Cycles through 100 prices from 15.5 to 40.25. The Mayoreo price below cycles through 50,
        // from 14.25 to 38.75.
        worksheet_write_number(sheet, r, 20, 15.5 + (i % 100) * 0.25, nullptr);
        worksheet_write_number(sheet, r, 21, 1, nullptr);
        worksheet_write_number(sheet, r, 22, 14.25 + (i % 50) * 0.5, nullptr);
        worksheet_write_number(sheet, r, 23, 6, nullptr);
        for (int c = 24; c < 27; ++c)
            worksheet_write_number(sheet, r, lxw_col_t(c), 1, nullptr);
    }
    // Closing is what assembles the file and frees the workbook, so write errors surface here and
    // the pointer must not be used afterwards.
    return workbook_close(workbook) == LXW_NO_ERROR;
}

// Has soffice write the .ods into the folder under the base name of the .xlsx, which is the path
// main expects: productos-100000.xlsx becomes productos-100000.ods. Returns true if soffice ends
// within 30 minutes with exit code 0.
bool convertToOds(const QString& xlsx, const QString& folder)
{
    // A profile of its own, so a soffice already running elsewhere does not take the job.
    const QString profile =
        QUrl::fromLocalFile(QDir(folder).filePath(QStringLiteral("profile"))).toString();
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"), QStringLiteral("ods"),
                   QStringLiteral("--outdir"), folder, xlsx});
    return soffice.waitForFinished(30 * 60 * 1000) && soffice.exitCode() == 0;
}

// Runs a command with its output thrown away; the best wall time of a few runs, in seconds.
double bestTime(const QString& program, const QStringList& args, int runs)
{
    // Starting from infinity lets the first completed run set the value without a special case.
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        // Sends the inflated XML straight to the null device, so this process spends no time or
        // memory collecting it. Standard error stays readable for the message below.
        process.setStandardOutputFile(QProcess::nullDevice());
        QElapsedTimer timer;
        // Started before the process, so launching the program counts towards its time.
        timer.start();
        process.start(program, args);
        // A program that could not be started also makes waitForFinished return false, so a
        // missing tool ends up here too. One failed run discards the earlier ones.
        if (!process.waitForFinished(30 * 60 * 1000) || process.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         process.readAllStandardError().constData());
            return -1;
        }
        best = std::min(best, timer.nsecsElapsed() / 1e9);
    }
    return best;
}

// The figures of one read as the parent process receives them. A default-built value, with -1 for
// the times, stands for a failed read, which is why main tests seconds > 0 before accepting a
// ratio.
struct Reading
{
    double seconds = -1;     // into the grid
    // Counted from the same start as seconds, so it includes the read; the walk alone is the
    // difference of the two.
    double walkSeconds = -1; // then every cell's text asked once
    double peakMb = -1;
    int rows = 0;
    int columns = 0;
};

// The child side: one read, its figures on standard output.
int readOnce(const QString& path)
{
    RegionalFormat::setCurrent(RegionalFormat());
    QElapsedTimer timer;
    timer.start();
    std::shared_ptr<const Sheet> sheet;
    // The message goes to standard error and the exit code becomes 1, which measureOurs uses to
    // tell a failed read from a slow one.
    try {
        sheet = WorkbookReader::readFirstSheet(path);
    } catch (const TrevasolError& error) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(error.className()),
                     qPrintable(error.message()));
        return 1;
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Gives the walk a result that is printed as the sixth figure; measureOurs does not use it.
    qsizetype characters = 0;
    // Rows and columns are numbered from 1 and the last ones are included.
    for (int row = 1; row <= sheet->lastRow(); ++row) {
        for (int column = 1; column <= sheet->lastColumn(); ++column)
            characters += sheet->text(row, column).size();
    }
    const double walk = timer.nsecsElapsed() / 1e9;
    rusage usage{};
    // On Linux ru_maxrss is the largest resident size of the process so far, in kilobytes, so
    // 204800 prints as 200.0. Asked after the walk, it covers the walk as well as the read.
    getrusage(RUSAGE_SELF, &usage);
    // measureOurs splits this line at single spaces and reads the fields by position: read time,
    // walk time, peak, rows, columns. A change of order or separator has to be made in both
    // places.
    std::printf("%.4f %.4f %.1f %d %d %lld\n", seconds, walk, usage.ru_maxrss / 1024.0,
                sheet->lastRow(), sheet->lastColumn(), static_cast<long long>(characters));
    return 0;
}

// Starts this same program once per run with --read-once and keeps the times and sheet size of the
// fastest read. If one child fails or prints too little, the whole result is the default Reading,
// even when earlier runs succeeded.
Reading measureOurs(const QString& path, int runs)
{
    Reading best;
    for (int i = 0; i < runs; ++i) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-once"), path});
        if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
            std::fprintf(stderr, "read failed: %s\n", child.readAllStandardError().constData());
            return {};
        }
        // trimmed removes the newline that would otherwise cling to the last figure.
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (figures.size() < 5)
            return {};
        Reading reading{figures[0].toDouble(), figures[1].toDouble(), figures[2].toDouble(),
                        figures[3].toInt(), figures[4].toInt()};
        // The negative start value marks that nothing has been kept yet, so the first reading is
        // taken whatever its time.
        if (best.seconds < 0 || reading.seconds < best.seconds)
            best = reading;
        best.peakMb = std::max(best.peakMb, reading.peakMb);
    }
    return best;
}

// Runs openpyxl once and returns the seconds that the script measures itself. Its clock starts
// after the imports, so starting Python and loading the library are left out, while opening the
// workbook and visiting each value are counted.
double openpyxlTime(const QString& path)
{
    const QString script =
        QStringLiteral("import sys, time, openpyxl\n"
                       "start = time.perf_counter()\n"
                       "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
                       "n = 0\n"
                       "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
                       "    for value in row:\n"
                       "        n += 1\n"
                       "print(time.perf_counter() - start)\n");
    QProcess python;
    // With -c the path that follows the script arrives as sys.argv[1].
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    if (!python.waitForFinished(30 * 60 * 1000) || python.exitCode() != 0) {
        std::fprintf(stderr, "openpyxl failed: %s\n", python.readAllStandardError().constData());
        // A negative time makes the openpyxl ratio in main negative, so a failed comparison shows
        // as a missed target.
        return -1;
    }
    return python.readAllStandardOutput().trimmed().toDouble();
}

// Prints one verdict line and hands ok back, so a caller can print and accumulate in one
// statement.
bool report(const char* what, double value, bool ok)
{
    std::printf("  %-58s %10.2f  %s\n", what, value, ok ? "ok" : "MISSED");
    return ok;
}

} // namespace

// Acts as parent or child depending on the arguments. The parent settles which files to use,
// writes or converts those it lacks, measures the readers on the same .xlsx and then checks the
// targets. Exit status 2 means the .xlsx could not be written, as distinct from 1 for a missed
// target.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    // Checked before the options are parsed, so a child started by measureOurs does its one read
    // and leaves without launching children of its own.
    if (args.size() == 2 && args[0] == QLatin1String("--read-once"))
        return readOnce(args[1]);

    int rows = 100000;
    QString xlsx;
    QString ods;
    // Options are read in pairs. A last option without a value is ignored, and an unknown name is
    // skipped together with its value.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--xlsx"))
            xlsx = args[i + 1];
        else if (args[i] == QLatin1String("--ods"))
            ods = args[i + 1];
    }
    const QString folder = QDir::temp().filePath(QStringLiteral("trevasol-bench"));
    QDir().mkpath(folder);
    if (xlsx.isEmpty()) {
        // The row count is part of the name, so a file kept from a run with another --rows is not
        // taken by mistake. With --xlsx given, rows has no effect.
        xlsx = QDir(folder).filePath(QStringLiteral("productos-%1.xlsx").arg(rows));
        if (!QFileInfo::exists(xlsx)) {
            std::printf("writing %s\n", qPrintable(xlsx));
            if (!writeXlsx(xlsx, rows))
                return 2;
        }
    }
    if (ods.isEmpty()) {
        // Built from the base name of the .xlsx, even one given by path, so that it matches the
        // name soffice chooses for its output.
        ods = QDir(folder).filePath(QFileInfo(xlsx).completeBaseName() + QStringLiteral(".ods"));
        if (!QFileInfo::exists(ods) &&
            !QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
            std::printf("converting to %s (soffice, a few minutes)\n", qPrintable(ods));
            // A failed conversion empties the path, which skips the .ods section below without
            // counting as a missed target.
            if (!convertToOds(xlsx, QFileInfo(ods).absolutePath()))
                ods.clear();
        }
    }

    bool ok = true;
    const Reading ours = measureOurs(xlsx, 3);
    const double unzip =
        bestTime(QStringLiteral("unzip"),
                 {QStringLiteral("-p"), xlsx, QStringLiteral("xl/worksheets/sheet1.xml")}, 3);
    const double openpyxl = openpyxlTime(xlsx);
    std::printf("\n%s: %d x %d\n", qPrintable(QFileInfo(xlsx).fileName()), ours.rows, ours.columns);
    std::printf("  %-58s %10.3f s\n", "Trevasol read into the grid (best of 3)", ours.seconds);
    std::printf("  %-58s %10.3f s\n", "Trevasol read and every cell's text asked",
                ours.walkSeconds);
    std::printf("  %-58s %10.3f s\n", "unzip -p of the sheet (best of 3)", unzip);
    std::printf("  %-58s %10.3f s\n", "openpyxl read-only, iterating the values", openpyxl);
    // &= evaluates its right side even when ok is already false, so the remaining checks still
    // print after a miss. As an example, 30 s for openpyxl against 1.5 s gives 20 and passes.
    ok &= report("openpyxl / Trevasol (target >= 15)", openpyxl / ours.seconds,
                 ours.seconds > 0 && openpyxl / ours.seconds >= openpyxlTarget);
    // Here the smaller ratio is better. The unzip > 0 test rejects the -1 of a failed bestTime,
    // whose negative ratio would otherwise pass as below the limit.
    ok &= report("Trevasol / unzip -p (target <= 2.5)", ours.seconds / unzip,
                 ours.seconds > 0 && unzip > 0 && ours.seconds / unzip <= unzipTarget);
    ok &= report("peak memory of the read, MB (target < 300)", ours.peakMb,
                 ours.peakMb > 0 && ours.peakMb < memoryTargetMb);

    // The .ods ratios are printed without a limit; what can turn ok false here is a read that
    // failed.
    if (!ods.isEmpty()) {
        const Reading odsRead = measureOurs(ods, 3);
        const double odsUnzip = bestTime(
            QStringLiteral("unzip"), {QStringLiteral("-p"), ods, QStringLiteral("content.xml")}, 3);
        std::printf("\n%s: %d x %d\n", qPrintable(QFileInfo(ods).fileName()), odsRead.rows,
                    odsRead.columns);
        std::printf("  %-58s %10.3f s\n", "Trevasol read into the grid (best of 3)",
                    odsRead.seconds);
        std::printf("  %-58s %10.3f s\n", "unzip -p of content.xml (best of 3)", odsUnzip);
        std::printf("  %-58s %10.2f\n", "Trevasol / unzip -p", odsRead.seconds / odsUnzip);
        std::printf("  %-58s %10.2f\n", "openpyxl on the .xlsx / Trevasol on the .ods",
                    openpyxl / odsRead.seconds);
        std::printf("  %-58s %10.1f\n", "peak memory of the read, MB", odsRead.peakMb);
        ok &= odsRead.seconds > 0;
    }
    std::printf("\n%s\n", ok ? "all targets met" : "TARGET MISSED");
    return ok ? 0 : 1;
}
