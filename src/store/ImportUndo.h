#pragma once

#include "ImportJournal.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class StoreConnection;
class StoreStatement;

// A journaled row the undo left as it is, and why.
struct KeptRow
{
    QString table;
    QString key; // as the operator sees it (JournalListing::keyText)
    QString reason;
};

// Takes back what one journaled import wrote, from the journal alone: inserted rows are
// deleted, children before parents, updated rows get their values back. A record of the import
// is undone whole or not at all, in record groups, and its journal rows are marked undone in the
// same transaction, so an undo that is stopped or killed leaves whole records and a second one
// goes on from there.
//
// Never forced: a row changed since the import (another transaction wrote it and its values are
// not the journaled ones any more), or one that rows the import did not write still refer to,
// keeps its whole record; a row already removed is named and its record goes on.
class ImportUndo
{
public:
    ImportUndo(StoreConnection& connection, int importId);
    ~ImportUndo();
    ImportUndo(const ImportUndo&) = delete;
    ImportUndo& operator=(const ImportUndo&) = delete;

    enum class Status
    {
        Unknown,     // no such import (or no journal yet), or it is itself an undo
        NothingLeft, // every row it wrote has been undone already
        Ready
    };
    // Reads the import's entry and its rows not yet undone.
    Status load();
    const JournalImport& entry() const { return m_entry; }

    // What the undo would do: per table, rows to delete and rows to restore.
    struct TableCounts
    {
        int deletes = 0;
        int restores = 0;
    };
    QMap<QString, TableCounts> countsPerTable() const;
    // "Productos: 3 se borran; Costos: 2 se restauran" for a confirmation or a report.
    static QString describe(const QMap<QString, TableCounts>& counts);

    // Runs the undo, journaled as an undo of the import (not in a simulation). Stops at a record
    // boundary when asked (StopRequest). Raises StoreError when the store fails.
    void run();

    int recordsUndone() const { return m_recordsUndone; }
    int recordsKept() const { return m_recordsKept; }
    bool stopped() const { return m_stopped; }
    // Rows kept (and rows found already removed), in the order met.
    const QList<KeptRow>& kept() const { return m_kept; }

private:
    enum class RowResult
    {
        Done,
        Removed, // nothing left to undo
        Kept
    };

    using Row = JournalEntry;

    RowResult undoRow(const Row& row, QString& reason);
    RowResult deleteRow(const Row& row, QString& reason);
    RowResult restoreRow(const Row& row, QString& reason);
    // Why a row the undo did not reach stays: gone already, or written since.
    RowResult notUndone(const Row& row, QString& reason);
    // Whether the row still exists; reads it by its journal key.
    bool exists(const Row& row);
    // Whether rows of other tables refer to the row (its record's own rows are gone by then).
    bool referenced(const Row& row);
    // A record's rows are undone newest first: children before parents.
    bool undoRecord(const JournalRecord& record, QList<KeptRow>& removed, QList<KeptRow>& blocking);
    StoreStatement& statement(const QString& signature, const std::function<QString()>& sql);
    void bindKey(StoreStatement& statement, const Row& row);
    void finishEntry(int undoId, const QString& state);

    StoreConnection& m_connection;
    int m_importId;
    JournalImport m_entry;
    QList<JournalRecord> m_records; // not yet undone, oldest first
    QHash<QString, std::shared_ptr<StoreStatement>> m_statements;
    int m_recordsUndone = 0;
    int m_recordsKept = 0;
    bool m_stopped = false;
    QList<KeptRow> m_kept;
};
