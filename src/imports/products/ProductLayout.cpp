#include "ProductLayout.h"

#include "ImportSession.h"

namespace ProductLayout {

namespace {

ColumnSpec text(const char* header, const char* sample, const char* field, const char* table,
                const char* column)
{
    return {QString::fromLatin1(header), QString::fromLatin1(sample),
            QString::fromLatin1(field),  FieldType::Text,
            QString::fromLatin1(table),  QString::fromLatin1(column)};
}

ColumnSpec number(const char* header, const char* sample, const char* field)
{
    return {QString::fromLatin1(header),
            QString::fromLatin1(sample),
            QString::fromLatin1(field),
            FieldType::Float,
            {},
            {}};
}

const ColumnLayout& fixedColumns()
{
    static const ColumnLayout layout = {
        text("CLAVE PRODUCTO", "ACSS40M", "ClaveProducto", "Productos", "Clave_Producto"),
        text("DESCRIPCION", "ACEITE SAN SEBASTIAN", "Descripcion", "Productos", "Descripcion"),
        text("DESCRIPCION LARGA", "ACEITE SAN SEBASTIAN 20/12/40ML", "DescripcionLarga",
             "Productos", "Descripcion1"),
        text("GRUPO", "ACEITES", "Grupo", "Grupos", "Nombre"),
        text("MEDIDA", "PZA", "Medida", "Productos", "Medida"),
        text("CODIGO DE BARRA", "075484654564", "CodigoBarras", "Productos", "Codigo_Barra"),
        text("UBICACION", "S/U", "Ubicacion", "Ubicaciones", "Ubicacion"),
        text("TIPO PRODUCTO", "INVENTARIO", "TipoProducto", "Productos", "Tipo_de_Producto"),
        text("DIVISION", "ABARROTES", "Division", "Divisiones", "Nombre"),
        text("MARCA", "PATRONA", "Marca", "Marcas", "Marca"),
        text("MEDIDA COMPRA", "PZA", "MedidaCompra", "Productos", "MedidaCompra"),
        number("COSTO", "2.4583", "Costo"),
        number("IVA", "16", "IVA"),
        number("IEPS", "0", "IEPS"),
        number("STOCKMIN", "0", "StockMin"),
        number("STOCKMAX", "0", "StockMax"),
        number("PUNTOREORDEN", "0", "PuntoReorden"),
        text("PERMITIR NEGATIVOS", "S", "PermitirNegativos", "Productos", "Permitir_Negativos"),
        text("USO PRODUCTO", "VENTA", "UsoProducto", "Productos", "Clasif1"),
        text("CLAVE SAT", "01010101", "ClaveSAT", "Productos", "ClaveSAT"),
    };
    return layout;
}

} // namespace

bool isIdentifying(int field)
{
    switch (field) {
    case ClaveProducto:
    case Descripcion:
    case Grupo:
    case Medida:
    case CodigoBarras:
    case Ubicacion:
    case TipoProducto:
    case Division:
    case Marca:
    case MedidaCompra:
    case UsoProducto:
    case ClaveSAT:
        return true;
    default:
        return false;
    }
}

QString indexField()
{
    return QStringLiteral("Descripcion");
}

QString rangeHeader(const QString& priceList)
{
    return QStringLiteral("RANGO ") + priceList;
}

QString showHeader(const QString& warehouse)
{
    return QStringLiteral("MOSTRAR ") + warehouse;
}

ColumnLayout columns(const QStringList& priceLists, const QStringList& warehouses)
{
    ColumnLayout layout = fixedColumns();
    for (const QString& name : priceLists) {
        layout.append({name, QStringLiteral("15.50"), name, FieldType::Float, {}, {}});
        layout.append(
            {rangeHeader(name), QStringLiteral("1"), rangeHeader(name), FieldType::Float, {}, {}});
    }
    for (const QString& name : warehouses)
        layout.append(
            {showHeader(name), QStringLiteral("1"), showHeader(name), FieldType::Integer, {}, {}});
    return layout;
}

QStringList priceListNames(const ImportSession& session)
{
    QStringList names;
    for (const PriceList& list : session.FDQPrecios)
        names.append(list.nombre);
    return names;
}

void buildStaging(ImportSession& session)
{
    Layout::buildStaging(session.FDMDatos, columns(priceListNames(session), session.FDQAlmacenes),
                         session, indexField());
}

} // namespace ProductLayout
