#pragma once

#include <QString>
#include <QStringView>

// Text from a cell or a path made safe to show on one line: control characters (C0, DEL, C1,
// U+2028 and U+2029) are written as \r, \n, \t, \xNN or \uNNNN, and a lone surrogate, which no
// file encoding can hold, as \uDxxx. The activity log, standard error, `hoja` and the
// rejected-rows workbook all write the same form, so one cell reads the same everywhere.
namespace VisibleText {

QString escaped(const QString& text);
// Only what a file cannot hold (NUL, a lone surrogate) in that form; every other character as
// it is. For a cell handed back in a workbook, which keeps the cell's line breaks and tabs.
QString escapedForFiles(const QString& text);

} // namespace VisibleText
