#pragma once

#include "ColumnLayout.h"

#include <QString>
#include <QStringList>

class ImportSession;

// The product workbook: twenty fixed columns, then a price and a range column per price list and
// a "MOSTRAR" column per warehouse. Staging fields follow the same order, so the workbook column
// of a field is its position + 1.
namespace ProductLayout {

// Staging positions of the fixed fields (workbook column = position + 1).
enum Field : int
{
    ClaveProducto,
    Descripcion,
    DescripcionLarga,
    Grupo,
    Medida,
    CodigoBarras,
    Ubicacion,
    TipoProducto,
    Division,
    Marca,
    MedidaCompra,
    Costo,
    IVA,
    IEPS,
    StockMin,
    StockMax,
    PuntoReorden,
    PermitirNegativos,
    UsoProducto,
    ClaveSAT,
    FixedCount
};

inline constexpr int firstNumberField = Costo;
inline constexpr int lastNumberField = PuntoReorden;

// Whether a fixed field names the product or something looked up by name (a catalogue entry,
// a use, a type, a unit, the SAT code): cut to its column it would name something else, so a
// longer text drops the row instead.
bool isIdentifying(int field);

QString indexField();
QString rangeHeader(const QString& priceList);
QString showHeader(const QString& warehouse);

// Staging position of the k-th price list's price (k from 0); its range follows it.
inline int priceField(int k)
{
    return FixedCount + 2 * k;
}
inline int warehouseField(int priceListCount, int j)
{
    return FixedCount + 2 * priceListCount + j;
}

// The whole layout for these price lists and warehouses, in their order.
ColumnLayout columns(const QStringList& priceLists, const QStringList& warehouses);

// The price-list names that fixed the staging table's columns at start-up.
QStringList priceListNames(const ImportSession& session);

// Builds FDMDatos from the start-up price lists and warehouses.
void buildStaging(ImportSession& session);

} // namespace ProductLayout
