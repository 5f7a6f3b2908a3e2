#include "ImportStore.h"

#include "Messages.h"
#include "RecordGroups.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <memory>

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

int saveStagedRows(StoreConnection& connection, StagingTable& table,
                   const std::function<RowOutcome()>& insert)
{
    int refused = 0;
    RecordGroups groups(connection);
    table.first();
    ProgressScope progress(table.rowCount());
    while (!table.eof()) {
        progress.step();
        processPendingEvents();
        if (table.eof() || groups.stopRequested())
            break;
        const StagingTable::RowId id = table.rowId();
        const auto leave = [&table, id] { table.deleteRowById(id); };
        switch (insert()) {
        case RowOutcome::Saved:
            groups.endRecord(leave);
            break;
        case RowOutcome::Dropped:
            groups.undoRecord(leave);
            break;
        case RowOutcome::Refused:
            ++refused;
            groups.undoRecord();
            break;
        }
        // A commit at that boundary may have removed the row under the cursor already.
        if (!table.eof() && table.rowId() == id)
            table.next();
    }
    groups.finish();
    table.first();
    return refused;
}

int saveStagedRows(StoreConnection& connection, StagingTable& table,
                   const std::function<bool()>& insert)
{
    return saveStagedRows(connection, table, std::function<RowOutcome()>([&insert] {
                              return insert() ? RowOutcome::Saved : RowOutcome::Refused;
                          }));
}

std::function<StoreStatement::Clash()> nextKeyOnClash(StoreStatement& insert,
                                                      const QString& parameter, int triedKey,
                                                      std::function<int()> largestKey)
{
    auto tried = std::make_shared<int>(triedKey);
    return [&insert, parameter, largestKey = std::move(largestKey), tried] {
        const int key = largestKey() + 1;
        if (key == *tried)
            return StoreStatement::Clash::Refuse;
        *tried = key;
        insert.bind(parameter, key);
        return StoreStatement::Clash::Retry;
    };
}

} // namespace ImportStore
