/*
 * Settles what a message box answers and turns exceptions into a log entry plus operator wording.
 * showErrorBox logs first, then hands errorText's result to MessageBox::show. There a preset
 * answer wins over the closing default, and a real box comes last.
 */
#include "MessageBox.h"

#include "Bitacora.h"
#include "ErrorWording.h"
#include "SignalCloser.h"
#include "TrevasolError.h"

namespace {
QMessageBox::StandardButton s_nextAnswer = QMessageBox::NoButton;
QStringList s_answered;
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const QString& caption,
                                             const QString& text, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons)
{
    // The preset is not used up: it answers until setNextAnswer(NoButton), and is returned even
    // when buttons does not offer it.
    if (s_nextAnswer != QMessageBox::NoButton) {
        s_answered.append(caption + QStringLiteral(": ") + text);
        return s_nextAnswer;
    }
    // The program is ending on a signal: a box would hold it until clicked.
    if (SignalCloser::isClosing())
        return buttons.testFlag(QMessageBox::No) ? QMessageBox::No : QMessageBox::Ok;
    QMessageBox box(icon, caption, text, buttons, parent);
    return QMessageBox::StandardButton(box.exec());
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    s_nextAnswer = answer;
}

QStringList MessageBox::answered()
{
    return s_answered;
}

void MessageBox::clearAnswered()
{
    // The preset answer stays in force; only the record is emptied.
    s_answered.clear();
}

QString errorText(const std::exception& error)
{
    // The pointer cast yields null for foreign exceptions, which fall through to what().
    if (const auto* ours = dynamic_cast<const TrevasolError*>(&error))
        return operatorText(*ours);
    return QString::fromLocal8Bit(error.what());
}

void showErrorBox(QWidget* parent, const std::exception& error, const QString& procedure)
{
    const auto* ours = dynamic_cast<const TrevasolError*>(&error);
    // Logged before the box, because show() can block until the operator clicks.
    Bitacora(ours ? ours->className() + QLatin1Char(' ') + ours->message()
                  : QString::fromLocal8Bit(error.what()),
             QStringLiteral("FUPrincipal"), procedure);
    MessageBox::show(parent, QStringLiteral("Trevasol"), errorText(error), QMessageBox::Critical,
                     QMessageBox::Ok);
}
