#pragma once

#include "Importer.h"

// Placeholder until the supplier import lands.
class SupplierImporter : public Importer
{
public:
    explicit SupplierImporter(ImportSession& session);
};
