#include "FirebirdAttachment.h"

#include <QStringList>

FirebirdAttachment::~FirebirdAttachment()
{
    endReadTransaction();
}

isc_tr_handle* FirebirdAttachment::readTransaction()
{
    if (!m_read) {
        // Read committed and read-only: sees what others commit, holds back no garbage.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        ISC_STATUS_ARRAY status;
        if (isc_start_transaction(status, &m_read, 1, &m_handle, short(sizeof tpb), tpb))
            throw error(status);
    }
    return &m_read;
}

void FirebirdAttachment::endReadTransaction()
{
    if (m_read) {
        ISC_STATUS_ARRAY status;
        if (isc_commit_transaction(status, &m_read))
            isc_rollback_transaction(status, &m_read);
        m_read = 0;
    }
}

isc_tr_handle FirebirdAttachment::startWrite()
{
    static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                               isc_tpb_rec_version, isc_tpb_wait};
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    if (isc_start_transaction(status, &transaction, 1, &m_handle, short(sizeof tpb), tpb))
        throw error(status);
    return transaction;
}

QByteArray FirebirdAttachment::encode(const QString& text) const
{
    return m_characterSet == kUtf8 ? text.toUtf8() : text.toLatin1();
}

QString FirebirdAttachment::decode(const char* data, qsizetype size) const
{
    return m_characterSet == kUtf8 ? QString::fromUtf8(data, size)
                                   : QString::fromLatin1(data, size);
}

QString FirebirdAttachment::statusText(const ISC_STATUS* status)
{
    QStringList parts;
    char buffer[1024];
    const ISC_STATUS* cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0)
        parts.append(QString::fromUtf8(buffer));
    return parts.join(QStringLiteral(" - "));
}

StoreError FirebirdAttachment::error(const ISC_STATUS* status)
{
    return StoreError(statusText(status), QString::number(isc_sqlcode(status)));
}
