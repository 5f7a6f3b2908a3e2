/*
 * Gives KeysByName its select: the "Id" first, "Clave" as the name.
 */
#include "DaIdCaracteristica.h"

DaIdCaracteristica::DaIdCaracteristica(StoreConnection& connection)
    : KeysByName(connection, QStringLiteral(R"(select c."Id", c."Clave" from "Caracteristicas" c)"))
{
}
