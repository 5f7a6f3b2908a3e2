/*
 * Gives KeysByName its select: "Producto" as key, "Clave_Producto" as name.
 */
#include "DaIdProductoClave.h"

DaIdProductoClave::DaIdProductoClave(StoreConnection& connection)
    : KeysByName(connection,
                 QStringLiteral(R"(select p."Producto", p."Clave_Producto" from "Productos" p)"))
{
}
