/*
 * Lists the user tables by name, then reads each one whole and turns its rows into lines of text.
 * The names are collected before the first table is read.
 */
#include "StoreSnapshot.h"

#include "StoreConnection.h"
#include "StoreStatement.h"

QStringList storeSnapshot(const QString& database)
{
    StoreConnection connection;
    connection.open(database);
    // Firebird can pad system names with blanks, so they are trimmed before they are quoted and
    // printed.
    StoreStatement tables(connection,
                          QStringLiteral("select trim(r.rdb$relation_name) from rdb$relations r "
                                         "where r.rdb$system_flag = 0 and r.rdb$relation_name "
                                         "not starting 'TREVASOL_' order by 1"));
    QStringList names;
    tables.exec();
    while (tables.next())
        names << tables.text(0);
    QStringList rows;
    for (const QString& name : std::as_const(names)) {
        StoreStatement select(connection, QStringLiteral("select * from ") + quoteIdentifier(name));
        select.exec();
        QStringList tableRows;
        while (select.next()) {
            QStringList values;
            for (int column = 0; column < select.columnCount(); ++column)
                values << select.text(column);
            tableRows << name + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
        // The select has no order by, so the server may return rows in any order; sorting within
        // the table makes equal contents compare equal.
        tableRows.sort();
        rows << tableRows;
    }
    return rows;
}
