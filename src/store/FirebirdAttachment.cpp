/*
 * Opens a Firebird database through the C client API and owns the attachment handle and one read
 * transaction started on demand. Failed calls leave a status vector, which error() turns into a
 * StoreError carrying the text, the SQLCODE and two marks, lost connection and lock timeout. Write
 * transactions started here belong to the caller; the destructor ends just the read one before it
 * detaches.
 */
#include "FirebirdAttachment.h"

#include "AttachFailure.h"
#include "EmbeddedEngine.h"
#include "ParameterBlock.h"

#include <QFile>
#include <QStringList>

namespace {

// Errors after which nothing more can be done on the attachment.
bool meansConnectionLost(const ISC_STATUS* status)
{
    // The vector is a run of tagged arguments closed by isc_arg_end, so the walk must step over
    // whole arguments or it would take a value for a tag. With {gds, code, cstring, length,
    // pointer, end} it stops at slots 0, 2 and 5. Codes after the first are examined too.
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        const ISC_STATUS kind = item[0];
        if (kind == isc_arg_gds) {
            switch (item[1]) {
            case isc_network_error:
            case isc_net_read_err:
            case isc_net_write_err:
            case isc_lost_db_connection:
            case isc_conn_lost:
            case isc_shutdown:
            case isc_att_shutdown:
            case isc_bad_db_handle:
                return true;
            default:
                break;
            }
        }
        // Every argument takes two slots except the counted string, which takes three.
        item += kind == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

bool hasCode(const ISC_STATUS* status, ISC_STATUS code)
{
    for (const ISC_STATUS* item = status; *item != isc_arg_end;) {
        if (item[0] == isc_arg_gds && item[1] == code)
            return true;
        item += item[0] == isc_arg_cstring ? 3 : 2;
    }
    return false;
}

} // namespace

std::unique_ptr<FirebirdAttachment> FirebirdAttachment::attach(const QString& databaseName,
                                                               const QString& userName,
                                                               const QString& password,
                                                               int cachePages)
{
    QByteArray dpb;
    dpb.append(char(isc_dpb_version1));
    if (!userName.isEmpty())
        ParameterBlock::addText(dpb, isc_dpb_user_name, userName.toUtf8());
    if (!password.isEmpty())
        ParameterBlock::addText(dpb, isc_dpb_password, password.toUtf8());
    ParameterBlock::addText(dpb, isc_dpb_lc_ctype, QByteArrayLiteral("ISO8859_1"));

    // Before the client starts the engine.
    if (EmbeddedEngine::prepare().shared && cachePages > 0)
        ParameterBlock::addNumber(dpb, isc_dpb_num_buffers, quint32(cachePages));
    // Owned before the attach, so a throw below frees it; its handle starts at 0, as the API
    // requires of one it is to fill.
    std::unique_ptr<FirebirdAttachment> attachment(new FirebirdAttachment);
    const QByteArray name = QFile::encodeName(databaseName);
    ISC_STATUS_ARRAY status;
    const ISC_STATUS failed =
        isc_attach_database(status, short(name.size()), name.constData(), &attachment->m_handle,
                            short(dpb.size()), dpb.constData());
    dpb.fill('\0'); // the password is not kept once used
    if (failed) {
        // With a zero handle the destructor does not try to detach when the throw destroys the
        // attachment.
        attachment->m_handle = 0;
        StoreError failure = error(status);
        const QString reason = attachFailureReason(status);
        failure.setAttachReason(!reason.isEmpty()
                                    ? reason
                                    : QStringLiteral("Firebird no pudo abrir la base de datos; su "
                                                     "mensaje quedó en la bitácora."));
        throw failure;
    }
    return attachment;
}

FirebirdAttachment::~FirebirdAttachment()
{
    // Firebird refuses to detach while a transaction is active, so this must come before the
    // detach.
    endReadTransaction();
    if (m_handle) {
        ISC_STATUS_ARRAY status;
        isc_detach_database(status, &m_handle);
    }
}

isc_tr_handle* FirebirdAttachment::readTransaction()
{
    // Callers share this one transaction through the member's address. If the start fails m_read
    // stays 0 and the next call tries again.
    if (!m_read) {
        // Read committed and read-only: sees what others commit, holds back no garbage.
        static const char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed,
                                   isc_tpb_rec_version, isc_tpb_nowait};
        ISC_STATUS_ARRAY status;
        countRoundTrip();
        if (isc_start_transaction(status, &m_read, 1, &m_handle, short(sizeof tpb), tpb))
            throw error(status);
    }
    return &m_read;
}

void FirebirdAttachment::endReadTransaction()
{
    if (m_read) {
        ISC_STATUS_ARRAY status;
        countRoundTrip();
        // A failed commit leaves the transaction active, so a rollback follows. Nothing is raised
        // whatever comes of it, which the destructor relies on.
        if (isc_commit_transaction(status, &m_read))
            isc_rollback_transaction(status, &m_read);
        m_read = 0;
    }
}

// The lock timeout is written as its length, 4, then the value with the low byte first: 1, 0, 0, 0
// is one second. The handle is not kept here, so the caller must commit or roll it back.
isc_tr_handle FirebirdAttachment::startWrite()
{
    // A lock held by another program is waited for a second at a time: between slices the
    // connection lets the window breathe, honours a stop and counts the whole wait.
    static const char tpb[] = {isc_tpb_version3,
                               isc_tpb_write,
                               isc_tpb_read_committed,
                               isc_tpb_rec_version,
                               isc_tpb_wait,
                               isc_tpb_lock_timeout,
                               4,
                               kLockSliceSeconds,
                               0,
                               0,
                               0};
    ISC_STATUS_ARRAY status;
    isc_tr_handle transaction = 0;
    countRoundTrip();
    if (isc_start_transaction(status, &transaction, 1, &m_handle, short(sizeof tpb), tpb))
        throw error(status);
    return transaction;
}

QByteArray FirebirdAttachment::encode(const QString& text) const
{
    // Any id other than kUtf8 is taken as Latin-1, which holds nothing above U+00FF. decode() must
    // make the same choice, or text would not come back as it was sent.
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
    StoreError e(statusText(status), QString::number(isc_sqlcode(status)));
    e.setConnectionLost(meansConnectionLost(status));
    e.setLockTimedOut(hasCode(status, isc_lock_timeout));
    return e;
}
