#pragma once

#include <QList>
#include <QString>

// Reads an INI file the way Windows programs read theirs: section and key names compared
// without regard to case, the first matching key wins, lines starting with ';' are comments,
// blanks around a value are dropped and so is one pair of quotes around it. Nothing else of
// the value is interpreted, so "C:\Datos\TIENDA.FDB" reads back exactly as written.
class IniFile
{
public:
    explicit IniFile(const QString& path);

    bool exists() const { return m_exists; }
    // Empty when the section or the key is missing.
    QString value(const QString& section, const QString& key) const;

    // Writes a zentaflo.ini naming the store database (and the server's user when given);
    // raises InputOutputError.
    static void writeStoreLocation(const QString& path, const QString& ruta,
                                   const QString& userName = QString());

private:
    struct Entry
    {
        QString section;
        QString key;
        QString value;
    };

    bool m_exists = false;
    QList<Entry> m_entries;
};
