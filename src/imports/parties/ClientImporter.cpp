#include "ClientImporter.h"
