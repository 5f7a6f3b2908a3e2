#include "StoreConnection.h"

#include "AppFolder.h"
#include "Bitacora.h"
#include "ErrorWording.h"
#include "FirebirdAttachment.h"
#include "ImportJournal.h"
#include "IniFile.h"
#include "Messages.h"
#include "StopRequest.h"
#include "StopSignals.h"
#include "StoreError.h"
#include "StoreStatement.h"

#include <QtGlobal>
#include <algorithm>
#include <exception>
#include <ibase.h>

static_assert(sizeof(isc_tr_handle) == sizeof(unsigned int),
              "the connection keeps its transaction handle as an unsigned int");

namespace {

const QString kModule = QStringLiteral("UDM_Plantilla");
const QString kProcedure = QStringLiteral("conectar");
// A shared engine's default is an eighth of this; Verificar's lookups and Guardar's inserts
// want the larger cache.
constexpr int kSaveCachePages = 2048;

Credentials environmentOnly(const QString&)
{
    return credentialsFromEnvironment();
}

StoreConnection::CredentialsSource& credentialsSource()
{
    static StoreConnection::CredentialsSource source = environmentOnly;
    return source;
}

// What the operator is told of a failed attach: the wording of AttachFailure.h when the
// engine's codes have one; the engine's own text, in English, goes to the log only.
QString failureReasonOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const TrevasolError& error) {
        return operatorText(error);
    } catch (...) {
        return {};
    }
}

} // namespace

// The Usuario line of the zentaflo.ini last read: a server's user chosen at the first run.
static QString& configuredUserName()
{
    static QString name;
    return name;
}

Credentials credentialsFromEnvironment()
{
    Credentials credentials;
    const QString user = qEnvironmentVariable("TREVASOL_USUARIO");
    if (!user.isEmpty())
        credentials.userName = user;
    else if (!configuredUserName().isEmpty())
        credentials.userName = configuredUserName();
    credentials.password = qEnvironmentVariable("TREVASOL_CLAVE");
    return credentials;
}

namespace {

int lockWaitFromEnvironment()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("TREVASOL_ESPERA_BLOQUEO", &ok);
    return ok && seconds > 0 ? seconds * 1000 : 60'000;
}

} // namespace

StoreConnection::StoreConnection()
    : m_recordBatches(qEnvironmentVariable("TREVASOL_LOTES") != QLatin1String("0")),
      m_lockWaitLimit(lockWaitFromEnvironment())
{
}

StoreConnection::~StoreConnection()
{
    Desconectar();
    m_journal.reset();
    for (StoreStatement* statement : m_statements)
        statement->m_connection = nullptr;
}

bool StoreConnection::Conectar(const QString& sNombreIni)
{
    m_failureReason.clear();
    m_unconfigured = true;
    const QString iniPath = AppFolder::configFile(sNombreIni);
    const IniFile ini(iniPath);
    if (!ini.exists()) {
        currentOperator().showMessage(QStringLiteral("Advertencia"),
                                      QStringLiteral("No se encontro el archivo: ") + iniPath +
                                          QStringLiteral(", verifique y vuelva a intentarlo"),
                                      MessageIcon::Warning, false);
        Bitacora(QStringLiteral("No se encontro el archivo de configuracion"), kModule, kProcedure);
        return false;
    }

    const QString ruta = ini.value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta"));
    if (ruta.isEmpty()) {
        const QString text =
            QStringLiteral("No tiene ninguna base de datos, la aplicacion se cerrara");
        MSG_Simple(text, 1);
        Bitacora(text, kModule, kProcedure);
        return false;
    }
    m_unconfigured = false;
    configuredUserName() = ini.value(QStringLiteral("Base_Datos"), QStringLiteral("Usuario"));

    try {
        open(ruta);
    } catch (const TrevasolError& error) {
        Desconectar();
        Bitacora(QStringLiteral("Ocurrio un error al conectarse a la base de datos. ") +
                     error.className() + QLatin1Char(' ') + error.message(),
                 kModule, kProcedure);
        return false;
    }
    Bitacora(QStringLiteral("Se conecta a la base de datos. ") + ruta, kModule, kProcedure);
    return true;
}

void StoreConnection::Desconectar()
{
    releaseStatements();
    m_writerLock.reset();
    if (m_attachment && m_groupTransaction) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_groupTransaction);
    }
    m_groupTransaction = 0;
    if (m_journal)
        m_journal->groupRolledBack(); // its rows went with the transaction
    m_pending.clear();
    m_groupRecords = 0;
    m_groupSaved = 0;
    m_recordMarked = false;
    m_commitHeld = false;
    m_simulation = false;
    if (m_attachment)
        m_closedRoundTrips += m_attachment->roundTrips();
    m_attachment.reset(); // ends the read transaction and detaches
    m_databaseName.clear();
}

void StoreConnection::open(const QString& databaseName)
{
    Desconectar();
    m_failureReason.clear();
    // An embedded database is opened by this process itself and asks for no password. Its
    // objects are reached under one SQL user whoever runs the program (the objects of a store
    // belong to the SQL user that made them, and the system login would be a stranger to them).
    Credentials credentials;
    if (isServerName(databaseName))
        credentials = credentialsSource()(databaseName);
    else
        credentials.userName = credentialsFromEnvironment().userName;
    try {
        // A server's cache is its own administrator's to size.
        const int cachePages = m_saveCache && !isServerName(databaseName) ? kSaveCachePages : 0;
        m_attachment = FirebirdAttachment::attach(databaseName, credentials.userName,
                                                  credentials.password, cachePages);
    } catch (...) {
        credentials.password.fill(QLatin1Char('\0'));
        // The client takes SIGINT and SIGTERM over when it first attaches, even when it fails.
        StopSignals::reinstall();
        m_failureReason = failureReasonOf(std::current_exception());
        throw;
    }
    StopSignals::reinstall();
    credentials.password.fill(QLatin1Char('\0')); // not kept once used
    m_databaseName = databaseName;
    m_lockUnavailable = false;
    StoreStatement characterSet(*this,
                                QStringLiteral("select mon$character_set_id from mon$attachments "
                                               "where mon$attachment_id = current_connection"));
    m_attachment->setCharacterSet(characterSet.lookupInt());
}

qint64 StoreConnection::roundTrips() const
{
    return m_closedRoundTrips + (m_attachment ? m_attachment->roundTrips() : 0);
}

bool StoreConnection::isOpen() const
{
    return m_attachment != nullptr;
}

QString StoreConnection::databaseName() const
{
    return m_databaseName;
}

void StoreConnection::commit()
{
    if (!m_attachment)
        throw StoreError(QStringLiteral("No hay conexion con la base de datos"));
}

void StoreConnection::rollback() {}

void StoreConnection::beginSimulation()
{
    if (m_simulation)
        return;
    if (!m_groupTransaction)
        m_groupTransaction = attachment().startWrite();
    m_simulation = true;
}

void StoreConnection::endSimulation()
{
    if (!m_simulation)
        return;
    m_simulation = false;
    m_pending.clear();
    m_groupRecords = 0;
    m_groupSaved = 0;
    m_recordMarked = false;
    if (m_attachment && m_groupTransaction) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_groupTransaction);
    }
    m_groupTransaction = 0;
}

isc_tr_handle* StoreConnection::readingTransaction()
{
    // In a group, reads open its transaction too: a key read before the first insert of the
    // group already waits for another import's turn to end, and counts its rows.
    if (m_groupTransaction || m_groupDepth > 0)
        return sharedWriteTransaction();
    return attachment().readTransaction();
}

isc_tr_handle* StoreConnection::sharedWriteTransaction()
{
    if (m_groupTransaction)
        return &m_groupTransaction;
    if (m_groupDepth == 0)
        return nullptr;
    startGroupTransaction();
    return &m_groupTransaction;
}

isc_tr_handle* StoreConnection::changeTransaction()
{
    isc_tr_handle* shared = sharedWriteTransaction();
    if (shared && m_groupDepth > 0 && !m_recordMarked) {
        // One name for every record: marking the next one replaces the last one's mark.
        executeImmediate("SAVEPOINT TREVASOL_REGISTRO");
        m_recordMarked = true;
    }
    return shared;
}

void StoreConnection::keepWaiting(const QElapsedTimer& waiting)
{
    processPendingEvents();
    QString text;
    if (StopRequest::isRequested())
        text = QStringLiteral("Se dejo de esperar a otro programa que tiene ocupada la base de "
                              "datos porque se pidio detener.");
    else if (waiting.elapsed() >= m_lockWaitLimit)
        text = QStringLiteral("Otro programa tiene ocupada la base de datos desde hace %1 "
                              "segundos. Intente de nuevo mas tarde.")
                   .arg((waiting.elapsed() + 500) / 1000);
    if (text.isEmpty())
        return;
    StoreError error(text);
    error.setWaitEnded(true);
    throw error;
}

void StoreConnection::startGroupTransaction()
{
    ++m_groupSerial;
    m_groupTransaction = attachment().startWrite();
    m_groupOpened.start();
    try {
        lockWriters();
    } catch (...) {
        ISC_STATUS_ARRAY status;
        isc_rollback_transaction(status, &m_groupTransaction);
        m_groupTransaction = 0;
        throw;
    }
}

// Two imports into one store take turns group by group: each group first locks the store's
// settings row (readers are never held up, and a group lasts a fraction of a second), so the
// "largest plus one" keys and codes one computes already count the other's committed rows.
void StoreConnection::lockWriters()
{
    if (m_lockUnavailable)
        return;
    if (!m_writerLock)
        m_writerLock = std::make_unique<StoreStatement>(
            *this, QStringLiteral("select s.\"Sistema\" from \"Sistema\" s with lock"));
    QElapsedTimer waiting;
    waiting.start();
    for (;;) {
        try {
            m_writerLock->exec();
            while (m_writerLock->next()) {
            }
            return;
        } catch (const StoreError& error) {
            if (error.lockTimedOut()) {
                keepWaiting(waiting);
                continue;
            }
            // The other import committed while this one waited: lock the row's new version.
            if (error.nativeCode() == QLatin1String("-913")) {
                keepWaiting(waiting);
                continue;
            }
            if (error.connectionLost() || error.nativeCode() == QLatin1String("-901"))
                throw;
            m_lockUnavailable = true; // a store without that table: no turns to take
            return;
        }
    }
}

void StoreConnection::enterGroup(const GroupLimits& limits)
{
    if (m_groupDepth++ == 0) {
        m_limits = limits;
        m_groupRecords = 0;
        m_groupSaved = 0;
        m_recordMarked = false;
        m_pending.clear();
        m_groupOpened.start();
        markSimulatedGroup();
    }
}

// A simulated group ends at a savepoint of the simulation's transaction, so an error undoes
// that group alone, as it would a real one.
void StoreConnection::markSimulatedGroup()
{
    if (m_simulation && m_groupTransaction)
        executeImmediate("SAVEPOINT TREVASOL_GRUPO");
}

void StoreConnection::executeImmediate(const char* sql)
{
    ISC_STATUS_ARRAY status;
    attachment().countRoundTrip();
    if (isc_dsql_execute_immediate(status, attachment().handle(), &m_groupTransaction, 0, sql,
                                   SQL_DIALECT_V6, nullptr))
        throw FirebirdAttachment::error(status);
}

void StoreConnection::leaveGroup(bool finished)
{
    if (!finished)
        rollbackGroup();
    --m_groupDepth;
}

void StoreConnection::endRecord(std::function<void()> whenCommitted)
{
    ++m_groupSaved;
    if (m_journal)
        m_journal->recordEnded();
    closeRecord(std::move(whenCommitted));
}

void StoreConnection::undoRecord(std::function<void()> whenCommitted)
{
    if (m_recordMarked && m_groupTransaction)
        executeImmediate("ROLLBACK TO SAVEPOINT TREVASOL_REGISTRO");
    if (m_journal)
        m_journal->recordUndone();
    closeRecord(std::move(whenCommitted));
}

void StoreConnection::closeRecord(std::function<void()> whenCommitted)
{
    m_recordMarked = false;
    if (whenCommitted)
        m_pending.push_back(std::move(whenCommitted));
    ++m_groupRecords;
    if (!m_commitHeld)
        commitIfDue();
}

void StoreConnection::commitIfDue()
{
    if (m_groupRecords >= std::max(1, m_limits.records) ||
        (m_groupOpened.isValid() && m_groupOpened.elapsed() >= m_limits.milliseconds))
        commitGroup();
}

void StoreConnection::commitGroup()
{
    m_commitHeld = false;
    if (m_groupTransaction && !m_simulation) {
        if (m_journal) {
            // A record left open at the end is committed with the group, and so are its rows.
            m_journal->recordEnded();
            try {
                m_journal->flush();
            } catch (...) {
                rollbackGroup();
                throw;
            }
            m_recordMarked = false; // the flush's own mark ends with the transaction
        }
        ISC_STATUS_ARRAY status;
        attachment().countRoundTrip();
        if (isc_commit_transaction(status, &m_groupTransaction)) {
            const StoreError error = FirebirdAttachment::error(status);
            rollbackGroup();
            throw error;
        }
        m_groupTransaction = 0;
        if (m_journal)
            m_journal->groupCommitted();
    }
    // In a simulation the records count as committed; the whole run is undone at its end.
    std::vector<std::function<void()>> done;
    done.swap(m_pending);
    m_recordsCommitted += m_groupSaved;
    m_groupRecords = 0;
    m_groupSaved = 0;
    m_groupOpened.start();
    markSimulatedGroup();
    for (const auto& callback : done)
        callback();
}

void StoreConnection::rollbackGroup()
{
    if (m_journal)
        m_journal->groupRolledBack();
    m_pending.clear();
    m_groupRecords = 0;
    m_groupSaved = 0;
    m_recordMarked = false;
    m_commitHeld = false;
    if (m_simulation) {
        try {
            executeImmediate("ROLLBACK TO SAVEPOINT TREVASOL_GRUPO");
        } catch (const StoreError&) {
            // the simulation's end undoes everything anyway
        }
        return;
    }
    if (m_groupTransaction) {
        ISC_STATUS_ARRAY status;
        if (m_attachment) {
            m_attachment->countRoundTrip();
            isc_rollback_transaction(status, &m_groupTransaction);
        }
        m_groupTransaction = 0;
    }
}

void StoreConnection::setCredentialsSource(CredentialsSource source)
{
    credentialsSource() = source ? std::move(source) : environmentOnly;
}

bool StoreConnection::isServerName(const QString& databaseName)
{
    const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString host = databaseName.left(colon);
    // "C:\..." is a drive; "/a:b" and "\\server\share" are file paths.
    if (host.size() == 1 && host.at(0).isLetter())
        return false;
    return !host.startsWith(QLatin1Char('/')) && !host.contains(QLatin1Char('\\'));
}

void StoreConnection::registerStatement(StoreStatement* statement)
{
    m_statements.push_back(statement);
}

void StoreConnection::unregisterStatement(StoreStatement* statement)
{
    m_statements.erase(std::remove(m_statements.begin(), m_statements.end(), statement),
                       m_statements.end());
}

void StoreConnection::releaseStatements()
{
    for (StoreStatement* statement : m_statements)
        statement->release();
}

ImportJournal& StoreConnection::journal()
{
    if (!m_journal)
        m_journal = std::make_unique<ImportJournal>(*this);
    return *m_journal;
}

FirebirdAttachment& StoreConnection::attachment()
{
    if (!m_attachment) {
        StoreError error(QStringLiteral("No hay conexion con la base de datos"));
        error.setConnectionLost(true);
        throw error;
    }
    return *m_attachment;
}
