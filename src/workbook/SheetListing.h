#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QString>

// A sheet as plain text, the way trevasol-cli hoja prints it: a first line with the last used
// row and column ("R C"), then one line per row 1..R with the texts of cells 1..C separated by
// tabs. Backslash, tab, carriage return and line feed inside a text are written as \\, \t, \r
// and \n, so every row is one line. UTF-8.
namespace SheetListing {

QByteArray extentLine(const Sheet& sheet);
QByteArray rowLine(const Sheet& sheet, int row);
QString escaped(const QString& text);

} // namespace SheetListing
