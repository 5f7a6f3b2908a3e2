#pragma once

#include <QHash>
#include <QString>

class StoreConnection;

// Declared lengths of every CHAR and VARCHAR column, read in one query; keys are
// "Table" + '\x1f' + "Column", exact case.
QHash<QString, int> readColumnWidths(StoreConnection& connection);
// The length of one character column, 0 when there is none (exact-case names).
int columnWidth(StoreConnection& connection, const QString& tabla, const QString& campo);

// Whether a trigger of exactly that name exists on the connection's database.
bool EncuentraTrigger(const QString& cualTrigger, StoreConnection& conexion);
