#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <functional>

// Appends one line to today's activity log, LogTrevasol/<year>/<month>/<day>/Bitacora_d_m_yyyy.txt
// beside the executable: "==> date time ==> DescErr ==> NombProg ==>NomProced", CRLF-ended, in the
// system's 8-bit encoding. A daily file that cannot be created raises InputOutputError; one that
// cannot be opened for appending is retried a few times and the entry dropped.
void Bitacora(const QString& DescErr, const QString& NombProg, const QString& NomProced);

namespace ActivityLog {

// Folder and file of a given day's log, under AppFolder.
QString dayFolder(const QDate& day);
QString filePath(const QDate& day);

// How many times an entry is tried before it is dropped.
constexpr int openAttempts = 3;

// Tests replace the clock to cross a change of day; an empty function restores the real one.
void setClock(std::function<QDateTime()> clock);

// Put before every entry's text until changed: a dry run marks its lines "[SIMULACION] ".
void setTextPrefix(const QString& prefix);

} // namespace ActivityLog
