#include "TabTexts.h"

#include "Importer.h"

QString fillErrorTemplate(const QString& text, const QString& className, const QString& message)
{
    QString out = text;
    // Placeholders are replaced in one pass, so an error message that itself contains
    // "%class" is printed as it is.
    static const QString classToken = QStringLiteral("%class");
    static const QString messageToken = QStringLiteral("%message");
    QString result;
    int i = 0;
    while (i < out.size()) {
        if (out.mid(i, classToken.size()) == classToken) {
            result += className;
            i += classToken.size();
        } else if (out.mid(i, messageToken.size()) == messageToken) {
            result += message;
            i += messageToken.size();
        } else {
            result += out.at(i++);
        }
    }
    return result;
}

QString Importer::refusedText(const SaveOutcome& outcome) const
{
    QString text = texts().saveRefusedText;
    return text.replace(QStringLiteral("%count"), QString::number(outcome.refused));
}
