/*
 * Fills the placeholders of the tabs' message templates. Error texts are scanned once from left to
 * right, copying inserted values without rescanning them, while the refused-rows warning takes a
 * plain replacement of its count.
 */
#include "TabTexts.h"

#include "Importer.h"

QString fillErrorTemplate(const QString& text, const QString& className, const QString& message)
{
    // One pass, so an error message that itself holds "%class" is printed as it is.
    static const QString classToken = QStringLiteral("%class");
    static const QString messageToken = QStringLiteral("%message");
    QString result;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        if (rest.startsWith(classToken)) {
            result += className;
            i += classToken.size();
        } else if (rest.startsWith(messageToken)) {
            result += message;
            i += messageToken.size();
        } else {
            result += text.at(i++);
        }
    }
    return result;
}

QString Importer::refusedText(const SaveOutcome& outcome) const
{
    // A copy, because replace() edits in place and the tab's template must keep its "%count" for
    // the next save.
    QString text = texts().saveRefusedText;
    return text.replace(QStringLiteral("%count"), QString::number(outcome.refused));
}
