/*
 * Builds demo stores and reads them back with SQL to check their content, key assignment and
 * settings. The first two tests call DemoStore::ensureDemo on a temporary folder, and the first
 * also connects to the result through AppFolder and zentaflo.ini; the others use TestStore, which
 * brings its own store and folder. The test that sets the AppFolder path clears it again, because
 * the path outlives the test's own objects.
 */
#include "DemoStore.h"

#include "AppFolder.h"
#include "RecordingOperator.h"
#include "StoreConnection.h"
#include "StoreStatement.h"
#include "TestStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The demo store the CLI creates, and the fixture every store test stands on.
class DemoStoreTest : public QObject
{
    Q_OBJECT

    static QStringList column(StoreConnection& connection, const QString& sql)
    {
        // Returns the first column of each result row as text, in the order the store sends them,
        // so a query whose order is compared needs its own order by.
        StoreStatement select(connection, sql);
        select.exec();
        QStringList values;
        while (select.next())
            values.append(select.text(0));
        return values;
    }

private Q_SLOTS:
    void ensureDemoMakesAStoreTheProgramConnectsTo()
    {
        QTemporaryDir dir;
        const QString path = DemoStore::ensureDemo(dir.path());
        QCOMPARE(path, dir.filePath(QStringLiteral("demo/trevasol-demo.fdb")));
        QVERIFY(QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));

        // Has to precede Conectar, which gets only the file name zentaflo.ini. The test writes no
        // such file, so reaching the demo store shows that ensureDemo provided it.
        AppFolder::setPath(dir.path());
        RecordingOperator op;
        StoreConnection connection;
        QVERIFY(connection.Conectar(QStringLiteral("zentaflo.ini")));
        QCOMPARE(connection.databaseName(), path);
        QCOMPARE(
            column(
                connection,
                QStringLiteral(
                    R"(select a."Nombre" from "Precios" a where a."Status" = 1 order by a."Precio")")),
            (QStringList{"Publico", "Mayoreo"}));
        QCOMPARE(
            column(
                connection,
                QStringLiteral(
                    R"(select a."Nombre" from "almacenes" a where a."Status" = 1 order by a."Almacen")")),
            (QStringList{"Matriz", "Bodega"}));
        QCOMPARE(
            StoreStatement(connection, QStringLiteral(R"(select s."Tipo_Margen" from "Sistema" s)"))
                .lookupInt(),
            0);
        QVERIFY(column(connection, QStringLiteral(R"(select "Marca" from "Marcas")"))
                    .contains(QStringLiteral("ÑANDÚ")));
        // A store for real use keeps forced writes on.
        QCOMPARE(
            StoreStatement(connection, QStringLiteral("select mon$forced_writes from mon$database"))
                .lookupInt(),
            1);
        // Closes the store before the temporary folder holding it is deleted at the end of the
        // test.
        connection.Desconectar();
        AppFolder::setPath(QString());
        QVERIFY(op.lines().isEmpty());
    }

    void ensureDemoKeepsWhatExists()
    {
        QTemporaryDir dir;
        QFile ini(dir.filePath(QStringLiteral("zentaflo.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // Names another database on purpose: ensureDemo must leave an existing file as it is, byte
        // for byte.
        ini.write("[Base_Datos]\r\nRuta=otra.fdb\r\n");
        ini.close();

        const QString path = DemoStore::ensureDemo(dir.path());
        // An unchanged modification time shows that the second call found the store and did not
        // build it again.
        const QDateTime created = QFileInfo(path).lastModified();
        QCOMPARE(DemoStore::ensureDemo(dir.path()), path);
        QCOMPARE(QFileInfo(path).lastModified(), created);
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QCOMPARE(ini.readAll(), QByteArray("[Base_Datos]\r\nRuta=otra.fdb\r\n"));
    }

    void theDatabaseAssignsTheKeysItOwns()
    {
        TestStore empty({false, false});
        // Neither insert gives a key. The list being exactly 1,2 also means this store starts
        // without clients.
        empty.exec(QStringLiteral(R"(insert into "Clientes" ("Razon_Social") values ('A'))"));
        empty.exec(QStringLiteral(R"(insert into "Clientes" ("Razon_Social") values ('B'))"));
        QCOMPARE(
            empty.scalar(QStringLiteral(R"(select list("Cliente") from "Clientes")")).toString(),
            QStringLiteral("1,2"));

        TestStore demo;
        demo.exec(QStringLiteral(
            R"(insert into "Productos" ("Clave_Producto", "Descripcion") values ('N1', 'NUEVO'))"));
        // Refers to the product inserted just before by the key it must get, 13, so the order of
        // these two statements matters.
        demo.exec(QStringLiteral(R"(insert into "Costos" ("Producto") values (13))"));
        demo.exec(
            QStringLiteral(R"(insert into "Divisiones" ("Nombre", "Status") values ('NUEVA', 1))"));
        QCOMPARE(
            demo.scalar(QStringLiteral(
                            R"(select "Producto" from "Productos" where "Clave_Producto" = 'N1')"))
                .toInt(),
            13);
        QCOMPARE(
            demo.scalar(QStringLiteral(R"(select "Costo" from "Costos" where "Producto" = 13)"))
                .toInt(),
            13);
        QCOMPARE(demo.scalar(QStringLiteral(
                                 R"(select "Division" from "Divisiones" where "Nombre" = 'NUEVA')"))
                     .toInt(),
                 5);
    }

    void theFixtureSetsActiveListsAndWarehouses_data()
    {
        QTest::addColumn<int>("n");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("two") << 2;
    }
    void theFixtureSetsActiveListsAndWarehouses()
    {
        QFETCH(int, n);
        TestStore store;
        // Both setters get the same n, and the counts below must match it exactly, so 0 has to
        // switch off whatever was active.
        store.setActivePriceLists(n);
        store.setActiveWarehouses(n);
        QCOMPARE(
            store.scalar(QStringLiteral(R"(select count(*) from "Precios" where "Status" = 1)"))
                .toInt(),
            n);
        QCOMPARE(
            store.scalar(QStringLiteral(R"(select count(*) from "almacenes" where "Status" = 1)"))
                .toInt(),
            n);
        QCOMPARE(AppFolder::configFile(QStringLiteral("zentaflo.ini")),
                 store.folder() + QStringLiteral("/zentaflo.ini"));
        // Unlike the store made by ensureDemo, this one leaves the flushing of pages to the
        // operating system, which is quicker but can lose data in a crash.
        QCOMPARE(store.scalar(QStringLiteral("select mon$forced_writes from mon$database")).toInt(),
                 0);
    }
};

QTEST_GUILESS_MAIN(DemoStoreTest)
#include "DemoStoreTest.moc"
