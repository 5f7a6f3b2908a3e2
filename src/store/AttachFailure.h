#pragma once

#include <QString>
#include <ibase.h>

// Why the store database could not be attached, in the operator's words, from the client's
// status vector: a missing file, a file that is not a database, a refused login, a server out
// of reach, a file another program holds open, a lock folder this user may not use. Empty
// when the engine's codes have no simple Spanish wording; the caller then says so in general
// words and logs the engine's own text. Never holds the password.
QString attachFailureReason(const ISC_STATUS* status);
