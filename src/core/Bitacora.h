#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// Appends one line to today's activity log, LogTrevasol/<year>/<month>/<day>/Bitacora_d_m_yyyy.txt
// in the program's folder (AppFolder::path()):
// "==> date time ==> DescErr ==> NombProg ==>NomProced", CRLF-ended, in the system's 8-bit
// encoding. Line breaks and other control characters in the texts are written escaped (\r,
// \n, \t, \xNN, \uNNNN for U+2028 and U+2029): one call is one line, whatever a cell holds. Never
// raises: an entry that cannot be written (no folder, no right to write, a full disk) is dropped
// and the caller goes on. The first such failure of a run is said in a box that names the file and
// the reason, and the entry is tried once more after it; later failures are dropped without a word,
// so a broken log costs one box, not one per line.
void Bitacora(const QString& DescErr, const QString& NombProg, const QString& NomProced);

namespace ActivityLog {

// Folder and file of a given day's log, under AppFolder.
QString dayFolder(const QDate& day);
QString filePath(const QDate& day);

// Whether an entry of this run was dropped; the CLI then ends with a failure status.
bool entriesDropped();
// Forgets earlier failures, as a new run starts (tests).
void resetFailures();

// Tests replace the clock to cross a change of day; an empty function restores the real one.
void setClock(std::function<QDateTime()> clock);

// Put before every entry's text until changed: a dry run marks its lines "[SIMULACION] ".
void setTextPrefix(const QString& prefix);

} // namespace ActivityLog
