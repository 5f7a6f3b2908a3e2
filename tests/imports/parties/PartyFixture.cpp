/*
 * Builds workbooks and rows for the import tests, starts a session on a test store and picks lines
 * out of its log. Columns are counted from 1 in the cell lists and from 0 in the string lists, and
 * row() and writeWorkbook() convert between the two. Empty cells are not written at all, and the
 * width cases depend on that, since a sheet is then only as wide as its filled cells.
 */
#include "PartyFixture.h"

#include "WorkbookWriter.h"

#include <QDir>
#include <QTest>
#include <stdexcept>

PartyFixture::PartyFixture() : PartyFixture(TestStore::Options{}) {}

PartyFixture::PartyFixture(TestStore::Options options) : store(options)
{
    // The members are already built when this runs. A constructor has no result to return, so a
    // failed start is thrown and no test gets a half-started fixture.
    if (!session.FormCreate())
        throw std::runtime_error("the session could not start on the test store");
}

QString PartyFixture::workbook(const QString& name, const QList<QStringList>& rows) const
{
    return writeWorkbook(store.folder(), name, rows);
}

QString PartyFixture::writeWorkbook(const QString& folder, const QString& name,
                                    const QList<QStringList>& rows)
{
    const QString path = QDir(folder).filePath(name + QStringLiteral(".xlsx"));
    WorkbookWriter writer(path, QStringLiteral("Hoja1"));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows[r].size(); ++c) {
            // A row of 11 columns with text only in the last one writes a single cell, K2 when it
            // is the first data row.
            if (!rows[r][c].isEmpty())
                writer.setText(r + 1, c + 1, rows[r][c]);
        }
    }
    writer.save();
    return path;
}

QStringList PartyFixture::row(int count, std::initializer_list<QPair<int, QString>> cells)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString();
    // The column must lie between 1 and count, or the index falls outside the list. If a column is
    // given twice, the later text wins.
    for (const auto& [column, text] : cells)
        out[column - 1] = text;
    return out;
}

QStringList PartyFixture::header(int count)
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << QStringLiteral("COLUMNA%1").arg(i);
    return out;
}

void PartyFixture::addWidthCases(std::initializer_list<QPair<const char*, int>> kinds)
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("header");
    QTest::addColumn<int>("lastColumn");
    QTest::addColumn<bool>("accepted");
    // The width that counts is the larger of header and lastColumn. For width 10 the pairs are
    // 10/1 and 9/10, accepted, then 10/11, 8/9 and 11/1, refused.
    for (const auto& [kind, width] : kinds) {
        QTest::addRow("%s exact width, made-up headers", kind) << kind << width << 1 << true;
        QTest::addRow("%s stray value makes up the width", kind)
            << kind << width - 1 << width << true;
        QTest::addRow("%s stray value one column right", kind)
            << kind << width << width + 1 << false;
        QTest::addRow("%s one fewer", kind) << kind << width - 2 << width - 1 << false;
        QTest::addRow("%s header one column wider", kind) << kind << width + 1 << 1 << false;
    }
}

// The fetched names must match the columns that addWidthCases() declares.
void PartyFixture::checkWidthCase()
{
    QFETCH(QString, kind);
    QFETCH(int, header);
    QFETCH(int, lastColumn);
    QFETCH(bool, accepted);
    PartyFixture f;
    const QString path =
        f.workbook(QStringLiteral("ancho"), {PartyFixture::header(header),
                                             row(lastColumn, {{lastColumn, QStringLiteral("x")}})});
    QCOMPARE(f.session.importer(kind)->validateColumns(path), accepted);
}

QList<QStringList> PartyFixture::withHeader(int width, const QList<QStringList>& rows)
{
    QList<QStringList> all{header(width)};
    all << rows;
    return all;
}

QStringList PartyFixture::logLines(const QString& text) const
{
    QStringList out;
    for (const QString& line : store.logText().split(QStringLiteral("\r\n"))) {
        if (line.contains(text))
            out << line;
    }
    return out;
}

QStringList PartyFixture::loggedTexts(const QString& procedure) const
{
    QStringList out;
    const QString tail = QStringLiteral(" ==> FUPrincipal ==>") + procedure;
    for (const QString& line : logLines(tail)) {
        // The search above finds the tail anywhere in the line, so a procedure whose name merely
        // begins with this one would match too; only lines that end here count.
        if (!line.endsWith(tail))
            continue;
        const QString body = line.left(line.size() - tail.size());
        // Takes what follows the first separator found from position 5 on; the added 5 is the
        // length of the separator. A text that contains the separator itself is kept whole.
        out << body.mid(body.indexOf(QStringLiteral(" ==> "), 5) + 5);
    }
    return out;
}
