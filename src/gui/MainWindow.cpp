#include "MainWindow.h"

#include "AppVersion.h"
#include "FirstRunDialog.h"
#include "HistoryDialog.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "Importer.h"
#include "MessageBox.h"
#include "Messages.h"
#include "SignalCloser.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "TrevasolError.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QVBoxLayout>

const QString MainWindow::captionPrefix = QStringLiteral("Importar Datos OMX-AUTOSERVICIO ");

MainWindow::MainWindow(ImportSession& session, QWidget* parent)
    : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(captionPrefix);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(16);
    setFont(font);

    auto* background = new QWidget(this);
    background->setObjectName(QStringLiteral("pnlFondo"));
    m_pages = new QTabWidget(background);
    m_pages->setObjectName(QStringLiteral("pgcOpciones"));
    for (const auto& importer : m_session.importers()) {
        auto* tab = new ImportTab(*importer, m_pages);
        m_pages->addTab(tab, importer->caption());
        m_tabs.append(tab);
        connect(tab, &ImportTab::handlerFinished, this, [this] {
            if (m_closePending && !anyHandlerRunning())
                close();
        });
    }
    // The import history, at the end of the progress bar's row: beside the tabs it would
    // hide the last tab's caption behind scroll arrows.
    auto* history = new QPushButton(QStringLiteral("Historial"), background);
    history->setObjectName(QStringLiteral("historyButton"));
    history->setFixedHeight(24);
    connect(history, &QPushButton::clicked, this, [this] {
        if (!anyHandlerRunning()) // an undo must not run inside a step's record groups
            HistoryDialog(m_session, this).exec();
    });
    m_bar = new QProgressBar(background);
    m_bar->setObjectName(QStringLiteral("pbBarra"));
    m_bar->setFixedHeight(24);
    m_bar->setTextVisible(false);
    m_bar->setValue(0);

    auto* inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(m_pages, 1);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(0);
    bottom->addWidget(m_bar, 1);
    bottom->addWidget(history);
    inner->addLayout(bottom);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    resize(934, 612);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

namespace {

// "1 h 05 min", "3 min 20 s", "45 s".
QString timeLeft(qint64 seconds)
{
    if (seconds >= 3600)
        return QStringLiteral("%1 h %2 min")
            .arg(seconds / 3600)
            .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'));
    if (seconds >= 60)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QStringLiteral("%1 s").arg(seconds);
}

} // namespace

void MainWindow::showProgress(const QString& step, qint64 done, qint64 total)
{
    if (total <= 0) {
        m_bar->setValue(0);
        m_bar->setTextVisible(false);
        m_progressTotal = 0;
        m_progressClock.invalidate();
        return;
    }
    if (total != m_progressTotal || !m_progressClock.isValid() || done == 0) {
        m_progressTotal = total;
        m_progressClock.start();
    }
    done = qBound<qint64>(0, done, total);
    QString tab;
    for (int page = 0; page < m_tabs.size() && tab.isEmpty(); ++page) {
        if (m_tabs.at(page)->workflow().isRunning())
            tab = m_pages->tabText(page);
    }
    QString text = QStringLiteral("%1 de %2").arg(done).arg(total);
    if (!step.isEmpty())
        text = step + QStringLiteral(": ") + text;
    if (!tab.isEmpty())
        text = tab + QStringLiteral(" — ") + text;
    // Told once the rate has settled for a couple of seconds.
    const qint64 elapsed = m_progressClock.elapsed();
    if (elapsed >= 2000 && done > 0 && done < total)
        text += QStringLiteral(" — quedan ") + timeLeft((total - done) * elapsed / done / 1000 + 1);
    // Per mille, so that any row count fits the bar's range.
    m_bar->setRange(0, 1000);
    m_bar->setValue(int(done * 1000 / total));
    m_bar->setFormat(text);
    m_bar->setTextVisible(true);
}

bool MainWindow::FormCreate()
{
    setWindowTitle(captionPrefix + GetAppVersion());
    try {
        // Without a store chosen yet, the first steps lead on instead of ending.
        if (!m_session.connectStore(false) && (!m_session.FDCConexion.isUnconfigured() ||
                                               !FirstRunDialog::connectFirstTime(this, m_session)))
            return false;
    } catch (const std::exception& e) {
        showErrorBox(this, e, QStringLiteral("FormCreate"));
        return false;
    }
    for (ImportTab* tab : m_tabs) {
        if (tab->workflow().importer().hasVerify()) {
            tab->setButtonEnabled(TabButton::Verificar, false);
            tab->setButtonEnabled(TabButton::Guardar, false);
        }
    }
    m_pages->setCurrentIndex(0);
    try {
        m_session.prepare();
    } catch (const std::exception& e) {
        // The window still opens with what the start-up got done.
        showErrorBox(this, e, QStringLiteral("FormCreate"));
    }
    return true;
}

bool MainWindow::anyHandlerRunning() const
{
    for (const ImportTab* tab : m_tabs) {
        if (tab->workflow().isRunning())
            return true;
    }
    return false;
}

bool MainWindow::closeConfirmed()
{
    // A signal closes without asking, as does the close the window held back for a step.
    if (SignalCloser::isClosing() || m_closePending)
        return true;
    if (anyHandlerRunning())
        return MSG_Simple(QStringLiteral("Se detendra al terminar el registro en curso.\n"
                                         "¿Desea cerrar la ventana?"),
                          2);
    QStringList unsaved;
    for (int page = 0; page < m_tabs.size(); ++page) {
        const int rows = m_tabs.at(page)->workflow().importer().staging().rowCount();
        if (rows > 0)
            unsaved << QStringLiteral("%1: %2").arg(m_pages->tabText(page)).arg(rows);
    }
    if (unsaved.isEmpty())
        return true;
    return MSG_Simple(QStringLiteral("Hay renglones cargados que no se han guardado (%1).\n"
                                     "¿Desea cerrar la ventana de todos modos?")
                          .arg(unsaved.join(QStringLiteral(", "))),
                      2);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!m_closed && !closeConfirmed()) {
        event->ignore();
        return;
    }
    // A long routine is turning the event loop: closing the connection under it would pull
    // the store away mid-row, so the close waits for the routine, and a save or verification
    // is asked to end at its next record boundary rather than run to its last row.
    if (anyHandlerRunning()) {
        m_closePending = true;
        StopRequest::request();
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void MainWindow::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    m_session.FormClose();
    // A stop asked for by this close has been served.
    StopRequest::clear();
}
