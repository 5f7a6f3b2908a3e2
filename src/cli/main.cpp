// trevasol-cli: the import for scripts and machines without a display.

#include "AppFolder.h"
#include "CliCommands.h"
#include "Messages.h"
#include "StoreConnection.h"
#include "TerminalPrompt.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("trevasol-cli"));
    StderrOperator terminal;
    setOperator(&terminal);
    StoreConnection::setCredentialsSource(promptTerminalCredentials);

    QStringList args = app.arguments().mid(1);
    if (args.size() >= 2 && args.first() == QLatin1String("--carpeta")) {
        AppFolder::setPath(args.at(1));
        args = args.mid(2);
    }
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        printUsage();
        return args.isEmpty() ? CliExit::usage : CliExit::ok;
    }
    const QString command = args.takeFirst();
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
    printUsage();
    return CliExit::usage;
}
