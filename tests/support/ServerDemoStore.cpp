/*
 * Builds a demo store that a separate server process can open, in an order that matters: the
 * folder's permissions, then the database, then its owner, since chown needs the file to exist. A
 * failure after the database is created leaves the file in the folder.
 */
#include "ServerDemoStore.h"

#include "DemoStore.h"

#include <QDir>
#include <QFile>
#include <pwd.h>
#include <unistd.h>

QString createServerDemoStore(const QString& folder, QString& why)
{
    // This is mode 755: others can enter the folder and list it, but only its owner can write.
    if (!QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                           QFile::ExeOther)) {
        why = QStringLiteral("cannot open the folder to the server");
        return {};
    }
    const QString database = QDir(folder).filePath(QStringLiteral("tienda.fdb"));
    DemoStore::create(database, true, true);
    const passwd* firebird = getpwnam("firebird");
    if (!firebird) {
        why = QStringLiteral("no firebird user on this machine");
        return {};
    }
    if (chown(QFile::encodeName(database).constData(), firebird->pw_uid, firebird->pw_gid) != 0) {
        why = QStringLiteral("cannot hand the database to the firebird user (run as root)");
        return {};
    }
    return database;
}
