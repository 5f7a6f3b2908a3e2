#pragma once

#include "Importer.h"

// Placeholder until the client import lands.
class ClientImporter : public Importer
{
public:
    explicit ClientImporter(ImportSession& session);
};
