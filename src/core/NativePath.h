#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// File names as the system holds them: bytes. A name that is not UTF-8 (a Latin-1 file copied
// from an old share) still names its file: each byte that is not part of a UTF-8 character
// stands in the text as the lone surrogate U+DC80..U+DCFF and goes back to that byte when the
// file is opened, so a path read from the command line opens the file it named. Qt's own
// conversions would turn such a byte into U+FFFD and open nothing.
namespace NativePath {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& path);

// Whether path names an existing file or folder, and whether a regular file; by its bytes.
bool exists(const QString& path);
bool isFile(const QString& path);
// The last change of the file at path; invalid when there is none.
QDateTime lastModified(const QString& path);
// Renames from to to, never replacing a file there: false when to exists or the system refuses.
bool renameNew(const QString& from, const QString& to);

} // namespace NativePath
