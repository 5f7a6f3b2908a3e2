#pragma once

#include <QString>
#include <ibase.h>

// Why the store database could not be attached, in the operator's words, from the client's
// status vector: a missing file, a file that is not a database, a refused login, a server out
// of reach. Empty when the engine's codes have no simple Spanish wording; the caller then
// shows the engine's own text. Never holds the password: the engine's messages carry none.
QString attachFailureReason(const ISC_STATUS* status);
