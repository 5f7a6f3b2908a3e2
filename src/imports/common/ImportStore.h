#pragma once

#include "RecordBatch.h"
#include "StoreStatement.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <span>
#include <vector>

class RecordGroups;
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

// The rows' records sent many to a statement: values() gives the current row's inputs for
// batch; once a batch has run, its rows are visited again in order, each as the current row: one
// the batch took goes to taken(k) (it logs what the batch found, and answers Saved or Dropped),
// any other goes to insert() alone, which logs and words its refusal as it does without a batch.
// beforeSend, when given, runs before each batch (to set its shared values, read in the group).
struct BatchedRows
{
    RecordBatch& batch;
    std::function<QList<QVariant>()> values;
    std::function<RowOutcome(int record)> taken;
    std::function<void()> beforeSend;
};
// saveStagedRows through batched, or row by row when it is null.
int saveStagedRows(StoreConnection& connection, StagingTable& table,
                   const std::function<RowOutcome()>& insert, const BatchedRows* batched);

// A staged text that goes to a column as it is: its staging field, the batch input that carries
// it, and the column (whose type the input takes).
struct TextInput
{
    const char* field;
    const char* name;
    const char* column;
};
void addTextInputs(RecordBatch::Shape& shape, const char* table, std::span<const TextInput> inputs);
void addTextValues(QList<QVariant>& values, const StagingTable& row,
                   std::span<const TextInput> inputs);

// A catalogue name created unless the store has it, as a record of a RecordBatch: the input
// NOMBRE of nameType, exists a select on it, insert the statement; FOUND says the store had it.
RecordBatch::Shape nameShape(const QString& nameType, const QString& exists, const QString& insert);
// Each name of a catalogue table (its first field) is a record of groups. Without a batch
// each goes alone() in turn, which ends its record; with one, the names go many to a statement
// and taken(k) ends each the batch took, while a name it did not take goes alone(), in order.
void saveNames(StagingTable& names, RecordGroups& groups, RecordBatch* batch,
               const std::function<QList<QVariant>(const QString&)>& values,
               const std::function<void(const QString&)>& alone,
               const std::function<void(int, const QString&)>& taken);
// Sends the pending names' batch, hands each to each(k, name) in order and empties both; the
// open group commits only after the whole batch, never inside it.
void sendNames(RecordBatch& batch, RecordGroups& groups, std::vector<QString>& pending,
               const std::function<void(int, const QString&)>& each);

// For an insert whose key (bound under parameter as triedKey) is the largest in use plus one:
// when it clashes the largest key is read again; a new key is bound and tried, the same one
// means the clash was on another column (a login name), and the insert is refused.
std::function<StoreStatement::Clash()> nextKeyOnClash(StoreStatement& insert,
                                                      const QString& parameter, int triedKey,
                                                      std::function<int()> largestKey);

} // namespace ImportStore
