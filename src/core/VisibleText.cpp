/*
 * Rewrites the UTF-16 units that would spoil a line or a file as backslash escapes. The public
 * functions run the same scan and differ only in the test they hand it: one picks control
 * characters and lone surrogates, the other NUL and lone surrogates. A test gets the text and a
 * position, not a character, because a surrogate can be judged only beside its neighbours.
 */
#include "VisibleText.h"

namespace {

bool isControl(char16_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Whether the unit at i is half of a surrogate pair with no other half.
bool isLoneSurrogate(QStringView text, qsizetype i)
{
    const QChar c = text[i];
    if (c.isHighSurrogate())
        return i + 1 == text.size() || !text[i + 1].isLowSurrogate();
    if (c.isLowSurrogate())
        return i == 0 || !text[i - 1].isHighSurrogate();
    return false;
}

bool needsEscape(QStringView text, qsizetype i)
{
    return isControl(text[i].unicode()) || isLoneSurrogate(text, i);
}

bool cannotBeStored(QStringView text, qsizetype i)
{
    return text[i].unicode() == 0 || isLoneSurrogate(text, i);
}

// The text with the units that pass `escape` written in the escaped form.
template <typename Test> QString escapedWhere(QStringView text, Test escape)
{
    // A text with nothing to escape, the empty one included, comes back whole, without being
    // rebuilt unit by unit.
    qsizetype first = 0;
    while (first < text.size() && !escape(text, first))
        ++first;
    if (first == text.size())
        return text.toString();
    QString out = text.left(first).toString();
    out.reserve(text.size() + 8);
    for (qsizetype i = first; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (!escape(text, i))
            out += QChar(u);
        else if (u == u'\r')
            out += QLatin1String("\\r");
        else if (u == u'\n')
            out += QLatin1String("\\n");
        else if (u == u'\t')
            out += QLatin1String("\\t");
        else if (u <= 0xFF)
            out += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

namespace VisibleText {

QString escaped(const QString& text)
{
    return escapedWhere(text, needsEscape);
}

QString escapedForFiles(const QString& text)
{
    return escapedWhere(text, cannotBeStored);
}

} // namespace VisibleText
