#pragma once

#include <QString>

// The folder that stands for the executable's: zentaflo.ini, the templates and LogTrevasol live
// there. It is the executable's own folder unless --carpeta (or a test) names another.
namespace AppFolder {

QString path();
void setPath(const QString& folder);
// The folder followed by a file name, with one separator between them.
QString filePath(const QString& fileName);

} // namespace AppFolder
