/*
 * Moves the staged products into the store, each with a stock row per warehouse, one presentation,
 * one cost and a price row per list. BuscaProducto first drops staged rows whose description or
 * key is already stored, then reads the warehouses and price lists once. Depending on the
 * connection, rows are then saved statement by statement or through a record batch whose block
 * makes the same checks and inserts. Both ways must stay alike in columns and order. In the batch,
 * values, parameters and result digits are matched by position, so productShape, productValues and
 * the code reading the outputs change together.
 */
#include "ProductSaver.h"

#include "Bitacora.h"
#include "CatalogueLookups.h"
#include "ControlsDisabled.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "ProductLayout.h"
#include "ProductLookups.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "Rejections.h"
#include "SchemaLookups.h"
#include "StoreStatement.h"

#include <QDate>
#include <QHash>
#include <cmath>
#include <vector>

using namespace ProductLayout;

namespace {

const QString module = QStringLiteral("FUPrincipal");
const QString insertProcedure = QStringLiteral("BuscaProducto");
const QString existsProcedure = QStringLiteral("BuscaProductos");

// Halves go to the even neighbour: 15.5 and 16.5 both give 16. Kept a double, so a value too
// large for the column reaches the store and is refused there.
double roundHalfEven(double value)
{
    // floor rounds towards minus infinity, so the fraction lies between 0 and 1 for negative
    // values too: -2.5 gives -3 and 0.5, and the odd -3 then moves up to -2.
    double whole = std::floor(value);
    const double fraction = value - whole;
    // The test is "not 0" because fmod keeps the sign of its first argument: an odd negative whole
    // gives -1, which a comparison with 1 would miss.
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0))
        whole += 1.0;
    return whole;
}

// A copy of the staged row, so the row can leave the staging table once its product is saved.
struct StagedProduct
{
    // Indexed by the staging field itself, so the slots of the number fields exist but stay empty.
    QString texts[FixedCount];
    // Holds only the number fields, both ends included, and is therefore shifted by
    // firstNumberField.
    double numbers[lastNumberField - firstNumberField + 1];
    std::vector<double> dynamicNumbers; // by staging field - FixedCount
    std::vector<qint32> dynamicIntegers;

    // Reads the row the table stands on, so the table must be positioned before a copy is made.
    StagedProduct(const StagingTable& table)
    {
        for (int field = 0; field < FixedCount; ++field) {
            if (field >= firstNumberField && field <= lastNumberField)
                numbers[field - firstNumberField] = table.number(field);
            else
                texts[field] = table.text(field);
        }
        // Fields from FixedCount on depend on the price lists and warehouses of the session, so
        // their number is known only at run time.
        const int count = table.fieldCount() - FixedCount;
        // Both vectors get the full length, so one index serves either of them. Each field fills
        // the slot of its own type, and the slot in the other vector stays 0.
        dynamicNumbers.resize(count);
        dynamicIntegers.resize(count);
        for (int i = 0; i < count; ++i) {
            if (table.fields().at(FixedCount + i).type == FieldType::Integer)
                dynamicIntegers[i] = table.integer(FixedCount + i);
            else
                dynamicNumbers[i] = table.number(FixedCount + i);
        }
    }

    // The accessors take staging field numbers and check nothing: number() is for firstNumberField
    // to lastNumberField, the dynamic ones for fields from FixedCount on. Asking the accessor of
    // the wrong type gives an empty text or 0 instead of an error.
    const QString& text(int field) const { return texts[field]; }
    double number(int field) const { return numbers[field - firstNumberField]; }
    double dynamicNumber(int field) const { return dynamicNumbers[field - FixedCount]; }
    qint32 dynamicInteger(int field) const { return dynamicIntegers[field - FixedCount]; }
};

// "prefix + description + separator + class--message", as every refused insert is logged.
auto refusal(const char* prefix, const QString& description, const char* separator)
{
    // Capturing by value copies the description, but of prefix and separator only the pointers.
    // Pass string literals, which outlive the returned function.
    return [=](const StoreError& e) -> QString {
        return QString::fromLatin1(prefix) + description + QString::fromLatin1(separator) +
               e.className() + QStringLiteral("--") + e.message();
    };
}

void logExisting(const QString& text)
{
    // Logged under the procedure name of the existence checks, which keeps these entries apart
    // from the refused inserts.
    Bitacora(text, module, existsProcedure);
}

// Name-to-key answers already known in this save are not asked again.
class KeyCache
{
public:
    // Only a reference is kept, so the look-ups must outlive the cache.
    explicit KeyCache(CatalogueLookups& lookups) : m_lookups(lookups) {}

    int group(const QString& name)
    {
        // Whatever the look-up returns is remembered, including a key of 0 or less. A missing
        // group is thus asked for once however many products name it, and one created during the
        // save would still count as missing.
        auto it = m_groups.constFind(name);
        if (it == m_groups.cend())
            it = m_groups.insert(name, m_lookups.DaIdGrupo(name));
        return *it;
    }
    int division(const QString& name)
    {
        // Divisions have a hash of their own because a group and a division may share a name and
        // have different keys.
        auto it = m_divisions.constFind(name);
        if (it == m_divisions.cend())
            it = m_divisions.insert(name, m_lookups.DaIdDivision(name));
        return *it;
    }

private:
    CatalogueLookups& m_lookups;
    QHash<QString, int> m_groups;
    QHash<QString, int> m_divisions;
};

// One product as a record of a RecordBatch: the statements of the save in one block, the same
// existence checks made by the store, and which of them found a row ('1') reported in order.
RecordBatch::Shape productShape(int warehouses, int lists)
{
    const QString number = QStringLiteral("DOUBLE PRECISION");
    RecordBatch::Shape shape;
    // The order here is the order in which BuscaProducto fills its shared list: date, ranges flag,
    // warehouse keys, price list keys. These values are the same for every product of the save, so
    // they are not repeated in each record.
    shape.shared = {{QStringLiteral("FECHA"), QStringLiteral("DATE")},
                    {QStringLiteral("RANGOS"), RecordBatch::columnType("Productos", "Rangos")}};
    // Parameters are numbered by position in the list, not by store key: warehouses 4 and 9 become
    // ALM0 and ALM1.
    for (int w = 0; w < warehouses; ++w)
        shape.shared.append({QStringLiteral("ALM%1").arg(w), QStringLiteral("INTEGER")});
    for (int l = 0; l < lists; ++l)
        shape.shared.append({QStringLiteral("LISTA%1").arg(l), QStringLiteral("INTEGER")});
    // These 20 inputs, then one per warehouse and two per price list, must follow the order of
    // productValues. With 3 warehouses and 2 lists a record has 20 + 3 + 4 = 27 values.
    shape.inputs = {
        {QStringLiteral("USO"), RecordBatch::columnType("Productos", "Clasif1")},
        {QStringLiteral("GRUPO"), RecordBatch::columnType("Grupos", "Nombre")},
        {QStringLiteral("CLAVE"), RecordBatch::columnType("Productos", "Clave_Producto")},
        {QStringLiteral("DESCR"), RecordBatch::columnType("Productos", "Descripcion")},
        {QStringLiteral("MEDIDA"), RecordBatch::columnType("Productos", "Medida")},
        {QStringLiteral("UBIC"), RecordBatch::columnType("Productos", "Ubicacion")},
        {QStringLiteral("TIPO"), RecordBatch::columnType("Productos", "Tipo_de_Producto")},
        {QStringLiteral("DIVISION"), RecordBatch::columnType("Divisiones", "Nombre")},
        {QStringLiteral("DESCRL"), RecordBatch::columnType("Productos", "Descripcion1")},
        {QStringLiteral("MARCA"), RecordBatch::columnType("Productos", "Marca")},
        {QStringLiteral("MEDIDAC"), RecordBatch::columnType("Productos", "MedidaCompra")},
        {QStringLiteral("NEG"), RecordBatch::columnType("Productos", "Permitir_Negativos")},
        {QStringLiteral("SAT"), RecordBatch::columnType("Productos", "ClaveSAT")},
        {QStringLiteral("SMAX"), number},
        {QStringLiteral("SMIN"), number},
        {QStringLiteral("PUNTOR"), number},
        {QStringLiteral("BARRAS"), RecordBatch::columnType("Presentaciones", "Codigo_Barras")},
        {QStringLiteral("COSTO"), number},
        {QStringLiteral("IVA"), number},
        {QStringLiteral("IEPS"), number}};
    for (int w = 0; w < warehouses; ++w)
        shape.inputs.append({QStringLiteral("MOSTRAR%1").arg(w), QStringLiteral("BIGINT")});
    for (int l = 0; l < lists; ++l) {
        // Price and range alternate list by list (PRECIO0, RANGO0, PRECIO1, RANGO1), just as
        // productValues appends them.
        shape.inputs.append({QStringLiteral("PRECIO%1").arg(l), number});
        shape.inputs.append({QStringLiteral("RANGO%1").arg(l), number});
    }
    // CK: the cost row's key, which the journal names its price rows by.
    shape.outputs = {{QStringLiteral("ID"), QStringLiteral("INTEGER")},
                     {QStringLiteral("F"),
                      QStringLiteral("VARCHAR(%1)").arg(std::max(1, warehouses + 2 + lists))},
                     {QStringLiteral("CK"), QStringLiteral("INTEGER")}};
    // G, D and C hold the keys of the group, the division and the cost row while the block works
    // on a product.
    shape.locals = QStringLiteral("DECLARE G INTEGER;\nDECLARE D INTEGER;\nDECLARE C INTEGER;");

    // The checks of the statement-by-statement save, made where the rows are.
    const auto unlessFound = [](const QString& exists, const QString& insert) -> QString {
        // Each check adds one digit to F, '1' for a row found and left alone, '0' for one
        // inserted. With 3 warehouses and 2 lists F has 7 digits: 0 to 2 for stock, 3 for the
        // presentation, 4 for the cost, 5 and 6 for the prices. A check added or moved here must
        // be added or moved in the reading of F too, and F's length adjusted.
        return QStringLiteral("IF (EXISTS(") + exists +
               QStringLiteral(")) THEN {F} = {F} || '1';\nELSE BEGIN {F} = {F} || '0';\n") +
               insert + QStringLiteral(";\nEND\n");
    };
    // The variables are cleared first because a SELECT INTO that finds no row leaves its variable
    // unchanged, and a key from the product before could slip in. COALESCE turns a missing key
    // into 0, so a product without a stored group or division is refused before anything is
    // inserted, as saveAlone does. The insert must keep the same columns and constants as
    // insertProduct in BuscaProducto.
    QString body = QStringLiteral(
        "G = NULL; D = NULL; C = NULL; {F} = ''; {CK} = NULL;\n"
        "SELECT FIRST 1 a.\"Grupo\" FROM \"Grupos\" a WHERE a.\"Nombre\" = :{GRUPO} INTO G;\n"
        "SELECT FIRST 1 a.\"Division\" FROM \"Divisiones\" a WHERE a.\"Nombre\" = :{DIVISION} "
        "INTO D;\n"
        "IF (COALESCE(G, 0) <= 0 OR COALESCE(D, 0) <= 0) THEN {refuse}\n"
        "INSERT INTO \"Productos\" (\"Clasif1\", \"Grupo\", \"Clave_Producto\", \"Descripcion\", "
        "\"Codigo_Barra\", \"Medida\", \"Ubicacion\", \"Tipo_de_Producto\", \"Status\", "
        "\"Clasif2\", \"Clasif3\", \"Comision\", \"Rangos\", \"MonedaCompra\", \"PesoTeorico\", "
        "\"PuntosCanje\", \"FechaUltimamodificacion\", \"Division\", \"Descripcion1\", "
        "\"Moneda\", \"Marca\", \"MedidaCompra\", \"Permitir_Negativos\", \"ClaveSAT\") VALUES "
        "(:{USO}, :G, :{CLAVE}, :{DESCR}, '', :{MEDIDA}, :{UBIC}, :{TIPO}, 1, 'NORMAL', '', 0, "
        ":{RANGOS}, 1, 0, 0, :{FECHA}, :D, :{DESCRL}, '1', :{MARCA}, :{MEDIDAC}, :{NEG}, :{SAT}) "
        "RETURNING \"Producto\" INTO {ID};\n"
        "IF ({ID} > 0) THEN BEGIN\n");
    // Warehouses come first among the checks, in list order, so digit w of F belongs to warehouse
    // w.
    for (int w = 0; w < warehouses; ++w) {
        const QString almacen = QStringLiteral(":{ALM%1}").arg(w);
        // The final arg(w) applies only to the last literal, the one with MOSTRAR%1; the warehouse
        // parameter was already numbered when almacen was built.
        body += unlessFound(
            QStringLiteral("SELECT 1 FROM \"Existencias\" a WHERE a.\"Producto\" = :{ID} AND "
                           "a.\"Almacen\" = ") +
                almacen,
            QStringLiteral("INSERT INTO \"Existencias\" (\"Producto\", \"Almacen\", \"Grupo\", "
                           "\"Existencia_Actual\", \"Existencia_Inicial\", \"Fecha_Inicio\", "
                           "\"Stock_Maximo\", \"Stock_Minimo\", \"Ubicacion\", \"PuntoReorden\", "
                           "\"Mostrar\") VALUES (:{ID}, ") +
                almacen +
                QStringLiteral(", :G, 0, 0, :{FECHA}, :{SMAX}, :{SMIN}, :{UBIC}, :{PUNTOR}, "
                               ":{MOSTRAR%1})")
                    .arg(w));
    }
    // The match is on product and unit, the same pair ExistePresentacion asks for.
    body += unlessFound(
        QStringLiteral("SELECT 1 FROM \"Presentaciones\" a WHERE a.\"Producto\" = :{ID} AND "
                       "a.\"Unidad\" = :{MEDIDA}"),
        QStringLiteral(
            "INSERT INTO \"Presentaciones\" (\"Producto\", \"Unidad\", "
            "\"FactorConversion\", \"Codigo_Barras\", \"Porcentaje\", \"Vender\", "
            "\"Descripcion\") VALUES (:{ID}, :{MEDIDA}, 1, :{BARRAS}, 0, 'S', :{DESCR})"));
    // One cost row per product is the rule here, so the check looks at the product alone. The
    // staged cost fills the current, average and last purchase cost alike.
    body += unlessFound(
        QStringLiteral("SELECT 1 FROM \"Costos\" a WHERE a.\"Producto\" = :{ID}"),
        QStringLiteral("INSERT INTO \"Costos\" (\"Producto\", \"Costo_Actual\", "
                       "\"Costo_Promedio\", \"Costo_Ultima_Compra\", \"Iva\", \"Ieps\", "
                       "\"Impuesto\", \"PorcMinimo\", \"AplicaCosto\") VALUES (:{ID}, :{COSTO}, "
                       ":{COSTO}, :{COSTO}, :{IVA}, :{IEPS}, 0, 0, 0)"));
    // Without price lists this step is left out: CK stays NULL, and no price row is there to need
    // it.
    if (lists > 0) {
        // Without a cost row the price rows have nothing to hang on.
        body += QStringLiteral("SELECT FIRST 1 c.\"Costo\" FROM \"Costos\" c WHERE "
                               "c.\"Producto\" = :{ID} INTO C;\n"
                               "IF (COALESCE(C, 0) <= 0) THEN {refuse}\n"
                               "{CK} = C;\n");
    }
    // Price rows belong to the cost row and not to the product, hence the check on C, which the
    // step above has made sure is positive.
    for (int l = 0; l < lists; ++l) {
        const QString lista = QStringLiteral(":{LISTA%1}").arg(l);
        body += unlessFound(
            QStringLiteral("SELECT 1 FROM \"Costo_Precio\" a WHERE a.\"Costo\" = :C AND "
                           "a.\"Precio\" = ") +
                lista,
            QStringLiteral("INSERT INTO \"Costo_Precio\" (\"Precio\", \"Costo\", "
                           "\"Precio_Venta\", \"Factor_utilidad\", \"Rango_Menor\") VALUES (") +
                lista + QStringLiteral(", :C, :{PRECIO%1}, 0, :{RANGO%1})").arg(l));
    }
    // Closes the BEGIN opened after the product insert, so all dependent rows depend on a positive
    // new key.
    shape.body = body + QStringLiteral("END\n");
    return shape;
}

// A product's values in the order of productShape's inputs.
template <class Warehouses, class Lists>
QList<QVariant> productValues(const StagedProduct& product, const Warehouses& warehouses,
                              const Lists& lists)
{
    // A product without a bar code is stored with its product key in that place, as the
    // statement-by-statement save does.
    const QString& barCode = product.text(CodigoBarras);
    QList<QVariant> values{product.text(UsoProducto),
                           product.text(Grupo),
                           product.text(ClaveProducto),
                           product.text(Descripcion),
                           product.text(Medida),
                           product.text(Ubicacion),
                           product.text(TipoProducto),
                           product.text(Division),
                           product.text(DescripcionLarga),
                           product.text(Marca),
                           product.text(MedidaCompra),
                           product.text(PermitirNegativos),
                           product.text(ClaveSAT),
                           product.number(StockMax),
                           product.number(StockMin),
                           product.number(PuntoReorden),
                           barCode.isEmpty() ? product.text(ClaveProducto) : barCode,
                           product.number(Costo),
                           roundHalfEven(product.number(IVA)),
                           product.number(IEPS)};
    // A warehouse without a staging column has showField -1 and gets 0; indexing with -1 would
    // read outside the copied row.
    for (const auto& warehouse : warehouses)
        values << (warehouse.showField < 0 ? 0 : product.dynamicInteger(warehouse.showField));
    // The range of a list is staged in the field right after its price. If the price is field 30,
    // the range is field 31.
    for (const auto& list : lists)
        values << product.dynamicNumber(list.priceField)
               << product.dynamicNumber(list.priceField + 1);
    return values;
}

} // namespace

void ProductSaver::dropStoredProducts()
{
    // Works in two passes, descriptions first and keys second, so a staged row that matches both
    // ways is logged once, with the description as its reason.
    StagingTable& staged = m_session.FDMDatos;
    StoreStatement products(m_session.FDCConexion,
                            QStringLiteral("select a.\"Clave_Producto\", a.\"Descripcion\" "
                                           "from \"Productos\" a"));
    const QString descriptionName = QStringLiteral("Descripcion");
    const QString keyName = QStringLiteral("ClaveProducto");

    // One read serves both passes: the keys that match now are kept in the store's order and
    // checked again once every description has been dropped.
    QStringList matchingKeys;
    products.exec();
    while (products.next()) {
        const QString key = products.text(0);
        const QString description = products.text(1);
        // locate leaves the table on the matching row, and both the log entry and the deletion act
        // on that current row. Logging must come first, while the row still exists.
        if (staged.locate(descriptionName, description)) {
            m_rejections.logCurrent(
                staged, ImportStep::Guardar,
                QStringLiteral("Se elimina el producto repetido por la descripcion ") + description,
                QStringLiteral("Trevasol"), insertProcedure);
            staged.deleteRow();
        }
        // Tested after the description drop above, so a row just removed no longer counts for its
        // own key.
        if (staged.contains(keyName, key))
            matchingKeys.append(key);
    }
    // The second look is needed because a later description may have removed the row. Say A1 "Nut"
    // and B2 "Bolt" are stored and A1 "Bolt" is staged: reading A1 keeps the key, reading B2 drops
    // the row by description, and here A1 is no longer found.
    for (const QString& key : std::as_const(matchingKeys)) {
        if (staged.locate(keyName, key)) {
            m_rejections.logCurrent(
                staged, ImportStep::Guardar,
                QStringLiteral("Se elimina el producto repetido por la clave ") + key,
                QStringLiteral("Trevasol"), insertProcedure);
            staged.deleteRow();
        }
    }
}

QList<ProductSaver::Warehouse> ProductSaver::readWarehouses()
{
    const bool trigger =
        EncuentraTrigger(QStringLiteral("INSERTGRUPEXIS_AU"), m_session.FDCConexion);
    // With the trigger, warehouse 0 is the store's own business.
    StoreStatement list(m_session.FDCConexion,
                        trigger ? QStringLiteral("select a.\"Almacen\", a.\"Nombre\" "
                                                 "from \"almacenes\" a where a.\"Almacen\" > 0")
                                : QStringLiteral("select a.\"Almacen\", a.\"Nombre\" "
                                                 "from \"almacenes\" a"));
    const StagingTable& staged = m_session.FDMDatos;
    const int priceLists = int(m_session.FDQPrecios.size());
    // The search for the show columns starts here, past the price columns, so a price list with
    // the same name as a header cannot be taken for one.
    const int firstShow = warehouseField(priceLists, 0);

    QList<Warehouse> warehouses;
    list.exec();
    while (list.next()) {
        // A showField of -1 means no column has been found yet.
        Warehouse warehouse{list.value(0).toInt(), list.text(1), -1};
        // Warehouse 0 is kept without looking for a column, and its -1 later becomes a show value
        // of 0.
        if (warehouse.almacen != 0) {
            const QString header = showHeader(warehouse.nombre);
            for (int field = firstShow; field < staged.fieldCount(); ++field) {
                if (staged.fields().at(field).name == header) {
                    warehouse.showField = field;
                    break;
                }
            }
            if (warehouse.showField < 0) {
                // Not active at start-up: the workbook had no column for it.
                Bitacora(QStringLiteral("Se omite el almacen ") + warehouse.nombre +
                             QStringLiteral(" porque no tiene columna MOSTRAR en la plantilla"),
                         module, insertProcedure);
                // The warehouse is left out of the list, so no product of this save gets a stock
                // row there from this code.
                continue;
            }
        }
        warehouses.append(warehouse);
    }
    return warehouses;
}

QList<ProductSaver::PriceColumns> ProductSaver::readPriceLists()
{
    // The lists are read again from the store and matched with the staged columns by name, since
    // neither the order nor the number has to agree with what the session holds.
    StoreStatement list(m_session.FDCConexion,
                        QStringLiteral("select a.\"Precio\", a.\"Nombre\" from \"Precios\" a"));
    const StagingTable& staged = m_session.FDMDatos;
    const int priceLists = int(m_session.FDQPrecios.size());

    QList<PriceColumns> lists;
    list.exec();
    while (list.next()) {
        PriceColumns columns{list.value(0).toInt(), list.text(1), -1};
        for (int k = 0; k < priceLists; ++k) {
            // Only the price columns are compared; priceField(k) gives the staging field of the
            // k-th list, and its range field follows it.
            if (staged.fields().at(priceField(k)).name == columns.nombre) {
                columns.priceField = priceField(k);
                break;
            }
        }
        if (columns.priceField < 0) {
            Bitacora(QStringLiteral("Se omite la lista de precios ") + columns.nombre +
                         QStringLiteral(" porque no tiene columnas de precio en la plantilla"),
                     module, insertProcedure);
            // Leaving the list out keeps -1 from ever being used as a field number when the prices
            // are read.
            continue;
        }
        lists.append(columns);
    }
    return lists;
}

SaveOutcome ProductSaver::BuscaProducto()
{
    StagingTable& staged = m_session.FDMDatos;
    StoreConnection& connection = m_session.FDCConexion;
    ControlsDisabled controlsOff(staged);
    SaveOutcome outcome;

    // Must run before the empty check, because dropping the stored products can leave nothing to
    // save.
    dropStoredProducts();
    if (staged.isEmpty()) {
        MSG_Simple(QStringLiteral("No hay productos nuevos por insertar."), 1);
        staged.first();
        return outcome;
    }

    // Read once per save: they do not change from one product to the next.
    const QList<Warehouse> warehouses = readWarehouses();
    const QList<PriceColumns> priceLists = readPriceLists();

    // Declared before the cache, which holds a reference to it.
    CatalogueLookups catalogue(connection);
    KeyCache keys(catalogue);
    // One object for the whole save, so its queries are prepared for the first product and reused
    // for the rest.
    ProductLookups lookups(connection);
    ImportJournal& journal = connection.journal();
    // The statement returns the new product key, which every dependent row needs. Its columns and
    // constants are repeated in the block of productShape, so a change here belongs there as well;
    // the same goes for the four inserts below.
    StoreStatement insertProduct(
        connection,
        QStringLiteral(
            "insert into \"Productos\" (\"Clasif1\", \"Grupo\", \"Clave_Producto\", "
            "\"Descripcion\", \"Codigo_Barra\", \"Medida\", \"Ubicacion\", \"Tipo_de_Producto\", "
            "\"Status\", \"Clasif2\", \"Clasif3\", \"Comision\", \"Rangos\", \"MonedaCompra\", "
            "\"PesoTeorico\", \"PuntosCanje\", \"FechaUltimamodificacion\", \"Division\", "
            "\"Descripcion1\", \"Moneda\", \"Marca\", \"MedidaCompra\", \"Permitir_Negativos\", "
            "\"ClaveSAT\") values (:pUsoProd, :pGrupo, :pClaveProducto, :pDescripcion, '', "
            ":pMedida, :pUbicacion, :pTipoProducto, 1, 'NORMAL', '', 0, :pRangos, 1, 0, 0, "
            ":pFecha, :pDivision, :pDescripcionL, '1', :pMarca, :pMedidaCompra, :pNegativos, "
            ":pClaveSAT) returning \"Producto\""));
    // Current and initial stock start at 0: the import creates the row but brings no quantities.
    StoreStatement insertStock(
        connection,
        QStringLiteral("insert into \"Existencias\" (\"Producto\", \"Almacen\", \"Grupo\", "
                       "\"Existencia_Actual\", \"Existencia_Inicial\", \"Fecha_Inicio\", "
                       "\"Stock_Maximo\", \"Stock_Minimo\", \"Ubicacion\", \"PuntoReorden\", "
                       "\"Mostrar\") values (:pProducto, :pAlmacen, :pGrupo, 0, 0, :pFecha, "
                       ":pStockMax, :pStockMin, :pUbicacion, :pPuntoR, :pMostrar)"));
    StoreStatement insertPresentation(
        connection,
        QStringLiteral("insert into \"Presentaciones\" (\"Producto\", \"Unidad\", "
                       "\"FactorConversion\", \"Codigo_Barras\", \"Porcentaje\", \"Vender\", "
                       "\"Descripcion\") values (:pProducto, :pMedida, 1, :pCodigoBarra, 0, 'S', "
                       ":pDescripcion)"));
    StoreStatement insertCost(
        connection,
        QStringLiteral("insert into \"Costos\" (\"Producto\", \"Costo_Actual\", "
                       "\"Costo_Promedio\", \"Costo_Ultima_Compra\", \"Iva\", \"Ieps\", "
                       "\"Impuesto\", \"PorcMinimo\", \"AplicaCosto\") values (:pProducto, "
                       ":pCosto, :pCosto, :pCosto, :pIva, :pIeps, 0, 0, 0)"));
    StoreStatement insertCostPrice(
        connection,
        QStringLiteral("insert into \"Costo_Precio\" (\"Precio\", \"Costo\", \"Precio_Venta\", "
                       "\"Factor_utilidad\", \"Rango_Menor\") values (:pPrecio, :pCosto, "
                       ":pPrecioVenta, :pUtilidad, :pRango)"));

    // Taken once, so all products of a save carry the same date even when it runs past midnight.
    const QDate today = QDate::currentDate();
    // The flag is "S" from three prices up: with 2 it is "N", with 3 it is "S".
    const QString rangos = m_session.NumPrecios > 2 ? QStringLiteral("S") : QStringLiteral("N");

    // The rows that hang on a saved product. Returns the refusal of the first one the store
    // turns away (the rest are not tried), empty when all were taken.
    auto saveDependentRows = [&](int id, const StagedProduct& product, int group) -> QString {
        const QString& description = product.text(Descripcion);
        const QString idText = QString::number(id);
        const auto refused = [](const StoreStatement& statement) {
            return statement.refusalText();
        };

        // Stock, presentation, cost and prices are saved in this order, the same as in the block.
        // The cost has to come before the prices, which need its key.
        for (const Warehouse& warehouse : warehouses) {
            // A row may already be there although the product is new, for example from a trigger.
            // It is logged and kept as it is, and the save goes on.
            if (lookups.ExisteExistencia(id, warehouse.almacen)) {
                logExisting(QStringLiteral("Ya existe la existencia del producto: ") + idText +
                            QStringLiteral(" en el almacen ") + QString::number(warehouse.almacen));
                continue;
            }
            const int show =
                warehouse.showField < 0 ? 0 : product.dynamicInteger(warehouse.showField);
            insertStock.bind(QStringLiteral(":pProducto"), id)
                .bind(QStringLiteral(":pAlmacen"), warehouse.almacen)
                .bind(QStringLiteral(":pGrupo"), group)
                .bind(QStringLiteral(":pFecha"), today)
                .bind(QStringLiteral(":pStockMax"), product.number(StockMax))
                .bind(QStringLiteral(":pStockMin"), product.number(StockMin))
                .bind(QStringLiteral(":pUbicacion"), product.text(Ubicacion))
                .bind(QStringLiteral(":pPuntoR"), product.number(PuntoReorden))
                .bind(QStringLiteral(":pMostrar"), show);
            // On failure the refusal function supplies the log text, while the text returned to
            // the caller comes from the statement. Returning at once skips the remaining rows of
            // this product.
            if (!insertStock.execCommitted(refusal("Error al insertar la existencia del producto: ",
                                                   description, " ERROR: "),
                                           module, insertProcedure))
                return refused(insertStock);
            // Journaled only after the store took the row, with the columns that identify it.
            journal.inserted("Existencias", {{"Producto", id}, {"Almacen", warehouse.almacen}});
        }

        if (lookups.ExistePresentacion(id, product.text(Medida))) {
            logExisting(QStringLiteral("Ya existe la presentacion del producto: ") + idText +
                        QStringLiteral(" con la unidad ") + product.text(Medida));
        } else {
            // An empty bar code falls back on the product key.
            const QString& barCode = product.text(CodigoBarras);
            insertPresentation.bind(QStringLiteral(":pProducto"), id)
                .bind(QStringLiteral(":pMedida"), product.text(Medida))
                .bind(QStringLiteral(":pCodigoBarra"),
                      barCode.isEmpty() ? product.text(ClaveProducto) : barCode)
                .bind(QStringLiteral(":pDescripcion"), description);
            if (!insertPresentation.execCommitted(
                    refusal("Error al insertar la presentacion del producto: ", description,
                            ". ERROR: "),
                    module, insertProcedure))
                return refused(insertPresentation);
            journal.inserted("Presentaciones",
                             {{"Producto", id}, {"Unidad", product.text(Medida)}});
        }

        if (lookups.ExisteCosto(id)) {
            logExisting(QStringLiteral("Ya existe el costo del producto: ") + idText);
        } else {
            // The tax goes in rounded to a whole number, 15.5 as 16, while IEPS keeps its
            // decimals. The single cost value is bound once and used for three columns.
            insertCost.bind(QStringLiteral(":pProducto"), id)
                .bind(QStringLiteral(":pCosto"), product.number(Costo))
                .bind(QStringLiteral(":pIva"), roundHalfEven(product.number(IVA)))
                .bind(QStringLiteral(":pIeps"), product.number(IEPS));
            if (!insertCost.execCommitted(
                    refusal("Error al insertar el costo del producto: ", description, ". ERROR: "),
                    module, insertProcedure))
                return refused(insertCost);
            journal.inserted("Costos", {{"Producto", id}});
        }

        // The cost row is settled now: its key is asked once for every list, and seen even
        // before its group commits.
        const int cost = priceLists.isEmpty() ? 0 : lookups.DaIdCosto(id);
        // A cost of 0 is normal when there are no price lists, as the loop below then does
        // nothing. With lists it is a refusal, and the text returned makes the caller treat the
        // whole product as refused.
        if (cost <= 0 && !priceLists.isEmpty()) {
            // Without a cost row the price rows have nothing to hang on.
            const QString text =
                QStringLiteral("Error al insertar el costo precio del producto: ") + description +
                QStringLiteral(". ERROR: el costo no existe en la base de datos");
            Bitacora(text, module, insertProcedure);
            return text;
        }
        for (const PriceColumns& list : priceLists) {
            // Asked by cost key and list key, the pair that also names the row in the journal.
            if (lookups.ExisteCostoPrecio(cost, list.precio)) {
                logExisting(QStringLiteral("Ya existe el costo precio del producto: ") + idText +
                            QStringLiteral(" del precio: ") + QString::number(list.precio));
                continue;
            }
            // The range comes from the field after the price, as in productValues.
            insertCostPrice.bind(QStringLiteral(":pPrecio"), list.precio)
                .bind(QStringLiteral(":pCosto"), cost)
                .bind(QStringLiteral(":pPrecioVenta"), product.dynamicNumber(list.priceField))
                .bind(QStringLiteral(":pUtilidad"), 0)
                .bind(QStringLiteral(":pRango"), product.dynamicNumber(list.priceField + 1));
            if (!insertCostPrice.execCommitted(
                    refusal("Error al insertar el costo precio del producto: ", description,
                            ". ERROR: "),
                    module, insertProcedure))
                return refused(insertCostPrice);
            journal.inserted("Costo_Precio", {{"Costo", cost}, {"Precio", list.precio}});
        }
        // An empty text is the sign of success, so each failing path above has to return its
        // reason.
        return QString();
    };

    // One product the usual way, statement by statement: the refusal text of its first row the
    // store turns away (already logged), empty when it was saved.
    auto saveAlone = [&](const StagedProduct& product) -> QString {
        const QString& description = product.text(Descripcion);
        // Both keys are resolved before anything is written, so a product with an unknown group or
        // division leaves no rows behind.
        const int group = keys.group(product.text(Grupo));
        const int division = keys.division(product.text(Division));

        // A group or division missing from the store would leave the product pointing at 0.
        QString missing;
        // The group is tested first; when both are missing, only the group is named.
        if (group <= 0)
            missing = QStringLiteral("el grupo ") + product.text(Grupo);
        else if (division <= 0)
            missing = QStringLiteral("la division ") + product.text(Division);
        if (!missing.isEmpty()) {
            const QString text = QStringLiteral("Error al insertar el producto: ") + description +
                                 QStringLiteral(". ERROR: ") + missing +
                                 QStringLiteral(" no existe en la base de datos");
            Bitacora(text, module, insertProcedure);
            return text;
        }

        insertProduct.bind(QStringLiteral(":pUsoProd"), product.text(UsoProducto))
            .bind(QStringLiteral(":pGrupo"), group)
            .bind(QStringLiteral(":pClaveProducto"), product.text(ClaveProducto))
            .bind(QStringLiteral(":pDescripcion"), description)
            .bind(QStringLiteral(":pMedida"), product.text(Medida))
            .bind(QStringLiteral(":pUbicacion"), product.text(Ubicacion))
            .bind(QStringLiteral(":pTipoProducto"), product.text(TipoProducto))
            .bind(QStringLiteral(":pRangos"), rangos)
            .bind(QStringLiteral(":pFecha"), today)
            .bind(QStringLiteral(":pDivision"), division)
            .bind(QStringLiteral(":pDescripcionL"), product.text(DescripcionLarga))
            .bind(QStringLiteral(":pMarca"), product.text(Marca))
            .bind(QStringLiteral(":pMedidaCompra"), product.text(MedidaCompra))
            .bind(QStringLiteral(":pNegativos"), product.text(PermitirNegativos))
            .bind(QStringLiteral(":pClaveSAT"), product.text(ClaveSAT));
        if (!insertProduct.execCommitted(
                refusal("Error al insertar el producto: ", description, ". ERROR: "), module,
                insertProcedure))
            return insertProduct.refusalText();
        // The new key comes from the insert itself, never from a look-up by description.
        if (insertProduct.next()) {
            // Dependent rows are tried only with a positive key, the same condition as in the
            // block.
            if (const int id = insertProduct.value(0).toInt(); id > 0) {
                journal.inserted("Productos", {{"Producto", id}});
                return saveDependentRows(id, product, group);
            }
        }
        return QString();
    };

    // A product with its stock, presentation, cost and cost-price rows is one record: it is
    // committed whole with its group, and its staged row leaves the table then. When the store
    // refuses any of its rows the whole record is undone and the row stays staged for the
    // operator to see and to save again.
    const auto insert = [&]() -> ImportStore::RowOutcome {
        // Copies the current staged row first, so everything after works on the copy and not on
        // the table's position.
        const QString refusedText = saveAlone(StagedProduct(staged));
        if (refusedText.isEmpty())
            return ImportStore::RowOutcome::Saved;
        // The refusal is recorded from the current staged row, which must therefore still be the
        // one just tried.
        m_rejections.addCurrent(staged, ImportStep::Guardar, refusedText);
        return ImportStore::RowOutcome::Refused;
    };

    // Across a network each statement costs a round trip: products go many to a statement,
    // each undone alone when the store refuses it, and a refused one is run again alone for the
    // engine's own message.
    if (!connection.recordBatches()) {
        // Without record batches every product goes through insert, one statement at a time.
        outcome.refused = ImportStore::saveStagedRows(connection, staged, insert);
        return outcome;
    }
    // The block is built for exactly these numbers of warehouses and lists, so both lists must
    // stay unchanged until the save ends.
    RecordBatch batch(connection, productShape(int(warehouses.size()), int(priceLists.size())));
    // Filled in the order of the shape's shared parameters: date, flag, warehouses, lists.
    QList<QVariant> shared{today, rangos};
    for (const Warehouse& warehouse : warehouses)
        shared << warehouse.almacen;
    for (const PriceColumns& list : priceLists)
        shared << list.precio;
    batch.setShared(shared);
    // Rows found already there (another program's, a trigger's) are logged as the
    // statement-by-statement save logs them, in the same order; the rows the block inserted are
    // journaled as that save journals them.
    const auto taken = [&](int k) {
        // Outputs are read by position: 0 is ID, 1 is F and 2 is CK.
        const int id = batch.output(k, 0).toInt();
        const QString idText = QString::number(id);
        const QString found = batch.output(k, 1).toString();
        const int cost = batch.output(k, 2).toInt();
        // The block adds dependent rows only for a positive key, so without one there is nothing
        // to journal or log.
        if (id <= 0)
            return ImportStore::RowOutcome::Saved;
        journal.inserted("Productos", {{"Producto", id}});
        int check = 0;
        // Each call reads one digit and moves on, so it must be called exactly once per check and
        // in the block's order. With 2 warehouses, 1 list and F = "01001", the second stock row
        // and the price were already there, and the other three rows were inserted.
        const auto existed = [&] { return found.mid(check++, 1) == QLatin1String("1"); };
        for (const Warehouse& warehouse : warehouses) {
            if (existed())
                logExisting(QStringLiteral("Ya existe la existencia del producto: ") + idText +
                            QStringLiteral(" en el almacen ") + QString::number(warehouse.almacen));
            else
                journal.inserted("Existencias", {{"Producto", id}, {"Almacen", warehouse.almacen}});
        }
        // The unit is read from the staging table and not from the batch, so the staged row of
        // record k must be the current one here.
        if (existed())
            logExisting(QStringLiteral("Ya existe la presentacion del producto: ") + idText +
                        QStringLiteral(" con la unidad ") + staged.text(Medida));
        else
            journal.inserted("Presentaciones", {{"Producto", id}, {"Unidad", staged.text(Medida)}});
        if (existed())
            logExisting(QStringLiteral("Ya existe el costo del producto: ") + idText);
        else
            journal.inserted("Costos", {{"Producto", id}});
        // The journal names price rows by the cost key, which is why the block hands CK back.
        for (const PriceColumns& list : priceLists) {
            if (existed())
                logExisting(QStringLiteral("Ya existe el costo precio del producto: ") + idText +
                            QStringLiteral(" del precio: ") + QString::number(list.precio));
            else
                journal.inserted("Costo_Precio", {{"Costo", cost}, {"Precio", list.precio}});
        }
        return ImportStore::RowOutcome::Saved;
    };
    // The second member builds a record from the current staged row, and taken handles the records
    // the store accepted.
    const ImportStore::BatchedRows batched{
        batch,
        [&] { return productValues(StagedProduct(staged), warehouses, priceLists); },
        taken,
        {}};
    // insert is passed along with the batch because a refused record is run again through it,
    // which also records the refusal for the operator.
    outcome.refused = ImportStore::saveStagedRows(connection, staged, insert, &batched);
    return outcome;
}
