#pragma once

#include <QString>

// Creates store databases from the schema and demo data that ship with the program.
namespace DemoStore {

// Creates an embedded database at path with the store schema; withDemoData adds the demo
// store's rows; withGroupTrigger adds the trigger INSERTGRUPEXIS_AU. Raises StoreError.
void create(const QString& path, bool withDemoData = true, bool withGroupTrigger = true);

// The demo database in databaseFolder/demo and a zentaflo.ini naming it in iniFolder, each only
// when missing (folders included). Returns the database path.
QString ensureDemo(const QString& iniFolder, const QString& databaseFolder);
// Both in folder.
QString ensureDemo(const QString& folder);

} // namespace DemoStore
