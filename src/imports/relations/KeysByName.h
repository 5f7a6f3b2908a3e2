#pragma once

#include <QHash>
#include <QString>

class StoreConnection;

// A store catalogue's keys by exact name, read in one select on first use and kept for the run,
// so a verification or save over many rows asks the store once instead of once per row. Keys
// created during the run are added with remember().
class KeysByName
{
public:
    // sql selects the key (an integer) and the name, in that order.
    KeysByName(StoreConnection& connection, QString sql);

    // The key of the first row named exactly name; 0 when there is none.
    int key(const QString& name);
    void remember(const QString& name, int key);

private:
    void readAll();

    StoreConnection& m_connection;
    QString m_sql;
    QHash<QString, int> m_keys;
    bool m_read = false;
};
