/*
 * Imports clients from a workbook in three steps: load, verify and save. The layout describes the
 * sheet's columns and names the staged fields that the later steps look up by text. Verifying
 * creates the zones the store lacks and then removes staged clients whose business name is already
 * stored. Saving inserts the clients one at a time through insertCurrent or, where the connection
 * takes record batches, many to a statement through the record clientShape describes; both ways
 * make the same checks. They share m_largestClient, from which the next client code is counted, so
 * it has to follow the inserts of either.
 */
#include "ClientImporter.h"

#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "SheetLayout.h"

#include <algorithm>
#include <optional>

namespace {

const QString kClientes = QStringLiteral("Clientes");
const QString kEmpleados = QStringLiteral("Empleados");
// Agent and zone name these two tables instead of Clientes: the sheet carries a user or a zone
// name, and the client row stores the key found for it.
const QString kZonas = QStringLiteral("Zonas");

const SheetLayout& layout()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid. The field names ("CondicionPago", "Plazo CxC") are the ones the save looks up,
    // so a renamed field has to change there too. The sample row at the end has one value per
    // column in column order: 18 of each, and a column added or moved needs the same change there.
    static const SheetLayout clients{
        QStringLiteral("Clientes"),
        QStringLiteral("Plantilla_Clientes.xls"),
        QStringLiteral("Razon Social"),
        {
            withNote(textColumn("NOMBRE", "JUAN", "Nombre", kClientes, "Nombre"),
                     "Nombre del cliente. Texto, opcional."),
            withNote(textColumn("APELLIDO PATERNO", "MARTINEZ", "Apellido Paterno", kClientes,
                                "Apellido_Paterno"),
                     "Apellido paterno del cliente. Texto, opcional."),
            withNote(textColumn("APELLIDO MATERNO", "MARTINEZ", "Apellido Materno", kClientes,
                                "Apellido_Materno"),
                     "Apellido materno del cliente. Texto, opcional."),
            withNote(identifyingColumn(textColumn("RAZON SOCIAL", "JUAN MARTINEZ MARTINEZ",
                                                  "Razon Social", kClientes, "Razon_Social")),
                     "Razón social, que identifica al cliente. Texto; un cliente cuya razón social "
                     "ya existe en la tienda no se importa."),
            withNote(textColumn("RFC", "JMM010101AB1", "RFC", kClientes, "RFC"),
                     "RFC del cliente. Texto, opcional."),
            withNote(
                textColumn("DIRECCION", "AV. HIDALGO 123", "Direccion", kClientes, "Direccion"),
                "Calle y número. Texto, opcional."),
            withNote(textColumn("COLONIA", "CENTRO", "Colonia", kClientes, "Colonia"),
                     "Colonia. Texto, opcional."),
            withNote(textColumn("CP", "44100", "CP", kClientes, "Cp"),
                     "Código postal. Texto, opcional; escríbalo como texto para no perder los "
                     "ceros iniciales."),
            withNote(textColumn("CIUDAD", "GUADALAJARA", "Ciudad", kClientes, "Ciudad"),
                     "Ciudad. Texto, opcional."),
            withNote(textColumn("ESTADO", "JALISCO", "Estado", kClientes, "Estado"),
                     "Estado. Texto, opcional."),
            withNote(textColumn("TELEFONO", "3312345678", "Telefono", kClientes, "Telefono_1"),
                     "Teléfono. Texto, opcional."),
            withNote(textColumn("CELULAR", "3312345678", "Celular", kClientes, "Celular"),
                     "Teléfono celular. Texto, opcional."),
            withNote(textColumn("EMAIL", "juan.martinez@correo.com", "Email", kClientes, "Email"),
                     "Correo electrónico. Texto, opcional."),
            withNote(textColumn("CONDICION PAGO", "CONTADO", "CondicionPago", kClientes,
                                "Condicion_de_Pago"),
                     "Condición de pago, por ejemplo CONTADO o CREDITO. Texto, opcional."),
            withNote(numberColumn("LIMITE SALDO", "0", "Limite Saldo", FieldType::Float,
                                  CellRule::NumberOrZero),
                     "Límite de saldo del crédito. Número decimal, opcional: vacío o no numérico "
                     "se toma como 0."),
            withNote(numberColumn("PLAZO CXC", "0", "Plazo CxC", FieldType::Integer,
                                  CellRule::WholeOrZero),
                     "Plazo de crédito en días. Número entero, opcional: vacío, con decimales o no "
                     "numérico se toma como 0."),
            withNote(
                identifyingColumn(textColumn("AGENTE", "OMX", "Agente", kEmpleados, "Usuario")),
                "Usuario del empleado que atiende al cliente. Texto, opcional; elija uno de la "
                "lista. Un usuario que no existe deja al cliente sin agente.",
                ChoiceSource::Users, ChoiceRule::OthersAllowed),
            withNote(identifyingColumn(textColumn("ZONA", "OMX", "Zona", kZonas, "Nombre")),
                     "Zona del cliente. Texto, opcional. Elija una de la lista o escriba una "
                     "nueva: Verificar la da de alta.",
                     ChoiceSource::Zones, ChoiceRule::OthersAllowed),
        },
        {{QStringLiteral("JUANA"), QStringLiteral("MARTINEZ"), QStringLiteral("MARTINEZ"),
          QStringLiteral("JUANA MARTINEZ MARTINEZ"), QStringLiteral("XAXX010101000"),
          QStringLiteral("AV. HIDALGO 123"), QStringLiteral("CENTRO"), QStringLiteral("44100"),
          QStringLiteral("GUADALAJARA"), QStringLiteral("JALISCO"), QStringLiteral("3312345678"),
          QStringLiteral("3312345678"), QStringLiteral("juan.martinez@correo.com"),
          QStringLiteral("CREDITO"), QStringLiteral("100000"), QStringLiteral("15"),
          QStringLiteral("OMX"), QStringLiteral("OMX")}},
    };
    return clients;
}

TabTexts makeTexts()
{
    // The marks %message, %class and %count stay in the texts as they are here, so a rewording has
    // to keep their spelling.
    TabTexts t;
    t.suffix = QStringLiteral("Clien");
    t.loadSuccess = QStringLiteral("Clientes cargados exitosamente.");
    t.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al momento de cargar los clientes: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de clientes terminada exitosamente.");
    t.verifyErrorLog =
        QStringLiteral("Ocurrio un error al momento de validar los clientes: %message %class");
    t.verifyErrorText = QStringLiteral("Ocurrio un error al momemto de validar los clientes.");
    t.saveSuccess = QStringLiteral("Clientes guardados exitosamente.");
    t.saveErrorLog =
        QStringLiteral("Ocurrio un error al momento de guardar los clientes: %message %class");
    t.saveErrorText = QStringLiteral("Ocurrio un error al guardar los clientes.%message %class");
    t.saveRefusedText =
        QStringLiteral("No se guardaron %count clientes. Revise la bitacora para mas información.");
    return t;
}

const QString kSelectZonas = QStringLiteral(R"(SELECT z."Nombre" FROM "Zonas" z)");
// The key column Zona is not written, so its value is left to the store; that is why the journal
// entry for a new zone identifies it by name.
const QString kInsertZona =
    QStringLiteral(R"(INSERT INTO "Zonas" ("Nombre", "Status") VALUES (:pZona, 1))");
const QString kSelectRazones = QStringLiteral(R"(SELECT c."Razon_Social" FROM "Clientes" c)");
// Looks for one name just before its insert, where kSelectRazones reads the whole column for
// Verificar.
const QString kSelectRazon = QStringLiteral(
    R"(SELECT FIRST 1 c."Cliente" FROM "Clientes" c WHERE c."Razon_Social" = :pRazonSocial)");
const QString kMaxCliente = QStringLiteral(R"(SELECT MAX(c."Cliente") AS "MAX" FROM "Clientes" c)");
const QString kSelectZona =
    QStringLiteral(R"(SELECT a."Zona" FROM "Zonas" a WHERE a."Nombre" = :pNombre)");
const QString kSelectUsuario =
    QStringLiteral(R"(SELECT a."Empleado" FROM "Empleados" a WHERE a."Usuario" = :pUsuario)");

// The columns a client's insert writes, for the statement and for the batched record alike.
const QString kInsertClienteInto = QStringLiteral(R"(INSERT INTO "Clientes" (
    "Nombre", "Apellido_Paterno", "Apellido_Materno", "Razon_Social", "RFC", "Direccion", "Cp",
    "Ciudad", "Estado", "Telefono_1", "Telefono_2", "Celular", "Email", "Condicion_de_Pago",
    "Ultima_Compra", "Ultimo_Pago", "Saldo_Actual", "Saldo_Acumulado", "Limite_Saldo",
    "Cliente_Bloqueado", "Precio", "Descuento", "Status", "Saldo_Inicial", "PlazoCxC", "Empleado",
    "Curp", "Pers_Pagos", "Pers_Ventas", "Pers_Aten", "Observaciones", "Zona", "Comision",
    "Cumple", "ClavClie", "Colonia", "Kilometraje", "Limite", "Fecha_Cambio", "Inicial",
    "NumCtaPagoTD", "FormaPago", "Clave_Forma_Pago", "Condicion_CFDI", "UsoCFDI")
)");

// The values stand in the order of the columns in kInsertClienteInto, 45 of each, and clientShape
// repeats the same list for the batch: a new column has to be added in all three places. Cliente
// is not among the columns, so RETURNING is how the program learns the key the new row got. This
// constant is joined from kInsertClienteInto when the program starts, so it must stay below it in
// the file.
const QString kInsertCliente = kInsertClienteInto + QStringLiteral(R"(VALUES (
    :pNombre, :pApellidoP, :pApellidoM, :pRazonSocial, :pRFC, :pDireccion, :pCP,
    :pCiudad, :pEstado, :pTelefono, '', :pCelular, :pEmail, :pCondicion,
    CURRENT_DATE, CURRENT_DATE, 0, 0, :pLimite,
    '', '1', 0, 1, 0, :pPlazo, :pEmpleado,
    '', '', '', '', '', :pZona, 0,
    CURRENT_DATE, :pClavCliente, :pColonia, 0, 0, CURRENT_DATE, 0,
    'No Aplica', 'Efectivo', '01', 'PUE', 'G01')
RETURNING "Cliente")");

} // namespace

ClientImporter::ClientImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMClientes, layout(),
                     TabNames{QStringLiteral("clientes"), QStringLiteral("Clientes"),
                              QStringLiteral("tsClientes"), QStringLiteral("DBGClientes"),
                              QStringLiteral("ERutaClien")},
                     makeTexts())
{
}

// Zones come first and are gathered from every staged client, before the stored ones are removed.
// A zone named only by a client that ValidarClientes then removes is therefore created all the
// same.
void ClientImporter::verify()
{
    BuscaZona();
    ValidarClientes();
}

// True says that loadWorkbook came back, not that it staged any row.
bool ClientImporter::CargarClientes(const QString& ruta)
{
    // No repeat test: the rule carries only the procedure the load's log lines name.
    loadWorkbook(ruta, RepeatRule{{}, {}, QStringLiteral("CargarClientes"), {}});
    return true;
}

// Gathers the distinct zone names of the staged clients in FDMZona, takes out those the store
// already has and creates the rest. Clients keep the zone's name; its key is looked up when they
// are saved.
void ClientImporter::BuscaZona()
{
    StagingTable& zones = m_session.FDMZona;
    StagingTable& clients = staging();
    const int nombre = zones.field(QStringLiteral("Nombre"));
    const int zona = clients.field(QStringLiteral("Zona"));
    // Clears the names an earlier Verificar left, which would otherwise be created along with the
    // new ones.
    zones.emptyDataSet();
    for (clients.first(); !clients.eof(); clients.next()) {
        const QString name = clients.text(zona);
        // Clients share zones, so a name is added once: OMX, NORTE, OMX gives two rows. An empty
        // name is passed over, or a client without a zone would create one with no name.
        if (!name.isEmpty() && !zones.contains(QStringLiteral("Nombre"), name)) {
            zones.append();
            zones.setText(nombre, name);
            zones.post();
        }
    }
    // The loop left the cursor past the last client.
    clients.first();

    ImportStore::removeFirstMatches(zones, QStringLiteral("Nombre"),
                                    ImportStore::readColumn(m_session.FDCConexion, kSelectZonas));

    StatementCache::Run run(m_statements);
    StoreStatement& insert = m_statements.get(kInsertZona);
    // Each created zone is a record of its own.
    RecordGroups groups(m_session.FDCConexion);
    // Creates one zone by itself. The journal gets an entry only when the insert went through, so
    // a zone found in the store is not recorded as created by this import. The record is ended in
    // each case, also when nothing was inserted or the store refused the zone. A refusal does not
    // stop the others: clients that name that zone are refused later, when they are saved.
    const auto alone = [&](const QString& name) {
        // Another import may have created it since the names were read.
        if (DaIdZona(name) <= 0 &&
            insert.bind(QStringLiteral(":pZona"), name)
                .execCommitted(
                    [](const StoreError& error) -> QString {
                        return QStringLiteral("Ocurrio un error al guardar la zona ") +
                               error.message() + QLatin1Char(' ') + error.className();
                    },
                    QStringLiteral("Trevasol"), QStringLiteral("BuscaZona")))
            m_session.FDCConexion.journal().inserted("Zonas", {{"Nombre", name}});
        groups.endRecord();
    };
    std::optional<RecordBatch> batch;
    // Without batches the optional stays empty, saveNames gets a null pointer and no batch output
    // is read. The first statement is the existence test: RDB$DATABASE holds one row, and COALESCE
    // turns a missing zone into 0, so the select gives a row when the name has a key above 0 and
    // none otherwise. That is the same test as DaIdZona(name) <= 0 in alone.
    if (m_session.FDCConexion.recordBatches())
        batch.emplace(
            m_session.FDCConexion,
            ImportStore::nameShape(
                RecordBatch::columnType("Zonas", "Nombre"),
                QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE COALESCE((SELECT FIRST 1 "
                               "a.\"Zona\" FROM \"Zonas\" a WHERE a.\"Nombre\" = :{NOMBRE}), "
                               "0) > 0"),
                QStringLiteral("INSERT INTO \"Zonas\" (\"Nombre\", \"Status\") VALUES "
                               "(:{NOMBRE}, 1)")));
    ImportStore::saveNames(
        zones, groups, batch ? &*batch : nullptr,
        [](const QString& name) { return QList<QVariant>{name}; }, alone,
        [&](int k, const QString& name) {
            // A first output of 0 is journalled as an insert. Any other value leaves the journal
            // as it is, as alone does for a zone it finds.
            if (batch->output(k, 0).toInt() == 0)
                m_session.FDCConexion.journal().inserted("Zonas", {{"Nombre", name}});
            groups.endRecord();
        });
    // Closes the last group before the method returns, since the clients' save looks these zones
    // up by name.
    groups.finish();
    zones.first();
}

void ClientImporter::ValidarClientes()
{
    // Compares with the names stored at this moment. A client another import saves later is caught
    // by the second look at save time, in insertCurrent or in the batch body.
    removeStored(QStringLiteral("Razon Social"),
                 ImportStore::readColumn(m_session.FDCConexion, kSelectRazones),
                 QStringLiteral("Ya existe el cliente con la razon social: "));
}

namespace {

// The staged fields that go as they are, with their parameter and column.
const ImportStore::TextInput kClientTexts[] = {{"Nombre", "NOMBRE", "Nombre"},
                                               {"Apellido Paterno", "APP", "Apellido_Paterno"},
                                               {"Apellido Materno", "APM", "Apellido_Materno"},
                                               {"Razon Social", "RAZON", "Razon_Social"},
                                               {"RFC", "RFC", "RFC"},
                                               {"Direccion", "DIRECCION", "Direccion"},
                                               {"CP", "CP", "Cp"},
                                               {"Ciudad", "CIUDAD", "Ciudad"},
                                               {"Estado", "ESTADO", "Estado"},
                                               {"Telefono", "TELEFONO", "Telefono_1"},
                                               {"Celular", "CELULAR", "Celular"},
                                               {"Email", "EMAIL", "Email"},
                                               {"CondicionPago", "CONDICION", "Condicion_de_Pago"},
                                               {"Colonia", "COLONIA", "Colonia"}};

// A client as a record of a RecordBatch: the checks and the insert of insertCurrent made by the
// store. The client codes go on from BASE, the largest client key, as nextClientCode counts them.
RecordBatch::Shape clientShape()
{
    // The inputs carry no names on the calling side: the values lambda in GuardarClientes lists
    // its values in the order they are appended here, so an input added or moved has to be added
    // or moved there too.
    RecordBatch::Shape shape;
    // One value for the whole statement and not one per client, set through setShared.
    shape.shared = {{QStringLiteral("BASE"), QStringLiteral("INTEGER")}};
    // The same kClientTexts table gives the inputs here and the values in GuardarClientes, so
    // those fourteen texts cannot fall out of step.
    ImportStore::addTextInputs(shape, "Clientes", kClientTexts);
    shape.inputs.append({QStringLiteral("LIMITE"), QStringLiteral("DOUBLE PRECISION")});
    shape.inputs.append({QStringLiteral("PLAZO"), QStringLiteral("BIGINT")});
    // Zone and agent go in as names, typed like the columns they are compared with; the body turns
    // them into keys.
    shape.inputs.append({QStringLiteral("ZONA"), RecordBatch::columnType("Zonas", "Nombre")});
    shape.inputs.append(
        {QStringLiteral("AGENTE"), RecordBatch::columnType("Empleados", "Usuario")});
    // Whether the name and the zone are empty, as the program sees them.
    shape.inputs.append({QStringLiteral("SINRAZON"), QStringLiteral("SMALLINT")});
    // Lets the body tell a client without a zone, who is stored with what the lookup gives, from
    // one whose named zone is missing, who is refused.
    shape.inputs.append({QStringLiteral("SINZONA"), QStringLiteral("SMALLINT")});
    // The caller reads these by position: 0 is the new client's key, 1 tells whether the business
    // name was already stored.
    shape.outputs = {{QStringLiteral("ID"), QStringLiteral("INTEGER")},
                     {QStringLiteral("FOUND"), QStringLiteral("SMALLINT")}};
    // K is the largest client key so far, Z the zone's key and E the employee's.
    shape.locals = QStringLiteral("DECLARE K INTEGER;\nDECLARE Z INTEGER;\nDECLARE E INTEGER;");
    // K is null until the first record takes it from BASE. With BASE 120 the first client gets the
    // code '121'; if the store gives that row the key 121, K becomes 121 and the next code is
    // '122'. If the key comes out as 125, the next code is '126'. A client already stored sets
    // FOUND and leaves K alone. A named zone without a key refuses the record, while an unknown
    // agent is stored as 0.
    shape.body = QStringLiteral(R"({FOUND} = 0;
IF (K IS NULL) THEN K = :{BASE};
IF ({SINRAZON} = 0 AND EXISTS(SELECT 1 FROM "Clientes" c WHERE c."Razon_Social" = :{RAZON})) THEN
  {FOUND} = 1;
ELSE BEGIN
  Z = COALESCE((SELECT FIRST 1 a."Zona" FROM "Zonas" a WHERE a."Nombre" = :{ZONA}), 0);
  IF ({SINZONA} = 0 AND Z <= 0) THEN {refuse}
  E = COALESCE((SELECT FIRST 1 a."Empleado" FROM "Empleados" a WHERE a."Usuario" = :{AGENTE}), 0);
)") + kInsertClienteInto +
                 QStringLiteral(R"(  VALUES (
    :{NOMBRE}, :{APP}, :{APM}, :{RAZON}, :{RFC}, :{DIRECCION}, :{CP},
    :{CIUDAD}, :{ESTADO}, :{TELEFONO}, '', :{CELULAR}, :{EMAIL}, :{CONDICION},
    CURRENT_DATE, CURRENT_DATE, 0, 0, :{LIMITE},
    '', '1', 0, 1, 0, :{PLAZO}, :E,
    '', '', '', '', '', :Z, 0,
    CURRENT_DATE, CAST(:K + 1 AS VARCHAR(12)), :{COLONIA}, 0, 0, CURRENT_DATE, 0,
    'No Aplica', 'Efectivo', '01', 'PUE', 'G01')
  RETURNING "Cliente" INTO {ID};
  IF ({ID} > K) THEN K = {ID};
END
)");
    return shape;
}

} // namespace

// Chooses between the two ways to save. The batch gets three callbacks: values reads the current
// staged row, taken deals with the result of a record, and the last one sets the code base.
// insertCurrent is passed in both cases.
SaveOutcome ClientImporter::GuardarClientes()
{
    if (!m_session.FDCConexion.recordBatches())
        return saveRows([this] { return insertCurrent(); });
    // Across a network each statement costs a round trip: the clients go many to a statement,
    // and one the batch did not take goes alone the usual way for the engine's own message.
    RecordBatch batch(m_session.FDCConexion, clientShape());
    StagingTable& row = staging();
    const auto values = [&row] {
        QList<QVariant> values;
        ImportStore::addTextValues(values, row, kClientTexts);
        const QString zone = row.text(QStringLiteral("Zona"));
        // From here the order is LIMITE, PLAZO, ZONA, AGENTE, SINRAZON, SINZONA, as in
        // clientShape. The last two are 1 for an empty text and 0 otherwise.
        values << row.number(QStringLiteral("Limite Saldo"))
               << row.integer(QStringLiteral("Plazo CxC")) << zone
               << row.text(QStringLiteral("Agente"))
               << int(row.text(QStringLiteral("Razon Social")).isEmpty()) << int(zone.isEmpty());
        return values;
    };
    // Handles record k after the store ran it, with row standing on the client it came from, since
    // the message takes the business name from there.
    const auto taken = [&](int k) {
        if (batch.output(k, 1).toInt() == 1 &&
            droppedAsStored(QStringLiteral("Ya existe el cliente con la razon social: ") +
                                row.text(QStringLiteral("Razon Social")),
                            QStringLiteral("GuardarClientes")))
            return ImportStore::RowOutcome::Dropped;
        const int client = batch.output(k, 0).toInt();
        // Moves the count on past the batch's keys, so a client saved alone afterwards in the same
        // group does not get a code the batch has used.
        m_largestClient = std::max(m_largestClient, client);
        // Journalled when the store gave a key and did not find the name: a client that was
        // already there is not this import's insert.
        if (client > 0 && batch.output(k, 1).toInt() == 0)
            m_session.FDCConexion.journal().inserted("Clientes", {{"Cliente", client}});
        return ImportStore::RowOutcome::Saved;
    };
    // BASE is the largest key and not the next code, because the body adds 1 itself: with 120
    // stored, nextClientCode gives 121 and BASE is 120. It is computed when the callback runs and
    // not when the batch is built, so it includes keys that came in since.
    const ImportStore::BatchedRows batched{batch, values, taken,
                                           [&] { batch.setShared({nextClientCode() - 1}); }};
    return saveRows([this] { return insertCurrent(); }, &batched);
}

// Saves the current staged client by itself. The checks run before the insert is bound: a business
// name already in the store can end as Dropped, a named zone without a key as Refused. What is
// left is inserted, and the outcome is then Saved or Refused as the store answers. Changes to
// these checks belong in the body of clientShape as well, or the same client would fare
// differently with and without batches.
ImportStore::RowOutcome ClientImporter::insertCurrent()
{
    StagingTable& row = staging();
    const QString razonSocial = row.text(QStringLiteral("Razon Social"));
    // Another import may have saved it since this one's Verificar; the turns make this look
    // and the insert one step. An empty name matches none, as in Verificar.
    if (!razonSocial.isEmpty() &&
        m_statements.get(kSelectRazon)
            .bind(QStringLiteral(":pRazonSocial"), razonSocial)
            .exists() &&
        droppedAsStored(QStringLiteral("Ya existe el cliente con la razon social: ") + razonSocial,
                        QStringLiteral("GuardarClientes")))
        return ImportStore::RowOutcome::Dropped;
    // A named zone that is not in the store (its creation failed) would leave the client at
    // zone 0: the client is refused instead and stays staged.
    const QString zoneName = row.text(QStringLiteral("Zona"));
    // The staged row holds the zone's name, so the key is looked up now; the zone may have been
    // created by this import's Verificar or by another one.
    const int zone = DaIdZona(zoneName);
    if (!zoneName.isEmpty() && zone <= 0) {
        m_rejections.logCurrent(row, ImportStep::Guardar,
                                QStringLiteral("Error al insertar el cliente: ") + razonSocial +
                                    QStringLiteral(". ERROR: la zona ") + zoneName +
                                    QStringLiteral(" no existe en la base de datos"),
                                QStringLiteral("FUPrincipal"), QStringLiteral("GuardarClientes"));
        return ImportStore::RowOutcome::Refused;
    }
    StoreStatement& insert = m_statements.get(kInsertCliente);
    // Unlike the zone, an agent who is not found does not refuse the client: what DaIdUsuario
    // answers is stored as it is. The client code is the expected next key written as text, while
    // the real key is set by the store during the insert.
    insert.bind(QStringLiteral(":pNombre"), row.text(QStringLiteral("Nombre")))
        .bind(QStringLiteral(":pApellidoP"), row.text(QStringLiteral("Apellido Paterno")))
        .bind(QStringLiteral(":pApellidoM"), row.text(QStringLiteral("Apellido Materno")))
        .bind(QStringLiteral(":pRazonSocial"), razonSocial)
        .bind(QStringLiteral(":pRFC"), row.text(QStringLiteral("RFC")))
        .bind(QStringLiteral(":pDireccion"), row.text(QStringLiteral("Direccion")))
        .bind(QStringLiteral(":pCP"), row.text(QStringLiteral("CP")))
        .bind(QStringLiteral(":pCiudad"), row.text(QStringLiteral("Ciudad")))
        .bind(QStringLiteral(":pEstado"), row.text(QStringLiteral("Estado")))
        .bind(QStringLiteral(":pTelefono"), row.text(QStringLiteral("Telefono")))
        .bind(QStringLiteral(":pCelular"), row.text(QStringLiteral("Celular")))
        .bind(QStringLiteral(":pEmail"), row.text(QStringLiteral("Email")))
        .bind(QStringLiteral(":pCondicion"), row.text(QStringLiteral("CondicionPago")))
        .bind(QStringLiteral(":pColonia"), row.text(QStringLiteral("Colonia")))
        .bind(QStringLiteral(":pLimite"), row.number(QStringLiteral("Limite Saldo")))
        .bind(QStringLiteral(":pPlazo"), row.integer(QStringLiteral("Plazo CxC")))
        .bind(QStringLiteral(":pZona"), zone)
        .bind(QStringLiteral(":pEmpleado"), DaIdUsuario(row.text(QStringLiteral("Agente"))))
        .bind(QStringLiteral(":pClavCliente"), QString::number(nextClientCode()));
    const bool saved = insert.execCommitted(
        [&razonSocial](const StoreError& error) -> QString {
            return QStringLiteral("Error al insertar el cliente: ") + razonSocial +
                   QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                   error.message();
        },
        QStringLiteral("FUPrincipal"), QStringLiteral("GuardarClientes"));
    // The row that RETURNING gives has to be fetched before the key can be read, and there is none
    // to fetch when the insert was refused.
    if (saved && insert.next()) {
        // The key can be higher than the code foretold: with 120 as the largest, the client gets
        // code 121, and if its key comes back as 125 the next code is 126.
        m_largestClient = std::max(m_largestClient, insert.value(0).toInt());
        m_session.FDCConexion.journal().inserted("Clientes", {{"Cliente", insert.value(0)}});
    }
    return rejectUnlessSaved(saved, insert) ? ImportStore::RowOutcome::Saved
                                            : ImportStore::RowOutcome::Refused;
}

// Gives the code for the next client as the largest known key plus 1. The store is asked once per
// group of records, and within a group the count goes on from the keys the inserts return. Calling
// it does not use up a code: until an insert raises m_largestClient, a second call in the same
// group gives the same number, so a refused client leaves its code to the next one.
int ClientImporter::nextClientCode()
{
    StoreConnection& connection = m_session.FDCConexion;
    // A new serial means a new group has begun, and clients saved elsewhere in the meantime may
    // have raised the largest key, so the remembered one is read again.
    if (m_codeGroup != connection.groupSerial()) {
        m_largestClient = DaClaveCliente();
        m_codeGroup = connection.groupSerial();
    }
    return m_largestClient + 1;
}

int ClientImporter::DaClaveCliente()
{
    return m_statements.get(kMaxCliente).lookupInt();
}

// The callers take 0 or less as a zone that is not in the store.
int ClientImporter::DaIdZona(const QString& nombre)
{
    return m_statements.get(kSelectZona).bind(QStringLiteral(":pNombre"), nombre).lookupInt();
}

// Finds the employee's key by user name, for the Empleado column of the client.
int ClientImporter::DaIdUsuario(const QString& nombre)
{
    return m_statements.get(kSelectUsuario).bind(QStringLiteral(":pUsuario"), nombre).lookupInt();
}
