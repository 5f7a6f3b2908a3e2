#pragma once

#include <QString>

// Which folders hold zentaflo.ini, the activity log (and the demo database) and the templates.
// The window and the CLI decide it the same way, through AppFolder.
struct FolderLayout
{
    enum class Kind
    {
        Chosen,   // --carpeta DIR: everything there
        Portable, // beside the executable, as the store's staff know it
        User,     // the user's folders, for a program installed where it cannot write
    };

    Kind kind = Kind::Portable;
    QString configFolder;   // zentaflo.ini
    QString dataFolder;     // LogTrevasol and the demo database
    QString templateFolder; // the Plantilla_*.xls files

    // chosenFolder when given; else programFolder when a file can be created there and it is
    // not an installed copy; else $XDG_CONFIG_HOME/trevasol, $XDG_DATA_HOME/trevasol (their
    // defaults under $HOME when unset or relative) and userTemplateFolder.
    static FolderLayout choose(const QString& chosenFolder, const QString& programFolder,
                               const QString& userTemplateFolder);

    // Whether a file can be created in folder, found by creating (and removing) one: permission
    // bits say nothing for root, and a read-only mount refuses even root.
    static bool canCreateFiles(const QString& folder);

    // Whether programFolder is the bin folder of an installation (its desktop entry sits in
    // ../share/applications). Such a copy keeps out of its folder even when it could write
    // there, as root can in /usr/bin.
    static bool isInstalledCopy(const QString& programFolder);

    // "--carpeta", "portatil" or "usuario", as trevasol-cli estado prints it.
    QString kindName() const;
};
