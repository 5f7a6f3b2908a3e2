/*
 * Moves presentations from a spreadsheet through a staging table into the store, in three steps a
 * user can run apart: load, verify, save. The load drops repeated rows and rows with a bad sale
 * flag, the verification deletes rows the store could not take, and the save inserts what is left.
 * A row is known throughout by one text key made of product key, unit and barcode, compared with a
 * set read from the store. The save repeats the product and duplicate checks itself, since nothing
 * forces a verification before it. It writes row by row or in batches, with the same messages.
 */
#include "PresentationImporter.h"

#include "ControlsDisabled.h"
#include "DaIdProductoClave.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "RecordBatch.h"
#include "SheetCellError.h"
#include "SheetLayout.h"
#include "StoreStatement.h"

#include <QSet>

namespace {

const QString kPresentaciones = QStringLiteral("Presentaciones");
const QString kModule = QStringLiteral("FUPrincipal");
const QString kVerifyProcedure = QStringLiteral("ValidarPresentaciones");
const QString kSaveProcedure = QStringLiteral("GuardarPresentaciones");

// These names tie three places together: the field names given as literals in the layout, the
// columnOf look-ups of the load, and the staged.text and staged.number reads of the other steps.
// Renaming one means renaming its literal in the layout too.
const QString kProducto = QStringLiteral("Producto");
const QString kUnidad = QStringLiteral("Unidad");
const QString kFactor = QStringLiteral("Factor");
const QString kCodigoBarras = QStringLiteral("CodigoBarras");
const QString kVender = QStringLiteral("Vender");
const QString kDescripcion = QStringLiteral("Descripcion");

const SheetLayout& layout()
{
    // Built once, on the first call, and then shared by the constructor and the load, so column
    // positions taken in one hold in the other. FACTOR is the one column with NumberRequired,
    // which is why the load has to handle a cell error.
    static const SheetLayout presentations{
        kPresentaciones,
        QStringLiteral("Plantilla_Presentaciones.xls"),
        kProducto,
        {
            withNote(identifyingColumn(textColumn("PRODUCTO", "123", "Producto",
                                                  QStringLiteral("Productos"), "Clave_Producto")),
                     "Clave de un producto que ya existe en la tienda. Texto, obligatorio."),
            withNote(
                identifyingColumn(textColumn("UNIDAD", "PAQ", "Unidad", kPresentaciones, "Unidad")),
                "Unidad de la presentación. Texto, obligatorio: una de las unidades de la tienda "
                "(lista); "
                "una fila con otra unidad no se importa.",
                ChoiceSource::Units),
            withNote(
                numberColumn("FACTOR", "12", "Factor", FieldType::Float, CellRule::NumberRequired),
                "Cuántas unidades de venta del producto trae la presentación. Número decimal, "
                "obligatorio: una celda vacía o que no es un número detiene la carga."),
            withNote(identifyingColumn(textColumn("CODIGO BARRAS", "8745687", "CodigoBarras",
                                                  kPresentaciones, "Codigo_Barras")),
                     "Código de barras de la presentación. Texto, obligatorio; escríbalo como "
                     "texto para no perder los ceros iniciales."),
            withNote(textColumn("VENDER", "S", "Vender", kPresentaciones, "Vender"),
                     "Si la presentación se vende: S (sí) o N (no).", ChoiceSource::YesNo),
            withNote(textColumn("DESCRIPCION", "ACEITE SAN SEBASTIAN", "Descripcion",
                                kPresentaciones, "Descripcion"),
                     "Descripción de la presentación. Texto, opcional."),
        },
        {},
    };
    return presentations;
}

TabTexts makeTexts()
{
    // The %class, %message and %count marks are plain text at this point and must survive any
    // rewording, as they are the places where the error details and the number of unsaved rows go.
    TabTexts t;
    t.suffix = QStringLiteral("Presen");
    t.loadSuccess = QStringLiteral("Presentaciones cargadas exitosamente.");
    t.loadFailure = QStringLiteral("Ocurrio un error al cargar las presentaciones.");
    t.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al momento de cargar las presentaciones: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de presentaciones terminada exitosamente.");
    t.verifyErrorLog = QStringLiteral(
        "Ocurrio un error al momento de validar las presentaciones: %message %class");
    t.verifyErrorText =
        QStringLiteral("Ocurrio un error al momemto de validar las presentaciones.");
    t.saveSuccess = QStringLiteral("Presentaciones guardadas exitosamente.");
    t.saveErrorLog = QStringLiteral(
        "Ocurrio un error al momento de guardar las presentaciones: %message %class");
    t.saveErrorText =
        QStringLiteral("Ocurrio un error al guardar las presentaciones.%message %class");
    t.saveErrorProcedure = QStringLiteral("BBGuardarPrsenClick");
    t.saveRefusedText = QStringLiteral(
        "No se guardaron %count presentaciones. Revise la bitacora para mas información.");
    return t;
}

const QString kSelectUnidades =
    QStringLiteral(R"(select u."Unidad", u."Unidad" from "Unidades" u)");
// readStoredPresentations reads these columns by position: 0 is the product key, 1 the unit, 2 the
// barcode. Changing the order here changes the keys it builds.
const QString kSelectPresentaciones = QStringLiteral(
    R"(select pre."Producto", pre."Unidad", pre."Codigo_Barras" from "Presentaciones" pre)");
// The same three-part identity as presentationKey, asked of the store for a single row; "first 1"
// lets the search end at the first match.
const QString kSelectPresentacion = QStringLiteral(
    R"(select first 1 1 from "Presentaciones" pre where pre."Producto" = :pProducto )"
    R"(and pre."Unidad" = :pUnidad and pre."Codigo_Barras" = :pCodigoBarras)");
const QString kInsertPresentacion = QStringLiteral(R"(insert into "Presentaciones" (
    "Producto", "Unidad", "FactorConversion", "Codigo_Barras", "Vender", "Descripcion")
values (:pProducto, :pUnidad, :pFactor, :pCodigoBarras, :pVender, :pDescripcion))");

QString withoutTrailingBlanks(QString text)
{
    // Cuts spaces at the end only, so a padded "PAQ  " from the store equals a staged "PAQ", while
    // leading spaces and other blanks still count as a difference.
    while (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

// A presentation's identity: the product's key, the unit and the barcode.
QString presentationKey(int producto, const QString& unidad, const QString& codigo)
{
    // The separator keeps neighbouring parts from running together. Without it product 1 with unit
    // "2PAQ" and product 12 with unit "PAQ" would both begin "12PAQ" and could pass for the same
    // presentation.
    return QString::number(producto) + QLatin1Char('\x1f') + unidad + QLatin1Char('\x1f') + codigo;
}

// One pass of the verification: removes, with its log line, every row for which remove gives a
// text. The catalogue does not change during the pass, so walking on from a removed row gives
// the removals and log lines of starting over from the first row after each.
void removeRows(StagingTable& staged, Rejections& rejections,
                const std::function<QString()>& removal)
{
    // The total is taken before any row goes. Each turn of the loop examines one row and steps
    // once, whether the row stays or is deleted, so ten rows give ten steps.
    ProgressScope progress(staged.rowCount());
    staged.first();
    while (!staged.eof()) {
        progress.step();
        // The callback takes no argument: it reads the row the table stands on. It must therefore
        // leave the cursor where it is, or the wrong row would be logged and deleted.
        const QString text = removal();
        if (text.isEmpty()) {
            // Only a kept row moves the cursor by hand. After deleteRow the following row is
            // already the current one: with rows A, B, C, deleting B leaves C to be examined next,
            // and a next() there would skip it.
            staged.next();
            continue;
        }
        // Logged before the deletion, because the log line is taken from the current row.
        rejections.logCurrent(staged, ImportStep::Verificar, text, kModule, kVerifyProcedure);
        staged.deleteRow();
    }
}

} // namespace

PresentationImporter::PresentationImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMPresentacion, layout(),
                     TabNames{QStringLiteral("presentaciones"), kPresentaciones,
                              QStringLiteral("tsPresentaciones"), QStringLiteral("DBGPresen"),
                              QStringLiteral("ERutaPresen")},
                     makeTexts())
{
}

bool PresentationImporter::CargarPresentaciones(const QString& ruta)
{
    // Positions are looked up once and captured by value, so the callbacks below can index the
    // cells of each row directly.
    const int producto = layout().columnOf(kProducto);
    const int unidad = layout().columnOf(kUnidad);
    const int vender = layout().columnOf(kVender);
    try {
        // Two rows are repeats only when product, unit and barcode all agree. Product 123 in PAQ
        // with two different barcodes stays as two rows, even though the message for a repeat
        // names just product and unit.
        loadWorkbook(ruta, {{QStringList{kProducto, kUnidad, kCodigoBarras}},
                            [=](const QStringList& cells) -> QString {
                                return QStringLiteral("Se elimina la presentacion repetida: ") +
                                       cells[producto] + QLatin1Char(' ') + cells[unidad];
                            },
                            QStringLiteral("CargarPresentaciones"),
                            [=](const QStringList& cells) -> QString {
                                const QString& flag = cells[vender];
                                // An exact comparison: "s", "SI" or an empty cell drops the row.
                                // An empty result from this callback keeps it.
                                if (flag == QLatin1String("S") || flag == QLatin1String("N"))
                                    return {};
                                return QStringLiteral("Se elimina la presentacion ") +
                                       cells[producto] + QLatin1Char(' ') + cells[unidad] +
                                       QStringLiteral(" porque el valor de VENDER no es S ni N: ") +
                                       flag;
                            }});
    } catch (const SheetCellError& bad) {
        // Only cell errors end here, with a warning, an entry among the rejections and a false
        // result. Any other exception passes on to the caller.
        MSG_Simple(bad.cells().warningText(), 1);
        bad.cells().reject(m_rejections);
        return false;
    }
    return true;
}

QSet<QString> PresentationImporter::readStoredPresentations()
{
    QSet<QString> keys;
    // One query for the whole table, so that checking a staged row afterwards is a set look-up and
    // not a round trip to the store.
    StoreStatement select(m_session.FDCConexion, kSelectPresentaciones);
    select.exec();
    while (select.next()) {
        // A presentation without a barcode matches no staged one, as "=" never matches null.
        if (select.value(2).isNull())
            continue;
        keys.insert(presentationKey(select.value(0).toInt(), withoutTrailingBlanks(select.text(1)),
                                    withoutTrailingBlanks(select.text(2))));
    }
    return keys;
}

bool PresentationImporter::ValidarPresentaciones()
{
    StagingTable& staged = staging();
    // Lives until the function returns, so it covers all three passes and the final move to the
    // first row.
    ControlsDisabled quiet(staged);
    // Turns a product code into its numeric key. Both this step and the save read a result of 0 or
    // less as "no such product".
    DaIdProductoClave products(m_session.FDCConexion);
    QSet<QString> units;
    for (const QString& unit : ImportStore::readColumn(m_session.FDCConexion, kSelectUnidades))
        units.insert(withoutTrailingBlanks(unit));

    // The passes run one after the other over the whole table, so a row with several faults is
    // logged once, for the first. A row with an unknown product and an unknown unit gets only the
    // product line.
    removeRows(staged, m_rejections, [&]() -> QString {
        const QString producto = staged.text(kProducto);
        if (products(producto) > 0)
            return {};
        return QStringLiteral("Se elimina el producto ") + producto +
               QStringLiteral(" porque no existe en el catalogo.");
    });
    // The unit is compared as text with the trimmed units of the store, upper and lower case being
    // different.
    removeRows(staged, m_rejections, [&]() -> QString {
        const QString unidad = staged.text(kUnidad);
        if (units.contains(unidad))
            return {};
        return QStringLiteral("Se elimina la unidad ") + unidad +
               QStringLiteral(" porque no existe en el catalogo.");
    });
    // This pass must come after the product pass: by now each remaining row has a real product
    // key, so no key is built from the "not found" value.
    const QSet<QString> stored = readStoredPresentations();
    removeRows(staged, m_rejections, [&]() -> QString {
        const QString producto = staged.text(kProducto);
        const QString unidad = staged.text(kUnidad);
        const QString codigo = staged.text(kCodigoBarras);
        if (!stored.contains(presentationKey(products(producto), unidad, codigo)))
            return {};
        return QStringLiteral("Se elimina la presentacion del producto ") + producto +
               QStringLiteral(" con unidad: ") + unidad + QStringLiteral(" y codigo: ") + codigo +
               QStringLiteral(" porque ya existe en el catalogo.");
    });
    // Leaves the table on its first row instead of past its end. No path returns false; a failure
    // leaves by exception.
    staged.first();
    return true;
}

SaveOutcome PresentationImporter::GuardarPresentaciones()
{
    StagingTable& staged = staging();
    StatementCache::Run run(m_statements);
    DaIdProductoClave daIdProductoClave(m_session.FDCConexion);
    // Read once: a save after a load without Verificar, or the same workbook saved twice, must
    // not write a presentation the store holds, nor one an earlier row of this save wrote.
    QSet<QString> stored = readStoredPresentations();

    using ImportStore::RowOutcome;
    // Logs the current row and hands the outcome back, so a caller can refuse a row in one return
    // statement. An unknown product counts as Refused, a presentation already there as Dropped.
    auto skip = [&](const QString& text, RowOutcome outcome) {
        m_rejections.logCurrent(staged, ImportStep::Guardar, text, kModule, kSaveProcedure);
        return outcome;
    };
    const auto missing = [&](const QString& producto) {
        return skip(QStringLiteral("Se omite la presentacion del producto ") + producto +
                        QStringLiteral(" porque el producto no existe en el catalogo."),
                    RowOutcome::Refused);
    };
    const auto found = [&](const QString& producto, const QString& unidad, const QString& codigo) {
        return skip(QStringLiteral("Se omite la presentacion del producto ") + producto +
                        QStringLiteral(" con unidad: ") + unidad + QStringLiteral(" y codigo: ") +
                        codigo + QStringLiteral(" porque ya existe en el catalogo."),
                    RowOutcome::Dropped);
    };
    // Saves the row the table stands on. The order matters: product key first, then the duplicate
    // check that needs it, then the insert.
    const auto insertCurrent = [&] {
        const QString producto = staged.text(kProducto);
        const QString unidad = staged.text(kUnidad);
        const QString codigo = staged.text(kCodigoBarras);
        const int iProducto = daIdProductoClave(producto);
        if (iProducto <= 0)
            return missing(producto);
        // The set read at the start, then the store inside the locked group: another import
        // may have saved it since.
        const QString key = presentationKey(iProducto, unidad, codigo);
        // The set is asked first and spares the query when it already holds the key. The query
        // runs only for keys that look new.
        if (stored.contains(key) || m_statements.get(kSelectPresentacion)
                                        .bind(QStringLiteral(":pProducto"), iProducto)
                                        .bind(QStringLiteral(":pUnidad"), unidad)
                                        .bind(QStringLiteral(":pCodigoBarras"), codigo)
                                        .exists())
            return found(producto, unidad, codigo);

        // The statement comes from a cache and serves row after row, so all six parameters are
        // bound anew each time; one left out could carry over from the row before.
        StoreStatement& insert = m_statements.get(kInsertPresentacion);
        insert.bind(QStringLiteral(":pProducto"), iProducto)
            .bind(QStringLiteral(":pUnidad"), unidad)
            .bind(QStringLiteral(":pFactor"), staged.number(kFactor))
            .bind(QStringLiteral(":pCodigoBarras"), codigo)
            .bind(QStringLiteral(":pVender"), staged.text(kVender))
            .bind(QStringLiteral(":pDescripcion"), staged.text(kDescripcion));
        const bool saved = insert.execCommitted(
            [&producto](const StoreError& error) -> QString {
                return QStringLiteral("Error al insertar la presentacion: ") + producto +
                       QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                       error.message();
            },
            kModule, kSaveProcedure);
        if (!saved) {
            m_rejections.addCurrent(staged, ImportStep::Guardar, insert.refusalText());
            return RowOutcome::Refused;
        }
        // Added only after a successful insert. A row the store refused leaves no key behind, so a
        // later row with the same identity is still tried.
        stored.insert(key);
        m_session.FDCConexion.journal().inserted(
            "Presentaciones",
            {{"Producto", iProducto}, {"Unidad", unidad}, {"Codigo_Barras", codigo}});
        return RowOutcome::Saved;
    };
    if (!m_session.FDCConexion.recordBatches())
        return SaveOutcome{
            ImportStore::saveStagedRows(m_session.FDCConexion, staged, insertCurrent)};

    // Across a network each statement costs a round trip: the presentations go many to a
    // statement, the store checks each as the statement-by-statement save checks it, and the
    // rows are then told apart in order, as that save tells them.
    const QString column = QStringLiteral("TYPE OF COLUMN \"Presentaciones\".\"%1\"");
    RecordBatch::Shape shape;
    // Inputs are matched by position with the list that values returns: product, unit, factor,
    // barcode, sale flag, description. Text inputs borrow the declared type of their column, so
    // column.arg("Unidad") gives TYPE OF COLUMN "Presentaciones"."Unidad".
    shape.inputs = {{QStringLiteral("PRODUCTO"), QStringLiteral("INTEGER")},
                    {QStringLiteral("UNIDAD"), column.arg(QStringLiteral("Unidad"))},
                    {QStringLiteral("FACTOR"), QStringLiteral("DOUBLE PRECISION")},
                    {QStringLiteral("CODIGO"), column.arg(QStringLiteral("Codigo_Barras"))},
                    {QStringLiteral("VENDER"), column.arg(QStringLiteral("Vender"))},
                    {QStringLiteral("DESCR"), column.arg(QStringLiteral("Descripcion"))}};
    shape.outputs = {{QStringLiteral("FOUND"), QStringLiteral("SMALLINT")},
                     {QStringLiteral("ID"), QStringLiteral("INTEGER")}};
    // The block mirrors insertCurrent. A product key of 0 or less skips everything and leaves
    // FOUND at 0, so that case has to be recognised from the key, not from the output.
    shape.body = QStringLiteral(R"({FOUND} = 0;
IF ({PRODUCTO} > 0) THEN BEGIN
  IF (EXISTS(SELECT 1 FROM "Presentaciones" pre WHERE pre."Producto" = :{PRODUCTO}
      AND pre."Unidad" = :{UNIDAD} AND pre."Codigo_Barras" = :{CODIGO})) THEN {FOUND} = 1;
  ELSE INSERT INTO "Presentaciones" ("Producto", "Unidad", "FactorConversion", "Codigo_Barras",
      "Vender", "Descripcion")
    VALUES (:{PRODUCTO}, :{UNIDAD}, :{FACTOR}, :{CODIGO}, :{VENDER}, :{DESCR})
    RETURNING "Presentacion" INTO {ID};
END
)");
    RecordBatch batch(m_session.FDCConexion, shape);
    const auto values = [&] {
        // A row the set already names goes too: the store finds it and writes nothing.
        return QList<QVariant>{daIdProductoClave(staged.text(kProducto)),
                               staged.text(kUnidad),
                               staged.number(kFactor),
                               staged.text(kCodigoBarras),
                               staged.text(kVender),
                               staged.text(kDescripcion)};
    };
    // Judges a row after the store has handled its batch; k is the row's place in that batch. It
    // must test in the order of insertCurrent, unknown product first, to give the same outcome and
    // log line.
    const auto taken = [&](int k) {
        const QString producto = staged.text(kProducto);
        const QString unidad = staged.text(kUnidad);
        const QString codigo = staged.text(kCodigoBarras);
        const int iProducto = daIdProductoClave(producto);
        if (iProducto <= 0)
            return missing(producto);
        const QString key = presentationKey(iProducto, unidad, codigo);
        // Output 0 is FOUND. Either source is enough: the set knows the rows read at the start and
        // those saved since, the flag tells what the store met while writing.
        if (stored.contains(key) || batch.output(k, 0).toInt() == 1)
            return found(producto, unidad, codigo);
        stored.insert(key);
        m_session.FDCConexion.journal().inserted(
            "Presentaciones",
            {{"Producto", iProducto}, {"Unidad", unidad}, {"Codigo_Barras", codigo}});
        return RowOutcome::Saved;
    };
    const ImportStore::BatchedRows batched{batch, values, taken, {}};
    // The single-row function is handed over along with the batch. Both share the same set of
    // stored keys and the same messages, so it makes no difference to the log which of them
    // handles a row.
    const int notSaved =
        ImportStore::saveStagedRows(m_session.FDCConexion, staged, insertCurrent, &batched);
    return SaveOutcome{notSaved};
}
