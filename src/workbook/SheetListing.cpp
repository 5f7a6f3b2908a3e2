#include "SheetListing.h"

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
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out;
}
