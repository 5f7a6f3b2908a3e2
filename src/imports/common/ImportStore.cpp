#include "ImportStore.h"

#include "Messages.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "StoreStatement.h"

namespace ImportStore {

QList<QStringList> readColumns(StoreConnection& connection, const QString& sql, int columns)
{
    StoreStatement select(connection, sql);
    select.exec();
    QList<QStringList> values(columns);
    while (select.next()) {
        for (int column = 0; column < columns; ++column)
            values[column] << select.text(column);
    }
    return values;
}

QStringList readColumn(StoreConnection& connection, const QString& sql)
{
    return readColumns(connection, sql, 1).first();
}

void removeFirstMatches(StagingTable& table, const QString& field, const QStringList& values,
                        const std::function<void(const QString& value)>& beforeRemove)
{
    ProgressScope progress(values.size());
    for (const QString& value : values) {
        progress.step();
        if (value.isEmpty() || !table.locate(field, value))
            continue;
        if (beforeRemove)
            beforeRemove(value);
        table.deleteRow();
    }
    table.first();
}

int saveStagedRows(StagingTable& table, const std::function<bool()>& insert)
{
    int refused = 0;
    table.first();
    ProgressScope progress(table.rowCount());
    while (!table.eof()) {
        progress.step();
        processPendingEvents();
        if (StopRequest::isRequested())
            break;
        if (insert()) {
            table.deleteRow();
        } else {
            ++refused;
            table.next();
        }
    }
    table.first();
    return refused;
}

} // namespace ImportStore
