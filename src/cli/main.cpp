// trevasol-cli: the import for scripts and machines without a display.

#include "AppFolder.h"
#include "AppVersion.h"
#include "Bitacora.h"
#include "CliCommands.h"
#include "Messages.h"
#include "StopSignals.h"
#include "StoreConnection.h"
#include "TerminalPrompt.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

int optionError(const QString& text)
{
    std::fprintf(stderr, "trevasol-cli: %s\nPruebe 'trevasol-cli --help'.\n", qPrintable(text));
    return CliExit::usage;
}

int runCommand(const QString& command, const QStringList& args)
{
    if (command == QLatin1String("demo"))
        return runDemo(args);
    if (command == QLatin1String("estado"))
        return runEstado(args);
    if (command == QLatin1String("hoja"))
        return runHoja(args);
    if (command == QLatin1String("plantilla"))
        return runPlantilla(args);
    if (command == QLatin1String("importar"))
        return runImportar(args);
    return optionError(QStringLiteral("comando desconocido: ") + command);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevasol-cli"));
    StderrOperator terminal;
    setOperator(&terminal);
    // Ctrl+C and SIGTERM end the program at once, except during a save or verification, which
    // they stop at the next record boundary.
    StopSignals::install();
    StoreConnection::setCredentialsSource(promptTerminalCredentials);

    // The options before the command word.
    QStringList args = app.arguments().mid(1);
    while (!args.isEmpty() && args.first().startsWith(QLatin1Char('-'))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            printUsage(stdout);
            return CliExit::ok;
        }
        if (option == QLatin1String("--version")) {
            std::printf("trevasol-cli %s\n", qPrintable(appVersionNumber()));
            return CliExit::ok;
        }
        if (option == QLatin1String("--carpeta")) {
            if (args.isEmpty())
                return optionError(QStringLiteral("--carpeta necesita una carpeta"));
            AppFolder::setPath(args.takeFirst());
        } else if (option.startsWith(QLatin1String("--carpeta="))) {
            AppFolder::setPath(option.section(QLatin1Char('='), 1));
        } else if (option == QLatin1String("--")) {
            break;
        } else {
            return optionError(QStringLiteral("opcion desconocida: ") + option);
        }
    }
    if (args.isEmpty()) {
        printUsage(stderr);
        return CliExit::usage;
    }
    const QString command = args.takeFirst();
    int status = CliExit::failed;
    try {
        status = runCommand(command, args);
    } catch (const std::exception& e) {
        // The commands report our own errors; whatever else gets here is still said, not a crash.
        std::fprintf(stderr, "trevasol-cli: %s\n", e.what());
    }
    // The lost entry was said on standard error; a script must not take the run as clean.
    if (status == CliExit::ok && ActivityLog::entriesDropped())
        status = CliExit::logNotWritten;
    return status;
}
