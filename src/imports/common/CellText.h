#pragma once

#include <QString>
#include <QStringView>

// How every loader reads a workbook cell's text.
namespace CellText {

// The text without the blanks and control characters around it (up to U+0020, and the C1
// controls). Other spaces, such as U+00A0, are text: the store keeps them.
QString trimmed(QStringView text);
// The same, as a view into text, for cells read as numbers without a copy.
QStringView trimmedView(QStringView text);

} // namespace CellText
