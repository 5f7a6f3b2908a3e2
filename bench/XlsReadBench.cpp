// Times reading the first sheet of a product workbook as large as each .xls format allows: a
// header row and 65,535 data rows (Excel 97-2003 holds 65,536 rows a sheet) of 27 text columns,
// written by our own writer; then the same rows as Excel 5.0/95 and Excel 2.x write them, 16,384
// rows (their sheets' limit) of 8-bit texts in Windows-1252. Each file is written and read in
// a child process of its own, so that each peak memory is that reader's alone.
// Usage: bench_xls_read [workbook.xls]
#include "BenchTiming.h"
#include "BenchWorkbook.h"
#include "BiffRecordWriter.h"
#include "GsfSupport.h"
#include "Sheet.h"
#include "XlsReader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <vector>

namespace {

constexpr int dataRows = 65'535;
constexpr int oldDataRows = 16'383; // Excel 2.x to 95 sheets hold 16,384 rows
constexpr int columns = 27;         // 20 fixed + 2 price lists x 2 + 3 warehouses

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

// The rows as Excel 5.0/95 (biff5) or Excel 2.x (biff2) keep them: a LABEL record a cell, the
// texts in Windows-1252 (for these texts the same bytes as Latin-1).
QByteArray oldStream(bool biff5)
{
    BiffRecordWriter out;
    const auto bof = [&](quint16 type) {
        out.beginRecord(biff5 ? 0x0809 : 0x0009);
        out.writeU16(biff5 ? 0x0500 : 0x0002);
        out.writeU16(type);
        out.endRecord();
    };
    const auto simple = [&](quint16 id, quint16 value) {
        out.beginRecord(id);
        out.writeU16(value);
        out.endRecord();
    };
    qint64 sheetOffsetAt = 0;
    if (biff5) {
        bof(0x0005);
        simple(0x0042, 1252);    // CODEPAGE
        out.beginRecord(0x0085); // BOUNDSHEET
        sheetOffsetAt = out.position();
        out.writeU32(0);
        out.writeU16(0);
        out.writeU8(5);
        out.writeCharacters(u"Hoja1", true);
        out.endRecord();
        out.beginRecord(0x000A);
        out.endRecord();
        out.patchU32(sheetOffsetAt, quint32(out.position()));
    }
    bof(0x0010);
    if (!biff5)
        simple(0x0042, 1252);
    for (int row = 0; row <= oldDataRows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const QString text =
                row == 0 ? QStringLiteral("COLUMNA %1").arg(column) : cellText(row, column + 1);
            out.beginRecord(biff5 ? 0x0204 : 0x0004);
            out.writeU16(quint16(row));
            out.writeU16(quint16(column));
            if (biff5) {
                out.writeU16(0);
                out.writeU16(quint16(text.size()));
            } else {
                out.writeZeros(3);
                out.writeU8(quint8(text.size()));
            }
            out.writeCharacters(text, true);
            out.endRecord();
        }
    }
    out.beginRecord(0x000A);
    out.endRecord();
    return out.take();
}

bool writeOldWorkbook(const QString& path, bool biff5)
{
    const QByteArray stream = oldStream(biff5);
    if (!biff5) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(stream) == stream.size();
    }
    GsfSupport::init();
    GObjectPtr<GsfOutput> sink(
        gsf_output_stdio_new(GsfSupport::fileName(path).constData(), nullptr));
    if (!sink)
        return false;
    GObjectPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    GObjectPtr<GsfOutput> book(gsf_outfile_new_child(ole.get(), "Book", FALSE));
    const bool written = gsf_output_write(book.get(), size_t(stream.size()),
                                          reinterpret_cast<const guint8*>(stream.constData()));
    // Closing the compound file closes the file under it.
    return written && gsf_output_close(book.get()) && gsf_output_close(GSF_OUTPUT(ole.get()));
}

int measure(const QString& label, const QString& path)
{
    const long before = peakMegabytes();
    std::vector<double> runs;
    int lastRow = 0;
    int lastColumn = 0;
    long firstPeak = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        const auto sheet = readXlsFirstSheet(path);
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        lastRow = sheet->lastRow();
        lastColumn = sheet->lastColumn();
        if (i == 0)
            firstPeak = peakMegabytes();
    }
    std::sort(runs.begin(), runs.end());
    std::printf("read %s first sheet (%d rows x %d columns, %lld bytes): min %.0f ms, "
                "median %.0f ms; peak memory %ld MB after the first read, %ld MB after all, %ld MB "
                "before reading\n",
                qPrintable(label), lastRow, lastColumn,
                static_cast<long long>(QFileInfo(path).size()), runs.front(), runs[runs.size() / 2],
                firstPeak, peakMegabytes(), before);
    return 0;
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
    if (arguments.size() == 3 && arguments[1].startsWith(QLatin1String("--write-biff")))
        return writeOldWorkbook(arguments[2], arguments[1].endsWith(QLatin1Char('5'))) ? 0 : 1;
    if (arguments.size() == 4 && arguments[1] == QLatin1String("--read"))
        return measure(arguments[2], arguments[3]);
    if (arguments.size() == 2)
        return measure(QStringLiteral(".xls"), arguments[1]);

    QTemporaryDir folder;
    const QList<std::pair<QString, QString>> cases{
        {QStringLiteral("--write"), QStringLiteral("Excel 97-2003 .xls")},
        {QStringLiteral("--write-biff5"), QStringLiteral("Excel 5.0/95 .xls")},
        {QStringLiteral("--write-biff2"), QStringLiteral("Excel 2.x .xls")}};
    for (const auto& [write, label] : cases) {
        const QString path = folder.filePath(write.mid(2) + QStringLiteral(".xls"));
        QElapsedTimer timer;
        timer.start();
        if (QProcess::execute(app.applicationFilePath(), {write, path}) != 0)
            return 1;
        std::printf("%s written in %.0f ms\n", qPrintable(label), double(timer.elapsed()));
        std::fflush(stdout);
        if (QProcess::execute(app.applicationFilePath(), {QStringLiteral("--read"), label, path}) !=
            0)
            return 1;
    }
    return 0;
}
