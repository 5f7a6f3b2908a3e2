#include "MessageBox.h"

#include "TrevasolError.h"

namespace {
QMessageBox::StandardButton s_nextAnswer = QMessageBox::NoButton;
QStringList s_answered;
} // namespace

QMessageBox::StandardButton MessageBox::show(QWidget* parent, const QString& caption,
                                             const QString& text, QMessageBox::Icon icon,
                                             QMessageBox::StandardButtons buttons)
{
    if (s_nextAnswer != QMessageBox::NoButton) {
        s_answered.append(caption + QStringLiteral(": ") + text);
        return s_nextAnswer;
    }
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
    s_answered.clear();
}

QString errorText(const std::exception& error)
{
    if (const auto* ours = dynamic_cast<const TrevasolError*>(&error))
        return ours->className() + QStringLiteral(": ") + ours->message();
    return QString::fromLocal8Bit(error.what());
}
