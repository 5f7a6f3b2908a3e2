#pragma once

#include "Importer.h"

// Placeholder until the product import lands.
class ProductImporter : public Importer
{
public:
    explicit ProductImporter(ImportSession& session);
};
