#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QWidget>

class ImportSession;
class ImportTab;
class QProgressBar;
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

    // How far the running Buscar, Verificar or Guardar has gone, in pbBarra: its tab, the
    // step, "done de total" and, once it can be told, the time left. Total 0 empties the bar.
    void showProgress(const QString& step, qint64 done, qint64 total);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool anyHandlerRunning() const;
    // Whether the operator lets the window close: asked while a step runs and while rows are
    // staged that were not saved.
    bool closeConfirmed();
    void FormClose();

    ImportSession& m_session;
    QTabWidget* m_pages = nullptr; // pgcOpciones
    QProgressBar* m_bar = nullptr; // pbBarra, never moved by an operation
    QElapsedTimer m_progressClock; // since the running step's first report
    qint64 m_progressTotal = 0;
    QList<ImportTab*> m_tabs;
    bool m_closePending = false;
    bool m_closed = false;
};
