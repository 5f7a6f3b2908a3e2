#pragma once

#include "Messages.h"

#include <QElapsedTimer>
#include <functional>

class QWidget;

// The operator as the window serves it: message boxes, the wait cursor, and the event loop
// turned between the rows of a long routine.
class GuiOperator : public OperatorInterface
{
public:
    explicit GuiOperator(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }
    // Where progress is shown (the window's status bar).
    void setProgressDisplay(std::function<void(qint64 done, qint64 total)> display)
    {
        m_progressDisplay = std::move(display);
    }

    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    void setBusy(bool busy) override;
    void processEvents() override;
    void showProgress(qint64 done, qint64 total) override;

private:
    QWidget* m_parent;
    QElapsedTimer m_sinceEvents;
    std::function<void(qint64, qint64)> m_progressDisplay;
    QElapsedTimer m_sinceProgress;
    bool m_progressShown = false;
};
