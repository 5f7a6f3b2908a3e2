/*
 * Builds the ordered column list from which the staging table, the template headers and the
 * loader's text checks are all derived. A fixed part made once is copied, then extended with a
 * price and range pair per price list and one column per warehouse. Position is the contract: the
 * loader reaches cells and fields by number, so the order here has to agree with the Field enum,
 * priceField and warehouseField. The session supplies the price lists and warehouses.
 */
#include "ProductLayout.h"

#include "ImportSession.h"

#include <QByteArray>

namespace ProductLayout {

namespace {

// Starts a text column with an empty note and no choices; fixedColumns passes those to withNote.
// Table and column name the store column behind the field, which may be called differently:
// DescripcionLarga belongs to Productos.Descripcion1. fromLatin1 turns each byte into one
// character, so these arguments should stay plain ASCII; an accented letter in a UTF-8 source
// would come out as two characters.
ColumnSpec text(const char* header, const char* sample, const char* field, const char* table,
                const char* column)
{
    return {QString::fromLatin1(header),
            QString::fromLatin1(sample),
            QString::fromLatin1(field),
            FieldType::Text,
            QString::fromLatin1(table),
            QString::fromLatin1(column),
            QString(),
            ChoiceSource::None,
            ChoiceRule::OnlyListed};
}

// Table and column stay empty because a number has no text width to respect; the loader gives
// these fields width 0 in its store check. Stock limits are Float too, so they are read with
// parseNumber like the cost.
ColumnSpec number(const char* header, const char* sample, const char* field)
{
    return {QString::fromLatin1(header),
            QString::fromLatin1(sample),
            QString::fromLatin1(field),
            FieldType::Float,
            {},
            {},
            {},
            ChoiceSource::None,
            ChoiceRule::OnlyListed};
}

// A catalogue the store completes: Verificar adds the names it does not have yet.
QByteArray catalogue(const char* what, bool feminine)
{
    // Both variants begin with a space because the text before them ends in a full stop. The flag
    // only chooses the Spanish gender: false for Grupo, true for Ubicación, División and Marca.
    return QByteArray(what) + (feminine
                                   ? " Texto, obligatorio. Elija una de la lista o escriba una "
                                     "nueva: Verificar la da de alta."
                                   : " Texto, obligatorio. Elija uno de la lista o escriba uno "
                                     "nuevo: Verificar lo da de alta.");
}

// Built on the first call and shared afterwards. Entries must follow the Field enum one for one,
// since nothing here ties an entry to its enumerator: COSTO is entry 11, equal to Costo, and so
// workbook column 12. Inserting a column in one place only would make the loader read every later
// field from its neighbour.
const ColumnLayout& fixedColumns()
{
    // Passed for groups, units, locations, divisions and brands, where a value outside the list
    // may be typed. Product type and use go without it, in line with the loader, which drops a row
    // whose type or use is not among the session's values.
    const ChoiceRule others = ChoiceRule::OthersAllowed;
    static const ColumnLayout layout = {
        withNote(text("CLAVE PRODUCTO", "ACSS40M", "ClaveProducto", "Productos", "Clave_Producto"),
                 "Clave del producto. Texto, obligatorio; no debe repetirse en el libro ni "
                 "existir ya en la tienda."),
        withNote(
            text("DESCRIPCION", "ACEITE SAN SEBASTIAN", "Descripcion", "Productos", "Descripcion"),
            "Descripción del producto, que lo identifica en la tienda. Texto, obligatorio; "
            "no debe repetirse en el libro ni existir ya en la tienda."),
        withNote(text("DESCRIPCION LARGA", "ACEITE SAN SEBASTIAN 20/12/40ML", "DescripcionLarga",
                      "Productos", "Descripcion1"),
                 "Descripción larga. Texto, opcional."),
        withNote(text("GRUPO", "ACEITES", "Grupo", "Grupos", "Nombre"),
                 catalogue("Grupo del producto.", false).constData(), ChoiceSource::Groups, others),
        withNote(text("MEDIDA", "PZA", "Medida", "Productos", "Medida"),
                 "Unidad de venta. Texto; elija una de las unidades de la tienda (lista).",
                 ChoiceSource::Units, others),
        withNote(
            text("CODIGO DE BARRA", "075484654564", "CodigoBarras", "Productos", "Codigo_Barra"),
            "Código de barras. Texto, opcional; escríbalo como texto para no perder los "
            "ceros iniciales."),
        withNote(text("UBICACION", "S/U", "Ubicacion", "Ubicaciones", "Ubicacion"),
                 catalogue("Ubicación del producto en la tienda.", true).constData(),
                 ChoiceSource::Locations, others),
        withNote(
            text("TIPO PRODUCTO", "INVENTARIO", "TipoProducto", "Productos", "Tipo_de_Producto"),
            "Tipo de producto. Texto, obligatorio: uno de los tipos de la tienda (lista), escrito "
            "igual, mayúsculas incluidas; una fila con otro valor no se importa.",
            ChoiceSource::ProductTypes),
        withNote(text("DIVISION", "ABARROTES", "Division", "Divisiones", "Nombre"),
                 catalogue("División del producto.", true).constData(), ChoiceSource::Divisions,
                 others),
        withNote(text("MARCA", "PATRONA", "Marca", "Marcas", "Marca"),
                 catalogue("Marca del producto.", true).constData(), ChoiceSource::Brands, others),
        withNote(text("MEDIDA COMPRA", "PZA", "MedidaCompra", "Productos", "MedidaCompra"),
                 "Unidad de compra. Texto; elija una de las unidades de la tienda (lista).",
                 ChoiceSource::Units, others),
        withNote(number("COSTO", "2.4583", "Costo"),
                 "Costo del producto. Número decimal, obligatorio: una celda vacía o que no es "
                 "un número detiene la carga."),
        withNote(number("IVA", "16", "IVA"),
                 "Tasa de IVA en porcentaje (16, 8 o 0). Número, obligatorio."),
        withNote(number("IEPS", "0", "IEPS"),
                 "IEPS. Número decimal, obligatorio (0 si no aplica)."),
        withNote(number("STOCKMIN", "0", "StockMin"),
                 "Existencia mínima. Número, obligatorio (0 si no aplica)."),
        withNote(number("STOCKMAX", "0", "StockMax"),
                 "Existencia máxima. Número, obligatorio (0 si no aplica)."),
        withNote(number("PUNTOREORDEN", "0", "PuntoReorden"),
                 "Punto de reorden. Número, obligatorio (0 si no aplica)."),
        withNote(
            text("PERMITIR NEGATIVOS", "S", "PermitirNegativos", "Productos", "Permitir_Negativos"),
            "Si la existencia puede quedar en negativo: S (sí) o N (no).", ChoiceSource::YesNo),
        withNote(
            text("USO PRODUCTO", "VENTA", "UsoProducto", "Productos", "Clasif1"),
            "Uso del producto. Texto, obligatorio: uno de los usos de la tienda (lista), escrito "
            "igual, mayúsculas incluidas; una fila con otro valor no se importa.",
            ChoiceSource::ProductUses),
        withNote(text("CLAVE SAT", "01010101", "ClaveSAT", "Productos", "ClaveSAT"),
                 "Clave de producto del SAT (8 dígitos). Texto: escríbala como texto para no "
                 "perder los ceros iniciales. Con «Valida Clave SAT» marcado, una clave que no "
                 "está en el catálogo del SAT elimina la fila."),
    };
    return layout;
}

} // namespace

// The default covers the number fields, DescripcionLarga, PermitirNegativos and the positions from
// FixedCount on. A text field added to the enum counts as one that may be cut until it is listed
// here.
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

// This is the staging field name, not the header "DESCRIPCION", and must match the name given to
// that column in fixedColumns.
QString indexField()
{
    return QStringLiteral("Descripcion");
}

// The result serves as both header and staging field name, so changing the prefix changes both. A
// list "MAYOREO" gives "RANGO MAYOREO".
QString rangeHeader(const QString& priceList)
{
    return QStringLiteral("RANGO ") + priceList;
}

// The prefix keeps a warehouse apart from a price list of the same name: "CENTRO" as both yields
// the fields "CENTRO", "RANGO CENTRO" and "MOSTRAR CENTRO".
QString showHeader(const QString& warehouse)
{
    return QStringLiteral("MOSTRAR ") + warehouse;
}

// With price lists A and B and warehouse C the added positions are 20 A, 21 RANGO A, 22 B, 23
// RANGO B and 24 MOSTRAR C, matching priceField(1) = 22 and warehouseField(2, 0) = 24. Empty lists
// give just the fixed columns, which is how the loader asks for them.
ColumnLayout columns(const QStringList& priceLists, const QStringList& warehouses)
{
    // A copy, so that the columns added below never reach the shared fixed layout.
    ColumnLayout layout = fixedColumns();
    for (const QString& name : priceLists) {
        layout.append({name,
                       QStringLiteral("15.50"),
                       name,
                       FieldType::Float,
                       {},
                       {},
                       QStringLiteral("Precio de venta en la lista de precios «%1». Número "
                                      "decimal, obligatorio.")
                           .arg(name),
                       ChoiceSource::None,
                       ChoiceRule::OnlyListed});
        // The range has to come right after its price, as priceField steps by two. Both are Float,
        // so swapping them would not stop a load; the values would simply land in each other's
        // field.
        layout.append({rangeHeader(name),
                       QStringLiteral("1"),
                       rangeHeader(name),
                       FieldType::Float,
                       {},
                       {},
                       QStringLiteral("Cantidad desde la que rige el precio de la lista «%1». "
                                      "Número, obligatorio (1 si no aplica).")
                           .arg(name),
                       ChoiceSource::None,
                       ChoiceRule::OnlyListed});
    }
    // Warehouses start only after the last price pair, because warehouseField skips 2 *
    // priceListCount positions and the loader switches from parseNumber to parseInteger at that
    // point.
    for (const QString& name : warehouses) {
        layout.append({showHeader(name),
                       QStringLiteral("1"),
                       showHeader(name),
                       FieldType::Integer,
                       {},
                       {},
                       QStringLiteral("Si el producto se muestra en el almacén «%1»: 1 (sí) o 0 "
                                      "(no). Número entero, obligatorio.")
                           .arg(name),
                       ChoiceSource::None,
                       ChoiceRule::OnlyListed});
    }
    return layout;
}

// Keeps every list in session order, empty or repeated names included. The loader counts its price
// columns as twice the size of FDQPrecios, so leaving a name out here would shift the warehouse
// columns against that count.
QStringList priceListNames(const ImportSession& session)
{
    QStringList names;
    for (const PriceList& list : session.FDQPrecios)
        names.append(list.nombre);
    return names;
}

// Has to run before a workbook is loaded, and again if the session's price lists or warehouses
// change, since the loader takes its column counts from the session and its text widths from the
// table built here.
void buildStaging(ImportSession& session)
{
    Layout::buildStaging(session.FDMDatos, columns(priceListNames(session), session.FDQAlmacenes),
                         session, indexField());
}

} // namespace ProductLayout
