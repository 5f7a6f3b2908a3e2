#pragma once

#include "Importer.h"

#include <QList>
#include <QString>

class ImportSession;
class Rejections;
class StagingTable;

// Guardar of the products tab: drops the staged products the store already holds, then writes
// each new product with its stock rows, presentation, cost and cost-price rows, every statement
// committed alone. A product leaves FDMDatos as soon as its product row is committed, so a save
// that stops half-way can be run again without writing anything twice.
class ProductSaver
{
public:
    // The products dropped as already stored and those the store refuses are kept in
    // rejections with their log text.
    ProductSaver(ImportSession& session, Rejections& rejections)
        : m_session(session), m_rejections(rejections)
    {
    }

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
    Rejections& m_rejections;
};
