/*
 * Follows a store connection from its configuration file to committed rows, and checks what the
 * operator and the log are told on the way. Most tests make a TestStore, which supplies the folder
 * with zentaflo.ini, the database and the log; they then run statements through a StoreConnection
 * and read the outcome back with store.scalar or logText. A RecordingOperator made before Conectar
 * collects the message boxes. Failure wording, server names and the lock folder are checked by
 * calling their functions directly, without a store.
 */
#include "StoreConnection.h"

#include "AttachFailure.h"
#include "EmbeddedEngine.h"
#include "ErrorWording.h"
#include "RecordingOperator.h"
#include "StoreError.h"
#include "StoreStatement.h"
#include "TestStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <dlfcn.h>
#include <ibase.h>
#include <vector>

// One argument of a status vector as the client hands it over: a kind and a value, strings by
// address.
struct StatusArgument
{
    // One of the isc_arg_ constants; it tells the reader of the vector whether the next slot is a
    // number or the address of a string.
    ISC_STATUS kind;
    // Used only when text is null: an engine code after isc_arg_gds, or an errno value after
    // isc_arg_unix.
    ISC_STATUS code;
    // When set, it takes the place of code. Only the address goes into the vector, so the string
    // must outlive it; the literals used here do.
    const char* text;
};
// Lets QTest carry lists of this type in data columns. The macro must stand at namespace scope,
// which is why the struct is declared outside the test class.
Q_DECLARE_METATYPE(StatusArgument)

// Conectar and its configuration file, and the statement conventions every import relies on:
// typed, committed one by one, refused rows logged and undone, lookups seeing fresh data.
class StoreConnectionTest : public QObject
{
    Q_OBJECT

    static void writeIni(const TestStore& store, const QByteArray& content)
    {
        // Must run before Conectar, which looks for the file in this folder. Without the Text flag
        // the bytes go out as given, so the \r\n line ends are kept, and the file is closed when
        // ini goes out of scope.
        QFile ini(store.folder() + QStringLiteral("/zentaflo.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(content);
    }

    using Argument = StatusArgument;
    // Lays the arguments out as the client does, two slots for each, and returns the wording
    // chosen for them. An engine code followed by a string gives four slots: isc_arg_gds, the
    // code, isc_arg_string, the address.
    static QString reasonFor(const QList<Argument>& arguments)
    {
        std::vector<ISC_STATUS> status;
        for (const Argument& a : arguments) {
            status.push_back(a.kind);
            // A slot is an integer type, so a string's address passes through intptr_t to be
            // stored in it.
            status.push_back(a.text ? ISC_STATUS(reinterpret_cast<intptr_t>(a.text)) : a.code);
        }
        // The vector carries no length; its reader stops at this mark and would run past the end
        // without it.
        status.push_back(isc_arg_end);
        return attachFailureReason(status.data());
    }

private Q_SLOTS:
    // The reasons an operator reads, from the codes of local and server failures alike (a
    // server sends its system error as text, in its own words).
    void attachFailuresSayWhyInSpanish_data()
    {
        QTest::addColumn<QList<Argument>>("status");
        QTest::addColumn<QString>("reason"); // the start of it
        // The pieces that the open failures share, in the order they arrive: the I/O error, the
        // operation, the path and the kind of failure. What follows them is the system's own
        // reason, and that is where the rows differ.
        const Argument io{isc_arg_gds, isc_io_error, nullptr};
        const Argument open{isc_arg_string, 0, "open"};
        const Argument path{isc_arg_string, 0, "/srv/tienda.fdb"};
        const Argument openErr{isc_arg_gds, isc_io_open_err, nullptr};
        const QString missing = QStringLiteral("No existe el archivo de la base de datos.");
        const QString denied = QStringLiteral("No hay permiso para abrir el archivo");
        // A local failure brings the errno value as a number. The server rows bring a sentence
        // instead, and both must lead to the same wording.
        QTest::newRow("missing, local")
            << QList<Argument>{io, open, path, openErr, {isc_arg_unix, ENOENT, nullptr}} << missing;
        QTest::newRow("missing, Linux server")
            << QList<Argument>{io,
                               open,
                               path,
                               openErr,
                               {isc_arg_interpreted, 0, "No such file or directory"}}
            << missing;
        // The errno values of a Windows server would mean nothing here, so its sentence is what
        // has to be recognised.
        QTest::newRow("missing, Windows server")
            << QList<Argument>{io,
                               open,
                               path,
                               openErr,
                               {isc_arg_interpreted, 0,
                                "The system cannot find the file specified."}}
            << missing;
        QTest::newRow("unreadable, Linux server")
            << QList<Argument>{io,
                               open,
                               path,
                               openErr,
                               {isc_arg_interpreted, 0, "Permission denied"}}
            << denied;
        QTest::newRow("unreadable, Windows server")
            << QList<Argument>{io,
                               open,
                               path,
                               openErr,
                               {isc_arg_interpreted, 0, "Access is denied."}}
            << denied;
        // Here the failing operation is a read, not an open, and EISDIR tells a folder from an
        // unreadable file.
        QTest::newRow("a folder") << QList<Argument>{io,
                                                     {isc_arg_string, 0, "read"},
                                                     path,
                                                     {isc_arg_gds, isc_io_read_err, nullptr},
                                                     {isc_arg_unix, EISDIR, nullptr}}
                                  << QStringLiteral("La ruta nombra una carpeta");
        // No system error follows in this case; the engine code isc_already_opened is enough to
        // choose the wording.
        QTest::newRow("held by another program")
            << QList<Argument>{io,
                               {isc_arg_string, 0, "lock"},
                               path,
                               {isc_arg_gds, isc_already_opened, nullptr}}
            << QStringLiteral("No se pudo abrir porque la base de datos esta abierta por otro "
                              "programa");
        // A code without a wording of its own must give an empty reason, not a guess.
        QTest::newRow("no simple wording")
            << QList<Argument>{{isc_arg_gds, isc_random, nullptr}, {isc_arg_string, 0, "x"}}
            << QString();
    }
    void attachFailuresSayWhyInSpanish()
    {
        QFETCH(QList<Argument>, status);
        QFETCH(QString, reason);
        const QString said = reasonFor(status);
        // Every string starts with the empty string, so startsWith would accept any wording here.
        // An expected empty reason therefore needs its own check.
        if (reason.isEmpty())
            QVERIFY2(said.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.startsWith(reason), qPrintable(said));
    }

    // The common lock folder is used where this user can keep locks there; otherwise the reason
    // says why, and the engine may not share files through it.
    void aLockFolderIsSharedOnlyWhereItCanBeUsed()
    {
        QTemporaryDir dir;
        // The folder itself does not exist yet, but its parent does and can be written to; that is
        // enough for it to be shared.
        const QString missing = dir.filePath(QStringLiteral("bloqueos"));
        EmbeddedEngine::Setup setup = EmbeddedEngine::choose(missing);
        QVERIFY2(setup.shared, qPrintable(setup.commonProblem));
        QCOMPARE(setup.lockFolder, missing);

        // Here the parent folders are missing as well, so the choice must be refused, with the
        // path named in the problem.
        const QString nowhere = dir.filePath(QStringLiteral("no/hay/carpeta"));
        setup = EmbeddedEngine::choose(nowhere);
        QVERIFY(!setup.shared);
        QVERIFY(setup.lockFolder.isEmpty()); // the caller picks the user's own
        QVERIFY(setup.commonProblem.contains(nowhere));

        // A plain file at the place of the folder: the path exists but cannot hold locks, and the
        // problem must say so.
        QFile file(dir.filePath(QStringLiteral("archivo")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(EmbeddedEngine::lockFolderProblem(file.fileName()).contains("no es una carpeta"));
        // The process itself: shared or not, the engine's settings are in place.
        const EmbeddedEngine::Setup& process = EmbeddedEngine::prepare();
        // The engine takes its lock folder from this environment variable, so the value has to
        // match the one prepare reports.
        QCOMPARE(qEnvironmentVariable("FIREBIRD_LOCK"), process.lockFolder);
        // Advice is demanded only when the engine is not shared; a shared one may have none to
        // give.
        QVERIFY(!EmbeddedEngine::joinGroupAdvice(process).isEmpty() || process.shared);
    }

    // An engine's English text never reaches the operator: a refusal is said in Spanish.
    // The engine looks for an ICU by name, reading dlerror after each miss: a name that is not
    // loaded fails with the loader's message, as a missing file does.
    void anIcuNotLoadedFailsWithTheLoadersMessage()
    {
        // Reading dlerror also clears it, so a message left by an earlier call cannot be taken for
        // this one's.
        dlerror();
        QVERIFY(!dlopen("libicuuc.so.4_0", RTLD_LAZY));
        // Kept in a variable because a second call to dlerror would return null.
        const char* why = dlerror();
        QVERIFY(why);
        QVERIFY2(QByteArray(why).contains("libicuuc.so.4_0"), why);
    }

    void storeErrorsSpeakSpanishToTheOperator()
    {
        // An error with a native code comes from the engine: the operator gets other words, which
        // point to the bitácora.
        StoreError engine(QStringLiteral("no permission for SELECT access to TABLE Precios"),
                          QStringLiteral("-551"));
        QVERIFY(!operatorText(engine).contains(QLatin1String("permission")));
        QVERIFY(operatorText(engine).contains(QStringLiteral("bitácora")));
        // An error made without a native code already carries text meant for the operator and must
        // come through unchanged.
        StoreError ours(QStringLiteral("No hay conexion con la base de datos"));
        QCOMPARE(operatorText(ours), ours.message());
    }

    // Each row gives a configuration, whether it connects, the boxes shown, a piece of the log
    // and, for one row, a database copy to open. Boxes are compared whole, while the log only has
    // to contain its piece.
    void conectarFollowsTheConfiguration_data()
    {
        QTest::addColumn<QByteArray>("ini"); // "-" for no file; %DB% and %DIR% are replaced
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QString>("copyAs"); // a copy of the database under this name in %DIR%

        QTest::newRow("missing file")
            << QByteArray("-") << false
            << QStringList{"Advertencia: No se encontro el archivo: %DIR%/zentaflo.ini, verifique "
                           "y "
                           "vuelva a intentarlo"}
            << QStringLiteral(" ==> No se encontro el archivo de configuracion ==> UDM_Plantilla "
                              "==>conectar")
            << QString();
        QTest::newRow("empty Ruta")
            << QByteArray("[Base_Datos]\r\nRuta=\r\n") << false
            << QStringList{"Advertencia: No tiene ninguna base de datos, la aplicacion se cerrara"}
            << QStringLiteral(" ==> No tiene ninguna base de datos, la aplicacion se cerrara ==> "
                              "UDM_Plantilla ==>conectar")
            << QString();
        // Ruta is present and names a real database, but it stands in another section, so it
        // counts as not given.
        QTest::newRow("no section")
            << QByteArray("[Otra]\r\nRuta=%DB%\r\n") << false
            << QStringList{"Advertencia: No tiene ninguna base de datos, la aplicacion se cerrara"}
            << QStringLiteral("No tiene ninguna base de datos") << QString();
        // A file that fails to open shows no box: Conectar returns false and the reason goes to
        // the log.
        QTest::newRow("database that cannot be opened")
            << QByteArray("[Base_Datos]\r\nRuta=%DIR%/noexiste.fdb\r\n") << false << QStringList{}
            << QStringLiteral(" ==> Ocurrio un error al conectarse a la base de datos. StoreError ")
            << QString();
        // "\n" and "\t" stay as written: the value is the file name, not an escaped string.
        // (A drive path such as C:\Datos\TIENDA.FDB reads the same way, see StoreScriptsTest;
        // on this system the client would take "C" for a host to look up.)
        QTest::newRow("backslashes read untouched")
            << QByteArray("[Base_Datos]\r\nRuta=%DIR%/datos\\nueva\\tienda.fdb\r\n") << true
            << QStringList{}
            << QStringLiteral("Se conecta a la base de datos. %DIR%/datos\\nueva\\tienda.fdb")
            << QStringLiteral("datos\\nueva\\tienda.fdb");
        // Section and key are found whatever their case, and the blanks around the equals sign are
        // not part of the path.
        QTest::newRow("names in any case")
            << QByteArray("[BASE_DATOS]\r\nruta = %DB%\r\n") << true << QStringList{}
            << QStringLiteral(
                   " ==> Se conecta a la base de datos. %DB% ==> UDM_Plantilla ==>conectar")
            << QString();
    }
    void conectarFollowsTheConfiguration()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, connected);
        QFETCH(QStringList, boxes);
        QFETCH(QString, logged);
        QFETCH(QString, copyAs);

        TestStore store;
        // In place before Conectar runs, so that no box is missed.
        RecordingOperator op;
        // Takes its text by value because replace changes it in place. It serves the
        // configuration, the boxes and the log alike, as the paths are known only once the store
        // exists.
        auto fill = [&store](QString text) {
            return text.replace(QStringLiteral("%DB%"), store.databasePath())
                .replace(QStringLiteral("%DIR%"), store.folder());
        };
        // The store comes with a configuration file already, so the missing-file row has to remove
        // it.
        if (ini == "-")
            QFile::remove(store.folder() + QStringLiteral("/zentaflo.ini"));
        else
            writeIni(store, fill(QString::fromLatin1(ini)).toLocal8Bit());
        // A backslash is an ordinary character in a Linux file name, so datos\nueva\tienda.fdb is
        // one file in the folder, not a path through subfolders. The copy must exist before
        // Conectar tries to open it.
        if (!copyAs.isEmpty())
            QVERIFY(QFile::copy(store.databasePath(), store.folder() + QLatin1Char('/') + copyAs));
        for (QString& box : boxes)
            box = fill(box);

        StoreConnection connection;
        QCOMPARE(connection.Conectar(QStringLiteral("zentaflo.ini")), connected);
        QCOMPARE(connection.isOpen(), connected);
        // Compares the whole list, so a box too many fails as well as one that is missing.
        QCOMPARE(op.lines(), boxes);
        QVERIFY2(store.logText().contains(fill(logged)), qPrintable(store.logText()));
    }

    void conectarAgainReplacesTheOpenConnection()
    {
        TestStore store;
        StoreConnection connection;
        QVERIFY(connection.Conectar(QStringLiteral("zentaflo.ini")));
        // The statement belongs to the StoreConnection object, not to one opening of it, so it can
        // outlive a reconnection.
        StoreStatement count(connection, QStringLiteral(R"(select count(*) from "Zonas")"));
        QCOMPARE(count.lookupInt(), 2);

        // Called on purpose without Desconectar first: opening again must replace what was open.
        QVERIFY(connection.Conectar(QStringLiteral("zentaflo.ini")));
        QCOMPARE(count.lookupInt(), 2); // prepared again on the new connection

        connection.Desconectar();
        QVERIFY(!connection.isOpen());
        // On a closed connection a lookup has to throw. A quiet 0 would look like a query that
        // found no row.
        QVERIFY_THROWS_EXCEPTION(StoreError, count.lookupInt());
    }

    void aServerPasswordIsNeverLogged()
    {
        TestStore store;
        RecordingOperator op;
        QStringList asked;
        // The source is set on the class, not on one connection, so it holds until it is replaced.
        // It writes to the local list asked, so it has to be taken away before that list is
        // destroyed.
        StoreConnection::setCredentialsSource([&asked](const QString& name) {
            asked.append(name);
            return Credentials{QStringLiteral("SYSDBA"), QStringLiteral("clave-de-prueba-77")};
        });
        // Nothing listens on port 1 of this machine: the attempt fails at once.
        writeIni(store, "[Base_Datos]\r\nRuta=127.0.0.1/1:/datos/tienda.fdb\r\n");
        StoreConnection connection;
        QVERIFY(!connection.Conectar(QStringLiteral("zentaflo.ini")));
        // The source is still set at this point, so the list would show it if opening a file asked
        // for credentials.
        connection.open(store.databasePath()); // a file asks for no credentials
        StoreConnection::setCredentialsSource({});

        // One entry, the server name, shows that the source was asked once for the server and not
        // at all for the file.
        QCOMPARE(asked, QStringList{QStringLiteral("127.0.0.1/1:/datos/tienda.fdb")});
        QVERIFY(store.logText().contains(QStringLiteral("Ocurrio un error al conectarse")));
        // The failed attempt did write to the log, as the line above requires, so the missing
        // password is not due to an empty log.
        QVERIFY(!store.logText().contains(QStringLiteral("clave-de-prueba-77")));
        QVERIFY(op.lines().isEmpty());
    }

    // A colon alone does not make a server name. In "C:\Datos\TIENDA.FDB" a single letter stands
    // before it, which is a drive; in "caja1/3051:C:\Datos\T.FDB" a host and port come first, and
    // the drive after them belongs to the server.
    void serverNamesAreToldFromFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("server");
        QTest::newRow("host:path") << QStringLiteral("localhost:/datos/t.fdb") << true;
        QTest::newRow("host/port:drive") << QStringLiteral("caja1/3051:C:\\Datos\\T.FDB") << true;
        QTest::newRow("drive") << QStringLiteral("C:\\Datos\\TIENDA.FDB") << false;
        QTest::newRow("drive with slash") << QStringLiteral("d:/datos/t.fdb") << false;
        QTest::newRow("absolute path") << QStringLiteral("/var/lib/t.fdb") << false;
        QTest::newRow("relative path") << QStringLiteral("tienda.fdb") << false;
        // A share has a machine name but no colon, and it is treated as a file.
        QTest::newRow("share") << QStringLiteral("\\\\caja1\\datos\\t.fdb") << false;
    }
    void serverNamesAreToldFromFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, server);
        QCOMPARE(StoreConnection::isServerName(name), server);
    }

    void latin1TextRoundTrips()
    {
        TestStore store;
        // 15 characters, four of them accented: 15 bytes in Latin-1 but 19 in UTF-8, so the length
        // check below tells the two encodings apart.
        const QString name = QStringLiteral("Caña Ñandú café");
        StoreStatement insert(
            store.connection(),
            QStringLiteral(R"(insert into "Zonas" ("Nombre", "Status") values (:pNombre, 1))"));
        // Bound without the colon here and with it in the select below; both spellings reach the
        // same parameter.
        insert.bind(QStringLiteral("pNombre"), name).exec();

        StoreStatement select(
            store.connection(),
            QStringLiteral(R"(select z."Nombre" from "Zonas" z where z."Nombre" = :pNombre)"));
        // The name is used as a search value and read back, so its conversion has to be right in
        // both directions.
        QCOMPARE(select.bind(QStringLiteral(":pNombre"), name).lookupText(), name);
        // One byte per character in the store: the column's width is its length in characters.
        QCOMPARE(
            store
                .scalar(QStringLiteral(
                    R"(select octet_length("Nombre") from "Zonas" where "Nombre" starting 'Ca')"))
                .toInt(),
            int(name.size()));
    }

    void valuesComeBackTyped()
    {
        TestStore store;
        // One row gathers the cases: padded and unpadded text, a scaled number, a null, a date and
        // a stored column.
        StoreStatement select(
            store.connection(),
            QStringLiteral(
                R"(select cast('ab' as char(5)), cast('ab  ' as varchar(5)), cast(2.4583 as numeric(18,4)),
                      cast(null as varchar(5)), date '2024-03-05', c."Costo_Actual"
                 from "Costos" c where c."Costo" = :pCosto)"));
        select.bind(QStringLiteral(":pCosto"), 2).exec();
        // exec only starts the select; next has to bring in the row before any column is read.
        QVERIFY(select.next());
        QCOMPARE(select.text(0), QStringLiteral("ab"));   // CHAR loses its padding
        QCOMPARE(select.text(1), QStringLiteral("ab  ")); // VARCHAR is kept as stored
        QCOMPARE(select.value(2).toDouble(), 2.4583);
        // Read through value, which keeps null apart from empty text.
        QVERIFY(select.value(3).isNull());
        QCOMPARE(select.value(4).toDate(), QDate(2024, 3, 5));
        // Columns can be read by position or by name, and a quoted name keeps its mixed case.
        QCOMPARE(select.value(QStringLiteral("Costo_Actual")).toDouble(), 32.4);
    }

    void typedValuesRoundTrip()
    {
        TestStore store;
        const QDateTime today(QDate(2024, 3, 5), QTime(0, 0));
        // :pFecha stands twice in this statement and is bound once; that one value must fill both
        // date columns.
        StoreStatement insert(
            store.connection(),
            QStringLiteral(
                R"(insert into "Empleados" ("Empleado", "Usuario", "Fecha_Entrada", "Edad",
                   "Fecha_Vencimiento", "Comision", "Password")
               values (:pEmpleado, :pUsuario, :pFecha, :pEdad, :pFecha, 1.5, :pPassword))"));
        // bind returns the statement, so the values can be chained up to exec.
        insert.bind(QStringLiteral(":pEmpleado"), 9)
            .bind(QStringLiteral(":pUsuario"), QStringLiteral("JUANITO"))
            .bind(QStringLiteral(":pFecha"), today)
            .bind(QStringLiteral(":pEdad"), 20)
            .bind(QStringLiteral(":pPassword"), QStringLiteral("0123"))
            .exec();
        StoreStatement select(
            store.connection(),
            QStringLiteral(
                R"(select e."Fecha_Entrada", e."Fecha_Vencimiento", e."Edad", e."Comision", e."Password"
                 from "Empleados" e where e."Usuario" = :pUsuario)"));
        select.bind(QStringLiteral(":pUsuario"), QStringLiteral("JUANITO")).exec();
        QVERIFY(select.next());
        QCOMPARE(select.value(0).toDateTime(), today);
        QCOMPARE(select.value(1).toDateTime(), today);
        QCOMPARE(select.value(2).toInt(), 20);
        QCOMPARE(select.value(3).toDouble(), 1.5);
        // The leading zero survives only if the value stays text all the way; as a number it would
        // come back as 123.
        QCOMPARE(select.text(4), QStringLiteral("0123"));

        StoreStatement group(
            store.connection(),
            QStringLiteral(
                R"(insert into "Grupos" ("Grupo", "Nombre", "FechaAlta", "Comision")
               values (:pGrupo, :pNombre, :pFechaAlta, 0))"));
        // The same kind of check with a QDate, which has no time part, where the dates above were
        // bound as QDateTime.
        group.bind(QStringLiteral(":pGrupo"), 40)
            .bind(QStringLiteral(":pNombre"), QStringLiteral("NUEVO"))
            .bind(QStringLiteral(":pFechaAlta"), QDate(2024, 12, 31))
            .exec();
        // Read through store.scalar, which does not see the connection's uncommitted rows, so exec
        // on its own must have committed this one.
        QCOMPARE(
            store.scalar(QStringLiteral(R"(select "FechaAlta" from "Grupos" where "Grupo" = 40)"))
                .toDate(),
            QDate(2024, 12, 31));
    }

    // A text that does not fit is refused by the store and logged, never stored cut.
    void aTextLongerThanItsColumnIsRefused()
    {
        TestStore store;
        StoreStatement insert(
            store.connection(),
            QStringLiteral(R"(insert into "Marcas" ("Posicion", "Marca") values (1, :pMarca))"));
        // 21 characters for a column 20 wide, so it is too long by just one.
        insert.bind(QStringLiteral(":pMarca"), QStringLiteral("MARCA DE VEINTIUN CAR"));
        QVERIFY(!insert.execCommitted([](const StoreError& e) -> QString { return e.message(); },
                                      QStringLiteral("Trevasol"), QStringLiteral("BuscaMarca")));
        QVERIFY(store.logText().contains(QStringLiteral("string right truncation")));
        // A copy cut to 20 characters would also start with these words, so a count of 0 rules out
        // both the whole text and a shortened one.
        QCOMPARE(store
                     .scalar(QStringLiteral(
                         R"(select count(*) from "Marcas" where "Marca" starting 'MARCA DE')"))
                     .toInt(),
                 0);
    }

    // Verificar and Guardar get a page cache of their own; a command that only reads starts on
    // the engine's smaller default.
    void onlyASavingConnectionAsksForTheLargePageCache()
    {
        // The two sizes can differ only when each connection has its own cache, which an exclusive
        // engine does not give.
        if (!EmbeddedEngine::prepare().shared)
            QSKIP("an exclusive engine keeps one cache for the database");
        TestStore store;
        // Opens a connection of its own for each call and closes it on return. The wish for the
        // large cache is stated before open, since the size is asked for when the connection is
        // made.
        const auto pageBuffers = [&](bool saveCache) {
            StoreConnection connection;
            connection.setSaveCache(saveCache);
            connection.open(store.databasePath());
            return StoreStatement(connection,
                                  QStringLiteral("select mon$page_buffers from mon$database"))
                .lookupInt();
        };
        // Measured in database pages, not bytes.
        QCOMPARE(pageBuffers(true), 2048);
        QVERIFY(pageBuffers(false) < 2048);
    }

    void lookupsReadZeroOrEmptyWithoutARow()
    {
        TestStore store;
        StoreStatement select(
            store.connection(),
            QStringLiteral(
                R"(select z."Zona", z."Nombre" from "Zonas" z where z."Nombre" = :pNombre)"));
        // The same statement is run through every kind of lookup with this one binding; values
        // stay bound from run to run.
        select.bind(QStringLiteral(":pNombre"), QStringLiteral("NO EXISTE"));
        QCOMPARE(select.lookupInt(), 0);
        QCOMPARE(select.lookupText(), QString());
        QCOMPARE(select.lookupNumber(), 0.0);
        // A lookup that returns 0 may mean a stored 0 or no row at all; exists is the call that
        // tells them apart.
        QVERIFY(!select.exists());
        // A new value replaces the old one, and the next lookup runs the query again. lookupInt
        // reads the first column, here the zone's number.
        select.bind(QStringLiteral(":pNombre"), QStringLiteral("OMX"));
        QCOMPARE(select.lookupInt(), 1);
        QVERIFY(select.exists());
    }

    // The driver keeps a prepared select in the transaction it started with; a lookup must
    // still see what was committed since, by this connection or another.
    void aPreparedLookupSeesLaterCommits()
    {
        TestStore store;
        StoreStatement lookup(
            store.connection(),
            QStringLiteral(
                R"(select u."Ubicacion" from "Ubicaciones" u where u."Ubicacion" = :pNombre)"));
        StoreStatement insert(
            store.connection(),
            QStringLiteral(
                R"(insert into "Ubicaciones" ("Descripcion", "Ubicacion") values (:pUbic, :pUbic))"));
        StoreStatement maxZona(store.connection(),
                               QStringLiteral(R"(select max(z."Zona") from "Zonas" z)"));

        lookup.bind(QStringLiteral(":pNombre"), QStringLiteral("PASILLO 9"));
        // Both lookups have to run once before anything is inserted. Without that first run they
        // would have no older transaction to be stuck in, and the checks below would prove
        // nothing.
        QVERIFY(!lookup.exists());
        QCOMPARE(maxZona.lookupInt(), 2);
        insert.bind(QStringLiteral(":pUbic"), QStringLiteral("PASILLO 9")).exec();
        // Nothing is bound again: the same prepared statement with the same value must now find
        // the row.
        QVERIFY(lookup.exists());

        // No zone number is given, so the store assigns it; the highest goes from 2 to 3.
        store.exec(QStringLiteral(R"(insert into "Zonas" ("Nombre") values ('NORTE'))"));
        QCOMPARE(maxZona.lookupInt(), 3);
    }

    void aRefusedInsertIsLoggedAndTheConnectionGoesOn()
    {
        TestStore store;
        StoreStatement insert(
            store.connection(),
            QStringLiteral(
                R"(insert into "Zonas" ("Zona", "Nombre", "Status") values (:pZona, :pNombre, 1))"));
        QString code;
        // Called when the store refuses the statement; its return value becomes the logged text.
        // Here it also keeps the native code, so the test can look at it afterwards.
        auto describe = [&code](const StoreError& error) -> QString {
            code = error.nativeCode();
            return QStringLiteral("Ocurrio un error al guardar la zona ") + error.message() +
                   QLatin1Char(' ') + error.className();
        };

        // Zone 1 is already in the test store, so this insert breaks the primary key.
        insert.bind(QStringLiteral(":pZona"), 1)
            .bind(QStringLiteral(":pNombre"), QStringLiteral("REPETIDA"));
        QVERIFY(!insert.execCommitted(describe, QStringLiteral("Trevasol"),
                                      QStringLiteral("BuscaZona")));
        // -803 is the engine's SQL code for a duplicate key.
        QCOMPARE(code, QStringLiteral("-803"));
        const QString log = store.logText();
        QVERIFY2(
            log.contains(QStringLiteral(" ==> Ocurrio un error al guardar la zona violation of "
                                        "PRIMARY or UNIQUE KEY constraint")),
            qPrintable(log));
        // The log line ends with the two names passed to execCommitted, after the text from
        // describe.
        QVERIFY(log.contains(QStringLiteral(" StoreError ==> Trevasol ==>BuscaZona")));

        // Only the number is bound again; the name REPETIDA is still there from the refused
        // attempt, which is why the query below can look for it.
        insert.bind(QStringLiteral(":pZona"), 7);
        QVERIFY(insert.execCommitted(describe, QStringLiteral("Trevasol"),
                                     QStringLiteral("BuscaZona")));
        store.connection().commit();
        QCOMPARE(store
                     .scalar(QStringLiteral(
                         R"(select list("Zona") from "Zonas" where "Nombre" = 'REPETIDA')"))
                     .toString(),
                 QStringLiteral("7"));
    }

    void aRowRefusedByTheStoreIsNotSaved()
    {
        TestStore store;
        // This refusal comes from a rule set up in the store for one value, not from a key as in
        // the test before.
        store.refuseRows(QStringLiteral("Marcas"), QStringLiteral("Marca"), QStringLiteral("MALA"));
        StoreStatement insert(
            store.connection(),
            QStringLiteral(R"(insert into "Marcas" ("Posicion", "Marca") values (1, :pMarca))"));
        const auto describe = [](const StoreError& e) -> QString { return e.message(); };
        insert.bind(QStringLiteral(":pMarca"), QStringLiteral("MALA"));
        QVERIFY(!insert.execCommitted(describe, QStringLiteral("Trevasol"),
                                      QStringLiteral("BuscaMarca")));
        // The same statement object is used again straight after the refusal, so the failure must
        // not leave it or the connection unusable.
        insert.bind(QStringLiteral(":pMarca"), QStringLiteral("BUENA"));
        QVERIFY(insert.execCommitted(describe, QStringLiteral("Trevasol"),
                                     QStringLiteral("BuscaMarca")));
        // list joins every matching name, so a leftover MALA would show up beside BUENA.
        QCOMPARE(
            store
                .scalar(QStringLiteral(
                    R"(select list("Marca") from "Marcas" where "Marca" in ('MALA', 'BUENA'))"))
                .toString(),
            QStringLiteral("BUENA"));
    }

    void emptyTextIsNotNull()
    {
        TestStore store;
        StoreStatement insert(
            store.connection(),
            QStringLiteral(
                R"(insert into "Ubicaciones" ("Ubicacion", "Descripcion") values (:pUbic, :pDesc))"));
        // The type decides: a QString, even a null one, is stored as empty text, while a QVariant
        // without a value is stored as null.
        insert.bind(QStringLiteral(":pUbic"), QString()).bind(QStringLiteral(":pDesc"), QVariant());
        insert.exec();
        QCOMPARE(
            store
                .scalar(QStringLiteral(
                    R"(select count(*) from "Ubicaciones" where "Ubicacion" = '' and "Descripcion" is null)"))
                .toInt(),
            1);
    }

    void identifiersAreQuotedSafely()
    {
        // Quoting also keeps the case, as the engine would read a bare Publico as PUBLICO.
        QCOMPARE(quoteIdentifier(QStringLiteral("Publico")), QStringLiteral("\"Publico\""));
        // A quote inside the name is doubled, so A" from x -- becomes "A"" from x --" and remains
        // one name instead of ending early and leaving the rest to be read as SQL.
        QCOMPARE(quoteIdentifier(QStringLiteral("A\" from x --")),
                 QStringLiteral("\"A\"\" from x --\""));

        TestStore store;
        // Gives a price list a name with quotes in it, because the name read back below becomes a
        // column heading.
        store.exec(
            QStringLiteral(R"(update "Precios" set "Nombre" = 'Lista "1"' where "Precio" = 1)"));
        const QString name =
            store.scalar(QStringLiteral(R"(select "Nombre" from "Precios" where "Precio" = 1)"))
                .toString();
        // An alias cannot be a bound parameter, so the name has to go into the SQL text and must
        // pass through quoteIdentifier: Lista "1" is written as "Lista ""1""".
        StoreStatement select(store.connection(), QStringLiteral("select 15.5 as ") +
                                                      quoteIdentifier(name) +
                                                      QStringLiteral(" from rdb$database"));
        select.exec();
        QVERIFY(select.next());
        // The column is asked for by the plain name: the doubled quotes exist only in the SQL
        // text, and the engine reports the heading with single ones.
        QCOMPARE(select.value(name).toDouble(), 15.5);
    }
};

// The test runs without a GUI, and moc's output for the class above has to be included after it.
QTEST_GUILESS_MAIN(StoreConnectionTest)
#include "StoreConnectionTest.moc"
