#include "StoreConnection.h"

#include "AppFolder.h"
#include "Bitacora.h"
#include "FirebirdAttachment.h"
#include "IniFile.h"
#include "Messages.h"
#include "StopSignals.h"
#include "StoreError.h"
#include "StoreStatement.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QtGlobal>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("UDM_Plantilla");
const QString kProcedure = QStringLiteral("conectar");

Credentials environmentOnly(const QString&)
{
    return credentialsFromEnvironment();
}

StoreConnection::CredentialsSource& credentialsSource()
{
    static StoreConnection::CredentialsSource source = environmentOnly;
    return source;
}

} // namespace

Credentials credentialsFromEnvironment()
{
    Credentials credentials;
    const QString user = qEnvironmentVariable("TREVASOL_USUARIO");
    if (!user.isEmpty())
        credentials.userName = user;
    credentials.password = qEnvironmentVariable("TREVASOL_CLAVE");
    return credentials;
}

StoreConnection::StoreConnection()
{
    static int connections = 0;
    m_connectionName = QStringLiteral("trevasol-store-%1").arg(++connections);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), m_connectionName);
}

StoreConnection::~StoreConnection()
{
    Desconectar();
    for (StoreStatement* statement : m_statements)
        statement->m_connection = nullptr;
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

bool StoreConnection::Conectar(const QString& sNombreIni)
{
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
    m_attachment.reset(); // its read transaction ends before the driver detaches
    if (m_db.isOpen()) {
        rollback();
        m_db.close();
    }
}

void StoreConnection::open(const QString& databaseName)
{
    Desconectar();
    // An embedded database is opened by this process itself and asks for no password.
    const Credentials credentials =
        isServerName(databaseName) ? credentialsSource()(databaseName) : Credentials{};
    m_db.setDatabaseName(databaseName);
    m_db.setUserName(credentials.userName);
    m_db.setPassword(credentials.password);
    m_db.setConnectOptions(QStringLiteral("ISC_DPB_LC_CTYPE=ISO8859_1"));
    const bool opened = m_db.open();
    m_db.setPassword(QString()); // not kept once used
    // The client takes SIGINT and SIGTERM over when it first attaches, even when it fails.
    StopSignals::reinstall();
    if (!opened) {
        const QSqlError error = m_db.lastError();
        m_db.close();
        throw StoreError(error.databaseText().isEmpty() ? error.text() : error.databaseText(),
                         error.nativeErrorCode());
    }
    // The driver hands out its attachment handle (an unsigned int in the client's headers).
    const QVariant handle = m_db.driver()->handle();
    if (handle.metaType().sizeOf() != int(sizeof(isc_db_handle))) {
        m_db.close();
        throw StoreError(QStringLiteral("El controlador de la base de datos no es el de Firebird"));
    }
    m_attachment = std::make_unique<FirebirdAttachment>(
        *static_cast<const isc_db_handle*>(handle.constData()));
    StoreStatement characterSet(*this,
                                QStringLiteral("select mon$character_set_id from mon$attachments "
                                               "where mon$attachment_id = current_connection"));
    m_attachment->setCharacterSet(characterSet.lookupInt());
}

bool StoreConnection::isOpen() const
{
    return m_db.isOpen();
}

QString StoreConnection::databaseName() const
{
    return m_db.databaseName();
}

void StoreConnection::commit()
{
    if (!m_db.isOpen())
        throw StoreError(QStringLiteral("No hay conexion con la base de datos"));
}

void StoreConnection::rollback() {}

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

FirebirdAttachment& StoreConnection::attachment()
{
    if (!m_attachment)
        throw StoreError(QStringLiteral("No hay conexion con la base de datos"));
    return *m_attachment;
}
