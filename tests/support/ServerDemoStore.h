#pragma once

#include <QString>

// The demo store database folder/tienda.fdb, where the local Firebird server can open it: the
// server runs as the firebird user, so the folder is opened to others and the file handed to
// that user (which takes root). Returns the database path, or an empty one with the reason in
// why.
QString createServerDemoStore(const QString& folder, QString& why);
