#pragma once

#include "KeysByName.h"

// The key of the product whose code (Clave_Producto) is exactly clave; 0 when there is none.
// The table is read once, on the first lookup of the object.
class DaIdProductoClave : public KeysByName
{
public:
    explicit DaIdProductoClave(StoreConnection& connection);

    int operator()(const QString& name) { return key(name); }
};
