/*
 * Checks connecting, running statements and refusing a wrong password against a live Firebird
 * server. initTestCase runs first: it creates the demo database, points AppFolder at a temporary
 * folder and writes there the ini that Conectar is later given by bare name. The slots share that
 * database and the day's activity log, so rows and log lines left by one are visible to the next.
 * Without TREVASOL_TEST_SERVER the whole class is skipped.
 */
#include "AppFolder.h"
#include "Bitacora.h"
#include "RecordingOperator.h"
#include "SchemaLookups.h"
#include "ServerDemoStore.h"
#include "StoreConnection.h"
#include "StoreError.h"
#include "StoreStatement.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The store reached through a Firebird server over localhost, with credentials from the
// environment, as a shop's till reaches it. Start the server with scripts/firebird-server.sh.
class StoreServerTest : public QObject
{
    Q_OBJECT

    QString m_server;
    // A member rather than a local, because the folder is deleted with this object and the ini in
    // it must last through all the slots.
    QTemporaryDir m_dir;
    QString m_databasePath;

    // Joins server and path in Firebird's form, so localhost and /tmp/t.fdb give
    // localhost:/tmp/t.fdb.
    QString serverName() const { return m_server + QLatin1Char(':') + m_databasePath; }

    // Gives an empty string when today's log cannot be opened, so a check that some text is absent
    // proves something only beside one that other text is present.
    QString logText() const
    {
        QFile file(ActivityLog::filePath(QDate::currentDate()));
        return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_server = qEnvironmentVariable("TREVASOL_TEST_SERVER");
        // QSKIP in initTestCase skips every test slot, not just this function.
        if (m_server.isEmpty())
            QSKIP("TREVASOL_TEST_SERVER is not set; start a server with "
                  "`eval \"$(scripts/firebird-server.sh start)\"` to run these tests");
        QVERIFY(m_dir.isValid());
        QString why;
        m_databasePath = createServerDemoStore(m_dir.path(), why);
        QVERIFY2(!m_databasePath.isEmpty(), qPrintable(why));

        AppFolder::setPath(m_dir.path());
        QFile ini(m_dir.filePath(QStringLiteral("zentaflo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[Base_Datos]\r\nRuta=" + serverName().toLocal8Bit() + "\r\n");
    }

    void cleanupTestCase() { AppFolder::setPath(QString()); }

    void conectarReachesTheServer()
    {
        QVERIFY(StoreConnection::isServerName(serverName()));
        RecordingOperator op;
        StoreConnection connection;
        QVERIFY2(connection.Conectar(QStringLiteral("zentaflo.ini")), qPrintable(logText()));
        // A successful connection must leave the operator with no message; the only trace expected
        // is the log line checked next.
        QVERIFY(op.lines().isEmpty());
        QVERIFY(logText().contains(QStringLiteral(" ==> Se conecta a la base de datos. ") +
                                   serverName() +
                                   QStringLiteral(" ==> UDM_Plantilla ==>conectar")));
        QVERIFY(EncuentraTrigger(QStringLiteral("INSERTGRUPEXIS_AU"), connection));
        QCOMPARE(columnWidth(connection, QStringLiteral("Grupos"), QStringLiteral("Nombre")), 60);
    }

    void statementsBehaveAsEmbedded()
    {
        StoreConnection connection;
        connection.open(serverName());
        const QString name = QStringLiteral("Peña Ñandú");
        StoreStatement insert(
            connection,
            QStringLiteral(
                R"(insert into "Zonas" ("Zona", "Nombre", "Status") values (:pZona, :pNombre, 1))"));
        StoreStatement lookup(
            connection,
            QStringLiteral(R"(select z."Zona" from "Zonas" z where z."Nombre" = :pNombre)"));
        lookup.bind(QStringLiteral(":pNombre"), name);
        QCOMPARE(lookup.lookupInt(), 0);

        const auto describe = [](const StoreError& e) -> QString {
            return e.nativeCode() + ' ' + e.message();
        };
        // Zone 1 is already taken in the demo store, so the insert must return false and log the
        // text built by describe: the native code, a space, then the message.
        insert.bind(QStringLiteral(":pZona"), 1).bind(QStringLiteral(":pNombre"), name);
        QVERIFY(!insert.execCommitted(describe, QStringLiteral("Trevasol"),
                                      QStringLiteral("BuscaZona")));
        QVERIFY(logText().contains(QStringLiteral("-803 violation of PRIMARY or UNIQUE KEY")));
        // Only the zone is bound again; the name keeps its value from the failed attempt. The
        // lookup is likewise bound once and run twice, giving 0 with no match and then 50.
        insert.bind(QStringLiteral(":pZona"), 50);
        QVERIFY(insert.execCommitted(describe, QStringLiteral("Trevasol"),
                                     QStringLiteral("BuscaZona")));
        QCOMPARE(lookup.lookupInt(), 50);

        StoreStatement read(
            connection, QStringLiteral(R"(select z."Nombre" from "Zonas" z where z."Zona" = 50)"));
        // Reading the name back shows that ñ and Ñ survive the trip to the server and back.
        QCOMPARE(read.lookupText(), name);
    }

    void aWrongPasswordIsRefusedAndNotLogged()
    {
        StoreConnection::setCredentialsSource([](const QString&) {
            return Credentials{QStringLiteral("SYSDBA"), QStringLiteral("no-es-la-clave-31")};
        });
        StoreConnection connection;
        const bool connected = connection.Conectar(QStringLiteral("zentaflo.ini"));
        // The source is static and outlives this connection, so it is reset before the first
        // QVERIFY: a failing QVERIFY returns at once and would leave the wrong password in place.
        // That is why the result is kept in a variable.
        StoreConnection::setCredentialsSource({});
        QVERIFY(!connected);
        QVERIFY(logText().contains(
            QStringLiteral("Ocurrio un error al conectarse a la base de datos. StoreError ")));
        QVERIFY(!logText().contains(QStringLiteral("no-es-la-clave-31")));
    }
};

QTEST_GUILESS_MAIN(StoreServerTest)
#include "StoreServerTest.moc"
