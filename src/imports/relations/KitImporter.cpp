/*
 * Imports kit rows, each naming a kit, one component and a quantity, where both names are product
 * descriptions. Verification removes staged rows that name an unknown product or a composition the
 * store already holds, comparing names. The save turns the names into product keys, prices the
 * component and inserts into Kits, either row by row through saveCurrent or many rows to a
 * statement. Both ways use toBeWritten for the decision, and m_keys and m_compositions for what
 * the save already knows. These caches last for one save.
 */
#include "KitImporter.h"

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
// The field names written out in layout() have to match these, since the staged columns are found
// by them.
const QString kKitField = QStringLiteral("Kit-Receta");
const QString kProductField = QStringLiteral("Producto");
const QString kQuantityField = QStringLiteral("Cantidad");

const SheetLayout& layout()
{
    // Built once, on the first call, and handed out by reference, which stays valid until the
    // program ends.
    static const SheetLayout kits = [] {
        const QString productos = QStringLiteral("Productos");
        // Names, not free text: one cut to its column would name another product or none.
        LayoutColumn kit = withNote(
            identifyingColumn(textColumn("KIT/RECETA", "", "Kit-Receta", productos, "Descripcion")),
            "Descripción del kit o receta, un producto que ya existe en la tienda. Texto, "
            "obligatorio; repítala en una fila por cada componente.");
        kit.spec.sample = QStringLiteral("CAFÉ EXPRESSO");
        return SheetLayout{
            QStringLiteral("Kits-Recetas"),
            QStringLiteral("Plantilla_Kits.xls"),
            kKitField,
            {
                kit,
                identifyingColumn(withNote(
                    textColumn("PRODUCTO", "VASO N. 4", "Producto", productos, "Descripcion"),
                    "Descripción del componente, un producto que ya existe en la tienda. Texto, "
                    "obligatorio.")),
                withNote(numberColumn("CANTIDAD", "1", "Cantidad", FieldType::Float,
                                      CellRule::NumberOrBlank),
                         "Cantidad del componente en el kit o receta. Número decimal; vacío se "
                         "toma como 0."),
            },
            {
                {QStringLiteral("CAFÉ EXPRESSO"), QStringLiteral("TAPA N.4"), QStringLiteral("1")},
                {QStringLiteral("CAFÉ EXPRESSO"), QStringLiteral("PODS (CAPSULA)"),
                 QStringLiteral("0.014")},
            },
        };
    }();
    return kits;
}

TabTexts makeTexts()
{
    TabTexts t;
    t.suffix = QStringLiteral("K");
    t.loadSuccess = QStringLiteral("Kits cargados exitosamente.");
    t.loadFailure = QStringLiteral("Ocurrio un error al cargar los kits.");
    // The box stays short; the log keeps what went wrong and where.
    t.loadErrorText = QStringLiteral("Ocurrio un error al cargar los kits.");
    t.loadErrorLog = QStringLiteral("Ocurrio un error al cargar los kits: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de kits terminada exitosamente.");
    t.verifyErrorLog =
        QStringLiteral("Ocurrio un error al momento de validar los kits: %message %class");
    t.verifyErrorText = QStringLiteral("Ocurrio un error al momemto de validar los kits.");
    t.saveSuccess = QStringLiteral("Kits guardados exitosamente.");
    t.saveErrorLog =
        QStringLiteral("Ocurrio un error al momento de guardar los kits: %message %class");
    t.saveErrorText = QStringLiteral("Ocurrio un error al guardar los kits.");
    t.saveRefusedText =
        QStringLiteral("No se guardaron %count kits. Revise la bitacora para mas información.");
    return t;
}

const QString kSelectDescriptions = QStringLiteral(R"(select p."Descripcion" from "Productos" p)");
// The kit's name comes first and the component's second, the order in which pairKey takes them.
// The inner joins leave out a composition whose kit or component has no product row.
const QString kSelectCompositionNames =
    QStringLiteral(R"(select p."Descripcion" as "DescripcionK", pk."Descripcion" as "DescripcionP"
from "Kits" k
inner join "Productos" p on k."Kit" = p."Producto"
inner join "Productos" pk on k."Producto" = pk."Producto")");
const QString kSelectCompositionKeys =
    QStringLiteral(R"(select k."Kit", k."Producto" from "Kits" k)");

// The unit of the component itself; the price of its first cost row priced in list 1, if any.
const QString kSelectComponent = QStringLiteral(R"(select p."Medida",
    (select first 1 cp."Precio_Venta" from "Costos" c
     inner join "Costo_Precio" cp on c."Costo" = cp."Costo" and cp."Precio" = 1
     where c."Producto" = p."Producto")
from "Productos" p where p."Producto" = :pProducto)");

// The batched block in GuardarKits fills these same columns by the same rules, so a change to one
// has to be made in the other.
const QString kInsertKit = QStringLiteral(R"(insert into "Kits" ("Kit", "Producto", "Cantidad",
    "Importe", "CalculoAutomatico", "Precio", "Unidad")
values (:pKit, :pProducto, :pCantidad, :pImporte, 1, :pPrecio, :pUnidad))");

// The separator keeps apart pairs that would otherwise join to the same text: "AB" with "C" and
// "A" with "BC" would both give "ABC".
QString pairKey(const QString& kit, const QString& producto)
{
    return kit + QChar(0x1f) + producto;
}

// The kit fills the upper 32 bits and the component the lower: kit 2 with product 5 gives
// 8589934597. Going through quint32 keeps a negative component key from spreading its sign over
// the kit's half.
quint64 pairKey(int kit, int producto)
{
    return (quint64(quint32(kit)) << 32) | quint32(producto);
}

} // namespace

KitImporter::KitImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMKits, layout(),
                     TabNames{QStringLiteral("kits"), QStringLiteral("Kits / Recetas"),
                              QStringLiteral("tsKits"), QStringLiteral("DBGKits"),
                              QStringLiteral("ERutaK")},
                     makeTexts())
{
}

bool KitImporter::CargarKits(const QString& ruta)
{
    loadWorkbook(ruta, RepeatRule{{}, {}, QStringLiteral("CargarKits"), {}});
    return true;
}

// Works in two passes, each against a set read from the store in one select, so no row costs a
// query of its own. A pair repeated within the sheet passes here; GuardarKits refuses the repeat
// once the first has been written.
bool KitImporter::ValidarKits()
{
    StagingTable& staged = staging();
    ControlsDisabled quiet(staged);
    const QString procedure = QStringLiteral("ValidarKits");
    const int kit = staged.field(kKitField);
    const int producto = staged.field(kProductField);
    // Each pass steps once for a row it visits. Rows removed in the first are not seen by the
    // second: 100 rows with 10 removed there make 190 of the 200 steps.
    ProgressScope progress(2 * qint64(staged.rowCount()));

    // Pass 1: both names against the catalogue, the component first. A removal leaves the rows
    // before it as they were, so going on from the next row is the same as starting over.
    QSet<QString> descriptions;
    {
        StoreStatement select(m_session.FDCConexion, kSelectDescriptions);
        select.exec();
        while (select.next())
            descriptions.insert(select.text(0));
    }
    for (staged.first(); !staged.eof();) {
        progress.step();
        const QString component = staged.text(producto);
        const QString kitName = staged.text(kit);
        QString missing;
        // An empty name is let through, and a row with both names unknown is logged for its
        // component alone.
        if (!component.isEmpty() && !descriptions.contains(component))
            missing = component;
        else if (!kitName.isEmpty() && !descriptions.contains(kitName))
            missing = kitName;
        if (missing.isEmpty()) {
            staged.next();
            continue;
        }
        m_rejections.logCurrent(staged, ImportStep::Verificar,
                                QStringLiteral("Se elimina el producto ") + missing +
                                    QStringLiteral(" porque no existe en el catalogo."),
                                kModule, procedure);
        // No next() here: the loop relies on the removal leaving the cursor on the following row,
        // and moving on again would skip one.
        staged.deleteRow();
    }
    // Released before the second set is read, so the two are not held in memory together.
    descriptions = {};

    // Pass 2: compositions the store already holds.
    QSet<QString> compositions;
    {
        StoreStatement select(m_session.FDCConexion, kSelectCompositionNames);
        select.exec();
        while (select.next())
            compositions.insert(pairKey(select.text(0), select.text(1)));
    }
    for (staged.first(); !staged.eof();) {
        progress.step();
        const QString component = staged.text(producto);
        if (component.isEmpty() || !compositions.contains(pairKey(staged.text(kit), component))) {
            staged.next();
            continue;
        }
        m_rejections.logCurrent(staged, ImportStep::Verificar,
                                QStringLiteral("Se elimina el producto ") + component +
                                    QStringLiteral(" porque ya existe en los kits."),
                                kModule, procedure);
        staged.deleteRow();
    }
    staged.first();
    return true;
}

SaveOutcome KitImporter::GuardarKits()
{
    ControlsDisabled quiet(staging());
    ProductLookups lookups(m_session.FDCConexion);
    // Cleared here as well as at the end, because an exception during an earlier save would have
    // passed over the closing clears.
    m_keys.clear();
    m_components.clear();
    m_compositions.clear();
    // Read once: a composition is never written twice, whether the store held it before this
    // save or an earlier row of it wrote it.
    {
        StoreStatement select(m_session.FDCConexion, kSelectCompositionKeys);
        select.exec();
        while (select.next())
            m_compositions.insert(pairKey(select.value(0).toInt(), select.value(1).toInt()));
    }
    const auto alone = [&] {
        return saveCurrent(lookups) ? ImportStore::RowOutcome::Saved
                                    : ImportStore::RowOutcome::Refused;
    };
    // Declared outside the block below because taken reads batch->output while saveRows runs,
    // after that block has ended. Coming before batched, batch is also destroyed after it.
    std::optional<RecordBatch> batch;
    std::optional<ImportStore::BatchedRows> batched;
    if (m_session.FDCConexion.recordBatches()) {
        // Across a network each statement costs a round trip: the rows go many to a statement,
        // the store finds the products and prices the component as the look-ups here do, and
        // the rows are then told apart in order as saveCurrent tells them.
        const QString description = RecordBatch::columnType("Productos", "Descripcion");
        // The order counts: values fills the inputs by position, and taken reads output 0 as the
        // product and output 1 as the kit.
        RecordBatch::Shape shape;
        shape.inputs = {{QStringLiteral("PRODUCTO"), description},
                        {QStringLiteral("KIT"), description},
                        {QStringLiteral("CANTIDAD"), QStringLiteral("DOUBLE PRECISION")}};
        shape.outputs = {{QStringLiteral("P"), QStringLiteral("INTEGER")},
                         {QStringLiteral("K"), QStringLiteral("INTEGER")}};
        shape.locals = QStringLiteral("DECLARE U TYPE OF COLUMN \"Productos\".\"Medida\";\n"
                                      "DECLARE PR DOUBLE PRECISION;");
        // Does in the store what saveCurrent does row by row. A name not found gives 0, and
        // nothing is inserted unless both keys are at least 1 and the pair is new; NOT EXISTS also
        // catches a pair inserted earlier in the same block. U and PR are emptied first because a
        // select that finds no row leaves variables unchanged. Without a price in list 1, PR
        // becomes 0; a price of 50 with a quantity of 0.014 gives an Importe of 0.7.
        shape.body = QStringLiteral(R"(
{P} = COALESCE((SELECT FIRST 1 a."Producto" FROM "Productos" a
  WHERE a."Descripcion" = :{PRODUCTO}), 0);
{K} = COALESCE((SELECT FIRST 1 a."Producto" FROM "Productos" a WHERE a."Descripcion" = :{KIT}), 0);
IF ({P} >= 1 AND {K} >= 1 AND NOT EXISTS(SELECT 1 FROM "Kits" k
    WHERE k."Kit" = :{K} AND k."Producto" = :{P})) THEN BEGIN
  U = NULL; PR = NULL;
  SELECT p."Medida", (SELECT FIRST 1 cp."Precio_Venta" FROM "Costos" c
      INNER JOIN "Costo_Precio" cp ON c."Costo" = cp."Costo" AND cp."Precio" = 1
      WHERE c."Producto" = p."Producto")
    FROM "Productos" p WHERE p."Producto" = :{P} INTO U, PR;
  PR = COALESCE(PR, 0);
  INSERT INTO "Kits" ("Kit", "Producto", "Cantidad", "Importe", "CalculoAutomatico", "Precio",
    "Unidad")
  VALUES (:{K}, :{P}, :{CANTIDAD}, :PR * :{CANTIDAD}, 1, :PR, COALESCE(:U, ''));
END
)");
        batch.emplace(m_session.FDCConexion, shape);
        StagingTable& row = staging();
        const auto values = [&row] {
            return QList<QVariant>{row.text(kProductField), row.text(kKitField),
                                   row.number(kQuantityField)};
        };
        // The keys the store found serve as the look-ups' answers.
        const auto taken = [&](int k) {
            // A key already held for the name wins over the one just found, even a held 0: with
            // "TAPA N.4" held as 12, a batch answer of 15 still gives 12.
            const auto known = [](QHash<QString, int>& keys, const QString& name, int key) {
                return *keys.insert(name, keys.value(name, key));
            };
            const int iProducto =
                known(m_keys, row.text(kProductField), batch->output(k, 0).toInt());
            const int iKit = known(m_keys, row.text(kKitField), batch->output(k, 1).toInt());
            // Asked before the pair is added below; the other way round, the row would find its
            // own pair and be refused. For a repeated pair the block inserted nothing, and this
            // check finds it through the pair the first row added.
            if (!toBeWritten(iProducto, iKit))
                return ImportStore::RowOutcome::Refused;
            m_compositions.insert(pairKey(iKit, iProducto));
            // The row the block wrote, under the keys it found.
            m_session.FDCConexion.journal().inserted(
                "Kits",
                {{"Kit", batch->output(k, 1).toInt()}, {"Producto", batch->output(k, 0).toInt()}});
            return ImportStore::RowOutcome::Saved;
        };
        batched.emplace(ImportStore::BatchedRows{*batch, values, taken, {}});
    }
    const SaveOutcome outcome = saveRows(alone, batched ? &*batched : nullptr);
    m_keys.clear();
    m_components.clear();
    m_compositions.clear();
    return outcome;
}

// Decides for both ways of saving whether the row may be written, and logs the reason when not.
// The order of the checks picks the message: keys 0 and 0 report only the product. Unknown
// products also raise a message, while a repeated composition is just logged.
bool KitImporter::toBeWritten(int iProducto, int iKit)
{
    StagingTable& row = staging();
    const QString producto = row.text(kProductField);
    const QString kit = row.text(kKitField);
    const auto skip = [&](const QString& text, bool warn) {
        if (warn)
            MSG_Simple(text, 1);
        m_rejections.logCurrent(row, ImportStep::Guardar, text, kModule,
                                QStringLiteral("GuardarKits"));
        return false;
    };
    if (iProducto < 1)
        return skip(QStringLiteral("El producto: ") + producto +
                        QStringLiteral(" no se encuentra dado de alta en el sistema."),
                    true);
    if (iKit < 1)
        return skip(QStringLiteral("El kit: ") + kit +
                        QStringLiteral(" no se encuentra dado de alta en el sistema."),
                    true);
    if (m_compositions.contains(pairKey(iKit, iProducto)))
        return skip(QStringLiteral("Se elimina el producto ") + producto +
                        QStringLiteral(" porque ya existe en los kits."),
                    false);
    return true;
}

// Writes the current row on its own. False means either that toBeWritten turned it down, and has
// logged why, or that the store refused the insert, whose text is then kept with the row's
// rejection.
bool KitImporter::saveCurrent(ProductLookups& lookups)
{
    StagingTable& row = staging();
    const QString procedure = QStringLiteral("GuardarKits");
    const QString producto = row.text(kProductField);
    const QString kit = row.text(kKitField);
    const int iProducto = productKey(lookups, producto);
    const int iKit = productKey(lookups, kit);
    if (!toBeWritten(iProducto, iKit))
        return false;
    const quint64 composition = pairKey(iKit, iProducto);

    const Component part = component(iProducto);
    const double cantidad = row.number(kQuantityField);
    StoreStatement& insert = m_statements.get(kInsertKit);
    insert.bind(QStringLiteral(":pKit"), iKit)
        .bind(QStringLiteral(":pProducto"), iProducto)
        .bind(QStringLiteral(":pCantidad"), cantidad)
        .bind(QStringLiteral(":pImporte"), part.precio * cantidad)
        .bind(QStringLiteral(":pPrecio"), part.precio)
        .bind(QStringLiteral(":pUnidad"), part.unidad);
    const bool saved = insert.execCommitted(
        [&producto](const StoreError& error) -> QString {
            return QStringLiteral("Error al insertar el kit: ") + producto +
                   QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                   error.message();
        },
        kModule, procedure);
    if (saved) {
        // Noted only after the insert succeeded, so after a refusal a later row with the same pair
        // is still tried.
        m_compositions.insert(composition);
        m_session.FDCConexion.journal().inserted("Kits", {{"Kit", iKit}, {"Producto", iProducto}});
    } else
        m_rejections.addCurrent(row, ImportStep::Guardar, insert.refusalText());
    return saved;
}

int KitImporter::productKey(ProductLookups& lookups, const QString& descripcion)
{
    // A kit names the same products over many rows: each description is asked once per save.
    auto it = m_keys.constFind(descripcion);
    // A 0 is kept like any other answer, so an unknown description is not asked again. In a
    // batched save, taken puts its keys into this same hash, and they are used here without a
    // look-up.
    if (it == m_keys.cend())
        it = m_keys.insert(descripcion, lookups.DaIdProducto(descripcion));
    return *it;
}

KitImporter::Component KitImporter::component(int producto)
{
    auto it = m_components.constFind(producto);
    if (it != m_components.cend())
        return *it;
    StoreStatement& select = m_statements.get(kSelectComponent);
    select.bind(QStringLiteral(":pProducto"), producto).exec();
    Component part;
    // Without a product row the Component keeps its starting values, and that result is remembered
    // as well.
    if (select.next()) {
        part.unidad = select.text(0);
        // A null price, from a product with no cost row priced in list 1, reads as 0.
        part.precio = select.value(1).toDouble();
    }
    return *m_components.insert(producto, part);
}
