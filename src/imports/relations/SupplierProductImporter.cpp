/*
 * Links existing suppliers to existing products, taking the pairs, the supplier's own code and
 * five discounts from a spreadsheet. Rows are staged by name; the verification compares names with
 * the links already stored, while the save turns names into numeric keys and compares those. Two
 * caches of keys and a set of linked pairs live for one save and let repeated names and pairs be
 * settled in memory. The save goes row by row or in batches, and both ways pass through
 * skipReason, so they refuse the same cases with the same words.
 */
#include "SupplierProductImporter.h"

#include "ControlsDisabled.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "Messages.h"
#include "ProductLookups.h"
#include "RecordBatch.h"
#include "SheetLayout.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <optional>

namespace {

const QString kModule = QStringLiteral("FUPrincipal");
const QString kSupplierField = QStringLiteral("Proveedor");
const QString kProductField = QStringLiteral("Producto");

const SheetLayout& layout()
{
    // Supplier and product are the identifying columns. All five discounts use NumberOrZeroLogged,
    // so an empty or unreadable one becomes 0 and does not stop the load. The field names given
    // here are the ones the save reads back, "Descuento" to "Descuento4".
    static const SheetLayout links{
        QStringLiteral("ProveedoresProductos"),
        QStringLiteral("Plantilla_ProveedoresProductos.xls"),
        kSupplierField,
        {
            // Names, not free text: one cut to its column would name another or none.
            withNote(
                identifyingColumn(textColumn("PROVEEDOR", "DISTRIBUIDORES PEREZ", "Proveedor",
                                             QStringLiteral("Proveedores"), "Razon_Social")),
                "Razón social de un proveedor que ya existe en la tienda. Texto, obligatorio."),
            withNote(identifyingColumn(textColumn("PRODUCTO", "ACEITE SAN SEBASTIAN 20/12/40ML",
                                                  "Producto", QStringLiteral("Productos"),
                                                  "Descripcion")),
                     "Descripción de un producto que ya existe en la tienda. Texto, obligatorio."),
            withNote(textColumn("CLAVE", "123", "Clave", QStringLiteral("Proveedores_Productos"),
                                "Clav_Prod_Prov"),
                     "Clave con la que el proveedor identifica el producto. Texto, opcional."),
            withNote(numberColumn("DESCUENTO", "10", "Descuento", FieldType::Float,
                                  CellRule::NumberOrZeroLogged),
                     "Descuento en porcentaje. Número decimal, opcional: vacío o no numérico se "
                     "toma como 0."),
            withNote(numberColumn("DESCUENTO1", "0", "Descuento1", FieldType::Float,
                                  CellRule::NumberOrZeroLogged),
                     "Descuento en porcentaje. Número decimal, opcional: vacío o no numérico se "
                     "toma como 0."),
            withNote(numberColumn("DESCUENTO2", "0", "Descuento2", FieldType::Float,
                                  CellRule::NumberOrZeroLogged),
                     "Descuento en porcentaje. Número decimal, opcional: vacío o no numérico se "
                     "toma como 0."),
            withNote(numberColumn("DESCUENTO3", "0", "Descuento3", FieldType::Float,
                                  CellRule::NumberOrZeroLogged),
                     "Descuento en porcentaje. Número decimal, opcional: vacío o no numérico se "
                     "toma como 0."),
            withNote(numberColumn("DESCUENTO4", "0", "Descuento4", FieldType::Float,
                                  CellRule::NumberOrZeroLogged),
                     "Descuento en porcentaje. Número decimal, opcional: vacío o no numérico se "
                     "toma como 0."),
        },
        {},
    };
    return links;
}

TabTexts makeTexts()
{
    TabTexts t;
    t.suffix = QStringLiteral("ProvProd");
    t.loadSuccess = QStringLiteral("Proveedores cargados exitosamente.");
    t.loadFailure = QStringLiteral("Ocurrio un error al cargar los proveedores.");
    t.loadErrorText = QStringLiteral("Ocurrio el siguiente error al momento de cargar los "
                                     "proveedores productos: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de proveedores-producto terminada exitosamente.");
    t.verifyErrorLog = QStringLiteral(
        "Ocurrio un error al momento de validar los proveedores-producto: %message %class");
    t.verifyErrorText =
        QStringLiteral("Ocurrio un error al momemto de validar los proveedores-producto.");
    t.saveSuccess = QStringLiteral("Proveedores-Producto guardados exitosamente.");
    t.saveErrorLog = QStringLiteral(
        "Ocurrio un error al momento de guardar los proveedores-producto: %message %class");
    t.saveErrorText = QStringLiteral("Ocurrio un error al guardar los proveedores-producto.");
    t.saveRefusedText = QStringLiteral(
        "No se guardaron %count proveedores-producto. Revise la bitacora para mas información.");
    return t;
}

// Supplier name first, product second, the order in which ValidarProvProd joins them into a key.
// The inner joins leave out a link whose supplier or product row is absent.
const QString kSelectLinkNames = QStringLiteral(R"(select pro."Razon_Social", p."Descripcion"
from "Proveedores_Productos" pp
inner join "Productos" p on pp."Producto" = p."Producto"
inner join "Proveedores" pro on pp."Proveedor" = pro."Proveedor")");
const QString kSelectLinkKeys =
    QStringLiteral(R"(select pp."Proveedor", pp."Producto" from "Proveedores_Productos" pp)");
const QString kSelectSupplier =
    QStringLiteral(R"(select a."Proveedor" from "Proveedores" a where a."Razon_Social" = :pRazon)");

// The last cost and the last purchase date have no column in the sheet: each new link starts with
// a cost of 0 and the current date of the store. The batch body repeats this column list, so a
// change here belongs there too.
const QString kInsertLink = QStringLiteral(R"(insert into "Proveedores_Productos" ("Proveedor",
    "Producto", "Ultimo_costo", "Fecha_Ultima_Compra", "Clav_Prod_Prov", "Desc_ProvProd",
    "Desc_ProvProd1", "Desc_ProvProd2", "Desc_ProvProd3", "Desc_ProvProd4")
values (:pProveedor, :pProducto, 0, CURRENT_DATE, :pClave, :pDesc, :pDesc1, :pDesc2, :pDesc3,
    :pDesc4))");

quint64 pairKey(int proveedor, int producto)
{
    // Supplier in the upper 32 bits, product in the lower: (3, 7) gives 3 * 4294967296 + 7 =
    // 12884901895, which differs from (7, 3). Going through quint32 first keeps a negative product
    // from spreading its sign over the supplier's half.
    return (quint64(quint32(proveedor)) << 32) | quint32(producto);
}

QString existingText(const QString& proveedor, const QString& producto)
{
    // Shared by the verification and the save, so a link already there reads the same in the log
    // whichever step finds it.
    return QStringLiteral("Se elimina el proveedor-producto ") + proveedor + QStringLiteral(" - ") +
           producto + QStringLiteral(" porque ya existe en los proveedores-producto.");
}

int cachedKey(QHash<QString, int>& cache, const QString& name,
              const std::function<int(const QString&)>& lookup)
{
    // The look-up runs only for a name not seen before, and its answer is kept whatever it is. A
    // name that was not found is therefore not asked again either: fifty rows of one unknown
    // supplier cost one query.
    auto it = cache.constFind(name);
    if (it == cache.cend())
        it = cache.insert(name, lookup(name));
    return *it;
}

} // namespace

SupplierProductImporter::SupplierProductImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMProvProd, layout(),
                     TabNames{QStringLiteral("proveedores-producto"),
                              QStringLiteral("Proveedores-Producto"), QStringLiteral("tsProvProd"),
                              QStringLiteral("DBGProvProd"), QStringLiteral("ERutaProvProd")},
                     makeTexts())
{
}

bool SupplierProductImporter::CargarProvProd(const QString& ruta)
{
    const int proveedor = layout().columnOf(kSupplierField);
    const int producto = layout().columnOf(kProductField);
    // The supplier and product names together make a row unique, so the same pair with another
    // code or discount is still a repeat. The empty last member means no further check per row,
    // and no false result is returned: errors leave as exceptions.
    loadWorkbook(ruta, {{QStringList{kSupplierField, kProductField}},
                        [=](const QStringList& cells) -> QString {
                            return QStringLiteral("Se elimina el proveedor-producto repetido: ") +
                                   cells[proveedor] + QStringLiteral(" - ") + cells[producto];
                        },
                        QStringLiteral("CargarProvProd"),
                        {}});
    return true;
}

void SupplierProductImporter::ValidarProvProd()
{
    StagingTable& staged = staging();
    ControlsDisabled quiet(staged);
    QSet<QString> stored;
    {
        // The inner block ends the statement's life as soon as the names are in the set, before
        // the walk over the staged rows begins.
        StoreStatement select(m_session.FDCConexion, kSelectLinkNames);
        select.exec();
        while (select.next())
            stored.insert(select.text(0) + QChar(0x1f) + select.text(1));
    }
    // Staged pairs are unique, so each stored link matches at most one staged row.
    const int proveedor = staged.field(kSupplierField);
    // Field positions are found once, before the loop, and used for each row in place of the
    // names.
    const int producto = staged.field(kProductField);
    ProgressScope progress(staged.rowCount());
    // The loop header has no step on purpose: next() is called only for a kept row, since
    // deleteRow already brings the following row under the cursor.
    for (staged.first(); !staged.eof();) {
        progress.step();
        const QString supplier = staged.text(proveedor);
        const QString product = staged.text(producto);
        // Only links already stored are removed here. Rows with an empty or unknown name stay
        // staged, and the save reports them once it has looked up their keys. The separator keeps
        // "AB" + "C" apart from "A" + "BC".
        if (supplier.isEmpty() || product.isEmpty() ||
            !stored.contains(supplier + QChar(0x1f) + product)) {
            staged.next();
            continue;
        }
        // Must come before deleteRow, as it describes the row the cursor is on.
        m_rejections.logCurrent(staged, ImportStep::Verificar, existingText(supplier, product),
                                kModule, QStringLiteral("ValidarProvProd"));
        staged.deleteRow();
    }
    staged.first();
}

SaveOutcome SupplierProductImporter::GuardarProvProd()
{
    ControlsDisabled quiet(staging());
    ProductLookups lookups(m_session.FDCConexion);
    // Emptied here as well as at the end, because an exception in an earlier save would have left
    // before the clearing below and kept keys that may no longer hold.
    m_products.clear();
    m_suppliers.clear();
    m_links.clear();
    // Read once: a link is never written twice, whether the store held it before this save or
    // an earlier row of it wrote it.
    {
        StoreStatement select(m_session.FDCConexion, kSelectLinkKeys);
        select.exec();
        while (select.next())
            m_links.insert(pairKey(select.value(0).toInt(), select.value(1).toInt()));
    }
    // Turns the yes or no of saveCurrent into a row outcome. Unknown names, links already there
    // and refusals by the store all count as Refused.
    const auto alone = [&] {
        return saveCurrent(lookups) ? ImportStore::RowOutcome::Saved
                                    : ImportStore::RowOutcome::Refused;
    };
    // Declared outside the block because saveRows uses them after it has closed. They stay empty
    // when the connection does not want batches.
    std::optional<RecordBatch> batch;
    std::optional<ImportStore::BatchedRows> batched;
    if (m_session.FDCConexion.recordBatches()) {
        // Across a network each statement costs a round trip: the links go many to a
        // statement, the store finds the supplier and the product by name as the look-ups here
        // find them, and the rows are then told apart in order as saveCurrent tells them.
        RecordBatch::Shape shape;
        // Three texts, then the discounts; the list built by values must keep this order. Names
        // are sent instead of keys, so the look-ups happen inside the batch without a round trip
        // of their own.
        shape.inputs = {
            {QStringLiteral("PROVEEDOR"), RecordBatch::columnType("Proveedores", "Razon_Social")},
            {QStringLiteral("PRODUCTO"), RecordBatch::columnType("Productos", "Descripcion")},
            {QStringLiteral("CLAVE"),
             RecordBatch::columnType("Proveedores_Productos", "Clav_Prod_Prov")}};
        // Gives DESC0 to DESC4. DESC0 carries the field "Descuento", DESC1 carries "Descuento1",
        // and so on up to DESC4.
        for (int d = 0; d < 5; ++d)
            shape.inputs.append(
                {QStringLiteral("DESC%1").arg(d), QStringLiteral("DOUBLE PRECISION")});
        shape.outputs = {{QStringLiteral("V"), QStringLiteral("INTEGER")},
                         {QStringLiteral("P"), QStringLiteral("INTEGER")}};
        // COALESCE turns a name without a match into 0, so V and P are never null and fail the ">
        // 0" test just as skipReason expects. FIRST 1 keeps a name held by several rows from
        // raising an error in a subquery that may give one value only.
        shape.body = QStringLiteral(R"(
{V} = COALESCE((SELECT FIRST 1 a."Proveedor" FROM "Proveedores" a
  WHERE a."Razon_Social" = :{PROVEEDOR}), 0);
{P} = COALESCE((SELECT FIRST 1 a."Producto" FROM "Productos" a
  WHERE a."Descripcion" = :{PRODUCTO}), 0);
IF ({V} > 0 AND {P} > 0 AND NOT EXISTS(SELECT 1 FROM "Proveedores_Productos" pp
    WHERE pp."Proveedor" = :{V} AND pp."Producto" = :{P})) THEN
  INSERT INTO "Proveedores_Productos" ("Proveedor", "Producto", "Ultimo_costo",
    "Fecha_Ultima_Compra", "Clav_Prod_Prov", "Desc_ProvProd", "Desc_ProvProd1", "Desc_ProvProd2",
    "Desc_ProvProd3", "Desc_ProvProd4")
  VALUES (:{V}, :{P}, 0, CURRENT_DATE, :{CLAVE}, :{DESC0}, :{DESC1}, :{DESC2}, :{DESC3},
    :{DESC4});
)");
        batch.emplace(m_session.FDCConexion, shape);
        StagingTable& row = staging();
        const auto values = [&row] {
            QList<QVariant> values{row.text(kSupplierField), row.text(kProductField),
                                   row.text(QStringLiteral("Clave"))};
            // Follows the order of DESC0 to DESC4; swapping two names would store a discount in
            // the wrong column without any error.
            for (const char* field :
                 {"Descuento", "Descuento1", "Descuento2", "Descuento3", "Descuento4"})
                values << row.number(QLatin1String(field));
            return values;
        };
        // The keys the store found serve as the look-ups' answers; the row is then judged as
        // saveCurrent judges it, so it writes the same log lines.
        const auto taken = [&](int k) {
            const int supplier = batch->output(k, 0).toInt();
            const int product = batch->output(k, 1).toInt();
            // The look-up ignores the name and answers with the key the store found for this row.
            // A name met earlier in the save keeps its first answer, as it does in saveCurrent.
            const int iProv = cachedKey(m_suppliers, row.text(kSupplierField),
                                        [&](const QString&) { return supplier; });
            const int iProd = cachedKey(m_products, row.text(kProductField),
                                        [&](const QString&) { return product; });
            // Must be asked before the pair goes into m_links below; the other way round each row
            // would find itself there and be refused as already existing.
            const QString reason = skipReason(iProv, iProd);
            if (!reason.isEmpty()) {
                m_rejections.logCurrent(row, ImportStep::Guardar, reason, kModule,
                                        QStringLiteral("GuardarProvProd"));
                return ImportStore::RowOutcome::Refused;
            }
            m_links.insert(pairKey(iProv, iProd));
            m_session.FDCConexion.journal().inserted(
                "Proveedores_Productos", {{"Proveedor", supplier}, {"Producto", product}});
            return ImportStore::RowOutcome::Saved;
        };
        batched.emplace(ImportStore::BatchedRows{*batch, values, taken, {}});
    }
    // A null pointer means no batching, and the rows are then written through alone.
    const SaveOutcome outcome = saveRows(alone, batched ? &*batched : nullptr);
    m_products.clear();
    m_suppliers.clear();
    m_links.clear();
    return outcome;
}

bool SupplierProductImporter::saveCurrent(ProductLookups& lookups)
{
    StagingTable& row = staging();
    const QString procedure = QStringLiteral("GuardarProvProd");
    const QString proveedor = row.text(kSupplierField);
    const QString producto = row.text(kProductField);
    // Logs the row and returns false, which lets each refusal be a single return.
    const auto skip = [&](const QString& text) {
        m_rejections.logCurrent(row, ImportStep::Guardar, text, kModule, procedure);
        return false;
    };

    // Both names are looked up before either is judged, so that skipReason can tell a missing
    // product from a missing supplier or from both missing.
    const int iProd = cachedKey(m_products, producto,
                                [&](const QString& name) { return lookups.DaIdProducto(name); });
    const int iProv =
        cachedKey(m_suppliers, proveedor, [this](const QString& name) { return DaIdProv(name); });
    const QString reason = skipReason(iProv, iProd);
    if (!reason.isEmpty())
        return skip(reason);
    const quint64 link = pairKey(iProv, iProd);

    StoreStatement& insert = m_statements.get(kInsertLink);
    insert.bind(QStringLiteral(":pProveedor"), iProv)
        .bind(QStringLiteral(":pProducto"), iProd)
        .bind(QStringLiteral(":pClave"), row.text(QStringLiteral("Clave")))
        .bind(QStringLiteral(":pDesc"), row.number(QStringLiteral("Descuento")))
        .bind(QStringLiteral(":pDesc1"), row.number(QStringLiteral("Descuento1")))
        .bind(QStringLiteral(":pDesc2"), row.number(QStringLiteral("Descuento2")))
        .bind(QStringLiteral(":pDesc3"), row.number(QStringLiteral("Descuento3")))
        .bind(QStringLiteral(":pDesc4"), row.number(QStringLiteral("Descuento4")));
    // False means the store refused the row; the reason then goes to the rejections through
    // refusalText, and neither the set nor the journal learns of the pair.
    const bool saved = insert.execCommitted(
        [&proveedor](const StoreError& error) -> QString {
            return QStringLiteral("Error al insertar el proveedor-producto: ") + proveedor +
                   QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                   error.message();
        },
        kModule, procedure);
    if (saved) {
        // Remembered only once written, so a later row naming the same pair is caught by
        // skipReason without asking the store.
        m_links.insert(link);
        m_session.FDCConexion.journal().inserted("Proveedores_Productos",
                                                 {{"Proveedor", iProv}, {"Producto", iProd}});
    } else
        m_rejections.addCurrent(row, ImportStep::Guardar, insert.refusalText());
    return saved;
}

QString SupplierProductImporter::skipReason(int iProv, int iProd) const
{
    // Reads the table given to the base class in the constructor, straight from the session, on
    // the row the save is handling. The result is the text to log, or an empty one when the row
    // may be written.
    const StagingTable& row = m_session.FDMProvProd;
    const QString proveedor = row.text(kSupplierField);
    const QString producto = row.text(kProductField);
    if (iProv <= 0 || iProd <= 0) {
        // With keys 5 and 0 the product is missing, with 0 and 8 the supplier, with 0 and 0 both.
        // The outer test has already ruled out two good keys.
        const QString which = iProv > 0 ? QStringLiteral("el producto no existe")
                              : iProd > 0
                                  ? QStringLiteral("el proveedor no existe")
                                  : QStringLiteral("ni el proveedor ni el producto existen");
        return QStringLiteral("No se guarda el proveedor-producto ") + proveedor +
               QStringLiteral(" - ") + producto + QStringLiteral(" porque ") + which +
               QStringLiteral(" en el sistema.");
    }
    // Reached only with two positive keys, so a name that was not found never takes part in a
    // pair.
    if (m_links.contains(pairKey(iProv, iProd)))
        return existingText(proveedor, producto);
    return {};
}

int SupplierProductImporter::DaIdProv(const QString& nombre)
{
    // Finds the supplier by its exact business name. saveCurrent calls it through cachedKey, so it
    // runs once per distinct name in a save, and a result of 0 or less is taken as unknown.
    return m_statements.get(kSelectSupplier).bind(QStringLiteral(":pRazon"), nombre).lookupInt();
}
