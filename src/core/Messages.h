#pragma once

#include <QElapsedTimer>
#include <QString>
#include <cstdio>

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
    // A box whose text is followed, on a line of its own, by a reason the store or the system
    // gave. By default the two lines of one text.
    virtual bool showMessageWithReason(const QString& caption, const QString& text,
                                       const QString& reason, MessageIcon icon, bool askYesNo)
    {
        return showMessage(caption, text + QLatin1Char('\n') + reason, icon, askYesNo);
    }
    // The hourglass while a long routine works.
    virtual void setBusy(bool busy) = 0;
    // Lets the window handle pending events between the rows of a long loop.
    virtual void processEvents() = 0;
    // How far a long step has gone: done of total rows; total 0 ends the display. Called for
    // every row: an operator shows only a few updates a second.
    virtual void showProgress(qint64 /*done*/, qint64 /*total*/) {}
    // The step the progress belongs to ("Guardar"); empty for none.
    virtual void setProgressStep(const QString& /*step*/) {}
};

// Prints every box as "<caption>: <text>" on standard error and answers No; used by the CLI
// and whenever nobody installed another operator. The text's control characters are written as
// the log writes them, so a cell can neither move the terminal nor start a line of its own: one
// box is one line. When standard error is a terminal, progress is one line rewritten in place a
// few times a second ("Guardar: 1,606 de 39,401"); otherwise it prints none.
class StderrOperator : public OperatorInterface
{
public:
    StderrOperator();
    // out: where boxes and progress go (tests hand in a terminal of their own).
    explicit StderrOperator(std::FILE* out);

    bool showMessage(const QString& caption, const QString& text, MessageIcon icon,
                     bool askYesNo) override;
    // The reason on the next line, escaped as the text is.
    bool showMessageWithReason(const QString& caption, const QString& text, const QString& reason,
                               MessageIcon icon, bool askYesNo) override;
    void setBusy(bool) override {}
    void processEvents() override {}
    void showProgress(qint64 done, qint64 total) override;
    void setProgressStep(const QString& step) override { m_step = step; }

private:
    void clearProgressLine();

    QString m_step;
    std::FILE* m_out;
    bool m_terminal;
    bool m_lineShown = false;
    QElapsedTimer m_sinceLine;
};

void setOperator(OperatorInterface* op);
OperatorInterface& currentOperator();

// The one message box of the import: kind 1 warning, 2 confirmation, 3 information.
// Any other kind shows nothing. True only for a confirmation answered Yes.
bool MSG_Simple(const QString& msg, int Tipo);
// The same box with the store's or the system's reason on a line of its own.
bool MSG_Simple(const QString& msg, const QString& reason, int Tipo);

// Lets the window breathe between rows of a long loop.
void processPendingEvents();

// Tells the operator how far a long step has gone (done of total rows); total 0 ends it.
void reportProgress(qint64 done, qint64 total);

// Names the step the progress that follows belongs to, for as long as it lives; the step
// before it comes back after.
class ProgressStep
{
public:
    explicit ProgressStep(const QString& step);
    ~ProgressStep();
    ProgressStep(const ProgressStep&) = delete;
    ProgressStep& operator=(const ProgressStep&) = delete;

private:
    QString m_previous;
};

// The progress of one long loop: reports 0 of total at once, one more row at each step(), and
// ends the display however the loop ends.
//
//     ProgressScope progress(table.rowCount());
//     for (each row) { progress.step(); ... }
class ProgressScope
{
public:
    explicit ProgressScope(qint64 total) : m_total(total) { reportProgress(0, total); }
    ~ProgressScope() { reportProgress(0, 0); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    // One more row done; lets the window breathe too.
    void step()
    {
        reportProgress(++m_done, m_total);
        processPendingEvents();
    }

private:
    qint64 m_total;
    qint64 m_done = 0;
};

// Shows the hourglass for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { currentOperator().setBusy(true); }
    ~BusyCursor() { currentOperator().setBusy(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
