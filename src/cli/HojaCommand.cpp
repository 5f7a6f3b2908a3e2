// trevasol-cli hoja ARCHIVO: the first sheet of a workbook as the loaders see it.

#include "CliCommands.h"
#include "SheetListing.h"
#include "TrevasolError.h"
#include "VisibleText.h"

#include <cstdio>

namespace {

bool write(const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) == size_t(bytes.size());
}

void printError(const QString& text)
{
    const QByteArray bytes = VisibleText::escaped(text).toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
}

} // namespace

int runHoja(const QStringList& args)
{
    const CommandArguments parsed = parseCommandArguments(args);
    if (!parsed.error.isEmpty() || parsed.words.size() != 1 || parsed.words.first().isEmpty()) {
        printError(QStringLiteral("Uso: trevasol-cli hoja ARCHIVO"));
        return CliExit::usage;
    }
    try {
        const std::shared_ptr<const Sheet> sheet =
            WorkbookReader::readFirstSheet(parsed.words.first());
        bool written = write(SheetListing::extentLine(*sheet));
        // Rows and columns end at the last value: a formatted cell at the sheet's edge must not
        // print gigabytes of tabs.
        for (int row = 1; written && row <= sheet->lastValueRow(); ++row)
            written = write(SheetListing::rowLine(*sheet, row, sheet->lastValueColumn()));
        if (!written || std::fflush(stdout) != 0) {
            printError(QStringLiteral("No se pudo escribir la salida."));
            return CliExit::failed;
        }
    } catch (const TrevasolError& error) {
        printError(error.className() + QStringLiteral(": ") + error.message());
        return CliExit::failed;
    }
    return CliExit::ok;
}
