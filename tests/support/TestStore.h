#pragma once

#include "StoreConnection.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <memory>

// A fresh embedded store database for one test case, in a temporary folder that also serves as
// the program's folder (AppFolder) while the fixture lives: zentaflo.ini there names the
// database, and LogTrevasol is written there.
//
// The database is a copy of a template built once per test process from store/ (schema,
// optionally the demo data and the trigger INSERTGRUPEXIS_AU), with forced writes off for speed,
// so a fixture costs a file copy. Typical use:
//
//     TestStore store;                                  // demo data, trigger, 2 lists, 2
//     warehouses store.setActivePriceLists(1); store.exec(R"(delete from "Grupos")"); MyImporter
//     importer(store.connection());          // the main connection, opened
//     ...
//     QCOMPARE(store.scalar(R"(select count(*) from "Grupos")").toInt(), 3);
//
// Demo data: price lists 1 "Publico", 2 "Mayoreo" (active), 3 "Especial" (inactive); warehouses
// 0 "General" (inactive), 1 "Matriz", 2 "Bodega" (active), 3 "Sucursal Norte" (inactive);
// Sistema.Tipo_Margen 0; uses VENTA, INSUMO, CONSUMO INTERNO; types INVENTARIO, SERVICIO, KIT,
// RECETA; zone and employee login "OMX"; location "S/U"; fifteen products, among them the kit
// DESPENSA BÁSICA and the recipe CAFÉ CON LECHE; suppliers DISTRIBUIDORA DEL GOLFO SA DE CV and
// DISTRIBUIDORES PEREZ (see store/demo.sql).
class TestStore
{
public:
    struct Options
    {
        bool demoData = true;
        bool groupTrigger = true; // INSERTGRUPEXIS_AU
    };

    TestStore();
    explicit TestStore(Options options);
    ~TestStore(); // closes the connections and restores the previous AppFolder
    TestStore(const TestStore&) = delete;
    TestStore& operator=(const TestStore&) = delete;

    // The main connection, opened on the copy at first use; what the code under test gets.
    StoreConnection& connection();

    QString databasePath() const { return m_databasePath; }
    QString folder() const { return m_dir.path(); }

    // Run on a separate connection of the fixture, each committed at once; a failure raises
    // StoreError (QtTest reports it). Selects run by the main connection afterwards see it.
    void exec(const QString& sql);
    // The first column of the first row; an invalid QVariant when there is no row.
    QVariant scalar(const QString& sql);
    // Every row of a table, its values joined by "|", sorted: two stores compare table by table.
    QStringList tableRows(const QString& table);

    // Demo data only: the first n price lists (1, 2) or warehouses (1, 2) active, the others
    // not; n is 0, 1 or 2. Set them before the code under test reads them.
    void setActivePriceLists(int n);
    void setActiveWarehouses(int n);

    // Makes the store refuse (an exception of the database, SQLCODE -836) every insert or
    // update of `table` whose `column` equals `value`, to exercise a save's failure path.
    // Call it before the statements under test are first run.
    void refuseRows(const QString& table, const QString& column, const QString& value);

    // Today's log under the fixture's folder, empty when nothing was logged.
    QString logText() const;

private:
    StoreConnection& helper();

    QTemporaryDir m_dir;
    QString m_databasePath;
    QString m_previousAppFolder;
    std::unique_ptr<StoreConnection> m_connection;
    std::unique_ptr<StoreConnection> m_helper;
    int m_refusals = 0;
};
