#pragma once

#include <QList>
#include <QWidget>

class ImportSession;
class ImportTab;
class QLabel;
class QProgressBar;
class QStatusBar;
class QTabWidget;

// The main window (FPrincipal): nine import tabs in page order over the progress bar. It holds
// tabs, not import logic; the start-up sequence reads the store through the ImportSession.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    static const QString captionPrefix; // "Importar Datos OMX-AUTOSERVICIO "

    explicit MainWindow(ImportSession& session, QWidget* parent = nullptr);

    // The start-up sequence: caption, connection, initial button states, first tab, start-up
    // lists and staging tables. False when there is no connection: the program must end.
    bool FormCreate();

    ImportTab* tab(int page) const { return m_tabs.value(page); }
    QTabWidget* pages() const { return m_pages; }

    // How far the running Buscar, Verificar or Guardar has gone, in the status bar: "done de
    // total" and a bar. Total 0 hides it.
    void showProgress(qint64 done, qint64 total);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool anyHandlerRunning() const;
    void buildStatusBar(QWidget* parent);
    void FormClose();

    ImportSession& m_session;
    QTabWidget* m_pages = nullptr;  // pgcOpciones
    QProgressBar* m_bar = nullptr;  // pbBarra, never moved by an operation
    QStatusBar* m_status = nullptr; // shown only while a long step reports progress
    QLabel* m_progressText = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QList<ImportTab*> m_tabs;
    bool m_closePending = false;
    bool m_closed = false;
};
