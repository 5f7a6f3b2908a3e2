/*
 * Drives the main window through its widgets, found by object name. open() must come before
 * button(), click(), path(), summary() and openRejected(), because it stores the suffix that
 * completes their names; grid() takes a full name.
 */
#include "TabWindow.h"

#include "ImportTab.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// The members are built in the order they are declared, so the test store and the recording
// operator are in place before the window, and are destroyed after it.
TabWindow::TabWindow() : window(session)
{
    ImportTab::setTemplateOpener([this](const QString& file) {
        opened = file;
        return true;
    });
}

TabWindow::~TabWindow()
{
    ImportTab::setTemplateOpener([](const QString&) { return false; });
}

bool TabWindow::start()
{
    if (!window.FormCreate())
        return false;
    window.show();
    return true;
}

QString TabWindow::open(const char* page, const char* suffix)
{
    auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgcOpciones"));
    QWidget* widget = window.findChild<QWidget*>(QString::fromLatin1(page));
    pages->setCurrentWidget(widget);
    m_suffix = QString::fromLatin1(suffix);
    return pages->tabText(pages->indexOf(widget));
}

QPushButton* TabWindow::button(const char* action) const
{
    return window.findChild<QPushButton*>(QStringLiteral("BB") + QString::fromLatin1(action) +
                                          m_suffix);
}

void TabWindow::click(const char* action) const
{
    // Sends real mouse events, so a disabled button does not react, just as for an operator.
    QTest::mouseClick(button(action), Qt::LeftButton);
}

QLineEdit* TabWindow::path() const
{
    return window.findChild<QLineEdit*>(QStringLiteral("ERuta") + m_suffix);
}

QAbstractItemModel* TabWindow::grid(const char* name) const
{
    return window.findChild<QTableView*>(QString::fromLatin1(name))->model();
}

QString TabWindow::summary() const
{
    return window.findChild<QLabel*>(QStringLiteral("lblResumen") + m_suffix)->text();
}

bool TabWindow::openRejected() const
{
    auto* button = window.findChild<QPushButton*>(QStringLiteral("btnAbrirRechazados") + m_suffix);
    // isHidden() looks at the button's own state, so a button on a page that is not in front does
    // not count as hidden for that reason.
    if (button->isHidden())
        return false;
    button->click();
    return true;
}
