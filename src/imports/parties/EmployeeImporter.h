#pragma once

#include "Importer.h"

// Placeholder until the employee import lands.
class EmployeeImporter : public Importer
{
public:
    explicit EmployeeImporter(ImportSession& session);
};
