#include "MainWindow.h"

#include "AppVersion.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "Importer.h"
#include "MessageBox.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QProgressBar>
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
    m_bar = new QProgressBar(background);
    m_bar->setObjectName(QStringLiteral("pbBarra"));
    m_bar->setFixedHeight(24);
    m_bar->setTextVisible(false);
    m_bar->setValue(0);

    auto* inner = new QVBoxLayout(background);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    inner->addWidget(m_pages, 1);
    inner->addWidget(m_bar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background);

    resize(934, 612);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

bool MainWindow::FormCreate()
{
    setWindowTitle(captionPrefix + GetAppVersion());
    try {
        if (!m_session.connectStore())
            return false;
    } catch (const std::exception& e) {
        MessageBox::show(this, QStringLiteral("Trevasol"), errorText(e), QMessageBox::Critical,
                         QMessageBox::Ok);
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
        MessageBox::show(this, QStringLiteral("Trevasol"), errorText(e), QMessageBox::Critical,
                         QMessageBox::Ok);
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
    // the store away mid-row, so the close waits for the routine to end.
    if (anyHandlerRunning()) {
        m_closePending = true;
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
}
