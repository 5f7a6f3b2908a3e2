/*
 * Moves staged rows and catalogue names into the store, one at a time or many to a statement.
 * saveStagedRows walks a staging table and makes each row a record of a RecordGroups; the row's
 * removal is handed over as a callback, so the table shrinks as groups commit, not as rows are
 * visited. With a batch, rows queue up, are sent together and are then gone through again for
 * their outcomes. saveNames and sendNames follow the same path for names, and the smaller helpers
 * read columns, describe batch inputs and renew a key that clashed.
 */
#include "ImportStore.h"

#include "Messages.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace ImportStore {

QList<QStringList> readColumns(StoreConnection& connection, const QString& sql, int columns)
{
    StoreStatement select(connection, sql);
    select.exec();
    // One list per column exists even when the select gives no rows, which is what lets readColumn
    // take first() of the result.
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
        // Each value removes at most one row per pass, so a value listed twice removes two equal
        // rows.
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
    return saveStagedRows(connection, table, insert, nullptr);
}

int saveStagedRows(StoreConnection& connection, StagingTable& table,
                   const std::function<RowOutcome()>& insert, const BatchedRows* batched)
{
    int refused = 0;
    RecordGroups groups(connection);
    // leave holds the id by value because it may run later, at the group's commit, when the cursor
    // is on another row. Refused passes no callback, so its row stays in the table.
    const auto close = [&](StagingTable::RowId id, RowOutcome outcome) {
        const auto leave = [&table, id] { table.deleteRowById(id); };
        switch (outcome) {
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
    };
    // The records of a batch are in the store together: their group commits after the last.
    std::vector<StagingTable::RowId> pending;
    const auto send = [&] {
        if (pending.empty())
            return;
        RecordBatch& batch = batched->batch;
        if (batched->beforeSend)
            batched->beforeSend();
        batch.exec();
        groups.holdCommit();
        // Record k of the batch belongs to pending[k]. The cursor returns to that row first,
        // because both taken() and insert() work on the current row.
        for (int k = 0; k < int(pending.size()); ++k) {
            const StagingTable::RowId id = pending[std::size_t(k)];
            table.moveToRowId(id);
            close(id, batch.taken(k) ? batched->taken(k) : insert());
        }
        groups.releaseCommit();
        batch.clear();
        pending.clear();
    };

    table.first();
    ProgressScope progress(table.rowCount());
    while (!table.eof()) {
        progress.step();
        processPendingEvents();
        // Handling events can change the table or bring a stop request, so both are tested before
        // the row is touched.
        if (table.eof() || groups.stopRequested())
            break;
        const StagingTable::RowId id = table.rowId();
        if (!batched) {
            close(id, insert());
            // A commit at that boundary may have removed the row under the cursor already.
            if (!table.eof() && table.rowId() == id)
                table.next();
            continue;
        }
        pending.push_back(id);
        batched->batch.add(batched->values());
        table.next();
        // The smaller limit decides: with a capacity of 50 and 20 records left in the group, the
        // 20th queued row triggers the send, so a batch does not outgrow its group.
        if (int(pending.size()) < std::min(batched->batch.capacity(), groups.recordsLeft()))
            continue;
        // The next row is remembered by id because send() moves the cursor and its commit may
        // remove rows. The 0 is not used: at the end the loop breaks first.
        const bool atEnd = table.eof();
        const StagingTable::RowId next = atEnd ? 0 : table.rowId();
        send();
        if (atEnd)
            break;
        table.moveToRowId(next);
    }
    // Rows still queued when the table ended or a stop was requested are sent here as a smaller
    // batch.
    if (batched)
        send();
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

RecordBatch::Shape nameShape(const QString& nameType, const QString& exists, const QString& insert)
{
    RecordBatch::Shape shape;
    shape.inputs = {{QStringLiteral("NOMBRE"), nameType}};
    shape.outputs = {{QStringLiteral("FOUND"), QStringLiteral("SMALLINT")}};
    shape.body = QStringLiteral("{FOUND} = 0;\nIF (EXISTS(") + exists +
                 QStringLiteral(")) THEN {FOUND} = 1;\nELSE ") + insert + QStringLiteral(";\n");
    return shape;
}

void sendNames(RecordBatch& batch, RecordGroups& groups, std::vector<QString>& pending,
               const std::function<void(int, const QString&)>& each)
{
    if (pending.empty())
        return;
    batch.exec();
    groups.holdCommit();
    for (int k = 0; k < int(pending.size()); ++k)
        each(k, pending[std::size_t(k)]);
    groups.releaseCommit();
    batch.clear();
    pending.clear();
}

void saveNames(StagingTable& names, RecordGroups& groups, RecordBatch* batch,
               const std::function<QList<QVariant>(const QString&)>& values,
               const std::function<void(const QString&)>& alone,
               const std::function<void(int, const QString&)>& taken)
{
    ProgressScope progress(names.rowCount());
    std::vector<QString> pending;
    const auto send = [&] {
        if (!batch)
            return;
        sendNames(*batch, groups, pending, [&](int k, const QString& name) {
            if (batch->taken(k))
                taken(k, name);
            else
                alone(name);
        });
    };
    for (names.first(); !names.eof() && !groups.stopRequested(); names.next()) {
        progress.step();
        const QString name = names.text(0);
        if (!batch) {
            alone(name);
            continue;
        }
        pending.push_back(name);
        batch->add(values(name));
        if (int(pending.size()) >= std::min(batch->capacity(), groups.recordsLeft()))
            send();
    }
    send();
}

void addTextInputs(RecordBatch::Shape& shape, const char* table, std::span<const TextInput> inputs)
{
    for (const TextInput& input : inputs)
        shape.inputs.append(
            {QLatin1String(input.name), RecordBatch::columnType(table, input.column)});
}

// Values go by position, so a caller must add them with the same inputs, and at the same place
// among the others, as in addTextInputs.
void addTextValues(QList<QVariant>& values, const StagingTable& row,
                   std::span<const TextInput> inputs)
{
    for (const TextInput& input : inputs)
        values << row.text(QLatin1String(input.field));
}

std::function<StoreStatement::Clash()> nextKeyOnClash(StoreStatement& insert,
                                                      const QString& parameter, int triedKey,
                                                      std::function<int()> largestKey)
{
    // The last tried key is shared by the copies of the returned function. With 8 tried, a largest
    // key of 9 binds 10 and retries; a largest key still at 7 gives 8 again and refuses. insert is
    // held by reference and must outlive the function.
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
