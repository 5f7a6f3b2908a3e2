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
    // Where progress is shown (the window's pbBarra), with the step it belongs to.
    void
    setProgressDisplay(std::function<void(const QString& step, qint64 done, qint64 total)> display)
    {
        m_progressDisplay = std::move(display);
    }

    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    void setBusy(bool busy) override;
    void processEvents() override;
    void showProgress(qint64 done, qint64 total) override;
    void setProgressStep(const QString& step) override { m_step = step; }

private:
    QWidget* m_parent;
    QElapsedTimer m_sinceEvents;
    std::function<void(const QString&, qint64, qint64)> m_progressDisplay;
    QString m_step;
    QElapsedTimer m_sinceProgress;
    bool m_progressShown = false;
};
