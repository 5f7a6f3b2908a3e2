#include "GuiOperator.h"

#include "MessageBox.h"

#include <QApplication>
#include <QCursor>

bool GuiOperator::showMessage(const QString& caption, const QString& text, MessageIcon icon,
                              bool askYesNo)
{
    const QMessageBox::Icon boxIcon = icon == MessageIcon::Warning    ? QMessageBox::Warning
                                      : icon == MessageIcon::Question ? QMessageBox::Question
                                                                      : QMessageBox::Information;
    const auto buttons = askYesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok;
    // The hourglass must not hide the pointer while the operator reads a box.
    const bool busy = QApplication::overrideCursor() != nullptr;
    if (busy)
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    const auto answer = MessageBox::show(m_parent, caption, text, boxIcon, buttons);
    if (busy)
        QApplication::restoreOverrideCursor();
    return askYesNo && answer == QMessageBox::Yes;
}

void GuiOperator::setBusy(bool busy)
{
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void GuiOperator::processEvents()
{
    // Loops call this for every row; turning the event loop a few dozen times a second keeps
    // the window alive without letting it cost more than the rows themselves.
    if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 15)
        return;
    QCoreApplication::processEvents();
    m_sinceEvents.start();
}

void GuiOperator::showProgress(qint64 done, qint64 total)
{
    if (!m_progressDisplay)
        return;
    if (total <= 0) {
        if (m_progressShown)
            m_progressDisplay(m_step, 0, 0);
        m_progressShown = false;
        return;
    }
    // Ten updates a second move the bar smoothly; one per row would cost more than the rows.
    if (m_progressShown && m_sinceProgress.elapsed() < 100 && done < total)
        return;
    m_progressDisplay(m_step, done, total);
    m_progressShown = true;
    m_sinceProgress.start();
}
