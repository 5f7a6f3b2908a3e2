#pragma once

#include "StoreStatement.h"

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

// What became of one staged row's record.
enum class RowOutcome
{
    Saved,   // the store took it whole
    Refused, // skipped, or refused by the store: its writes are undone and it stays staged
    Dropped  // found in the store already (another import may have just written it): it
             // leaves the table unsaved and is not counted as refused
};

// Visits the staged rows in order, letting the window breathe before each, and runs insert on
// the current row as one record of a RecordGroups on the connection; insert logs why a row is
// refused or dropped and gives it its reason. A saved or dropped row leaves the table when its
// group commits, so a save ended by an error can be run again without inserting it twice; a
// refused row stays. A stop request ends the visit before the next row. Returns how many
// were refused.
int saveStagedRows(StoreConnection& connection, StagingTable& table,
                   const std::function<RowOutcome()>& insert);
// The same for an insert that answers true (Saved) or false (Refused).
int saveStagedRows(StoreConnection& connection, StagingTable& table,
                   const std::function<bool()>& insert);

// For an insert whose key (bound under parameter as triedKey) is the largest in use plus one:
// when it clashes the largest key is read again; a new key is bound and tried, the same one
// means the clash was on another column (a login name), and the insert is refused.
std::function<StoreStatement::Clash()> nextKeyOnClash(StoreStatement& insert,
                                                      const QString& parameter, int triedKey,
                                                      std::function<int()> largestKey);

} // namespace ImportStore
