#pragma once

#include "FolderLayout.h"

#include <QString>

// The folders the program works in, decided once for the window and the CLI alike
// (FolderLayout::choose): --carpeta, else beside the executable when it can write there, else
// the user's folders.
namespace AppFolder {

// The layout in effect, decided on first use from the executable's folder.
const FolderLayout& layout();

// --carpeta (or a test): everything in folder. An empty folder decides again.
void setPath(const QString& folder);
// Where templates go in the user layout: the current folder for the CLI (the default), the
// documents folder for the window. Set before the first use of the layout.
void setUserTemplateFolder(const QString& folder);

// The folder of the program's own files (the activity log, the demo database).
QString path();
// path() followed by a file name, with one separator between them.
QString filePath(const QString& fileName);
// The configuration file (zentaflo.ini) by name.
QString configFile(const QString& fileName);
// A template workbook by name.
QString templateFile(const QString& fileName);

} // namespace AppFolder
