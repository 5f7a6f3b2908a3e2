#include "SupplierImporter.h"
