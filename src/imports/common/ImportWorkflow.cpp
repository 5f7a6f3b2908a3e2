#include "ImportWorkflow.h"

#include "Bitacora.h"
#include "ErrorWording.h"
#include "ImportSession.h"
#include "JournaledStep.h"
#include "Messages.h"
#include "RejectedRowsWorkbook.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "StoreError.h"
#include "TrevasolError.h"

#include <new>
#include <stdexcept>

namespace {

const QString module = QStringLiteral("FUPrincipal");

// A step's error box keeps its fixed text; when another program kept the store past the wait
// limit, the reason (and what to do) follows it even where that text leaves the message out.
QString withWaitReason(const QString& shown, const TrevasolError& e)
{
    const auto* store = dynamic_cast<const StoreError*>(&e);
    if (!store || !store->waitEnded() || shown.contains(e.message()))
        return shown;
    return shown + QLatin1Char(' ') + e.message();
}

// Counts a running handler for as long as it lives, whatever way it ends.
class RunningGuard
{
public:
    explicit RunningGuard(int& counter) : m_counter(counter) { ++m_counter; }
    ~RunningGuard() { --m_counter; }

private:
    int& m_counter;
};

// A tab's error text as a box shows it: the operator's wording of the error, no class name
// (the log line keeps both).
QString screenText(QString text, const TrevasolError& error)
{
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
    return QStringLiteral("BB") + action + m_importer.texts().suffix + QStringLiteral("Click");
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
    rejections.markReported();
    if (rejections.rows().isEmpty()) {
        // Every row the file listed has been saved since: it would only mislead.
        m_rejectedUnwritten = false;
        if (!m_rejectedPath.isEmpty())
            setAsideRejected(std::exchange(m_rejectedPath, QString()), action);
        return;
    }
    try {
        ProgressStep step(QStringLiteral("Rechazados"));
        const RejectedRowsWorkbook workbook(rejections.inputPath(), m_importer.templateHeaders(),
                                            m_importer.secretColumns());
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
    const Rejections earlier = rejections;
    const QString earlierPath = m_rejectedPath;
    try {
        m_controls.setPath(chosen);
        if (!m_importer.validateColumns(m_controls.path())) {
            MSG_Simple(QStringLiteral("El número de columnas no coinciden y/o los nombres son "
                                      "incorrectos. Revise su formato de Excel. "),
                       1);
            m_controls.setOptionEnabled(true);
        } else {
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
        m_importer.staging().emptyDataSet();
        reportLoadError(OutOfMemoryError());
    }
    if (result == HandlerResult::Succeeded) {
        // The rejected rows of an earlier load of this input list rows that may no longer
        // exist: set aside, not left to mislead, and never deleted.
        m_rejectedUnwritten = false;
        if (m_chosenRejectedPath.isEmpty()) {
            for (const QString& path : RejectedRowsWorkbook::defaultPaths(m_controls.path()))
                setAsideRejected(path, QStringLiteral("Buscar"));
        }
        reportRejections(QStringLiteral("Buscar"));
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
    if (!texts.loadErrorSilent) {
        const QString text = screenText(texts.loadErrorText, e);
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
    RunningGuard running(m_running);
    ProgressStep step(QStringLiteral("Verificar"));
    const TabTexts& texts = m_importer.texts();
    HandlerResult result = HandlerResult::Failed;
    JournaledStep journaled(*this, QStringLiteral("Verificar"));
    try {
        m_controls.setButtonEnabled(TabButton::Verificar, false);
        m_importer.setOption(m_controls.isOptionChecked());
        m_importer.verify();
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
    RunningGuard running(m_running);
    ProgressStep step(QStringLiteral("Guardar"));
    const TabTexts& texts = m_importer.texts();
    const StoreConnection& connection = m_importer.session().FDCConexion;
    const int committedBefore = connection.recordsCommitted();
    forgetRetriedRows();
    HandlerResult result = HandlerResult::Failed;
    JournaledStep journaled(*this, QStringLiteral("Guardar"));
    try {
        m_controls.setButtonEnabled(TabButton::Guardar, false);
        StagingTable& staging = m_importer.staging();
        const SaveOutcome outcome = m_importer.save();
        if (StopRequest::isRequested())
            return stoppedSave(committedBefore);
        if (outcome.nothingStaged) {
            m_controls.setButtonEnabled(TabButton::Guardar, true);
            return HandlerResult::Failed;
        }
        journaled.succeeded(outcome.refused);
        say(texts.saveSuccess, 3);
        // Rows the store refused stay staged, in the operator's sight; saved rows have left.
        if (outcome.anyRefused())
            MSG_Simple(m_importer.refusedText(outcome), 1);
        else
            staging.emptyDataSet();
        m_controls.setButtonEnabled(TabButton::Guardar, true);
        if (texts.saveEnablesVerify)
            m_controls.setButtonEnabled(TabButton::Verificar, true);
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
        Bitacora(fillErrorTemplate(texts.saveErrorLog, e.className(), e.message()) + saved, module,
                 procedure);
        MSG_Simple(withWaitReason(screenText(texts.saveErrorText, e), e) + saved, 1);
        m_controls.setButtonEnabled(TabButton::Guardar, true);
    }
    reportRejections(QStringLiteral("Guardar"));
    return result;
}

void ImportWorkflow::forgetRetriedRows()
{
    // The rows a Guardar left staged are tried again: one saved now is no longer rejected.
    const StagingTable& staging = m_importer.staging();
    QSet<int> staged;
    for (int row = 0; row < staging.rowCount(); ++row)
        staged.insert(staging.sourceRowAt(row));
    m_importer.rejections().forget(ImportStep::Guardar, staged);
}
