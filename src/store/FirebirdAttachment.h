#pragma once

#include "StoreError.h"

#include <QString>
#include <ibase.h>
#include <memory>

// The Firebird client's side of one open connection: the attachment handle, the one read-only,
// read-committed transaction in which selects run while no write transaction is open, and the
// write transaction of a group of records. Reading read-committed sees each commit at once and
// costs no commit per lookup.
class FirebirdAttachment
{
public:
    // Attaches with user, password (both left out when empty: the embedded engine asks for none)
    // and the ISO8859_1 character set; raises StoreError. The password is used and dropped.
    // cachePages, when not 0, sizes the attachment's own page cache in a shared embedded engine
    // (an exclusive one keeps one cache for the database, sized by its settings).
    static std::unique_ptr<FirebirdAttachment> attach(const QString& databaseName,
                                                      const QString& userName,
                                                      const QString& password, int cachePages = 0);
    ~FirebirdAttachment(); // rolls back an open write transaction, then detaches
    FirebirdAttachment(const FirebirdAttachment&) = delete;
    FirebirdAttachment& operator=(const FirebirdAttachment&) = delete;

    isc_db_handle* handle() { return &m_handle; }

    // Text travels in the attachment's character set, whose id the engine also wants with it.
    void setCharacterSet(int id) { m_characterSet = id; }
    int characterSet() const { return m_characterSet; }
    QByteArray encode(const QString& text) const;
    QString decode(const char* data, qsizetype size) const;
    // Started at first use and kept until the connection closes; raises StoreError.
    isc_tr_handle* readTransaction();
    void endReadTransaction();
    // A new read-write, read-committed transaction whose lock waits give up after
    // kLockSliceSeconds (StoreError::lockTimedOut); raises StoreError.
    isc_tr_handle startWrite();
    static constexpr char kLockSliceSeconds = 1;

    // The engine's messages in a status vector, one after another.
    static QString statusText(const ISC_STATUS* status);
    // A StoreError with those messages and the SQLCODE ("-803" for a duplicate key); marked
    // when the vector says the connection to the database is gone.
    static StoreError error(const ISC_STATUS* status);

    // Requests that went to the engine and waited for its answer (over a network each costs a
    // round trip): prepares, executions, batches of fetched rows, transaction starts and ends,
    // savepoints. Counted where they are made; the client's deferred requests are not.
    qint64 roundTrips() const { return m_roundTrips; }
    void countRoundTrip(qint64 n = 1) { m_roundTrips += n; }

private:
    FirebirdAttachment() = default;

    isc_db_handle m_handle = 0;
    isc_tr_handle m_read = 0;
    int m_characterSet = kUtf8;
    qint64 m_roundTrips = 0;

public:
    static constexpr int kUtf8 = 4;
    static constexpr int kIso8859_1 = 21;
};
