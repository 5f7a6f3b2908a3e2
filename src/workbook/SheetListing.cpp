/*
 * Turns a sheet into UTF-8 lines, one for its extent and one for each row asked for, passing cell
 * texts through escaped so that tabs and line ends only ever separate.
 */
#include "SheetListing.h"

#include "VisibleText.h"

QByteArray SheetListing::extentLine(const Sheet& sheet)
{
    return QByteArray::number(sheet.lastRow()) + ' ' + QByteArray::number(sheet.lastColumn()) +
           '\n';
}

QByteArray SheetListing::rowLine(const Sheet& sheet, int row)
{
    return rowLine(sheet, row, sheet.lastColumn());
}

QByteArray SheetListing::rowLine(const Sheet& sheet, int row, int lastColumn)
{
    QString line;
    // Empty cells keep their tab, so columns stay aligned: "a", "", "b" gives a, two tabs, b.
    for (int column = 1; column <= lastColumn; ++column) {
        if (column > 1)
            line += QLatin1Char('\t');
        line += escaped(sheet.text(row, column));
    }
    line += QLatin1Char('\n');
    return line.toUtf8();
}

QString SheetListing::escaped(const QString& text)
{
    // Backslashes first, so that an escape written below cannot be read as the cell's own text.
    QString doubled = text;
    doubled.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return VisibleText::escaped(doubled);
}
