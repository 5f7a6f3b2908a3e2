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

// What the steps on the tab's current input came to: the line under the grid, and the CLI's
// last line. Counts add up from the Buscar that loaded the input; refused is the last Guardar's.
struct StepSummary
{
    QString step; // "Buscar", "Verificar", "Guardar"; empty before the first
    int loaded = 0;
    int removed = 0; // turned away by Buscar, Verificar or Guardar (not refused by the store)
    int saved = 0;
    int refused = 0;     // refused by the store, still staged
    int unconverted = 0; // cells that stopped the load
    bool simulated = false;
    bool stopped = false;
    QString rejectedPath; // the rejected-rows workbook of these rows; empty for none

    // "120 cargados, 3 quitados, 115 guardados, 2 rechazados por la base de datos", then what
    // marks the run (a simulation, a stop, cells that stopped the load).
    QString countsText() const;
};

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
    // one information message with its path.
    virtual void rejectedRowsWritten(const QString& path);
    // Called at the end of Buscar, Verificar and Guardar with what they came to.
    virtual void showSummary(const StepSummary&) {}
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

    // Verificar (where the tab has one) and, with save, Guardar after it, as a dry run: in one
    // transaction rolled back at the end, the boxes and log lines marked, the rejected rows in a
    // workbook of their own ("<input>_rechazados_simulacion.xlsx"). The staged rows, their
    // rejections, the path and the buttons are then put back as they were; the summary says
    // it was a simulation.
    HandlerResult simulateClick(bool save);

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
    // What the steps on the current input came to so far.
    const StepSummary& summary() const { return m_summary; }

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
    HandlerResult runVerificar();
    HandlerResult runGuardar();
    // Rows the rejections hold for step.
    int rejectedAt(ImportStep step) const;
    // Ends a step's summary: its name, the rejected-rows workbook, and the tab told.
    void finishSummary(const QString& step);

    Importer& m_importer;
    TabControls& m_controls;
    int m_running = 0;
    QString m_stopReport;
    QString m_chosenRejectedPath;
    QString m_rejectedPath;
    bool m_rejectedUnwritten = false;
    StepSummary m_summary;
    int m_stagedAfterSave = -1; // rows still staged when the save routine returned; -1: it did not
};
