/*
 * Imports suppliers from a workbook into the Proveedores table. Loading drops rows that repeat
 * within the sheet, verifying removes staged rows whose business name or RFC is already stored,
 * and saving inserts the rest. One layout describes the columns for all the steps, and the staging
 * table carries the rows from one step to the next. Saving looks in the store again, either row by
 * row in insertCurrent or many rows to a RecordBatch statement. Both ways hold the same matching
 * rule, constants and key rule (largest plus one), so a change to one needs the same change in the
 * other.
 */
#include "SupplierImporter.h"

#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "SheetLayout.h"

namespace {

const QString kProveedores = QStringLiteral("Proveedores");

const SheetLayout& layout()
{
    // Built on the first call and shared by reference afterwards. The constructor hands it to the
    // base class and CargarProveedores asks it for column positions, so both work from one column
    // order. The field names given here, such as RazonSocial, are the ones the rest of the code
    // uses to read the staging table.
    static const SheetLayout suppliers{
        QStringLiteral("Proveedores"),
        QStringLiteral("Plantilla_Proveedores.xls"),
        QStringLiteral("RazonSocial"),
        {
            withNote(textColumn("NOMBRE", "JUAN", "Nombre", kProveedores, "Nombre"),
                     "Nombre del contacto. Texto, opcional."),
            withNote(textColumn("APELLIDO_PATERNO", "PEREZ", "ApellidoPaterno", kProveedores,
                                "Apellido_Paterno"),
                     "Apellido paterno del contacto. Texto, opcional."),
            withNote(textColumn("APELLIDO_MATERNO", "PEREZ", "ApellidoMaterno", kProveedores,
                                "Apellido_Materno"),
                     "Apellido materno del contacto. Texto, opcional."),
            withNote(identifyingColumn(textColumn("RAZON_SOCIAL", "DISTRIBUIDORES PEREZ",
                                                  "RazonSocial", kProveedores, "Razon_Social")),
                     "Razón social, que identifica al proveedor. Texto; un proveedor cuya razón "
                     "social o RFC ya existe en la tienda no se importa."),
            withNote(
                identifyingColumn(textColumn("RFC", "RAD458762FR3", "RFC", kProveedores, "RFC")),
                "RFC del proveedor. Texto; un proveedor cuyo RFC ya existe en la tienda no se "
                "importa."),
            withNote(
                textColumn("DIRECCION", "CALLE SIN NUMERO", "Direccion", kProveedores, "Direccion"),
                "Calle y número. Texto, opcional."),
            withNote(textColumn("CP", "64000", "CP", kProveedores, "Cp"),
                     "Código postal. Texto, opcional; escríbalo como texto para no perder los "
                     "ceros iniciales."),
            withNote(textColumn("CIUDAD", "MONTERREY", "Ciudad", kProveedores, "Ciudad"),
                     "Ciudad. Texto, opcional."),
            withNote(textColumn("ESTADO", "NUEVO LEON", "Estado", kProveedores, "Estado"),
                     "Estado. Texto, opcional."),
            withNote(textColumn("COLONIA", "MI COLONIA", "Colonia", kProveedores, "Colonia"),
                     "Colonia. Texto, opcional."),
            withNote(textColumn("TELEFONO", "8112345678", "Telefono", kProveedores, "Telefono_1"),
                     "Teléfono. Texto, opcional."),
            withNote(textColumn("EMAIL", "ventas@distribuidoresperez.com", "Email", kProveedores,
                                "Email"),
                     "Correo electrónico. Texto, opcional."),
            withNote(textColumn("CONDICION_PAGO", "CREDITO", "CondicionPago", kProveedores,
                                "Condicion_Pago"),
                     "Condición de pago, por ejemplo CONTADO o CREDITO. Texto, opcional."),
            withNote(
                numberColumn("PLAZO", "15", "Plazo", FieldType::Integer, CellRule::WholeRequired),
                "Plazo de pago en días. Número entero, obligatorio: una celda vacía o que no es un "
                "número entero detiene la carga."),
        },
        {},
    };
    return suppliers;
}

TabTexts makeTexts()
{
    // The marks %class, %message and %count stay in the texts as plain characters, since nothing
    // here fills them in. A reworded text has to keep its marks for those values to have a place.
    TabTexts t;
    t.suffix = QStringLiteral("Prov");
    t.loadSuccess = QStringLiteral("Proveedores cargados exitosamente.");
    t.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al momento de cargar los proveedores: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de proveedores terminada exitosamente.");
    t.verifyErrorLog =
        QStringLiteral("Ocurrio un error al momento de validar los proveedores: %message %class");
    t.verifyErrorText = QStringLiteral("Ocurrio un error al momemto de validar los proveedores.");
    t.saveSuccess = QStringLiteral("Proveedores guardados exitosamente.");
    t.saveErrorLog =
        QStringLiteral("Ocurrio un error al momento de guardar los proveedores: %message %class");
    t.saveErrorText = QStringLiteral("Ocurrio un error al guardar los proveedores.");
    t.saveRefusedText = QStringLiteral(
        "No se guardaron %count proveedores. Revise la bitacora para mas información.");
    return t;
}

// The column order matters: ValidarProveedores takes the business names from column 0 and the RFCs
// from column 1.
const QString kSelectProveedores =
    QStringLiteral(R"(SELECT p."Razon_Social", p."RFC" FROM "Proveedores" p)");
// Empty names and RFCs travel as NULL: they match no stored one, as in Verificar.
const QString kSelectProveedor =
    QStringLiteral(R"(SELECT FIRST 1 p."Razon_Social" FROM "Proveedores" p )"
                   R"(WHERE p."Razon_Social" = :pRazonSocial OR p."RFC" = :pRFC)");
// On an empty table MAX still gives one row, holding NULL; DaIdProveedor reports that as 0, so the
// first supplier gets key 1.
const QString kMaxProveedor =
    QStringLiteral(R"(SELECT MAX(p."Proveedor") AS "Proveedor" FROM "Proveedores" p)");

// A new supplier starts with zero balances and status 1, and its four date columns take the
// database server's current date, not this computer's. supplierShape repeats this column list and
// these literals for the batched insert, so the two must be changed together.
const QString kInsertProveedor = QStringLiteral(R"(INSERT INTO "Proveedores" (
    "Proveedor", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC",
    "Direccion", "Cp", "Ciudad", "Estado", "Telefono_1", "Email", "Condicion_Pago",
    "Saldo_Actual", "Saldo_Acumulado", "Status", "Plazo", "Proveedor_Bloqueado", "Colonia",
    "FechaUltimaModificacion", "FechaAlta", "Ultima_Compra", "Ultimo_Pago")
VALUES (
    :pProveedor, :pNombre, :pApellidoP, :pApellidoM, :pRazonSocial, :pRFC,
    :pDireccion, :pCp, :pCiudad, :pEstado, :pTelefono, :pEmail, :pCondicionPago,
    0, 0, 1, :pPlazo, '', :pColonia,
    CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE))");

} // namespace

SupplierImporter::SupplierImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMProveedor, layout(),
                     TabNames{QStringLiteral("proveedores"), QStringLiteral("Proveedores"),
                              QStringLiteral("tsProveedores"), QStringLiteral("DBGProveedores"),
                              QStringLiteral("ERutaProv")},
                     makeTexts())
{
}

bool SupplierImporter::CargarProveedores(const QString& ruta)
{
    // The log text picks cells by position, so the positions are asked from the layout instead of
    // being written here. In the present order the business name is the fourth column and the RFC
    // the fifth; moving them in the layout needs no change below.
    const int razonSocial = layout().columnOf(QStringLiteral("RazonSocial"));
    const int rfc = layout().columnOf(QStringLiteral("RFC"));
    // The two field lists are separate keys: a row is a repeat when either one equals a staged
    // row's, not only when both do. With the rows (A, R1), (A, R2) and (B, R1), the second repeats
    // the name and the third the RFC, so only the first is staged.
    loadWorkbook(ruta,
                 {{QStringList{QStringLiteral("RazonSocial")}, QStringList{QStringLiteral("RFC")}},
                  [=](const QStringList& cells) -> QString {
                      return QStringLiteral("Se elimina el proveedor repetido: ") + cells[rfc] +
                             QLatin1Char(' ') + cells[razonSocial];
                  },
                  QStringLiteral("CargarProveedores"),
                  {}});
    // Reached whenever loadWorkbook returns. This method has no false result, so a failed load
    // shows itself to the caller only as an exception.
    return true;
}

void SupplierImporter::ValidarProveedores()
{
    // Names and RFCs are read by one query before anything is removed, so both passes below
    // compare with the same state of the store.
    const QList<QStringList> stored =
        ImportStore::readColumns(m_session.FDCConexion, kSelectProveedores, 2);
    // The name pass goes first, so a staged supplier that matches a stored one in both fields is
    // logged for its name and is gone when the RFCs are compared.
    removeStored(QStringLiteral("RazonSocial"), stored[0],
                 QStringLiteral("Ya existe el proveedor con la razon social: "));
    removeStored(QStringLiteral("RFC"), stored[1],
                 QStringLiteral("Ya existe el proveedor con el RFC: "));
}

namespace {

// The staged fields that go as they are, with their parameter and column.
const ImportStore::TextInput kSupplierTexts[] = {{"Nombre", "NOMBRE", "Nombre"},
                                                 {"ApellidoPaterno", "APP", "Apellido_Paterno"},
                                                 {"ApellidoMaterno", "APM", "Apellido_Materno"},
                                                 {"RazonSocial", "RAZON", "Razon_Social"},
                                                 {"RFC", "RFC", "RFC"},
                                                 {"Direccion", "DIRECCION", "Direccion"},
                                                 {"CP", "CP", "Cp"},
                                                 {"Ciudad", "CIUDAD", "Ciudad"},
                                                 {"Estado", "ESTADO", "Estado"},
                                                 {"Telefono", "TELEFONO", "Telefono_1"},
                                                 {"Email", "EMAIL", "Email"},
                                                 {"CondicionPago", "CONDICION", "Condicion_Pago"},
                                                 {"Colonia", "COLONIA", "Colonia"}};

// A supplier as a record of a RecordBatch: the check and the insert of insertCurrent made by the
// store, the key the largest plus one. FOUND is the name of a stored supplier with that name or
// RFC (an empty one matches none).
RecordBatch::Shape supplierShape()
{
    RecordBatch::Shape shape;
    // The order of the inputs is a contract with the values function in GuardarProveedores: first
    // the texts in the order of kSupplierTexts, then PLAZO, SINRAZON and SINRFC. Values carry no
    // names, so an input added here must be added there at the same place.
    ImportStore::addTextInputs(shape, "Proveedores", kSupplierTexts);
    shape.inputs.append({QStringLiteral("PLAZO"), QStringLiteral("BIGINT")});
    // SINRAZON and SINRFC are 1 when that text is empty and switch off its half of the search.
    // They do for the batch what binding NULL does in storedReason: without them a supplier with
    // no RFC would match a stored one whose RFC is empty.
    shape.inputs.append({QStringLiteral("SINRAZON"), QStringLiteral("SMALLINT")});
    shape.inputs.append({QStringLiteral("SINRFC"), QStringLiteral("SMALLINT")});
    // GuardarProveedores reads these by number, HAY as 0 and FOUND as 1, so their order must stay.
    shape.outputs = {
        {QStringLiteral("HAY"), QStringLiteral("SMALLINT")},
        {QStringLiteral("FOUND"), RecordBatch::columnType("Proveedores", "Razon_Social")},
        {QStringLiteral("CLAVE"), QStringLiteral("INTEGER")}};
    shape.locals = QStringLiteral("DECLARE K INTEGER;");
    // HAY is set to 0 first because a SELECT INTO that finds no row leaves its targets as they
    // were; left NULL, it would fail the test for 0 and nothing would be inserted. The largest key
    // is read again for each record, so it counts the inserts made earlier in the same block: with
    // 41 as the largest stored key, two new suppliers get 42 and 43.
    shape.body = QStringLiteral(R"({HAY} = 0;
SELECT FIRST 1 p."Razon_Social", 1 FROM "Proveedores" p
  WHERE (:{SINRAZON} = 0 AND p."Razon_Social" = :{RAZON}) OR (:{SINRFC} = 0 AND p."RFC" = :{RFC})
  INTO {FOUND}, {HAY};
IF ({HAY} = 0) THEN BEGIN
  K = COALESCE((SELECT MAX(p."Proveedor") FROM "Proveedores" p), 0) + 1;
  {CLAVE} = K;
  INSERT INTO "Proveedores" (
    "Proveedor", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC",
    "Direccion", "Cp", "Ciudad", "Estado", "Telefono_1", "Email", "Condicion_Pago",
    "Saldo_Actual", "Saldo_Acumulado", "Status", "Plazo", "Proveedor_Bloqueado", "Colonia",
    "FechaUltimaModificacion", "FechaAlta", "Ultima_Compra", "Ultimo_Pago")
  VALUES (
    :K, :{NOMBRE}, :{APP}, :{APM}, :{RAZON}, :{RFC},
    :{DIRECCION}, :{CP}, :{CIUDAD}, :{ESTADO}, :{TELEFONO}, :{EMAIL}, :{CONDICION},
    0, 0, 1, :{PLAZO}, '', :{COLONIA},
    CURRENT_DATE, CURRENT_DATE, CURRENT_DATE, CURRENT_DATE);
END
)");
    return shape;
}

} // namespace

SaveOutcome SupplierImporter::GuardarProveedores()
{
    // Without batches each staged row goes through insertCurrent, with its own look-up, key and
    // insert.
    if (!m_session.FDCConexion.recordBatches())
        return saveRows([this] { return insertCurrent(); });
    // Across a network each statement costs a round trip: the suppliers go many to a
    // statement, and one the batch did not take goes alone the usual way.
    RecordBatch batch(m_session.FDCConexion, supplierShape());
    StagingTable& row = staging();
    // The staging table is held by reference, so each call takes the values of the row that is
    // current at that moment. The two flags come from the same texts that were just added, which
    // keeps text and flag in agreement.
    const auto values = [&row] {
        QList<QVariant> values;
        ImportStore::addTextValues(values, row, kSupplierTexts);
        values << row.integer(QStringLiteral("Plazo"))
               << int(row.text(QStringLiteral("RazonSocial")).isEmpty())
               << int(row.text(QStringLiteral("RFC")).isEmpty());
        return values;
    };
    // The outputs belong to record k while the texts come from the current staging row, so that
    // row must be the one record k was filled from. Otherwise the journal and the log would name
    // the wrong supplier.
    const auto taken = [&](int k) {
        const QString razonSocial = row.text(QStringLiteral("RazonSocial"));
        // HAY is 1 only when the block found a stored supplier and skipped the insert. With 0 the
        // row was inserted, so it goes into the journal just as insertCurrent enters its own.
        if (batch.output(k, 0).toInt() != 1) {
            m_session.FDCConexion.journal().inserted(
                "Proveedores",
                {{"Razon_Social", razonSocial}, {"RFC", row.text(QStringLiteral("RFC"))}});
            return ImportStore::RowOutcome::Saved;
        }
        // FOUND is the stored supplier's name. If it equals the staged name, the name is given as
        // the reason, otherwise the RFC is: staged (A, R1) against stored (B, R1) gives FOUND = B,
        // so the log speaks of the RFC.
        droppedAsStored(batch.output(k, 1).toString() == razonSocial
                            ? QStringLiteral("Ya existe el proveedor con la razon social: ") +
                                  razonSocial
                            : QStringLiteral("Ya existe el proveedor con el RFC: ") +
                                  row.text(QStringLiteral("RFC")),
                        QStringLiteral("GuardarProveedores"));
        return ImportStore::RowOutcome::Dropped;
    };
    const ImportStore::BatchedRows batched{batch, values, taken, {}};
    // The batch, the functions and this structure are locals passed by address or reference, so
    // nothing may hold on to them once saveRows has returned.
    return saveRows([this] { return insertCurrent(); }, &batched);
}

QString SupplierImporter::storedReason()
{
    const StagingTable& row = staging();
    const QString razonSocial = row.text(QStringLiteral("RazonSocial"));
    const QString rfc = row.text(QStringLiteral("RFC"));
    // In SQL a comparison with NULL is not true, so an empty field cannot be the reason for a
    // match. Bound as empty text, it would match a stored supplier whose field is empty and the
    // row would be dropped.
    const auto orNull = [](const QString& text) {
        return text.isEmpty() ? QVariant() : QVariant(text);
    };
    // The cached statement serves row after row, so both parameters are bound on each call; one
    // left out could still hold the previous supplier's value.
    StoreStatement& select = m_statements.get(kSelectProveedor);
    select.bind(QStringLiteral(":pRazonSocial"), orNull(razonSocial))
        .bind(QStringLiteral(":pRFC"), orNull(rfc))
        .exec();
    if (!select.next())
        return {};
    // The query matches on either field and returns only the name, so the reason is worked out by
    // comparison: equal names mean the name matched, and a different name leaves the RFC as the
    // cause.
    return select.text(0) == razonSocial
               ? QStringLiteral("Ya existe el proveedor con la razon social: ") + razonSocial
               : QStringLiteral("Ya existe el proveedor con el RFC: ") + rfc;
}

ImportStore::RowOutcome SupplierImporter::insertCurrent()
{
    // The outcome tells saveRows what became of the row: Dropped when the store already has the
    // supplier, Saved when it was inserted, Refused when the insert failed.
    StagingTable& row = staging();
    const QString razonSocial = row.text(QStringLiteral("RazonSocial"));
    // Another import may have saved it since this one's Verificar; the turns make this look
    // and the insert one step.
    if (droppedAsStored(storedReason(), QStringLiteral("GuardarProveedores")))
        return ImportStore::RowOutcome::Dropped;
    // Asked for only once the supplier is known to be new. A largest key of 41 gives 42.
    const int key = DaIdProveedor() + 1;
    StoreStatement& insert = m_statements.get(kInsertProveedor);
    insert.bind(QStringLiteral(":pNombre"), row.text(QStringLiteral("Nombre")))
        .bind(QStringLiteral(":pApellidoP"), row.text(QStringLiteral("ApellidoPaterno")))
        .bind(QStringLiteral(":pApellidoM"), row.text(QStringLiteral("ApellidoMaterno")))
        .bind(QStringLiteral(":pRazonSocial"), razonSocial)
        .bind(QStringLiteral(":pRFC"), row.text(QStringLiteral("RFC")))
        .bind(QStringLiteral(":pDireccion"), row.text(QStringLiteral("Direccion")))
        .bind(QStringLiteral(":pCp"), row.text(QStringLiteral("CP")))
        .bind(QStringLiteral(":pCiudad"), row.text(QStringLiteral("Ciudad")))
        .bind(QStringLiteral(":pEstado"), row.text(QStringLiteral("Estado")))
        .bind(QStringLiteral(":pTelefono"), row.text(QStringLiteral("Telefono")))
        .bind(QStringLiteral(":pEmail"), row.text(QStringLiteral("Email")))
        .bind(QStringLiteral(":pCondicionPago"), row.text(QStringLiteral("CondicionPago")))
        .bind(QStringLiteral(":pColonia"), row.text(QStringLiteral("Colonia")))
        .bind(QStringLiteral(":pPlazo"), row.integer(QStringLiteral("Plazo")))
        .bind(QStringLiteral(":pProveedor"), key);
    // The first function words the log line if the store refuses the row. The last argument covers
    // another program taking the key between the look and the insert: it gets the statement, the
    // key parameter and a way to read the largest key again, which is what a retry under a later
    // key needs.
    const bool saved = insert.execCommitted(
        [&razonSocial](const StoreError& error) -> QString {
            return QStringLiteral("Error al insertar el proveedor: ") + razonSocial +
                   QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                   error.message();
        },
        QStringLiteral("FUPrincipal"), QStringLiteral("GuardarProveedores"),
        ImportStore::nextKeyOnClash(insert, QStringLiteral(":pProveedor"), key,
                                    [this] { return DaIdProveedor(); }));
    // Only a row that was really stored is entered. The entry names the supplier by business name
    // and RFC; key keeps the first number tried, which may not be the stored one after a retry.
    if (saved)
        m_session.FDCConexion.journal().inserted(
            "Proveedores",
            {{"Razon_Social", razonSocial}, {"RFC", row.text(QStringLiteral("RFC"))}});
    return rejectUnlessSaved(saved, insert) ? ImportStore::RowOutcome::Saved
                                            : ImportStore::RowOutcome::Refused;
}

int SupplierImporter::DaIdProveedor()
{
    // Nothing is remembered between calls. The number comes from the store each time, which lets a
    // retry after a clash arrive at a different key.
    return m_statements.get(kMaxProveedor).lookupInt();
}
