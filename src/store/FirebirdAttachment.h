#pragma once

#include "StoreError.h"

#include <QString>
#include <ibase.h>

// The Firebird client's side of one open connection: the attachment handle that Qt's driver
// opened, and the one read-only, read-committed transaction in which every select of the
// connection runs. Reading that way sees each commit at once and costs no commit per lookup;
// changes run in transactions of their own (startWrite), committed right after they succeed.
class FirebirdAttachment
{
public:
    explicit FirebirdAttachment(isc_db_handle handle) : m_handle(handle) {}
    ~FirebirdAttachment();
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
    // A new read-write transaction; raises StoreError.
    isc_tr_handle startWrite();

    // The engine's messages in a status vector, one after another.
    static QString statusText(const ISC_STATUS* status);
    // A StoreError with those messages and the SQLCODE ("-803" for a duplicate key).
    static StoreError error(const ISC_STATUS* status);

private:
    isc_db_handle m_handle;
    isc_tr_handle m_read = 0;
    int m_characterSet = kUtf8;

public:
    static constexpr int kUtf8 = 4;
    static constexpr int kIso8859_1 = 21;
};
