#include "AppFolder.h"
#include "CliCommands.h"
#include "DemoStore.h"
#include "TrevasolError.h"

#include <cstdio>

// Creates the demo store and its zentaflo.ini in the program's folders (or --carpeta), each only
// when missing, and prints the database path.
int runDemo(const QStringList& args)
{
    if (!args.isEmpty()) {
        printUsage();
        return CliExit::usage;
    }
    try {
        const QString path =
            DemoStore::ensureDemo(AppFolder::layout().configFolder, AppFolder::layout().dataFolder);
        std::printf("%s\n", qPrintable(path));
    } catch (const TrevasolError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(e.className()), qPrintable(e.message()));
        return CliExit::failed;
    }
    return CliExit::ok;
}
