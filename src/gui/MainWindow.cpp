#include "MainWindow.h"

#include "AppVersion.h"
#include "FirstRunDialog.h"
#include "HistoryDialog.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "Importer.h"
#include "MessageBox.h"
#include "StopRequest.h"
#include "TrevasolError.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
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
    // The import history, beside the tabs.
    auto* history = new QPushButton(QStringLiteral("Historial"), m_pages);
    history->setObjectName(QStringLiteral("historyButton"));
    m_pages->setCornerWidget(history);
    connect(history, &QPushButton::clicked, this, [this] {
        if (!anyHandlerRunning()) // an undo must not run inside a step's record groups
            HistoryDialog(m_session, this).exec();
    });
    m_bar = new QProgressBar(background);
    m_bar->setObjectName(QStringLiteral("pbBarra"));
    m_bar->setFixedHeight(24);
    m_bar->setTextVisible(false);
    m_bar->setValue(0);
    buildStatusBar(background);

    auto* inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(m_pages, 1);
    inner->addWidget(m_status);
    inner->addWidget(m_bar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    resize(934, 612);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::buildStatusBar(QWidget* parent)
{
    m_status = new QStatusBar(parent);
    m_status->setObjectName(QStringLiteral("sbEstado"));
    m_status->setSizeGripEnabled(false);
    m_progressText = new QLabel(m_status);
    m_progressText->setObjectName(QStringLiteral("lblProgreso"));
    m_progressBar = new QProgressBar(m_status);
    m_progressBar->setObjectName(QStringLiteral("pbProgreso"));
    m_progressBar->setTextVisible(false);
    // Per mille, so that any row count fits the bar's range.
    m_progressBar->setRange(0, 1000);
    m_status->addWidget(m_progressText);
    m_status->addWidget(m_progressBar, 1);
    m_status->hide();
}

void MainWindow::showProgress(qint64 done, qint64 total)
{
    if (total <= 0) {
        m_status->hide();
        return;
    }
    done = qBound<qint64>(0, done, total);
    m_progressText->setText(QStringLiteral("%1 de %2").arg(done).arg(total));
    m_progressBar->setValue(int(done * 1000 / total));
    m_status->show();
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

void MainWindow::closeEvent(QCloseEvent* event)
{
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
