#pragma once

#include "StoreStatement.h"

#include <QString>
#include <optional>

class StoreConnection;

// The product lookups of the save, also used by the kit, supplier-product and cost imports:
// the product key by description, the cost key of a product, and whether a stock, presentation,
// cost or cost-price row exists. Each statement is prepared on first use and reused for as long
// as the object lives. Store errors are raised.
class ProductLookups
{
public:
    explicit ProductLookups(StoreConnection& connection) : m_connection(connection) {}

    // The key of the product with exactly that description; 0 when there is none.
    int DaIdProducto(const QString& nombre);
    // The key of the product's cost row; 0 when it has none.
    int DaIdCosto(int producto);

    bool ExisteExistencia(int producto, int almacen);
    bool ExistePresentacion(int producto, const QString& medida);
    bool ExisteCosto(int producto);
    bool ExisteCostoPrecio(int costo, int precio);

private:
    StoreStatement& statement(std::optional<StoreStatement>& slot, const char* sql);

    StoreConnection& m_connection;
    std::optional<StoreStatement> m_product;
    std::optional<StoreStatement> m_cost;
    std::optional<StoreStatement> m_stock;
    std::optional<StoreStatement> m_presentation;
    std::optional<StoreStatement> m_costExists;
    std::optional<StoreStatement> m_costPrice;
};
