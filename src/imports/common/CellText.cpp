/*
 * Cleans a cell's text and turns it into what a Latin-1 column can hold. The trimming functions
 * work on views, and trimmed copies just the final cut. forStore sends pure Latin-1 text straight
 * through; other text is composed first and then walked once, character by character, until its
 * end or the first character that has no Latin-1 form. describe gives such a character a readable
 * name. Nothing here keeps state between calls.
 */
#include "CellText.h"

#include <algorithm>

namespace {

// U+007F is left out of the quick range on purpose: it is a control character, so it falls through
// to the category test and is trimmed.
bool isTrimmed(QChar ch)
{
    // Printable ASCII, most cells' ends, needs no look at the character tables.
    if (ch.unicode() > 0x20 && ch.unicode() < 0x7f)
        return false;
    return ch.unicode() <= 0x20 || ch.category() == QChar::Other_Control;
}

} // namespace

namespace CellText {

QStringView trimmedView(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // On a text of blanks alone begin reaches end here, the second loop does not run, and the
    // result is an empty view.
    while (begin < end && isTrimmed(text[begin]))
        ++begin;
    while (end > begin && isTrimmed(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

QString trimmed(QStringView text)
{
    return trimmedView(text).toString();
}

bool isLatin1(QStringView text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() <= 0xff; });
}

StoreText forStore(QStringView given)
{
    StoreText result;
    // Composition leaves Latin-1 characters as they are, so the common case can skip both the
    // normalizing and the walk.
    if (isLatin1(given)) {
        result.text = given.toString();
        return result;
    }
    // An "e" followed by U+0301 becomes the single U+00E9, which the loop below then accepts. The
    // view taken next points into this string, so it must live as long as the loop.
    const QString composed = given.toString().normalized(QString::NormalizationForm_C);
    const QStringView text = composed;
    result.text.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        switch (ch.unicode()) {
        case 0x2018: // ‘
        case 0x2019: // ’
        case 0x201A: // ‚
        case 0x2032: // ′
            result.text += QLatin1Char('\'');
            result.plained = true;
            continue;
        case 0x201C: // “
        case 0x201D: // ”
        case 0x201E: // „
        case 0x2033: // ″
            result.text += QLatin1Char('"');
            result.plained = true;
            continue;
        case 0x2010: // ‐
        case 0x2011: // non-breaking hyphen
        case 0x2012: // ‒
        case 0x2013: // –
        case 0x2014: // —
        case 0x2212: // −
            result.text += QLatin1Char('-');
            result.plained = true;
            continue;
        case 0x2026: // …
            result.text += QLatin1String("...");
            result.plained = true;
            continue;
        default:
            break;
        }
        if (ch.unicode() <= 0xff) {
            result.text += ch;
            continue;
        }
        char32_t code = ch.unicode();
        // A character beyond U+FFFF takes two units: D83D followed by DE00 is reported as U+1F600.
        // A surrogate without its partner is reported by its own value.
        if (ch.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(ch, text[i + 1]);
        result.unstorable = code;
        // The text returned here stops just before the reported character, so a caller must look
        // at unstorable before using it.
        return result;
    }
    return result;
}

QString describe(char32_t character)
{
    // At least four digits, padded with zeros: 0x7 gives "U+0007", and 0x1F600 keeps its five.
    QString name = QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
    const bool printable = character != 0xFFFD && !(character >= 0xD800 && character <= 0xDFFF) &&
                           QChar::isPrint(character);
    if (printable)
        name += QStringLiteral(" (") + QString::fromUcs4(&character, 1) + QLatin1Char(')');
    return name;
}

} // namespace CellText
