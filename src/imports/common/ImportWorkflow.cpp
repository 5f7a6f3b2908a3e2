#include "ImportWorkflow.h"

#include "Bitacora.h"
#include "Messages.h"
#include "StagingTable.h"
#include "TrevasolError.h"

namespace {

const QString module = QStringLiteral("FUPrincipal");

// Counts a running handler for as long as it lives, whatever way it ends.
class RunningGuard
{
public:
    explicit RunningGuard(int& counter) : m_counter(counter) { ++m_counter; }
    ~RunningGuard() { --m_counter; }

private:
    int& m_counter;
};

// A tab without a text for this outcome shows nothing.
void say(const QString& text, int kind)
{
    if (!text.isEmpty())
        MSG_Simple(text, kind);
}

} // namespace

ImportWorkflow::ImportWorkflow(Importer& importer, TabControls& controls)
    : m_importer(importer), m_controls(controls)
{
}

QString ImportWorkflow::handlerName(const QString& action) const
{
    return QStringLiteral("BB") + action + m_importer.texts().suffix + QStringLiteral("Click");
}

HandlerResult ImportWorkflow::plantillaClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    RunningGuard running(m_running);
    m_controls.setButtonEnabled(TabButton::Plantilla, false);
    HandlerResult result = HandlerResult::Succeeded;
    try {
        const QString path = m_importer.writeTemplate();
        if (!path.isEmpty())
            m_controls.templateWritten(path);
    } catch (const TrevasolError& e) {
        // A template that cannot be written is reported; the program goes on.
        const QString text = QStringLiteral("No se pudo crear la plantilla: ") + e.className() +
                             QLatin1Char(' ') + e.message();
        MSG_Simple(text, 1);
        Bitacora(text, module, handlerName(QStringLiteral("Plantilla")));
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
    const TabTexts& texts = m_importer.texts();
    m_controls.setButtonEnabled(TabButton::Buscar, false);
    m_controls.setOptionEnabled(false);

    const QString chosen = m_controls.chooseWorkbook();
    if (chosen.isEmpty()) {
        m_controls.setButtonEnabled(TabButton::Buscar, true);
        return HandlerResult::Cancelled;
    }

    HandlerResult result = HandlerResult::Failed;
    try {
        m_controls.setPath(chosen);
        if (!m_importer.validateColumns(m_controls.path())) {
            MSG_Simple(QStringLiteral("El número de columnas no coinciden y/o los nombres son "
                                      "incorrectos. Revise su formato de Excel. "),
                       1);
            m_controls.setOptionEnabled(true);
        } else if (m_importer.load(m_controls.path())) {
            say(texts.loadSuccess, 3);
            if (texts.loadEnablesVerify)
                m_controls.setButtonEnabled(TabButton::Verificar, true);
            result = HandlerResult::Succeeded;
        } else {
            say(texts.loadFailure, 1);
            m_controls.setOptionEnabled(true);
        }
    } catch (const TrevasolError& e) {
        if (!texts.loadErrorSilent) {
            const QString text = fillErrorTemplate(texts.loadErrorText, e.className(), e.message());
            if (texts.loadErrorLogFirst)
                Bitacora(text, module, handlerName(QStringLiteral("Buscar")));
            MSG_Simple(text, 1);
            if (!texts.loadErrorLogFirst)
                Bitacora(text, module, handlerName(QStringLiteral("Buscar")));
        }
        m_controls.setOptionEnabled(true);
    }
    m_controls.setButtonEnabled(TabButton::Buscar, true);
    return result;
}

HandlerResult ImportWorkflow::verificarClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    RunningGuard running(m_running);
    const TabTexts& texts = m_importer.texts();
    try {
        m_controls.setButtonEnabled(TabButton::Verificar, false);
        m_importer.setOption(m_controls.isOptionChecked());
        m_importer.verify();
        say(texts.verifySuccess, 3);
        m_controls.setButtonEnabled(TabButton::Guardar, true);
        m_controls.setButtonEnabled(TabButton::Verificar, true);
        return HandlerResult::Succeeded;
    } catch (const TrevasolError& e) {
        Bitacora(fillErrorTemplate(texts.verifyErrorLog, e.className(), e.message()), module,
                 handlerName(QStringLiteral("Verificar")));
        MSG_Simple(fillErrorTemplate(texts.verifyErrorText, e.className(), e.message()), 1);
        m_controls.setButtonEnabled(TabButton::Verificar, true);
        return HandlerResult::Failed;
    }
}

HandlerResult ImportWorkflow::guardarClick()
{
    if (isRunning())
        return HandlerResult::Cancelled;
    RunningGuard running(m_running);
    const TabTexts& texts = m_importer.texts();
    try {
        m_controls.setButtonEnabled(TabButton::Guardar, false);
        const SaveOutcome outcome = m_importer.save();
        if (outcome.nothingStaged) {
            m_controls.setButtonEnabled(TabButton::Guardar, true);
            return HandlerResult::Failed;
        }
        say(texts.saveSuccess, 3);
        StagingTable& staging = m_importer.staging();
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
        return outcome.anyRefused() ? HandlerResult::SucceededWithRefusals
                                    : HandlerResult::Succeeded;
    } catch (const TrevasolError& e) {
        const QString procedure = texts.saveErrorProcedure.isEmpty()
                                      ? handlerName(QStringLiteral("Guardar"))
                                      : texts.saveErrorProcedure;
        Bitacora(fillErrorTemplate(texts.saveErrorLog, e.className(), e.message()), module,
                 procedure);
        MSG_Simple(fillErrorTemplate(texts.saveErrorText, e.className(), e.message()), 1);
        m_controls.setButtonEnabled(TabButton::Guardar, true);
        return HandlerResult::Failed;
    }
}
