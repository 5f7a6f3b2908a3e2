#include "ProductImporter.h"
