#pragma once

#include <QHash>
#include <QStringList>
#include <cstdio>

class ImportSession;
class Importer;

// Exit statuses of trevasol-cli.
namespace CliExit {
constexpr int ok = 0;
constexpr int failed = 1; // a step did not report success, or a file could not be read
constexpr int usage = 2;
constexpr int noConnection = 3;
constexpr int refused = 4;       // Guardar ended but the store refused some rows
constexpr int logNotWritten = 5; // everything else went well, but a log entry was lost
// The rejected-rows workbook could not be written: the rows turned away are in the log only.
constexpr int rejectedNotWritten = 6;
// Stopped by a signal at a record boundary: 128 + the signal, as a shell reports it (130
// SIGINT, 143 SIGTERM).
constexpr int signalBase = 128;
} // namespace CliExit

// One command each; args are what follows the command word. --carpeta is already applied.
int runDemo(const QStringList& args);
int runEstado(const QStringList& args);
int runHoja(const QStringList& args);
int runPlantilla(const QStringList& args);
int runImportar(const QStringList& args);
int runHistorial(const QStringList& args);
int runDeshacer(const QStringList& args);

// Connects and prepares the session as the window's start-up does; the exit status when it
// cannot (after the way out, when no store is configured yet), 0 when it can.
int startSession(ImportSession& session);

// The usage text; on standard output when asked for with --help.
void printUsage(std::FILE* to = stderr);

class TrevasolError;

// "<class name>: <message>" on standard error, its control characters escaped as the log does.
void printError(const TrevasolError& error);

// "trevasol-cli: <text>" and where to read more, on standard error; CliExit::usage.
int usageError(const QString& text);

// A command's arguments: its flags, its options with a value and its other words. "--" ends the
// options; what follows it is words, however it starts.
struct CommandArguments
{
    QStringList flags;
    QHash<QString, QString> values;
    QStringList words;
    QString error; // the usage error, empty when the arguments are well formed
};
CommandArguments parseCommandArguments(const QStringList& args, const QStringList& flags = {},
                                       const QStringList& valued = {});

// The importer of a kind, told without regard to case; nullptr, with the usage error (the kinds
// and the nearest to what was typed) in error, for an unknown one.
Importer* findKind(const ImportSession& session, const QString& kind, QString& error);
