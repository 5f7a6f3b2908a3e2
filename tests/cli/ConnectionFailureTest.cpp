/*
 * Runs the command-line program named by TREVASOL_CLI as a child process and checks how it reports
 * a store it cannot open. The first test is data-driven: each row gives a path to write into the
 * ini file of a fresh temporary folder and the reason expected on standard error. The second has
 * isql hold a demo store through a server while the program tries to open the same file locally.
 * Both expect exit code 3 and then look in the day's log under that folder. What needs a Firebird
 * server runs only when TREVASOL_TEST_SERVER is set.
 */
#include <QDate>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

// A connection that fails says why: "No fue posible conectarse a la base de datos." and, on
// the next line, the store's reason, never the password.
class ConnectionFailureTest : public QObject
{
    Q_OBJECT

    static constexpr const char* password = "Clave-Secreta-4821";

    // Returns an empty string when the log cannot be opened, so a check that the log contains
    // something also proves it was found. Month and day carry no leading zero: 5 March 2024 gives
    // 2024/3/5/Bitacora_5_3_2024.txt.
    static QString todaysLog(const QString& folder)
    {
        const QDate d = QDate::currentDate();
        QFile f(QStringLiteral("%1/LogTrevasol/%2/%3/%4/Bitacora_%4_%3_%2.txt")
                    .arg(folder)
                    .arg(d.year())
                    .arg(d.month())
                    .arg(d.day()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private Q_SLOTS:
    void saysWhyItCannotConnect_data()
    {
        QTest::addColumn<QString>("ruta"); // %1 is the test's folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing file") << "%1/no-existe.fdb"
                                      << "No existe el archivo de la base de datos.";
        // The ini file the test writes doubles as the bad database, so its path points at itself.
        QTest::newRow("a short file, not a database")
            << "%1/zentaflo.ini"
            << "El archivo no es una base de datos de Firebird.";
        QTest::newRow("a long file, not a database")
            << "%1/texto.fdb"
            << "El archivo no es una base de datos de Firebird.";
        // Port 1 of this machine: nothing listens there.
        QTest::newRow("server unreachable")
            << "localhost/1:/srv/tienda.fdb"
            << "No se pudo comunicar con el servidor de la base de datos: no responde, no existe "
               "o no está en marcha.";
        const QString server = qEnvironmentVariable("TREVASOL_TEST_SERVER");
        if (!server.isEmpty()) {
            QTest::newRow("login refused by the server")
                << server + ":%1/tienda.fdb"
                << "El servidor rechazó el usuario o la contraseña.";
            // With the right password: what the server itself finds, said in Spanish.
            QTest::newRow("missing file on a server")
                << "=" + server + ":/nonexistent/tienda.fdb"
                << "No existe el archivo de la base de datos.";
            // QTemporaryDir creates its folder for the owner alone, so a server running under
            // another account cannot reach the file. This row depends on that, and its folder must
            // not be opened up.
            QTest::newRow("unreadable file on a server")
                << "=" + server + ":%1/zentaflo.ini"
                << "No hay permiso para abrir el archivo de la base de datos: el usuario que lo "
                   "abre necesita leerlo y escribirlo.";
        }
    }

    void saysWhyItCannotConnect()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("zentaflo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // "=" first: the environment's own password, not the wrong one.
        const bool rightPassword = ruta.startsWith(QLatin1Char('='));
        if (rightPassword)
            ruta.remove(0, 1);
        // With the folder /tmp/x, "=srv:%1/a.fdb" has lost its "=" by now and becomes
        // "srv:/tmp/x/a.fdb". Calling arg() on a text without %1 would only log a Qt warning.
        const QString path = ruta.contains(QLatin1String("%1")) ? ruta.arg(dir.path()) : ruta;
        ini.write("[Base_Datos]\r\nRuta=" + path.toLocal8Bit() + "\r\n");
        ini.close();
        QFile text(dir.filePath(QStringLiteral("texto.fdb")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        // 24 bytes repeated 2000 times make 48000, against the few dozen of the ini file.
        text.write(QByteArray("no es una base de datos\n").repeated(2000));
        text.close();

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // insert() replaces any inherited value; a row marked "=" leaves the variable as the
        // caller set it.
        if (!rightPassword)
            environment.insert(QStringLiteral("TREVASOL_CLAVE"), QString::fromLatin1(password));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TREVASOL_CLI), {"--carpeta", dir.path(), "estado"});
        process.closeWriteChannel();
        QVERIFY(process.waitForFinished(120000));
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitCode(), 3);
        QVERIFY2(err.contains("Advertencia: No fue posible conectarse a la base de datos.\n" +
                              reason + "\n"),
                 qPrintable(err));
        const QString log = todaysLog(dir.path());
        // Must hold before the password check on the log below means anything, since an unread log
        // is empty and contains no password.
        QVERIFY(log.contains(QStringLiteral("Ocurrio un error al conectarse a la base de datos.")));
        QVERIFY(!err.contains(QLatin1String(password)));
        QVERIFY(!log.contains(QLatin1String(password)));
    }

    // A local store a Firebird server holds open: the cause and what to do, in Spanish, exit 3.
    void aStoreHeldByAServerIsNamedAsSuch()
    {
        const QString server = qEnvironmentVariable("TREVASOL_TEST_SERVER");
        if (server.isEmpty())
            QSKIP("no Firebird server (scripts/firebird-server.sh)");
        QTemporaryDir dir;
        // Lets the server's account enter the folder, which starts out closed to others.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                              QFileDevice::ExeOther);
        QProcess demo;
        demo.start(QStringLiteral(TREVASOL_CLI), {"--carpeta", dir.path(), "demo"});
        QVERIFY(demo.waitForFinished(120000));
        const QString database = QString::fromLocal8Bit(demo.readAllStandardOutput()).trimmed();
        // The server opens the database file itself, under its own account, and needs to write to
        // it too.
        QVERIFY(QFile::setPermissions(database, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther));
        // isql holds it through the server while its input stays open.
        QProcess holder;
        holder.start(QStringLiteral("isql-fb"),
                     {"-q", "-user", qEnvironmentVariable("TREVASOL_USUARIO", "SYSDBA"),
                      "-password", qEnvironmentVariable("TREVASOL_CLAVE"),
                      server + QLatin1Char(':') + database});
        if (!holder.waitForStarted())
            QSKIP("isql-fb is not installed");
        // It attaches at once; its answers wait in its buffer, so give it the time it takes.
        QVERIFY(!holder.waitForFinished(3000));

        QProcess estado;
        estado.start(QStringLiteral(TREVASOL_CLI), {"--carpeta", dir.path(), "estado"});
        QVERIFY(estado.waitForFinished(120000));
        const QString err = QString::fromUtf8(estado.readAllStandardError());
        // End of input makes isql quit and release the store. It comes before the comparisons
        // because a failed one returns from the test at once.
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished(30000));
        QCOMPARE(estado.exitCode(), 3);
        QVERIFY2(err.contains("Advertencia: No fue posible conectarse a la base de datos.\nNo se "
                              "pudo abrir porque la base de datos esta abierta por otro programa"),
                 qPrintable(err));
        // The engine's English text belongs in the log alone; the user gets the Spanish cause.
        QVERIFY2(!err.contains(QLatin1String("Database already opened")), qPrintable(err));
        QVERIFY(todaysLog(dir.path()).contains(QLatin1String("Database already opened")));
    }
};

QTEST_GUILESS_MAIN(ConnectionFailureTest)
#include "ConnectionFailureTest.moc"
