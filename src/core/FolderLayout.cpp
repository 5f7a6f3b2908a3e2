/*
 * Decides where configuration, data and templates live by trying three cases in order: a folder
 * given explicitly, the program's own folder, then per-user folders. The first two put everything
 * in one folder, while the last splits it in three. The result holds absolute paths, and choose()
 * creates none of the folders it returns.
 */
#include "FolderLayout.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#ifndef TREVASOL_DESKTOP_ENTRY_FROM_BIN
#define TREVASOL_DESKTOP_ENTRY_FROM_BIN "../share/applications/trevasol.desktop"
#endif

namespace {

// An XDG base folder: the variable when it holds an absolute path, else the default under home.
QString xdgFolder(const char* variable, const QString& underHome)
{
    const QString value = qEnvironmentVariable(variable);
    // A relative value is ignored, since it would change meaning with the current directory.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + underHome);
}

} // namespace

FolderLayout FolderLayout::choose(const QString& chosenFolder, const QString& programFolder,
                                  const QString& userTemplateFolder)
{
    if (!chosenFolder.isEmpty()) {
        const QString folder = QDir(chosenFolder).absolutePath();
        return {Kind::Chosen, folder, folder, folder};
    }
    const QString program = QDir(programFolder).absolutePath();
    // The installed check comes first, so no probe file is created in an installation's bin
    // folder.
    if (!isInstalledCopy(program) && canCreateFiles(program))
        return {Kind::Portable, program, program, program};

    const QString app = QStringLiteral("/trevasol");
    return {Kind::User, xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config")) + app,
            xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share")) + app,
            QDir(userTemplateFolder.isEmpty() ? QDir::currentPath() : userTemplateFolder)
                .absolutePath()};
}

bool FolderLayout::canCreateFiles(const QString& folder)
{
    if (!QFileInfo(folder).isDir())
        return false;
    // The X's become a unique name, so the probe cannot overwrite an existing file.
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".trevasol-XXXXXX")));
    return probe.open(); // removed when probe goes
}

bool FolderLayout::isInstalledCopy(const QString& programFolder)
{
    return QFileInfo::exists(
        QDir(programFolder).filePath(QStringLiteral(TREVASOL_DESKTOP_ENTRY_FROM_BIN)));
}

QString FolderLayout::kindName() const
{
    switch (kind) {
    case Kind::Chosen:
        return QStringLiteral("--carpeta");
    case Kind::Portable:
        return QStringLiteral("portatil");
    case Kind::User:
        return QStringLiteral("usuario");
    }
    // Reached only if kind holds a value outside the enumeration.
    return {};
}
