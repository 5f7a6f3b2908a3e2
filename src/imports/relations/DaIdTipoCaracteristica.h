#pragma once

#include "KeysByName.h"

// The key of the characteristic type named exactly nombre; 0 when there is none.
// The table is read once, on the first lookup of the object.
class DaIdTipoCaracteristica : public KeysByName
{
public:
    explicit DaIdTipoCaracteristica(StoreConnection& connection);

    int operator()(const QString& name) { return key(name); }
};
