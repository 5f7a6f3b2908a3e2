/*
 * Lists or prunes the import journal and undoes one import, in both cases over a session started
 * by startSession. Usage errors in the arguments are settled before the session is built, and once
 * it has started the return paths go through FormClose. The listing goes to standard output and
 * the notices to standard error, so the listing can be piped by itself. An undo loads its journal
 * entry first, says what it is about to do, runs, and then reports the rows it kept.
 */
#include "Bitacora.h"
#include "CliCommands.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "StopRequest.h"
#include "StopSignals.h"
#include "TrevasolError.h"
#include "UndoRun.h"
#include "VisibleText.h"

#include <QDate>
#include <QTextStream>
#include <cstdio>

namespace {

const QString kModule = QStringLiteral("Trevasol");

// The line end is added after the escaping, so it stays a real line break whatever the text holds.
void sayLine(const QString& text)
{
    std::fprintf(stderr, "%s\n", VisibleText::escaped(text).toLocal8Bit().constData());
}

} // namespace

int runHistorial(const QStringList& args)
{
    const QString forgetOption = QStringLiteral("--olvidar-antes");
    const CommandArguments parsed = parseCommandArguments(args, {}, {forgetOption});
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (!parsed.words.isEmpty())
        return usageError(QStringLiteral("historial no lleva mas argumentos que --olvidar-antes"));
    QDate day;
    if (parsed.values.contains(forgetOption)) {
        // The date must exist, not just fit the pattern: 2024-02-30 is refused. Past this block a
        // valid day means forget and an invalid one means list.
        day = QDate::fromString(parsed.values.value(forgetOption), Qt::ISODate);
        if (!day.isValid())
            return usageError(QStringLiteral("--olvidar-antes necesita una fecha AAAA-MM-DD"));
    }
    ImportSession session;
    // Forgetting deletes the journal's rows of many imports at once.
    session.FDCConexion.setSaveCache(day.isValid());
    if (const int status = startSession(session))
        return status;
    int status = CliExit::ok;
    try {
        ImportJournal& journal = session.FDCConexion.journal();
        if (day.isValid()) {
            const int forgotten = journal.forgetBefore(day);
            const QString text =
                QStringLiteral("Se olvidaron %1 importaciónes anteriores al %2; ya no se pueden "
                               "deshacer.")
                    .arg(forgotten)
                    .arg(day.toString(Qt::ISODate));
            sayLine(text);
            Bitacora(text, kModule, QStringLiteral("Historial"));
        } else {
            // Local to this branch, so its buffer is flushed when it goes out of scope, before
            // FormClose.
            QTextStream out(stdout);
            for (const JournalImport& entry : journal.list()) {
                QStringList escaped;
                for (const QString& field : entry.fields())
                    escaped << VisibleText::escaped(field);
                out << escaped.join(QLatin1Char('\t')) << '\n';
            }
        }
    } catch (const TrevasolError& e) {
        printError(e);
        // No return here: a failure falls through to FormClose like a success.
        status = CliExit::failed;
    }
    session.FormClose();
    return status;
}

int runDeshacer(const QStringList& args)
{
    const QString simulateFlag = QStringLiteral("--simular");
    const CommandArguments parsed = parseCommandArguments(args, {simulateFlag});
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    bool numeric = false;
    // With no word or several, toInt is not called and numeric stays false. "12" gives 12, "abc"
    // or a number too large for an int leaves numeric false, and "0" is stopped by the id check.
    const int id = parsed.words.size() == 1 ? parsed.words.first().toInt(&numeric) : 0;
    if (!numeric || id <= 0)
        return usageError(QStringLiteral("deshacer necesita el ID de una importación"));
    const bool simulate = parsed.flags.contains(simulateFlag);

    ImportSession session;
    if (const int status = startSession(session))
        return status;
    StoreConnection& connection = session.FDCConexion;
    UndoRun undo(connection, id);
    // The order matters: the simulation ends while the session is still open, and the log prefix
    // is cleared last, so lines logged during the closing still carry it.
    auto finish = [&](int status) {
        if (simulate)
            connection.endSimulation();
        session.FormClose();
        ActivityLog::setTextPrefix(QString());
        return status;
    };
    try {
        switch (undo.undo().load()) {
        case ImportUndo::Status::Unknown:
            sayLine(QStringLiteral("No hay en el historial una importación %1 que se pueda "
                                   "deshacer.")
                        .arg(id));
            return finish(CliExit::usage);
        case ImportUndo::Status::NothingLeft:
            sayLine(QStringLiteral("La importación %1 ya se deshizo por completo.").arg(id));
            return finish(CliExit::usage);
        case ImportUndo::Status::Ready:
            break;
        }
        const JournalImport& entry = undo.undo().entry();
        sayLine(QStringLiteral("Deshacer la importación %1 (%2, %3): %4")
                    .arg(id)
                    .arg(entry.shownKind(), entry.file,
                         ImportUndo::describe(undo.undo().countsPerTable())));
        // Begun after the load and the description but before run(), so the undo's own work falls
        // inside the simulation.
        if (simulate) {
            connection.beginSimulation();
            ActivityLog::setTextPrefix(QStringLiteral("[SIMULACION] "));
        }
        // Lives until the end of the try block, so it covers run() and is gone before the results
        // are printed.
        StopSignals::StoppableStep stoppable;
        undo.run();
    } catch (const TrevasolError& e) {
        printError(e);
        return finish(CliExit::failed);
    }
    // A dry run says so in what it prints, as in its log lines.
    const QString marker = simulate ? QStringLiteral("[SIMULACION] ") : QString();
    for (const KeptRow& row : undo.undo().kept())
        sayLine(marker + QStringLiteral("Se conserva: ") + UndoRun::describe(row));
    if (!undo.keptWorkbook().isEmpty())
        sayLine(QStringLiteral("Las filas conservadas se escribieron en: ") + undo.keptWorkbook());
    sayLine(marker + undo.summary());
    // Checked before the kept rows decide the status: an undo stopped by SIGINT (2) ends with 130
    // even if it also kept rows, not with 4.
    if (undo.undo().stopped()) {
        sayLine(QStringLiteral("Se detuvo a peticion del usuario; otro deshacer de la "
                               "importación %1 termina lo que falta.")
                    .arg(id));
        return finish(CliExit::signalBase + StopRequest::signal());
    }
    return finish(undo.undo().kept().isEmpty() ? CliExit::ok : CliExit::refused);
}
