#pragma once

#include <QString>
#include <QStringList>

// Splits an SQL script as isql reads it: statements end with the current terminator, which
// SET TERM changes (for trigger bodies); comments and the insides of quoted strings and names
// are never taken for terminators. Returns the statements without their terminators, comments
// kept inside a statement; SET TERM lines and empty statements are left out.
class SqlScript
{
public:
    static QStringList statements(const QString& script);
};
