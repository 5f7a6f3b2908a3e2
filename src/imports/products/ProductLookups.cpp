/*
 * Answers the save's questions about rows already stored, with either a key or a yes or no. Each
 * look-up hands its own slot and query text to statement(), binds its values by name and runs what
 * comes back, so a long import prepares a query once and only rebinds it.
 */
#include "ProductLookups.h"

StoreStatement& ProductLookups::statement(std::optional<StoreStatement>& slot, const char* sql)
{
    // The text counts only while the slot is empty; a filled slot keeps its first query. A new
    // look-up therefore needs a slot of its own: borrowing m_cost for another text would run the
    // old query.
    if (!slot)
        slot.emplace(m_connection, QString::fromLatin1(sql));
    return *slot;
}

int ProductLookups::DaIdProducto(const QString& nombre)
{
    return statement(m_product, "select a.\"Producto\" from \"Productos\" a "
                                "where a.\"Descripcion\" = :pDescripcion")
        .bind(QStringLiteral(":pDescripcion"), nombre)
        .lookupInt();
}

int ProductLookups::DaIdCosto(int producto)
{
    return statement(m_cost,
                     "select c.\"Costo\" from \"Costos\" c where c.\"Producto\" = :pProducto")
        .bind(QStringLiteral(":pProducto"), producto)
        .lookupInt();
}

bool ProductLookups::ExisteExistencia(int producto, int almacen)
{
    return statement(m_stock, "select a.\"Producto\", a.\"Almacen\" from \"Existencias\" a "
                              "where a.\"Producto\" = :pProducto and a.\"Almacen\" = :pAlmacen")
        .bind(QStringLiteral(":pProducto"), producto)
        .bind(QStringLiteral(":pAlmacen"), almacen)
        .exists();
}

bool ProductLookups::ExistePresentacion(int producto, const QString& medida)
{
    // The unit is part of the match, so a product stored with one unit still gives false for
    // another.
    return statement(m_presentation,
                     "select a.\"Presentacion\" from \"Presentaciones\" a "
                     "where a.\"Producto\" = :pProducto and a.\"Unidad\" = :pUnidad")
        .bind(QStringLiteral(":pProducto"), producto)
        .bind(QStringLiteral(":pUnidad"), medida)
        .exists();
}

bool ProductLookups::ExisteCosto(int producto)
{
    return statement(m_costExists,
                     "select a.\"Costo\" from \"Costos\" a where a.\"Producto\" = :pProducto")
        .bind(QStringLiteral(":pProducto"), producto)
        .exists();
}

bool ProductLookups::ExisteCostoPrecio(int costo, int precio)
{
    return statement(m_costPrice, "select a.\"Partida\" from \"Costo_Precio\" a "
                                  "where a.\"Costo\" = :pCosto and a.\"Precio\" = :pPrecio")
        .bind(QStringLiteral(":pCosto"), costo)
        .bind(QStringLiteral(":pPrecio"), precio)
        .exists();
}
