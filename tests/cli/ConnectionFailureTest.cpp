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
        }
    }

    void saysWhyItCannotConnect()
    {
        QFETCH(QString, ruta);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("zentaflo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        const QString path = ruta.contains(QLatin1String("%1")) ? ruta.arg(dir.path()) : ruta;
        ini.write("[Base_Datos]\r\nRuta=" + path.toLocal8Bit() + "\r\n");
        ini.close();
        QFile text(dir.filePath(QStringLiteral("texto.fdb")));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write(QByteArray("no es una base de datos\n").repeated(2000));
        text.close();

        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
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
        QVERIFY(log.contains(QStringLiteral("Ocurrio un error al conectarse a la base de datos.")));
        QVERIFY(!err.contains(QLatin1String(password)));
        QVERIFY(!log.contains(QLatin1String(password)));
    }
};

QTEST_GUILESS_MAIN(ConnectionFailureTest)
#include "ConnectionFailureTest.moc"
