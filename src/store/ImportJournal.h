#pragma once

#include "JournalListing.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <optional>
#include <vector>

class StoreConnection;
class StoreStatement;

// One import as the history lists it.
struct JournalImport
{
    int id = 0;
    QDateTime started;
    QDateTime ended;
    QString kind;    // "productos"... or "deshacer"
    QString step;    // "Guardar", "Verificar", "Deshacer"
    QString file;    // the workbook read
    QString user;    // the operator's login
    QString machine; // the machine it ran on
    int saved = 0;
    int refused = 0;
    int rejected = 0;
    QString state;
    int undoes = 0; // for an undo: the import it takes back
    QString rejectedWorkbook;

    // The kind as the history shows it: the tab's kind, then its step when it is not a Guardar;
    // for an undo, "deshacer" and the import it takes back.
    QString shownKind() const;
    // id, start, shown kind, file, operator, saved, refused, rejected, state: the history's
    // columns.
    QStringList fields() const;
};

// One import record's rows as the journal holds them.
struct JournalRecord
{
    int record = 0;
    QList<JournalEntry> entries; // in the order written
    bool readable = true;        // false: its listing could not be read
    bool legacy = false;         // kept one row per store row, as older copies did
};

// The store's record of what each import wrote, so it can be listed and taken back. Tables of
// the program's own, made on first use: TREVASOL_IMPORTACIONES (one row per import),
// TREVASOL_REGISTROS (the import's records: for each, the store rows it wrote, listed as
// JournalListing says; the records of a group share rows of up to 1,000 characters, numbered,
// with the group's transaction) and TREVASOL_DESHECHOS (one row per record an undo took back).
// Imports journaled by older copies in TREVASOL_FILAS (one row per store row) are listed and
// undone alike.
//
// A saver says what it wrote with inserted() or updated() right after the write. Those rows
// belong to the current record of the connection's RecordGroups: they are dropped with it when
// the record is undone and written with its group, in the group's transaction, buffered and sent
// in a few statements as the group commits, so journal and data can never disagree. Each record
// carries the transaction that wrote it: a row's own version (RDB$RECORD_VERSION) then tells
// whether anything changed it since.
//
// Nothing is recorded between begin() and finish() of a simulation, nor outside them.
class ImportJournal
{
public:
    explicit ImportJournal(StoreConnection& connection);
    ~ImportJournal();
    ImportJournal(const ImportJournal&) = delete;
    ImportJournal& operator=(const ImportJournal&) = delete;

    static const QString importsTable;
    static const QString recordsTable;
    static const QString undoneTable;
    static const QString legacyRowsTable;

    // Starts journaling one step of an import (kind "productos", step "Guardar", the workbook).
    // Makes the tables when missing; a store where they cannot be made is imported as before,
    // unjournaled (logged once). Does nothing in a simulation. Raises StoreError only for a lost
    // connection.
    void begin(const QString& kind, const QString& step, const QString& file, int undoes = 0);
    // Whether rows written now are journaled.
    bool isRecording() const { return m_recording; }
    // The id of the import being journaled; 0 before its first group committed (a step that
    // writes nothing leaves no entry unless finish() is told to keep it).
    int currentImport() const { return m_importId; }
    // Writes the entry of the import now, committed alone (an undo names it in the rows it takes
    // back); its id, 0 when not recording.
    int createEntry();
    // Records of this import whose rows are committed: what it saved.
    int recordsCommitted() const { return m_recordsCommitted; }
    // Ends the step: counts, end time and state ("terminada", "detenida", "fallida"...) written
    // in a transaction of their own. keepEmpty: record the step even when it wrote nothing.
    // Never raises; a failure is logged.
    void finish(int saved, int refused, int rejected, const QString& state,
                const QString& rejectedWorkbook, bool keepEmpty);

    // A row the current record inserted, by the columns that find it.
    void inserted(const char* table, const QList<JournalKey>& key);
    // A row the current record updated: its key and the columns it changed.
    void updated(const char* table, const QList<JournalKey>& key,
                 const QList<JournalChange>& changes);

    // RecordGroups' side (through the connection).
    void recordEnded();
    void recordUndone();
    void groupCommitted();
    // Writes the buffered records of the group in the group's transaction.
    void flush();
    void groupRolledBack();

    // Whether the history exists (an older store has none: no history yet).
    bool hasTables();
    // The imports, newest first.
    QList<JournalImport> list();
    std::optional<JournalImport> find(int id);
    // Drops the imports started before day and their records; how many went. Undo is then no
    // longer possible for them.
    int forgetBefore(const QDate& day);

    // The records of an import, oldest first; pendingOnly: those no undo took back yet.
    QList<JournalRecord> records(int importId, bool pendingOnly);
    // Marks a record of the import as taken back by undoId, in the open transaction.
    void markUndone(int importId, const JournalRecord& record, int undoId);
    // How many records of the import no undo took back yet.
    int recordsLeft(int importId);

private:
    struct Tables
    {
        bool imports = false;
        bool records = false;
        bool undone = false;
        bool legacy = false;
    };
    struct Buffered
    {
        int record = 0;
        QString listing;
    };

    const Tables& tables();
    void readRecords(int importId, bool skipUndone, QList<JournalRecord>& records);
    void readLegacyRecords(int importId, bool pendingOnly, QList<JournalRecord>& records);
    bool ensureTables();
    void insertImportRow();
    void add();
    StoreStatement& blockStatement(int rows);

    StoreConnection& m_connection;
    bool m_recording = false;
    bool m_tablesChecked = false;
    Tables m_tables;
    bool m_importRowUncommitted = false;
    int m_importId = 0;
    int m_undoes = 0;
    QString m_kind, m_step, m_file;
    QDateTime m_started;
    int m_nextRecord = 0;
    int m_nextBatch = 0;
    int m_recordsCommitted = 0;
    int m_recordsFlushed = 0;      // in the open group, not yet committed
    QString m_record;              // the listing of the record being written
    std::vector<Buffered> m_group; // the group's ended records
    std::vector<std::unique_ptr<StoreStatement>> m_blocks; // by size
    std::unique_ptr<StoreStatement> m_mark, m_markLegacy;
};
