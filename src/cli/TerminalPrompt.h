#pragma once

#include "StoreConnection.h"

// Credentials for a server database: the environment first, then the terminal (the password
// typed without echo). Without a terminal, whatever the environment gave.
Credentials promptTerminalCredentials(const QString& databaseName);
