#pragma once

#include "RecordGroups.h"

#include <QElapsedTimer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class FirebirdAttachment;
class ImportJournal;
class StoreStatement;
struct StatementTransaction;

// User name and password of the main connection. They never come from zentaflo.ini and are
// never logged or shown.
struct Credentials
{
    QString userName = QStringLiteral("SYSDBA");
    QString password;
};

// TREVASOL_USUARIO (else the Usuario line of zentaflo.ini, else SYSDBA) and TREVASOL_CLAVE.
Credentials credentialsFromEnvironment();

// The main connection to the store database (FDCConexion): the Firebird client attached
// directly, character set ISO8859_1.
//
// Outside a RecordGroups every insert or update run through a StoreStatement is committed the
// moment it succeeds, and one that fails is undone there and then. While a RecordGroups lives on
// the connection, changes join the group's write transaction instead and selects read in it, so
// lookups see the rows written before them; the group commits whole records (RecordGroups.h).
//
// A simulation (the CLI's dry run) runs everything in one transaction that is rolled back when
// it ends: groups mark their records as usual and never commit.
class StoreConnection
{
public:
    StoreConnection();
    ~StoreConnection();
    StoreConnection(const StoreConnection&) = delete;
    StoreConnection& operator=(const StoreConnection&) = delete;

    // Opens the database named by Ruta of section Base_Datos of sNombreIni in the program's
    // folder. Shows and logs as the connection routine must; true when connected.
    bool Conectar(const QString& sNombreIni);
    // Closes the connection if open, rolling back its open transaction.
    void Desconectar();
    // The last Conectar found no zentaflo.ini, or no Ruta in it: no store chosen yet.
    bool isUnconfigured() const { return m_unconfigured; }

    // Opens a database by its Firebird name (a file, host:path or host/port:path); raises
    // StoreError. Conectar uses it; tests and the demo command too.
    void open(const QString& databaseName);
    bool isOpen() const;
    QString databaseName() const;
    // Why the last open() failed, in the operator's words where the engine's codes allow
    // (AttachFailure.h), else the engine's text; never the password. Empty after a success.
    const QString& failureReason() const { return m_failureReason; }

    // Raises StoreError when the connection is closed; changes outside a group are committed.
    void commit();
    // Nothing of a failed statement remains, so there is nothing to undo; never raises.
    void rollback();

    // The limits of the groups that RecordGroups opens on this connection without limits of
    // their own.
    void setGroupLimits(GroupLimits limits) { m_defaultLimits = limits; }
    GroupLimits groupLimits() const { return m_defaultLimits; }
    // Whole records saved (ended with endRecord, not undone) and committed by groups on this
    // connection since it was made.
    int recordsCommitted() const { return m_recordsCommitted; }

    // How long a write waits in all for a row another program holds (the Sistema row of the
    // turns, a product the point-of-sale system is changing) before the run ends with
    // StoreError::waitEnded; a minute unless TREVASOL_ESPERA_BLOQUEO gives seconds. A stop
    // request ends the wait within a second whatever the limit.
    void setLockWaitLimit(int milliseconds) { m_lockWaitLimit = milliseconds; }
    int lockWaitLimit() const { return m_lockWaitLimit; }
    // Changes whenever a group's transaction ends (and outside groups, at every statement): a
    // value read in the group stays true while the serial stays the same.
    unsigned groupSerial() const
    {
        return m_groupDepth > 0 && m_groupTransaction ? m_groupSerial : ++m_groupSerial;
    }

    // Requests this connection sent to the engine and waited for (FirebirdAttachment::
    // roundTrips), over every attachment it has had: what a save costs across a network.
    qint64 roundTrips() const;

    // Whether savers send many records in one statement (RecordBatch) or each statement alone.
    // On unless TREVASOL_LOTES=0; both store the same rows and log the same lines.
    void setRecordBatches(bool on) { m_recordBatches = on; }
    bool recordBatches() const { return m_recordBatches; }

    // Whether the next open of a local database asks the embedded engine for a page cache of
    // its own sized for Verificar and Guardar. On unless turned off: a command that only reads
    // starts quicker with the engine's small default.
    void setSaveCache(bool on) { m_saveCache = on; }

    // Starts a simulation: from here every statement runs in one transaction; raises
    // StoreError. endSimulation() rolls it all back.
    void beginSimulation();
    void endSimulation();
    bool isSimulation() const { return m_simulation; }
    // Whether a RecordGroups lives on the connection.
    bool isInGroup() const { return m_groupDepth > 0; }

    // The import journal of this connection (ImportJournal.h): savers report there what they
    // wrote, and its rows are written with their records' groups.
    ImportJournal& journal();

    // Where credentials come from for a server database. The default reads TREVASOL_USUARIO and
    // TREVASOL_CLAVE; the window and the CLI add a prompt.
    using CredentialsSource = std::function<Credentials(const QString& databaseName)>;
    static void setCredentialsSource(CredentialsSource source);
    // True for host:path and host/port:path names, false for local files (embedded engine).
    static bool isServerName(const QString& databaseName);

private:
    friend class StoreStatement;
    friend class RecordGroups;
    friend class RecordBatch;

    // Statements prepared on this connection; closing releases them first.
    void registerStatement(StoreStatement* statement);
    void unregisterStatement(StoreStatement* statement);
    void releaseStatements();
    // The open attachment; raises when closed.
    FirebirdAttachment& attachment();

    // The transaction a statement runs in: in a group (or a simulation) its transaction,
    // started on demand, for selects and changes alike; otherwise a select reads in the read
    // transaction and a change gets nullptr: it must run and commit alone.
    unsigned int* readingTransaction();
    unsigned int* sharedWriteTransaction();
    // sharedWriteTransaction() for a change: in a group the current record is marked first, so
    // undoRecord() can take back all it wrote.
    unsigned int* changeTransaction();
    // Called after each slice of a lock wait that began at waiting: lets the window breathe,
    // and raises StoreError::waitEnded when the operator asked to stop or the limit is past.
    void keepWaiting(const QElapsedTimer& waiting);

    // RecordGroups' side.
    void enterGroup(const GroupLimits& limits);
    void leaveGroup(bool finished);
    void endRecord(std::function<void()> whenCommitted);
    void undoRecord(std::function<void()> whenCommitted);
    void closeRecord(std::function<void()> whenCommitted);
    void commitIfDue();
    void commitGroup();
    void rollbackGroup();
    void startGroupTransaction();
    void lockWriters();
    void markSimulatedGroup();
    void executeImmediate(const char* sql);

    QString m_databaseName;
    std::unique_ptr<FirebirdAttachment> m_attachment;
    std::vector<StoreStatement*> m_statements;

    GroupLimits m_defaultLimits;
    GroupLimits m_limits;
    int m_groupDepth = 0;
    unsigned int m_groupTransaction = 0; // isc_tr_handle
    std::vector<std::function<void()>> m_pending;
    int m_groupRecords = 0;
    int m_groupSaved = 0;
    bool m_recordMarked = false;
    bool m_commitHeld = false; // the records of a batch are ending: commit after the last
    bool m_recordBatches;
    bool m_saveCache = true;
    qint64 m_closedRoundTrips = 0;
    int m_lockWaitLimit;
    QElapsedTimer m_groupOpened;
    int m_recordsCommitted = 0;
    mutable unsigned m_groupSerial = 0;
    bool m_simulation = false;
    bool m_lockUnavailable = false;
    std::unique_ptr<StoreStatement> m_writerLock;
    std::unique_ptr<ImportJournal> m_journal;
    QString m_failureReason;
    bool m_unconfigured = false;
};
