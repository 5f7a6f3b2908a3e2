/*
 * Runs the buttons of one import tab: write a template, load a workbook, verify the staged rows,
 * save them, or simulate the last two. Each handler refuses to start while another is running,
 * drives the Importer, turns errors into a box and a log line, and answers with a HandlerResult.
 * Loading starts a fresh StepSummary, to which verifying and saving then add, so the counts shown
 * cover the whole life of the loaded workbook. The importer's Rejections run alongside: after a
 * step, reportRejections writes them to a workbook if they changed. Simulation calls the real
 * handlers and afterwards puts back the rows, rejections, buttons and counts it found.
 */
#include "ImportWorkflow.h"

#include "Bitacora.h"
#include "ColumnLayout.h"
#include "ControlsDisabled.h"
#include "ErrorWording.h"
#include "ImportSession.h"
#include "JournaledStep.h"
#include "Messages.h"
#include "RejectedRowsWorkbook.h"
#include "SheetLoader.h"
#include "SimulationRun.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "StoreError.h"
#include "TrevasolError.h"

#include <new>
#include <optional>
#include <stdexcept>

namespace {

const QString module = QStringLiteral("FUPrincipal");

// A step's error box keeps its fixed text; when another program kept the store past the wait
// limit, the reason (and what to do) follows it even where that text leaves the message out.
QString withWaitReason(const QString& shown, const TrevasolError& e)
{
    // Only a StoreError knows whether a wait ended, and a text that already holds the message is
    // left alone so the reason is not shown twice.
    const auto* store = dynamic_cast<const StoreError*>(&e);
    if (!store || !store->waitEnded() || shown.contains(e.message()))
        return shown;
    return shown + QLatin1Char(' ') + e.message();
}

// Counts a running handler for as long as it lives, whatever way it ends.
class RunningGuard
{
public:
    // The count goes down in the destructor, so early returns and exceptions release the tab as
    // well.
    explicit RunningGuard(int& counter) : m_counter(counter) { ++m_counter; }
    ~RunningGuard() { --m_counter; }

private:
    int& m_counter;
};

// A tab's error text as a box shows it: the operator's wording of the error, no class name
// (the log line keeps both).
QString screenText(QString text, const TrevasolError& error)
{
    // The placeholder goes together with one neighbouring space: "Error %class: x" becomes "Error:
    // x", and a text that begins with "%class " loses it through the second token.
    for (const char* token : {" %class", "%class "})
        text.replace(QLatin1String(token), QString());
    return fillErrorTemplate(text, QString(), operatorText(error));
}

// A tab without a text for this outcome shows nothing.
void say(const QString& text, int kind)
{
    if (!text.isEmpty())
        MSG_Simple(text, kind);
}

} // namespace

void TabControls::rejectedRowsWritten(const QString& path)
{
    MSG_Simple(ImportWorkflow::rejectedRowsText(path), 3);
}

ImportWorkflow::ImportWorkflow(Importer& importer, TabControls& controls)
    : m_importer(importer), m_controls(controls)
{
}

QString ImportWorkflow::handlerName(const QString& action) const
{
    // For the action Guardar this gives "BBGuardar", then the tab's suffix, then "Click"; log
    // lines carry it as their procedure.
    return QStringLiteral("BB") + action + m_importer.texts().suffix + QStringLiteral("Click");
}

QString StepSummary::countsText() const
{
    // The four counts are shown even when they are 0; the notes below are added only when they
    // apply.
    QString text = QStringLiteral("%1 cargados, %2 quitados, %3 guardados, %4 rechazados por la "
                                  "base de datos")
                       .arg(loaded)
                       .arg(removed)
                       .arg(saved)
                       .arg(refused);
    if (unconverted > 0)
        text += QStringLiteral("; %1 renglones con celdas que no se pudieron convertir")
                    .arg(unconverted);
    if (stopped)
        text += QStringLiteral("; detenido a petición del usuario");
    if (simulated)
        text += QStringLiteral(" (simulación: no se guardó nada)");
    return text;
}

// Counts over the whole list of rejections, so callers take the figure before and after a step and
// use the difference.
int ImportWorkflow::rejectedAt(ImportStep step) const
{
    int count = 0;
    for (const RejectedRow& row : m_importer.rejections().rows())
        count += row.step == step ? 1 : 0;
    return count;
}

void ImportWorkflow::finishSummary(const QString& step)
{
    m_summary.step = step;
    m_summary.simulated = m_importer.session().FDCConexion.isSimulation();
    // With no rejected rows the path is left out, so the summary does not point at a workbook that
    // has nothing to say about the staged rows.
    m_summary.rejectedPath = m_importer.rejections().rows().isEmpty() ? QString() : m_rejectedPath;
    m_controls.showSummary(m_summary);
}

QString ImportWorkflow::rejectedRowsText(const QString& path)
{
    return QStringLiteral("Los renglones rechazados se escribieron en: ") + path;
}

void ImportWorkflow::reportRejections(const QString& action)
{
    Rejections& rejections = m_importer.rejections();
    if (!rejections.changedSinceReport() || rejections.inputPath().isEmpty())
        return;
    // Marked before the write is tried, so a workbook that cannot be written brings one error box,
    // not another at each later step that rejects nothing new.
    rejections.markReported();
    if (rejections.rows().isEmpty()) {
        // Every row the file listed has been saved since: it would only mislead.
        m_rejectedUnwritten = false;
        // exchange empties the member while handing over the old path, so later summaries no
        // longer name the workbook being set aside.
        if (!m_rejectedPath.isEmpty())
            setAsideRejected(std::exchange(m_rejectedPath, QString()), action);
        return;
    }
    try {
        ProgressStep step(QStringLiteral("Rechazados"));
        const RejectedRowsWorkbook workbook(rejections.inputPath(), m_importer.templateHeaders(),
                                            m_importer.secretColumns());
        // write answers with the path it used, which is the one shown and later set aside. If it
        // throws, m_rejectedPath keeps its earlier value, and m_rejectedUnwritten tells that this
        // value does not belong to the current rejections.
        m_rejectedPath = workbook.write(rejections.rows(), m_chosenRejectedPath);
        m_rejectedUnwritten = false;
    } catch (const TrevasolError& e) {
        m_rejectedUnwritten = true;
        const QString text = QStringLiteral("No se pudieron escribir los renglones rechazados: ");
        MSG_Simple(text + operatorText(e), 1);
        Bitacora(text + e.className() + QLatin1Char(' ') + e.message(), module,
                 handlerName(action));
        return;
    }
    m_controls.rejectedRowsWritten(m_rejectedPath);
}

void ImportWorkflow::setAsideRejected(const QString& path, const QString& action)
{
    try {
        const QString older = RejectedRowsWorkbook::setAside(path);
        // An empty answer means that nothing was renamed, so there is nothing to log.
        if (!older.isEmpty()) {
            Bitacora(QStringLiteral("El libro de renglones rechazados anterior %1 se renombro a %2")
                         .arg(path, older),
                     module, handlerName(action));
        }
    } catch (const TrevasolError& e) {
        // It stays where it is; the next write replaces it.
        Bitacora(e.message(), module, handlerName(action));
    }
}

HandlerResult ImportWorkflow::plantillaClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    RunningGuard running(m_running);
    ProgressStep step(QStringLiteral("Plantilla"));
    m_controls.setButtonEnabled(TabButton::Plantilla, false);
    HandlerResult result = HandlerResult::Succeeded;
    try {
        const QString path = m_importer.writeTemplate();
        // An empty path is not an error: the handler still succeeds, but no template is announced.
        if (!path.isEmpty())
            m_controls.templateWritten(path);
    } catch (const TrevasolError& e) {
        // A template that cannot be written is reported; the program goes on.
        const QString text = QStringLiteral("No se pudo crear la plantilla: ");
        MSG_Simple(text + operatorText(e), 1);
        Bitacora(text + e.className() + QLatin1Char(' ') + e.message(), module,
                 handlerName(QStringLiteral("Plantilla")));
        result = HandlerResult::Failed;
    }
    m_controls.setButtonEnabled(TabButton::Plantilla, true);
    return result;
}

HandlerResult ImportWorkflow::buscarClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    RunningGuard running(m_running);
    ProgressStep step(QStringLiteral("Buscar"));
    const TabTexts& texts = m_importer.texts();
    m_controls.setButtonEnabled(TabButton::Buscar, false);
    m_controls.setOptionEnabled(false);

    const QString chosen = m_controls.chooseWorkbook();
    if (chosen.isEmpty()) {
        m_controls.setButtonEnabled(TabButton::Buscar, true);
        return HandlerResult::Cancelled;
    }

    HandlerResult result = HandlerResult::Failed;
    // A load that fails leaves the staged rows as they were, and with them their input's
    // rejected rows.
    Rejections& rejections = m_importer.rejections();
    // A copy, not a reference, because startAfresh and the load change the importer's own object;
    // the failing paths below assign it back.
    const Rejections earlier = rejections;
    const QString earlierPath = m_rejectedPath;
    try {
        m_controls.setPath(chosen);
        if (!m_importer.validateColumns(m_controls.path())) {
            QString text = QStringLiteral("El número de columnas no coinciden y/o los nombres "
                                          "son incorrectos. Revise su formato de Excel. ");
            const Layout::ColumnCheck counts = Layout::lastColumnCheck();
            // lastColumnCheck keeps the result of the latest check, so its figures are quoted only
            // when they belong to this workbook.
            if (counts.path == m_controls.path())
                text += QStringLiteral("Se esperaban %1 columnas; el libro tiene %2.")
                            .arg(counts.expected)
                            .arg(counts.found);
            MSG_Simple(text, 1);
            m_controls.setOptionEnabled(true);
        } else {
            // The earlier rejections are dropped only after the columns match, and before load,
            // which records its own against the new path.
            rejections.startAfresh(m_controls.path());
            m_rejectedPath.clear();
            if (m_importer.load(m_controls.path())) {
                say(texts.loadSuccess, 3);
                if (texts.loadEnablesVerify)
                    m_controls.setButtonEnabled(TabButton::Verificar, true);
                result = HandlerResult::Succeeded;
            } else {
                say(texts.loadFailure, 1);
                m_controls.setOptionEnabled(true);
            }
        }
    } catch (const TrevasolError& e) {
        reportLoadError(e);
    } catch (const std::bad_alloc&) {
        // Past the readers' limits a machine short of memory can still fail while staging:
        // the tab's load error, with nothing half-loaded left behind.
        m_importer.staging().emptyDataSet();
        reportLoadError(OutOfMemoryError());
    } catch (const std::length_error&) {
        // A container asked to grow past its maximum size throws length_error instead of
        // bad_alloc; the operator sees the same out-of-memory error for both.
        m_importer.staging().emptyDataSet();
        reportLoadError(OutOfMemoryError());
    }
    if (result == HandlerResult::Succeeded) {
        // The rejected rows of an earlier load of this input list rows that may no longer
        // exist: set aside, not left to mislead, and never deleted.
        m_rejectedUnwritten = false;
        // Setting aside comes before reportRejections, which may write to one of these same paths;
        // the other way round, the new workbook would be the one renamed. A path chosen for the
        // rejected rows skips this step.
        if (m_chosenRejectedPath.isEmpty()) {
            for (const QString& path : RejectedRowsWorkbook::defaultPaths(m_controls.path()))
                setAsideRejected(path, QStringLiteral("Buscar"));
        }
        reportRejections(QStringLiteral("Buscar"));
        // A new load restarts the counts. Rows left out while loading are at this point the only
        // rejections, so their number is the first value of removed.
        m_summary = StepSummary();
        m_summary.loaded = m_importer.staging().rowCount();
        m_summary.removed = rejections.rows().size();
        finishSummary(QStringLiteral("Buscar"));
    } else if (rejections.inputPath() == m_controls.path() && rejections.changedSinceReport() &&
               !rejections.rows().isEmpty()) {
        // Cells that stopped the load go back to the operator all at once; the staged rows
        // keep their own rejected rows.
        reportRejections(QStringLiteral("Buscar"));
        // A separate summary is shown because m_summary still describes the rows that were staged
        // before this attempt.
        StepSummary failed;
        failed.step = QStringLiteral("Buscar");
        failed.unconverted = rejections.rows().size();
        failed.simulated = m_importer.session().FDCConexion.isSimulation();
        failed.rejectedPath = m_rejectedUnwritten ? QString() : m_rejectedPath;
        m_controls.showSummary(failed);
        // Restored after the report, which needs the failed load's rows; from here the rejections
        // match the staged rows again.
        rejections = earlier;
        m_rejectedPath = earlierPath;
    } else {
        rejections = earlier;
        m_rejectedPath = earlierPath;
    }
    m_controls.setButtonEnabled(TabButton::Buscar, true);
    return result;
}

void ImportWorkflow::reportLoadError(const TrevasolError& e)
{
    const TabTexts& texts = m_importer.texts();
    // A silent tab gets neither box nor log line, but its option is enabled again all the same.
    if (!texts.loadErrorSilent) {
        const QString text = screenText(texts.loadErrorText, e);
        // The log keeps the class name and the full message, and falls back to the box's text when
        // the tab has no wording of its own for the log.
        const QString logText = fillErrorTemplate(texts.loadErrorLog.isEmpty() ? texts.loadErrorText
                                                                               : texts.loadErrorLog,
                                                  e.className(), e.message());
        if (texts.loadErrorLogFirst)
            Bitacora(logText, module, handlerName(QStringLiteral("Buscar")));
        MSG_Simple(text, 1);
        if (!texts.loadErrorLogFirst)
            Bitacora(logText, module, handlerName(QStringLiteral("Buscar")));
    }
    m_controls.setOptionEnabled(true);
}

HandlerResult ImportWorkflow::verificarClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    const int before = rejectedAt(ImportStep::Verificar);
    const HandlerResult result = runVerificar();
    // Only what this run rejected is added: with 2 rejections before and 5 after, removed grows by
    // 3. Verifying again therefore does not count the first 2 twice.
    m_summary.removed += rejectedAt(ImportStep::Verificar) - before;
    m_summary.stopped = result == HandlerResult::Stopped;
    finishSummary(QStringLiteral("Verificar"));
    return result;
}

HandlerResult ImportWorkflow::runVerificar()
{
    RunningGuard running(m_running);
    ProgressStep step(QStringLiteral("Verificar"));
    const TabTexts& texts = m_importer.texts();
    HandlerResult result = HandlerResult::Failed;
    JournaledStep journaled(*this, QStringLiteral("Verificar"));
    try {
        m_controls.setButtonEnabled(TabButton::Verificar, false);
        // The option is handed over before verify() so that the run uses what is ticked now, not
        // what was ticked at load time.
        m_importer.setOption(m_controls.isOptionChecked());
        m_importer.verify();
        // verify() can return normally after cutting its work short, so the stop is tested before
        // success is declared. Guardar is not enabled, because part of the rows may be unchecked.
        if (StopRequest::isRequested()) {
            m_controls.setButtonEnabled(TabButton::Verificar, true);
            result = stopped(QStringLiteral("Verificar"), 0);
            reportRejections(QStringLiteral("Verificar"));
            return result;
        }
        journaled.succeeded(0);
        say(texts.verifySuccess, 3);
        m_controls.setButtonEnabled(TabButton::Guardar, true);
        m_controls.setButtonEnabled(TabButton::Verificar, true);
        result = HandlerResult::Succeeded;
    } catch (const TrevasolError& e) {
        if (StopRequest::isRequested()) {
            // A stop that ended a wait for another program.
            m_controls.setButtonEnabled(TabButton::Verificar, true);
            result = stopped(QStringLiteral("Verificar"), 0);
            reportRejections(QStringLiteral("Verificar"));
            return result;
        }
        Bitacora(fillErrorTemplate(texts.verifyErrorLog, e.className(), e.message()), module,
                 handlerName(QStringLiteral("Verificar")));
        // The box leaves the class name out and adds the reason for an ended wait, while the log
        // line above keeps both class and message.
        MSG_Simple(withWaitReason(screenText(texts.verifyErrorText, e), e), 1);
        m_controls.setButtonEnabled(TabButton::Verificar, true);
    }
    // Rows removed before an error are gone from the grid too: they go back all the same.
    reportRejections(QStringLiteral("Verificar"));
    return result;
}

HandlerResult ImportWorkflow::stopped(const QString& action, int saved)
{
    // No box: the window is closing, or the CLI prints the report and ends.
    m_stopReport = QStringLiteral("Se detuvo a peticion del usuario: %1 guardados, %2 pendientes.")
                       .arg(saved)
                       .arg(m_importer.staging().rowCount());
    Bitacora(m_stopReport, module, handlerName(action));
    return HandlerResult::Stopped;
}

HandlerResult ImportWorkflow::stoppedSave(int committedBefore)
{
    // The rows not reached stay staged for the next Guardar; rows dropped as stored already
    // were not saved by this run and do not count.
    m_controls.setButtonEnabled(TabButton::Guardar, true);
    // recordsCommitted keeps counting for the connection, so the run's share is a difference: 120
    // before and 150 now means 30 saved.
    const HandlerResult result =
        stopped(QStringLiteral("Guardar"),
                m_importer.session().FDCConexion.recordsCommitted() - committedBefore);
    reportRejections(QStringLiteral("Guardar"));
    return result;
}

HandlerResult ImportWorkflow::guardarClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    // This must come before rejectedBefore is read. Otherwise a row refused last time and refused
    // again now would not raise the count, and would pass for a saved one.
    forgetRetriedRows();
    const int stagedBefore = m_importer.staging().rowCount();
    const int rejectedBefore = rejectedAt(ImportStep::Guardar);
    const int committedBefore = m_importer.session().FDCConexion.recordsCommitted();
    // -1 means that the save did not run to its end. runGuardar replaces it with a row count only
    // after save() has finished, and below just the sign matters.
    m_stagedAfterSave = -1;
    const HandlerResult result = runGuardar();
    // A save that ran to its end took every staged row: saved, turned away as stored already,
    // or refused (those stay staged, with their reason). One that stopped or failed saved the
    // records it committed.
    int refused = 0;
    const StagingTable& staging = m_importer.staging();
    for (int row = 0; row < staging.rowCount(); ++row)
        refused += staging.reasonAt(row).isEmpty() ? 0 : 1;
    const int turnedAway = rejectedAt(ImportStep::Guardar) - rejectedBefore;
    // Traced for 10 staged rows of which 1 is refused and 1 found stored already: turnedAway is 2,
    // so saved is 10 - 2 = 8, and removed grows by 2 - 1 = 1. A save that stopped or failed did
    // not reach all its rows, so the committed records are counted instead.
    const int saved = m_stagedAfterSave >= 0
                          ? stagedBefore - turnedAway
                          : m_importer.session().FDCConexion.recordsCommitted() - committedBefore;
    m_summary.saved += std::max(0, saved);
    m_summary.removed += std::max(0, turnedAway - refused);
    // Replaced, not added to, unlike the two counts above: refused rows stay staged and are
    // counted afresh after each save.
    m_summary.refused = refused;
    m_summary.stopped = result == HandlerResult::Stopped;
    finishSummary(QStringLiteral("Guardar"));
    return result;
}

HandlerResult ImportWorkflow::runGuardar()
{
    RunningGuard running(m_running);
    ProgressStep step(QStringLiteral("Guardar"));
    const TabTexts& texts = m_importer.texts();
    const StoreConnection& connection = m_importer.session().FDCConexion;
    const int committedBefore = connection.recordsCommitted();
    HandlerResult result = HandlerResult::Failed;
    JournaledStep journaled(*this, QStringLiteral("Guardar"));
    try {
        m_controls.setButtonEnabled(TabButton::Guardar, false);
        StagingTable& staging = m_importer.staging();
        const SaveOutcome outcome = m_importer.save();
        // The stop is tested before the outcome is read, because a save cut short has rows it
        // never reached and must not be reported as complete.
        if (StopRequest::isRequested())
            return stoppedSave(committedBefore);
        // With nothing staged no box is shown and no success is journaled; the button comes back
        // and the result is Failed.
        if (outcome.nothingStaged) {
            m_controls.setButtonEnabled(TabButton::Guardar, true);
            return HandlerResult::Failed;
        }
        journaled.succeeded(outcome.refused);
        say(texts.saveSuccess, 3);
        // Read before emptyDataSet below; the value tells guardarClick that the save ran to its
        // end.
        m_stagedAfterSave = staging.rowCount();
        // Rows the store refused stay staged, in the operator's sight; saved rows have left.
        if (outcome.anyRefused())
            MSG_Simple(m_importer.refusedText(outcome), 1);
        else
            staging.emptyDataSet();
        m_controls.setButtonEnabled(TabButton::Guardar, true);
        if (texts.saveEnablesVerify)
            m_controls.setButtonEnabled(TabButton::Verificar, true);
        // The path is cleared only when no row is left. With refused rows still in the table it
        // stays, since they came from that workbook.
        if (staging.isEmpty())
            m_controls.setPath(QString());
        result =
            outcome.anyRefused() ? HandlerResult::SucceededWithRefusals : HandlerResult::Succeeded;
    } catch (const TrevasolError& e) {
        // A stop that ended a wait for another program ends the save as any stop does.
        if (StopRequest::isRequested())
            return stoppedSave(committedBefore);
        const QString procedure = texts.saveErrorProcedure.isEmpty()
                                      ? handlerName(QStringLiteral("Guardar"))
                                      : texts.saveErrorProcedure;
        // The open group was rolled back: what was saved is whole, the rest is still staged.
        const QString saved = QStringLiteral(" Se guardaron %1 registros antes del error; los "
                                             "demas siguen en la tabla.")
                                  .arg(connection.recordsCommitted() - committedBefore);
        // The saved count goes into both the log and the box, so the operator knows that running
        // Guardar again takes up only the remaining rows.
        Bitacora(fillErrorTemplate(texts.saveErrorLog, e.className(), e.message()) + saved, module,
                 procedure);
        MSG_Simple(withWaitReason(screenText(texts.saveErrorText, e), e) + saved, 1);
        m_controls.setButtonEnabled(TabButton::Guardar, true);
    }
    // Reached after a finished save and after an error; a stop has reported its rejections in
    // stoppedSave already.
    reportRejections(QStringLiteral("Guardar"));
    return result;
}

namespace {

// Every row of from appended to to (the same fields), with its workbook row and reason.
void copyRows(const StagingTable& from, StagingTable& to)
{
    // Values are copied by field index, so both tables need the same fields in the same order;
    // simulateClick ensures it with copyFields.
    for (int row = 0; row < from.rowCount(); ++row) {
        to.append();
        to.setSourceRow(from.sourceRowAt(row));
        for (int field = 0; field < from.fieldCount(); ++field) {
            const QVariant value = from.valueAt(row, field);
            switch (from.fields().at(field).type) {
            case FieldType::Text:
                to.setText(field, value.toString());
                break;
            case FieldType::Float:
                to.setNumber(field, value.toDouble());
                break;
            case FieldType::Integer:
                to.setInteger(field, value.toInt());
                break;
            }
        }
        // The reason is set before post(), while the appended row is still being filled in.
        if (const QString reason = from.reasonAt(row); !reason.isEmpty())
            to.setReason(reason);
        to.post();
    }
}

} // namespace

HandlerResult ImportWorkflow::simulateClick(bool save)
{
    if (isRunning())
        return HandlerResult::Cancelled;
    StagingTable& staging = m_importer.staging();
    // A full copy of the rows is needed because the simulated steps work on the real staging table
    // and remove or mark rows there.
    StagingTable kept(staging.name());
    SheetLoader::copyFields(staging, kept);
    copyRows(staging, kept);
    const Rejections keptRejections = m_importer.rejections();
    const QString keptPath = m_controls.path();
    const QString keptRejectedPath = m_rejectedPath;
    const QString keptChosenPath = m_chosenRejectedPath;
    const bool verifyOn = m_controls.isButtonEnabled(TabButton::Verificar);
    const bool saveOn = m_controls.isButtonEnabled(TabButton::Guardar);
    const StepSummary keptSummary = m_summary;

    HandlerResult result = HandlerResult::Failed;
    {
        // optional lets the constructor's failure be caught here while the run itself lives on to
        // the end of the block, covering both steps. On failure nothing has been changed yet, so
        // there is nothing to put back.
        std::optional<SimulationRun> run;
        try {
            run.emplace(m_importer.session().FDCConexion);
        } catch (const TrevasolError& e) {
            MSG_Simple(QStringLiteral("No se pudo iniciar la simulación: ") + operatorText(e), 1);
            return HandlerResult::Failed;
        }
        if (m_chosenRejectedPath.isEmpty() && !keptRejections.inputPath().isEmpty()) {
            QString path = RejectedRowsWorkbook::pathBeside(keptRejections.inputPath());
            // The suffix goes before the last five characters: a path ending in "datos.xlsx"
            // becomes "datos_simulacion.xlsx". The simulated rejections thus get a workbook of
            // their own and leave the real one alone.
            m_chosenRejectedPath = path.insert(path.size() - 5, QStringLiteral("_simulacion"));
        }
        // A tab without a verify step counts as verified. The save follows only a plain success,
        // so a stopped or failed verification ends the simulation there.
        result = m_importer.hasVerify() ? verificarClick() : HandlerResult::Succeeded;
        if (save && result == HandlerResult::Succeeded)
            result = guardarClick();
    }
    // Taken before m_summary is restored. The flag is set by hand because, without a verify step
    // or a save, no handler ran to fill it in.
    StepSummary simulated = m_summary;
    simulated.simulated = true;

    {
        ControlsDisabled quiet(staging);
        staging.takeRowsFrom(kept);
    }
    // The handlers may have cleared the path, switched buttons and recorded rejections; the values
    // kept at the start undo this once the run is over.
    m_importer.rejections() = keptRejections;
    m_rejectedPath = keptRejectedPath;
    m_chosenRejectedPath = keptChosenPath;
    m_controls.setPath(keptPath);
    m_controls.setButtonEnabled(TabButton::Verificar, verifyOn);
    m_controls.setButtonEnabled(TabButton::Guardar, saveOn);
    m_summary = keptSummary;
    // The operator sees the simulated counts, while m_summary is back to the real ones, so the
    // next real step adds to those.
    m_controls.showSummary(simulated);
    return result;
}

void ImportWorkflow::forgetRetriedRows()
{
    // The rows a Guardar left staged are tried again: one saved now is no longer rejected.
    const StagingTable& staging = m_importer.staging();
    // Rows are matched by their number in the workbook. If rows 5 and 9 were rejected by an
    // earlier save and only 5 is still staged, 5 is forgotten, while 9, which left the table,
    // stays listed.
    QSet<int> staged;
    for (int row = 0; row < staging.rowCount(); ++row)
        staged.insert(staging.sourceRowAt(row));
    m_importer.rejections().forget(ImportStep::Guardar, staged);
}
