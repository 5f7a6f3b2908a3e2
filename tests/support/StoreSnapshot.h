#pragma once

#include <QString>
#include <QStringList>

// Every row of every user table of the store database at path (the program's own journal
// tables excepted), its values joined by "|" after "<table>:", sorted table by table, read on a
// connection of its own: two snapshots compare two stores row by row.
QStringList storeSnapshot(const QString& database);
