#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>

// User name and password of the main connection. They never come from zentaflo.ini and are
// never logged or shown.
struct Credentials
{
    QString userName = QStringLiteral("SYSDBA");
    QString password;
};

// The main connection to the store database (FDCConexion): Firebird through Qt's QIBASE driver,
// character set ISO8859_1, every statement committed on its own.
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

    void commit();   // raises StoreError
    void rollback(); // never raises

    // Where credentials come from for a server database. The default reads TREVASOL_USUARIO and
    // TREVASOL_CLAVE; the window and the CLI add a prompt.
    using CredentialsSource = std::function<Credentials(const QString& databaseName)>;
    static void setCredentialsSource(CredentialsSource source);
    // True for host:path and host/port:path names, false for local files (embedded engine).
    static bool isServerName(const QString& databaseName);

private:
    QString m_connectionName;
    QSqlDatabase m_db;
};
