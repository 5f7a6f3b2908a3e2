#pragma once

#include "ImportSession.h"
#include "Importer.h"
#include "RecordingOperator.h"
#include "TestStore.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <initializer_list>

// A fresh store, a session started on it as the window starts one, and an operator that records
// every box. Workbooks written by the test land in the store's folder.
class PartyFixture
{
public:
    PartyFixture();
    explicit PartyFixture(TestStore::Options options);

    template <typename T> T& importer(const char* kind)
    {
        return dynamic_cast<T&>(*session.importer(QString::fromLatin1(kind)));
    }

    // Writes rows (the first one is the header row) into <name>.xlsx and returns its path.
    QString workbook(const QString& name, const QList<QStringList>& rows) const;
    static QString writeWorkbook(const QString& folder, const QString& name,
                                 const QList<QStringList>& rows);

    // A row of count columns, empty but for the given (column from 1, text) cells.
    static QStringList row(int count, std::initializer_list<QPair<int, QString>> cells);
    // A header row of count made-up titles: only the width of a workbook is ever checked.
    static QStringList header(int count);
    // Such a header row of width titles, then rows.
    static QList<QStringList> withHeader(int width, const QList<QStringList>& rows);

    // Column-check cases (columns kind, header, lastColumn, accepted) for each (kind, width):
    // the width passes and one column more or fewer fails, whether the header row or a stray
    // value in a data row sets it.
    static void addWidthCases(std::initializer_list<QPair<const char*, int>> kinds);
    // Runs the current case of such a table on a fresh fixture.
    static void checkWidthCase();

    // Today's log lines that contain text.
    QStringList logLines(const QString& text) const;
    // The logged texts (between the time and the module) of today's lines of module
    // "FUPrincipal" and this procedure.
    QStringList loggedTexts(const QString& procedure) const;

    TestStore store;
    RecordingOperator op;
    ImportSession session;
};
