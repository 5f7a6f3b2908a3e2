// trevasol-cli: the import for scripts and machines without a display.

#include "AppFolder.h"
#include "AppVersion.h"
#include "Bitacora.h"
#include "CliCommands.h"
#include "Messages.h"
#include "NativePath.h"
#include "StopSignals.h"
#include "StoreConnection.h"
#include "TerminalPrompt.h"
#include "VisibleText.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

namespace {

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
    if (command == QLatin1String("historial"))
        return runHistorial(args);
    if (command == QLatin1String("deshacer"))
        return runDeshacer(args);
    return usageError(QStringLiteral("comando desconocido: ") + VisibleText::escaped(command));
}

// The options of a command that take the next word as their value: that word is never read as
// an option of the program's own.
bool takesValue(const QString& option)
{
    return option == QLatin1String("--csv") || option == QLatin1String("--rechazados") ||
           option == QLatin1String("--olvidar-antes");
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

    // The program's own options stand before or after the command word, as a person puts them;
    // the rest goes to the command in its order. After "--" nothing is an option any more.
    // Taken by their bytes: a file name that is not UTF-8 still names its file.
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << NativePath::decode(QByteArray(argv[i]));
    QString command;
    QStringList args;
    bool optionsEnded = false;
    for (qsizetype i = 0; i < given.size(); ++i) {
        const QString& option = given.at(i);
        if (optionsEnded) {
            if (command.isNull())
                command = option;
            else
                args << option;
            continue;
        }
        if (option == QLatin1String("--help") || option == QLatin1String("-h")) {
            printUsage(stdout);
            return CliExit::ok;
        }
        if (option == QLatin1String("--version")) {
            std::printf("trevasol-cli %s\n", qPrintable(appVersionNumber()));
            return CliExit::ok;
        }
        if (option == QLatin1String("--carpeta")) {
            if (i + 1 == given.size())
                return usageError(QStringLiteral("--carpeta necesita una carpeta"));
            AppFolder::setPath(given.at(++i));
        } else if (option.startsWith(QLatin1String("--carpeta="))) {
            AppFolder::setPath(option.section(QLatin1Char('='), 1));
        } else if (option == QLatin1String("--")) {
            optionsEnded = true;
            if (!command.isNull())
                args << option; // the command's words may start with '-' too
        } else if (command.isNull()) {
            if (option.startsWith(QLatin1Char('-')))
                return usageError(QStringLiteral("opcion desconocida: ") +
                                  VisibleText::escaped(option));
            command = option;
        } else {
            args << option;
            if (takesValue(option) && i + 1 < given.size())
                args << given.at(++i);
        }
    }
    if (command.isNull()) {
        printUsage(stderr);
        return CliExit::usage;
    }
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
