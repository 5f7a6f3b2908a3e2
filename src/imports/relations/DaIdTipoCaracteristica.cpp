/*
 * Gives KeysByName its select: the "Id" first, then "Descripcion" as name.
 */
#include "DaIdTipoCaracteristica.h"

DaIdTipoCaracteristica::DaIdTipoCaracteristica(StoreConnection& connection)
    : KeysByName(connection,
                 QStringLiteral(R"(select t."Id", t."Descripcion" from "Tipo_Caracteristicas" t)"))
{
}
