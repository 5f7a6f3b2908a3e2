/*
 * Routes the core's messages and progress to one installed operator, or to a standard error
 * fallback when none is set. MSG_Simple turns a numeric kind into a caption and icon, then returns
 * the operator's answer. ProgressStep names the work in hand while reportProgress passes the
 * counts on. The terminal operator keeps at most one progress line on screen and erases it before
 * printing a box.
 */
#include "Messages.h"

#include "VisibleText.h"

#include <cstdio>
#include <unistd.h>
#include <utility>

namespace {
// Not owned: the operator must outlive its installation, or be replaced before it is destroyed.
OperatorInterface*& installed()
{
    static OperatorInterface* op = nullptr;
    return op;
}

// Kept here because operators can only be told a step, not asked for it; ProgressStep needs the
// old one to restore it.
QString& currentStep()
{
    static QString step;
    return step;
}

// 39401 as "39,401": a long count is read at a glance.
QByteArray grouped(qint64 value)
{
    QByteArray digits = QByteArray::number(value < 0 ? -value : value);
    // Works from the right so earlier insertions do not shift later positions: 1234567 gets a
    // comma at 4, then at 1, giving 1,234,567. With three digits or fewer the loop does not run.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, ',');
    return value < 0 ? '-' + digits : digits;
}
} // namespace

StderrOperator::StderrOperator() : StderrOperator(stderr) {}

// Whether the stream is a terminal is decided once, here; out is neither owned nor closed.
StderrOperator::StderrOperator(std::FILE* out) : m_out(out), m_terminal(isatty(fileno(out)) == 1) {}

bool StderrOperator::showMessage(const QString& caption, const QString& text, MessageIcon, bool)
{
    // Without this the box would start in the middle of the progress line.
    clearProgressLine();
    const QByteArray line =
        (VisibleText::escaped(caption) + QStringLiteral(": ") + VisibleText::escaped(text))
            .toLocal8Bit();
    std::fprintf(m_out, "%s\n", line.constData());
    std::fflush(m_out);
    // Nobody is asked here, so a confirmation counts as No.
    return false;
}

bool StderrOperator::showMessageWithReason(const QString& caption, const QString& text,
                                           const QString& reason, MessageIcon icon, bool askYesNo)
{
    showMessage(caption, text, icon, askYesNo);
    std::fprintf(m_out, "%s\n", VisibleText::escaped(reason).toLocal8Bit().constData());
    std::fflush(m_out);
    return false;
}

void StderrOperator::showProgress(qint64 done, qint64 total)
{
    // A file or a pipe gets no progress: it would only fill a log with lines.
    if (!m_terminal)
        return;
    // Also keeps a negative total from being printed.
    if (total <= 0) {
        clearProgressLine();
        return;
    }
    // A few updates a second are enough for the eye and cost nothing next to the rows.
    if (m_lineShown && m_sinceLine.isValid() && m_sinceLine.elapsed() < 250 && done < total)
        return;
    // Reached for the first line, after 250 ms, or when done reaches total, so the final count is
    // shown however soon it comes.
    const QByteArray step =
        m_step.isEmpty() ? QByteArray() : VisibleText::escaped(m_step).toLocal8Bit() + ": ";
    // The carriage return goes back to the line's start and the escape sequence erases what a
    // longer earlier text left behind. No newline, so the next update overwrites it.
    std::fprintf(m_out, "\r%s%s de %s\x1b[K", step.constData(), grouped(done).constData(),
                 grouped(total).constData());
    std::fflush(m_out);
    m_lineShown = true;
    m_sinceLine.start();
}

void StderrOperator::clearProgressLine()
{
    if (!m_lineShown)
        return;
    std::fputs("\r\x1b[K", m_out);
    std::fflush(m_out);
    m_lineShown = false;
}

void setOperator(OperatorInterface* op)
{
    installed() = op;
}

OperatorInterface& currentOperator()
{
    // Static, so its step and progress line state survive from one call to the next.
    static StderrOperator fallback;
    return installed() ? *installed() : fallback;
}

namespace {

// Caption and icon of a kind; false for a kind that shows nothing.
bool boxOf(int Tipo, QString& caption, MessageIcon& icon)
{
    switch (Tipo) {
    case 1:
        caption = QStringLiteral("Advertencia");
        icon = MessageIcon::Warning;
        return true;
    case 2:
        caption = QStringLiteral("Confirmación");
        icon = MessageIcon::Question;
        return true;
    case 3:
        caption = QStringLiteral("Información");
        icon = MessageIcon::Information;
        return true;
    default:
        return false;
    }
}

} // namespace

bool MSG_Simple(const QString& msg, const QString& reason, int Tipo)
{
    QString caption;
    MessageIcon icon = MessageIcon::Warning;
    if (!boxOf(Tipo, caption, icon))
        return false;
    const bool yes = currentOperator().showMessageWithReason(caption, msg, reason, icon, Tipo == 2);
    // An operator's true counts only for a confirmation; the other kinds give false whatever it
    // returns.
    return Tipo == 2 && yes;
}

bool MSG_Simple(const QString& msg, int Tipo)
{
    switch (Tipo) {
    case 1:
        currentOperator().showMessage(QStringLiteral("Advertencia"), msg, MessageIcon::Warning,
                                      false);
        return false;
    case 2:
        return currentOperator().showMessage(QStringLiteral("Confirmación"), msg,
                                             MessageIcon::Question, true);
    case 3:
        currentOperator().showMessage(QStringLiteral("Información"), msg, MessageIcon::Information,
                                      false);
        return false;
    default:
        return false;
    }
}

void processPendingEvents()
{
    currentOperator().processEvents();
}

void reportProgress(qint64 done, qint64 total)
{
    currentOperator().showProgress(done, total);
}

// The exchange saves the outer step and sets the new one together, so nested steps unwind in
// reverse order of creation.
ProgressStep::ProgressStep(const QString& step) : m_previous(std::exchange(currentStep(), step))
{
    currentOperator().setProgressStep(step);
}

ProgressStep::~ProgressStep()
{
    currentStep() = m_previous;
    // Goes to the operator installed now, which may differ from the one the constructor told.
    currentOperator().setProgressStep(m_previous);
}
