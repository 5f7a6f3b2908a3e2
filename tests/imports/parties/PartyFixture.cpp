#include "PartyFixture.h"

#include "WorkbookWriter.h"

#include <QDir>
#include <stdexcept>

PartyFixture::PartyFixture() : PartyFixture(TestStore::Options{}) {}

PartyFixture::PartyFixture(TestStore::Options options) : store(options)
{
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
        if (!line.endsWith(tail))
            continue;
        const QString body = line.left(line.size() - tail.size());
        out << body.mid(body.indexOf(QStringLiteral(" ==> "), 5) + 5);
    }
    return out;
}
