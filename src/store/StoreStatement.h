#pragma once

#include "StoreError.h"

#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

class StoreConnection;

// One SQL statement with named parameters (":pNombre"), prepared once and run as often as
// needed on the main connection. Each routine keeps its own, so a handler started from another
// tab while a long loop lets events through cannot disturb it. Identifiers never come from
// workbook text; values always travel as parameters.
class StoreStatement
{
public:
    StoreStatement(StoreConnection& connection, QString sql);

    StoreStatement& bind(const QString& name, const QVariant& value);

    // Runs the statement; raises StoreError. Does not commit.
    void exec();
    // A select run afresh: next() walks its rows; value() reads the current row. CHAR values
    // come back without their trailing blanks.
    bool next();
    QVariant value(int column) const;
    QVariant value(const QString& column) const;
    QString text(int column) const;

    // One-row lookups: the first row's first column; no row reads as 0, empty or false.
    int lookupInt();
    QString lookupText();
    double lookupNumber();
    bool exists();

    // Runs and commits. When the store refuses: logs describe(error) with Bitacora (module,
    // procedure), rolls the connection back and returns false. Anything else is raised.
    bool execCommitted(const std::function<QString(const StoreError&)>& describe,
                       const QString& module, const QString& procedure);

private:
    void prepare();

    StoreConnection& m_connection;
    QString m_sql;
    QSqlQuery m_query;
    bool m_prepared = false;
};

// Quotes a name that comes from the store (a price list, a warehouse) for use as an identifier
// or alias: doubled inner quotes, so no name can change the statement.
QString quoteIdentifier(const QString& name);
