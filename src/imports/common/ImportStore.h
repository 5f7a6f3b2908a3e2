#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class StagingTable;
class StoreConnection;

// Store steps that the client, supplier and employee imports share.
namespace ImportStore {

// The values of a select's first columns, one list per column, rows in the store's order.
QList<QStringList> readColumns(StoreConnection& connection, const QString& sql, int columns);
QStringList readColumn(StoreConnection& connection, const QString& sql);

// For each value, removes the first staged row whose field equals it exactly; an empty value
// removes nothing. beforeRemove, when given, sees the table on the row about to go and the
// value it matched. Ends on the first staged row.
void removeFirstMatches(StagingTable& table, const QString& field, const QStringList& values,
                        const std::function<void(const QString& value)>& beforeRemove = {});

// Visits the staged rows in order, letting the window breathe before each, and runs insert on
// the current row: true when the store committed it, false when it refused (and insert logged
// why). A committed row leaves the table at once, so a save stopped by an error can be run
// again without inserting it twice; a refused row stays. A stop request (StopRequest) ends the
// visit before the next row. Returns how many were refused.
int saveStagedRows(StagingTable& table, const std::function<bool()>& insert);

} // namespace ImportStore
