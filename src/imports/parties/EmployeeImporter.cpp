#include "EmployeeImporter.h"
