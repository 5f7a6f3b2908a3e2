#pragma once

#include <QString>
#include <QStringView>

// How every loader reads a workbook cell's text.
namespace CellText {

// The text without the blanks and control characters around it (up to U+0020, and the C1
// controls). Other spaces, such as U+00A0, are text: the store keeps them.
QString trimmed(QStringView text);
// The same cut, as a view into text: for a loader that parses the cell or keeps it uncopied.
QStringView trimmedView(QStringView text);

// A text as the store's Latin-1 columns can hold it.
struct StoreText
{
    QString text;            // composed, typographic punctuation written plainly
    bool plained = false;    // some punctuation was changed
    char32_t unstorable = 0; // the first character Latin-1 cannot hold; 0 when none
};

// The text composed (Unicode NFC), so an accent typed as a letter and a combining mark (as
// macOS and web pages give it) becomes the one Latin-1 letter. Then curly quotes, dashes and
// the ellipsis that spreadsheet autocorrect makes become ' " - and "..."; any other character
// outside Latin-1 (a U+FFFD left by bad UTF-8, a lone surrogate included) is reported, never
// replaced.
StoreText forStore(QStringView text);

// Whether every character of text is Latin-1, as the store keeps it.
bool isLatin1(QStringView text);

// "U+20AC (€)", how a log line names a character.
QString describe(char32_t character);

} // namespace CellText
