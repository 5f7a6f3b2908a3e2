#pragma once

#include "KeysByName.h"

// The key of the characteristic whose key text (Clave) is exactly clave; 0 when there is none.
// The table is read once, on the first lookup of the object.
class DaIdCaracteristica : public KeysByName
{
public:
    explicit DaIdCaracteristica(StoreConnection& connection);

    int operator()(const QString& name) { return key(name); }
};
