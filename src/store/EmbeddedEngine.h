#pragma once

#include <QString>

// How this process's embedded Firebird engine opens local store files, decided once, before the
// first attach (the engine reads its settings when it starts).
//
// Processes that open one database file must coordinate through one lock folder. Where the
// common one (FIREBIRD_LOCK, else /tmp/firebird) can be used, the engine shares the file with the
// other programs that use it (ServerMode SuperClassic): the window and trevasol-cli, or two
// windows, work on one store at once. Where it cannot (it belongs to the firebird group and the
// user is not in it), the engine keeps its locks in a folder of the user's own and opens files
// exclusively (ServerMode Super): it never shares a file through a second lock folder, and a
// file another program holds open is refused with isc_already_opened.
namespace EmbeddedEngine {

struct Setup
{
    QString lockFolder;    // where the engine keeps its locks (FIREBIRD_LOCK)
    bool shared = false;   // files are shared through lockFolder with other programs
    QString commonFolder;  // the lock folder every program is meant to use
    QString commonProblem; // why commonFolder could not be used; empty when shared
    QString commonGroup;   // the group commonFolder belongs to
    QString userName;      // the operating-system user running this process
};

// Whether the engine can keep its locks in folder: the folder is missing and can be made, or it
// is a folder this user may enter and write, with a lock-manager file it may open. Otherwise
// why not, in the operator's words.
QString lockFolderProblem(const QString& folder);

// The setup for a common folder: shared when it can be used (lockFolder is then the common
// folder), else not, with the reason (lockFolder left for the caller to choose).
Setup choose(const QString& commonFolder);

// Decides the setup and puts it in the environment on first call (FIREBIRD_LOCK, and FIREBIRD
// naming a settings folder of this process with the system's settings included); later calls
// return the same. Call before any other Firebird client function.
const Setup& prepare();

// The group a file or folder belongs to (its number when it has no name; empty when missing).
QString groupOf(const QString& path);

// The Spanish instruction for sharing the common lock folder: join its group, log in again.
QString joinGroupAdvice(const Setup& setup);

} // namespace EmbeddedEngine
