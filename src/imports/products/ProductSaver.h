#pragma once

#include "Importer.h"

#include <QList>
#include <QString>

class ImportSession;
class StagingTable;

// Guardar of the products tab: drops the staged products the store already holds, then writes
// each new product with its stock rows, presentation, cost and cost-price rows, every statement
// committed alone. A product leaves FDMDatos as soon as its product row is committed, so a save
// that stops half-way can be run again without writing anything twice.
class ProductSaver
{
public:
    explicit ProductSaver(ImportSession& session) : m_session(session) {}

    SaveOutcome BuscaProducto();

private:
    struct Warehouse
    {
        int almacen = 0;
        QString nombre;
        int showField = -1; // staging field of its "MOSTRAR" column; -1 for warehouse 0
    };
    struct PriceColumns
    {
        int precio = 0;
        QString nombre;
        int priceField = -1; // the range follows it
    };

    void dropStoredProducts();
    QList<Warehouse> readWarehouses();
    QList<PriceColumns> readPriceLists();

    ImportSession& m_session;
};
