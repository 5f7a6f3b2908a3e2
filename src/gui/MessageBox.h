#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>

// Every message box of the window goes through here, so GUI tests can answer them without a
// human: after setNextAnswer() the next boxes are answered at once and not shown.
class MessageBox
{
public:
    static QMessageBox::StandardButton show(QWidget* parent, const QString& caption,
                                            const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons);

    // Answer every following box with this button instead of showing it (NoButton: show them).
    static void setNextAnswer(QMessageBox::StandardButton answer);
    // "caption: text" of each box answered through the seam, oldest first.
    static QStringList answered();
    static void clearAnswered();
};

// What the operator reads of one of our errors (never a class name or an engine's English
// text), the plain text of any other.
QString errorText(const std::exception& error);

// An error no handler caught: its class and full text to the log, errorText() in a box.
void showErrorBox(QWidget* parent, const std::exception& error, const QString& procedure);
