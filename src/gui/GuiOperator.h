#pragma once

#include "Messages.h"

#include <QElapsedTimer>

class QWidget;

// The operator as the window serves it: message boxes, the wait cursor, and the event loop
// turned between the rows of a long routine.
class GuiOperator : public OperatorInterface
{
public:
    explicit GuiOperator(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    void setBusy(bool busy) override;
    void processEvents() override;

private:
    QWidget* m_parent;
    QElapsedTimer m_sinceEvents;
};
