#pragma once

#include "ImportWorkflow.h"

#include <QWidget>
#include <functional>

class Importer;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QTableView;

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
    // Says where the rejected rows went and offers to open that workbook.
    void rejectedRowsWritten(const QString& path) override;

    // How a written template or rejected-rows workbook is opened for the operator; tests
    // replace it. The default opens it with the desktop's application for the file.
    static void setTemplateOpener(std::function<bool(const QString&)> opener);

Q_SIGNALS:
    // A handler of this tab ended; the window finishes a close it had to hold back.
    void handlerFinished();

private:
    QPushButton* makeButton(const QString& action, const QString& caption, const QIcon& icon);
    QPushButton* button(TabButton button) const;
    template <typename Handler> void run(TabButton clicked, Handler handler);

    Importer& m_importer;
    ImportWorkflow m_workflow;
    QLineEdit* m_pathEdit = nullptr;
    QTableView* m_grid = nullptr;
    QPushButton* m_buscar = nullptr;
    QPushButton* m_plantilla = nullptr;
    QPushButton* m_verificar = nullptr;
    QPushButton* m_guardar = nullptr;
    QCheckBox* m_option = nullptr;
};
