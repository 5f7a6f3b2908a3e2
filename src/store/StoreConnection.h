#pragma once

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class FirebirdAttachment;
class StoreStatement;

// User name and password of the main connection. They never come from zentaflo.ini and are
// never logged or shown.
struct Credentials
{
    QString userName = QStringLiteral("SYSDBA");
    QString password;
};

// TREVASOL_USUARIO (SYSDBA when unset) and TREVASOL_CLAVE.
Credentials credentialsFromEnvironment();

// The main connection to the store database (FDCConexion): Firebird through Qt's QIBASE driver,
// character set ISO8859_1, every statement committed on its own.
//
// There are no transactions to manage: each insert or update run through a StoreStatement is
// committed the moment it succeeds, and one that fails is rolled back there and then. commit()
// and rollback() therefore have nothing left to end; they stay so that routines read like their
// steps. Use StoreStatement for every statement: a plain QSqlQuery on database() reads through
// a snapshot that does not see later commits.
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

    // Opens a database by its Firebird name (a file, host:path or host/port:path); raises
    // StoreError. Conectar uses it; tests and the demo command too.
    void open(const QString& databaseName);
    bool isOpen() const;
    QString databaseName() const;
    QSqlDatabase& database() { return m_db; }

    // Raises StoreError when the connection is closed; otherwise every change is committed.
    void commit();
    // Nothing of a failed statement remains, so there is nothing to undo; never raises.
    void rollback();

    // Where credentials come from for a server database. The default reads TREVASOL_USUARIO and
    // TREVASOL_CLAVE; the window and the CLI add a prompt.
    using CredentialsSource = std::function<Credentials(const QString& databaseName)>;
    static void setCredentialsSource(CredentialsSource source);
    // True for host:path and host/port:path names, false for local files (embedded engine).
    static bool isServerName(const QString& databaseName);

private:
    friend class StoreStatement;

    // Statements prepared on this connection; closing releases them first.
    void registerStatement(StoreStatement* statement);
    void unregisterStatement(StoreStatement* statement);
    void releaseStatements();
    // The attachment the driver opened, as the Firebird client sees it; raises when closed.
    FirebirdAttachment& attachment();

    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<FirebirdAttachment> m_attachment;
    std::vector<StoreStatement*> m_statements;
};
