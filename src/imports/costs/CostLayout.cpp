/*
 * Defines the shape of the costs workbook and of the table it is loaded into. Headers, notes and
 * staging fields each list the seven fixed columns first and then one column per price list, in
 * the session's order. Code that works by column position relies on the three staying in step, so
 * a column added to one must be added to the others.
 */
#include "CostLayout.h"

#include "ImportSession.h"

namespace CostLayout {

QString sheetName()
{
    return QStringLiteral("Costos");
}

QString templateFile()
{
    return QStringLiteral("Plantilla_ActualizaCostos.xlsx");
}

QString priceHeader(const QString& priceList)
{
    // Used for both the sheet header and the staging field, so a list named "Mayoreo" is "PRECIO
    // Mayoreo" in both.
    return QStringLiteral("PRECIO ") + priceList;
}

namespace {

struct FixedColumn
{
    const char* header;
    const char* note; // UTF-8
};

// The order here is the column order of the sheet, and an entry beyond FixedCount does not
// compile.
constexpr FixedColumn fixedColumns[FixedCount] = {
    {"Producto", "Número interno del producto; informativo, no se lee al importar."},
    {"Clave_Producto", "Clave del producto; informativa."},
    {"Descripcion", "Descripción del producto: identifica el producto al guardar. No la cambie."},
    {"Grupo", "Grupo del producto; informativo."},
    {"Costo_Actual", "Costo nuevo del producto. Número decimal, obligatorio."},
    {"Iva", "Tasa de IVA en porcentaje (16, 8 o 0). Número, obligatorio; se guarda redondeado "
            "a entero."},
    {"Ieps", "IEPS en porcentaje. Número decimal, obligatorio (0 si no aplica)."},
};

} // namespace

QStringList headers(const ImportSession& session)
{
    QStringList out;
    for (const FixedColumn& column : fixedColumns)
        out.append(QString::fromLatin1(column.header));
    for (const PriceList& list : session.FDQPrecios)
        out.append(priceHeader(list.nombre));
    return out;
}

QStringList notes(const ImportSession& session)
{
    QStringList out;
    // Notes hold accented letters and must be read as UTF-8; the headers are plain ASCII, for
    // which Latin-1 is enough.
    for (const FixedColumn& column : fixedColumns)
        out.append(QString::fromUtf8(column.note));
    for (const PriceList& list : session.FDQPrecios) {
        out.append(QStringLiteral("Precio de venta nuevo en la lista de precios «%1». Número "
                                  "decimal; vacío deja el precio como está.")
                       .arg(list.nombre));
    }
    return out;
}

int columnCount(const ImportSession& session)
{
    // With two price lists this gives 7 + 2 = 9.
    return FixedCount + int(session.FDQPrecios.size());
}

void buildStaging(ImportSession& session)
{
    StagingTable& table = session.FDMActuCosto;
    const QString productos = QStringLiteral("Productos");
    // Drops the earlier fields first, so building again does not add the columns twice.
    table.clearFields();
    table.addField(QStringLiteral("Producto"), FieldType::Integer);
    // Text widths are asked of the store, so the staging fields follow the real column sizes.
    table.addField(QStringLiteral("Clave_Producto"), FieldType::Text,
                   session.DaTamañoCampo(productos, QStringLiteral("Clave_Producto")));
    table.addField(QStringLiteral("Descripcion"), FieldType::Text,
                   session.DaTamañoCampo(productos, QStringLiteral("Descripcion")));
    table.addField(QStringLiteral("Grupo"), FieldType::Text,
                   session.DaTamañoCampo(QStringLiteral("Grupos"), QStringLiteral("Nombre")));
    // Named "Costo" here although the sheet's header is "Costo_Actual"; the two match by position,
    // not by name.
    table.addField(QStringLiteral("Costo"), FieldType::Float);
    // A whole number, unlike the cost and IEPS, which is why the column's note speaks of rounding.
    table.addField(QStringLiteral("Iva"), FieldType::Integer);
    table.addField(QStringLiteral("Ieps"), FieldType::Float);
    for (const PriceList& list : session.FDQPrecios)
        table.addField(priceHeader(list.nombre), FieldType::Float);
    table.setIndexFieldName(QStringLiteral("Producto"));
}

} // namespace CostLayout
