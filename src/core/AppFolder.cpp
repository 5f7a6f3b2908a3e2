#include "AppFolder.h"

#include <QCoreApplication>
#include <QDir>

namespace {
QString& overridden()
{
    static QString folder;
    return folder;
}
} // namespace

namespace AppFolder {

QString path()
{
    if (!overridden().isEmpty())
        return overridden();
    return QCoreApplication::applicationDirPath();
}

void setPath(const QString& folder)
{
    overridden() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString filePath(const QString& fileName)
{
    return QDir(path()).filePath(fileName);
}

} // namespace AppFolder
