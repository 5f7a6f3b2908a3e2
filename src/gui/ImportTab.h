#pragma once

#include "ImportWorkflow.h"

#include <QHash>
#include <QWidget>
#include <functional>

class Importer;
class QCheckBox;
class QDragEnterEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class StagingTableModel;

// One tab of the window, the same for the nine kinds: path edit and Buscar on top, the grid,
// Plantilla / Verificar / Guardar below. Its buttons run the shared ImportWorkflow.
class ImportTab : public QWidget, public TabControls
{
    Q_OBJECT

public:
    explicit ImportTab(Importer& importer, QWidget* parent = nullptr);

    ImportWorkflow& workflow() { return m_workflow; }
    const ImportWorkflow& workflow() const { return m_workflow; }

    // TabControls
    void setButtonEnabled(TabButton button, bool enabled) override;
    bool isButtonEnabled(TabButton button) const override;
    void setPath(const QString& path) override;
    QString path() const override;
    QString chooseWorkbook() override;
    void setOptionEnabled(bool enabled) override;
    bool isOptionChecked() const override;
    void templateWritten(const QString& path) override;
    // The summary line names the rejected rows' workbook and opens it on request: no box.
    void rejectedRowsWritten(const QString&) override {}
    void showSummary(const StepSummary& summary) override;

    // How a written template or rejected-rows workbook is opened for the operator; tests
    // replace it. The default opens it with the desktop's application for the file.
    static void setTemplateOpener(std::function<bool(const QString&)> opener);

    // Whether path names a workbook the tab can load (.xls, .xlsx, .ods).
    static bool isWorkbookFile(const QString& path);
    // Runs Buscar on path as if the operator had picked it in the open dialog (a dropped file).
    // False when Buscar cannot run now.
    bool searchDropped(const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

Q_SIGNALS:
    // A handler of this tab ended; the window finishes a close it had to hold back.
    void handlerFinished();

private:
    QPushButton* makeButton(const QString& action, const QString& caption, const QIcon& icon);
    QPushButton* button(TabButton button) const;
    static QString buttonName(TabButton button);
    void fitColumns();
    void showRowCount();
    // The widgets' states: the workflow's, but every button closed while a step runs.
    void applyButtonStates();
    void openRejected();
    template <typename Handler> void run(TabButton clicked, Handler handler);

    Importer& m_importer;
    ImportWorkflow m_workflow;
    QLineEdit* m_pathEdit = nullptr;
    QTableView* m_grid = nullptr;
    StagingTableModel* m_model = nullptr;
    QLineEdit* m_filter = nullptr;
    QLabel* m_rowCount = nullptr;
    QPushButton* m_buscar = nullptr;
    QPushButton* m_plantilla = nullptr;
    QPushButton* m_verificar = nullptr;
    QPushButton* m_guardar = nullptr;
    QCheckBox* m_option = nullptr;
    QCheckBox* m_simular = nullptr;
    QPushButton* m_detener = nullptr;
    QHash<QString, bool> m_enabled; // each button's state as the workflow set it
    bool m_stopAsked = false;
    QLabel* m_summary = nullptr;
    QPushButton* m_openRejected = nullptr;
    QString m_rejectedPath; // what "Abrir rechazados" opens
    QString m_dropped;      // the file a drop hands to Buscar in place of the open dialog
};
