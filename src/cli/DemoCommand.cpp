/*
 * Runs without an ImportSession: arguments are checked before anything is created, the path goes
 * to standard output, and a TrevasolError is reported twice, in the log and on standard error,
 * before the command ends with status 1.
 */
#include "AppFolder.h"
#include "Bitacora.h"
#include "CliCommands.h"
#include "DemoStore.h"
#include "ErrorWording.h"
#include "TrevasolError.h"
#include "VisibleText.h"

#include <cstdio>

// Creates the demo store and its zentaflo.ini in the program's folders (or --carpeta), each only
// when missing, and prints the database path.
int runDemo(const QStringList& args)
{
    const CommandArguments parsed = parseCommandArguments(args);
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (!parsed.words.isEmpty())
        return usageError(QStringLiteral("demo no lleva argumentos"));
    try {
        const QString path =
            DemoStore::ensureDemo(AppFolder::layout().configFolder, AppFolder::layout().dataFolder);
        std::printf("%s\n", qPrintable(path));
    } catch (const TrevasolError& e) {
        // The log keeps the class name and the message as thrown, while the terminal gets
        // operatorText with its control characters escaped.
        Bitacora(QStringLiteral("No se pudo crear la base de datos de demostracion: ") +
                     e.className() + QLatin1Char(' ') + e.message(),
                 QStringLiteral("Trevasol"), QStringLiteral("demo"));
        std::fprintf(stderr,
                     "trevasol-cli: No se pudo crear la base de datos de demostracion: %s\n",
                     qPrintable(VisibleText::escaped(operatorText(e))));
        return CliExit::failed;
    }
    return CliExit::ok;
}
