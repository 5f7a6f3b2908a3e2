#pragma once

#include <QString>

enum class MessageIcon
{
    Warning,
    Question,
    Information
};

// How the core speaks to whoever runs it: the window, the terminal or a test. The core never
// touches a widget; it goes through the operator installed with setOperator().
class OperatorInterface
{
public:
    virtual ~OperatorInterface() = default;

    // A modal box. With askYesNo the box offers Yes and No and the result is true for Yes;
    // otherwise it has one OK button and the result is false.
    virtual bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                             bool askYesNo) = 0;
    // The hourglass while a long routine works.
    virtual void setBusy(bool busy) = 0;
    // Lets the window handle pending events between the rows of a long loop.
    virtual void processEvents() = 0;
    // How far a long step has gone: done of total rows; total 0 ends the display.
    virtual void showProgress(qint64 /*done*/, qint64 /*total*/) {}
};

// Prints every box as "<caption>: <text>" on standard error and answers No; used by the CLI
// and whenever nobody installed another operator.
class StderrOperator : public OperatorInterface
{
public:
    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    void setBusy(bool) override {}
    void processEvents() override {}
};

void setOperator(OperatorInterface* op);
OperatorInterface& currentOperator();

// The one message box of the import: kind 1 warning, 2 confirmation, 3 information.
// Any other kind shows nothing. True only for a confirmation answered Yes.
bool MSG_Simple(const QString& msg, int Tipo);

// Lets the window breathe between rows of a long loop.
void processPendingEvents();

// Tells the operator how far a long step has gone (done of total rows); total 0 ends it.
void reportProgress(qint64 done, qint64 total);

// Shows the hourglass for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { currentOperator().setBusy(true); }
    ~BusyCursor() { currentOperator().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
