/*
 * Reads a workbook back along two paths. rows() and kinds() go through WorkbookReader and see the
 * first sheet as a grid, while reasons(), reasonNumberCells() and sheetNames() take XML parts out
 * of the zip package and match them with regular expressions. Those expressions depend on the
 * exact element and attribute order in the XML, so a change in how the workbook is written can
 * leave them without matches.
 */
#include "RejectedRowsFile.h"

#include "Sheet.h"
#include "ZipArchive.h"

#include <QMap>
#include <QRegularExpression>

namespace {

// 64 << 20 is 67108864 bytes (64 MiB), the limit handed to each package read.
constexpr qint64 maxPart = qint64(64) << 20;

QString unescaped(QString text)
{
    // The ampersand must come last: "&amp;lt;" stands for the text "&lt;", and replacing "&amp;"
    // first would turn it into "<".
    text.replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&apos;"), QLatin1String("'"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
    return text;
}

// Reads the letters as base 26 digits from A = 1 to Z = 26: "AB" gives 1, then 1 * 26 + 2 = 28.
int columnNumber(const QString& letters)
{
    int column = 0;
    for (QChar c : letters)
        column = column * 26 + (c.unicode() - u'A' + 1);
    return column;
}

} // namespace

namespace RejectedRowsFile {

QList<QStringList> rows(const QString& path)
{
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(path);
    QList<QStringList> out;
    for (int row = 1; row <= sheet->lastRow(); ++row) {
        QStringList cells;
        for (int column = 1; column <= sheet->lastColumn(); ++column)
            cells << sheet->text(row, column);
        out << cells;
    }
    return out;
}

QList<QStringList> reasons(const QString& path)
{
    // The writer streams its sheets, so every text is an inline string of sheet2.xml; a
    // number is its value.
    const ZipArchive package(path);
    const QString xml =
        QString::fromUtf8(package.read(QStringLiteral("xl/worksheets/sheet2.xml"), maxPart));
    // Groups 1 and 2 are the column letters and the row, group 3 an inline text and group 4 a
    // number. The dot has to match line breaks too, or a text of several lines would be missed.
    static const QRegularExpression cell(
        QStringLiteral(
            R"re(<c r="([A-Z]+)(\d+)"[^>]*><(?:is><t[^>]*>(.*?)</t></is>|v>(.*?)</v>)</c>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    QMap<int, QMap<int, QString>> cells;
    for (auto match = cell.globalMatch(xml); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        // The start of group 3 is -1 only when the cell is a number, so an empty inline text stays
        // an empty text.
        const QString text = m.capturedStart(3) >= 0 ? unescaped(m.captured(3)) : m.captured(4);
        cells[m.captured(2).toInt()][columnNumber(m.captured(1))] = text;
    }
    QList<QStringList> out;
    for (const auto& row : std::as_const(cells)) {
        QStringList texts;
        // Columns without a cell become empty texts, so A and C alone give three entries. Rows
        // without any matched cell are left out, and each list ends at its row's last cell.
        for (int column = 1; column <= row.lastKey(); ++column)
            texts << row.value(column);
        out << texts;
    }
    return out;
}

QStringList reasonNumberCells(const QString& path)
{
    const ZipArchive package(path);
    const QString xml =
        QString::fromUtf8(package.read(QStringLiteral("xl/worksheets/sheet2.xml"), maxPart));
    // A number cell opens directly with its value element, where an inline text opens with <is>.
    static const QRegularExpression number(QStringLiteral(R"re(<c r="([A-Z]+\d+)"[^>]*><v>)re"));
    QStringList cells;
    for (auto match = number.globalMatch(xml); match.hasNext();)
        cells << match.next().captured(1);
    return cells;
}

QList<QList<CellKind>> kinds(const QString& path)
{
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(path);
    QList<QList<CellKind>> out;
    for (int row = 1; row <= sheet->lastRow(); ++row) {
        QList<CellKind> cells;
        for (int column = 1; column <= sheet->lastColumn(); ++column)
            cells << sheet->kind(row, column);
        out << cells;
    }
    return out;
}

QStringList sheetNames(const QString& path)
{
    const ZipArchive package(path);
    const QString xml = QString::fromUtf8(package.read(QStringLiteral("xl/workbook.xml"), maxPart));
    static const QRegularExpression sheet(QStringLiteral(R"re(<sheet name="([^"]*)")re"));
    QStringList names;
    for (auto match = sheet.globalMatch(xml); match.hasNext();)
        names << unescaped(match.next().captured(1));
    return names;
}

} // namespace RejectedRowsFile
