#pragma once

#include "Importer.h"

#include <QString>

enum class TabButton
{
    Plantilla,
    Buscar,
    Verificar,
    Guardar
};

class TrevasolError;

// The widgets of one tab as the shared handlers see them. The window binds real buttons, the
// CLI keeps the states in memory, tests record them.
class TabControls
{
public:
    virtual ~TabControls() = default;
    virtual void setButtonEnabled(TabButton button, bool enabled) = 0;
    virtual bool isButtonEnabled(TabButton button) const = 0;
    virtual void setPath(const QString& path) = 0;
    virtual QString path() const = 0;
    // The open dialog: the chosen file, or an empty text when the operator cancels.
    virtual QString chooseWorkbook() = 0;
    // The tab's check box, where it has one ("Valida Clave SAT").
    virtual void setOptionEnabled(bool) {}
    virtual bool isOptionChecked() const { return false; }
    // Called with the written template; the window opens it for the operator.
    virtual void templateWritten(const QString&) {}
    // Called after a step's messages with the workbook of the rows it turned away. By default
    // one information message with its path; the window offers to open it.
    virtual void rejectedRowsWritten(const QString& path);
};

// What a handler ended with, for the CLI's exit status.
enum class HandlerResult
{
    Succeeded,
    Failed,
    Cancelled,
    SucceededWithRefusals,
    // The operator asked to stop (StopRequest): the step ended at a record boundary.
    Stopped
};

// The shared shape of the four button handlers: disable the button, run the tab's routine, show
// the tab's message, enable the others, log an error with the handler's name. Written once; the
// tabs differ only in their Importer and its TabTexts. While one handler of a tab lets events
// through, the tab's other buttons do nothing: a Buscar in the middle of a Guardar would swap
// the rows under the save.
class ImportWorkflow
{
public:
    ImportWorkflow(Importer& importer, TabControls& controls);

    HandlerResult plantillaClick();
    HandlerResult buscarClick();
    HandlerResult verificarClick();
    HandlerResult guardarClick();

    // "BB" + action + suffix + "Click", the procedure name of the handler's log lines.
    QString handlerName(const QString& action) const;
    // Whether a handler of this tab is running; the window refuses to close meanwhile.
    bool isRunning() const { return m_running > 0; }
    // After a Stopped Verificar or Guardar: how many staged rows it saved and how many remain,
    // as logged ("Se detuvo a peticion del usuario: N guardados, M pendientes.").
    const QString& stopReport() const { return m_stopReport; }

    Importer& importer() { return m_importer; }

    // Where the rejected rows go instead of "<input>_rechazados.xlsx" beside the input.
    void setRejectedRowsPath(const QString& path) { m_chosenRejectedPath = path; }
    // The rejected-rows workbook of the current input; empty while none was written.
    const QString& rejectedRowsPath() const { return m_rejectedPath; }
    // Whether the last attempt to write the rejected rows failed: they are in the log only.
    bool rejectedRowsUnwritten() const { return m_rejectedUnwritten; }
    // "Los renglones rechazados se escribieron en: " + path.
    static QString rejectedRowsText(const QString& path);

private:
    // The tab's load error: shown and logged as its texts say, the option enabled again.
    void reportLoadError(const TrevasolError& e);
    HandlerResult stopped(const QString& action, int saved);
    HandlerResult stoppedSave(int committedBefore);
    // After a step's own messages: rewrites the rejected-rows workbook when the step turned
    // rows away (or took back rows it had), and tells the operator where. A failure to write
    // it is reported and logged; the step's outcome stands. When every row it listed has been
    // saved since, the workbook is set aside.
    void reportRejections(const QString& action);
    // Renames an earlier rejected-rows workbook at path with its date, and logs it. A file the
    // operator may be editing is never deleted.
    void setAsideRejected(const QString& path, const QString& action);
    void forgetRetriedRows();

    Importer& m_importer;
    TabControls& m_controls;
    int m_running = 0;
    QString m_stopReport;
    QString m_chosenRejectedPath;
    QString m_rejectedPath;
    bool m_rejectedUnwritten = false;
};
