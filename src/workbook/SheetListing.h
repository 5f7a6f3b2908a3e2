#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QString>

// A sheet as plain text: a first line with the last used row and column ("R C", the extent the
// width checks see), then one line per row with the texts of its cells separated by tabs.
// trevasol-cli hoja prints rows and cells only up to the last ones holding a value. A backslash
// inside a text is written \\, and every control character as the activity log writes it (\t,
// \r, \n, \xNN, \uNNNN), so every row is one line and no cell reaches the terminal raw. UTF-8.
namespace SheetListing {

QByteArray extentLine(const Sheet& sheet);
QByteArray rowLine(const Sheet& sheet, int row); // cells 1..lastColumn()
QByteArray rowLine(const Sheet& sheet, int row, int lastColumn);
QString escaped(const QString& text);

} // namespace SheetListing
