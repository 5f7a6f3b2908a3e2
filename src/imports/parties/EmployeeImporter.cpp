/*
 * Takes employees from a spreadsheet through a staging table into "Empleados", with the login in
 * "Usuario" as the identity that counts. One static layout describes the columns, and the
 * inherited template, check and load steps work from it. Loading fills the staging rows and drops
 * repeated logins, verifying removes those already stored, and saving inserts what is left, so the
 * steps must run in that order. Saving either inserts row by row or sends batches with the single
 * insert as fallback; both routes write the same columns and constants and number employees from
 * the largest key plus one.
 */
#include "EmployeeImporter.h"

#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "RecordBatch.h"
#include "SheetLayout.h"

#include <QDateTime>

namespace {

const QString kEmpleados = QStringLiteral("Empleados");

const SheetLayout& layout()
{
    // Built on the first call and returned by reference after that, so the constructor and
    // CargarEmpleados see the same object for the life of the program. The field names given here,
    // such as "ApellidoPaterno", are the ones the save code reads from staging, while
    // "Apellido_Paterno" is the stored column; renaming a field means changing both save routes
    // too.
    static const SheetLayout employees{
        kEmpleados,
        QStringLiteral("Plantilla_Empleados.xls"),
        QStringLiteral("Nombre"),
        {
            withNote(textColumn("NOMBRE", "JUAN", "Nombre", kEmpleados, "Nombre"),
                     "Nombre del empleado. Texto."),
            withNote(textColumn("APELLIDOPATERNO", "PEREZ", "ApellidoPaterno", kEmpleados,
                                "Apellido_Paterno"),
                     "Apellido paterno. Texto, opcional."),
            withNote(textColumn("APELLIDOMATERNO", "PEREZ", "ApellidoMaterno", kEmpleados,
                                "Apellido_Materno"),
                     "Apellido materno. Texto, opcional."),
            withNote(
                textColumn("DIRECCION", "COLONIA SIN NUMERO", "Direccion", kEmpleados, "Direccion"),
                "Dirección. Texto, opcional."),
            withNote(textColumn("TELEFONO", "5512345678", "Telefono", kEmpleados, "Telefono"),
                     "Teléfono. Texto, opcional."),
            withNote(numberColumn("EDAD", "20", "Edad", FieldType::Integer, CellRule::WholeOrZero),
                     "Edad en años. Número entero, opcional: vacío o no numérico se toma como 0."),
            withNote(identifyingColumn(
                         textColumn("USUARIO", "JUANITO", "Usuario", kEmpleados, "Usuario")),
                     "Usuario con el que entra al sistema. Texto, obligatorio; no debe repetirse "
                     "en el libro ni existir ya en la tienda."),
            secretColumn(identifyingColumn(
                withNote(textColumn("PASSWORD", "123", "Password", kEmpleados, "Password"),
                         "Contraseña del usuario. Texto, obligatorio."))),
            withNote(textColumn("PUESTO", "CAJERO", "Puesto", kEmpleados, "Puesto"),
                     "Puesto. Texto, opcional."),
            withNote(textColumn("AREA TRABAJO", "CAJA", "AreaTrabajo", kEmpleados, "Area_Trabajo"),
                     "Área de trabajo. Texto, opcional."),
        },
        {},
    };
    return employees;
}

// The %message, %class and %count marks stay in the texts as they are, to be filled when a text is
// used. The verify and save errors split in two: the log text carries the details, the displayed
// one has none.
TabTexts makeTexts()
{
    TabTexts t;
    t.suffix = QStringLiteral("Emple");
    t.loadSuccess = QStringLiteral("Empleados cargados exitosamente.");
    t.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al cargar el archivo de empleados. %message %class");
    t.verifySuccess = QStringLiteral("Validacion de empleados terminada exitosamente.");
    t.verifyErrorLog =
        QStringLiteral("Ocurrio un error al momento de validar los empleados: %message %class");
    t.verifyErrorText = QStringLiteral("Ocurrio un error al momemto de validar los empleados.");
    t.saveSuccess = QStringLiteral("Empleados guardados exitosamente.");
    t.saveErrorLog =
        QStringLiteral("Ocurrio un error al momento de guardar los empleados: %message %class");
    t.saveErrorText = QStringLiteral("Ocurrio un error al guardar los empleados.");
    t.saveRefusedText = QStringLiteral(
        "No se guardaron %count empleados. Revise la bitacora para mas información.");
    return t;
}

// There is no filter on "Status", so a stored employee of whatever status still occupies its
// login.
const QString kSelectUsuarios = QStringLiteral(R"(SELECT e."Usuario" FROM "Empleados" e)");
// On an empty table MAX still yields one row, holding NULL, which has to count as 0 for numbering
// to start at 1.
const QString kMaxEmpleado =
    QStringLiteral(R"(SELECT MAX(e."Empleado") AS "Empleado" FROM "Empleados" e)");

// :pFecha appears twice, so a single bind sets both the entry and the expiry date. The columns and
// the constants 0, 1 and 1 must stay in step with the batch body in GuardarEmpleados, or an
// employee would differ by the route that saved it.
const QString kInsertEmpleado = QStringLiteral(R"(INSERT INTO "Empleados" (
    "Empleado", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Direccion", "Telefono",
    "Fecha_Entrada", "Edad", "Password", "Fecha_Vencimiento", "Acumulado", "Status", "Usuario",
    "Comision", "Puesto", "Area_Trabajo")
VALUES (
    :pEmpleado, :pNombre, :pApellidoP, :pApellidoM, :pDireccion, :pTelefono,
    :pFecha, :pEdad, :pPassword, :pFecha, 0, 1, :pUsuario,
    1, :pPuesto, :pArea))");

} // namespace

EmployeeImporter::EmployeeImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMEmpleado, layout(),
                     TabNames{QStringLiteral("empleados"), QStringLiteral("Empleados"),
                              QStringLiteral("tsEmpleados"), QStringLiteral("DBGEmpleados"),
                              QStringLiteral("ERutaEmple")},
                     makeTexts())
{
}

bool EmployeeImporter::CargarEmpleados(const QString& ruta)
{
    const int usuario = layout().columnOf(QStringLiteral("Usuario"));
    // Only the login decides what a repeat is: two rows for JUAN PEREZ with different logins both
    // stay, while two rows with JUANITO do not. The lambda copies the column index and uses it to
    // name the dropped login in the log.
    loadWorkbook(ruta, {{QStringList{QStringLiteral("Usuario")}},
                        [=](const QStringList& cells) -> QString {
                            return QStringLiteral("Se elimina el empleado repetido: ") +
                                   cells[usuario];
                        },
                        QStringLiteral("CargarEmpleados"),
                        {}});
    // Dropped repeats do not make the load fail.
    return true;
}

void EmployeeImporter::ValidarEmpleados()
{
    // Removing one staged row per stored login is enough because loading has already left each
    // login once. The logins are read when this runs, so one stored between verifying and saving
    // is not caught here.
    removeStored(QStringLiteral("Usuario"),
                 ImportStore::readColumn(m_session.FDCConexion, kSelectUsuarios),
                 QStringLiteral("Ya existe el empleado con el usuario: "));
}

SaveOutcome EmployeeImporter::GuardarEmpleados()
{
    // Entry and expiry dates are the day of the import, with no time of day.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    // Turns the bool of insertCurrent into the outcome saveRows expects. It serves both as the
    // whole save when batches are off and as the fallback for a record a batch did not take.
    const auto alone = [&] {
        return insertCurrent(today) ? ImportStore::RowOutcome::Saved
                                    : ImportStore::RowOutcome::Refused;
    };
    if (!m_session.FDCConexion.recordBatches())
        return saveRows(alone);

    // Across a network each statement costs a round trip: the employees go many to a
    // statement, each keyed the largest plus one as insertCurrent keys it, and one the batch
    // did not take goes alone the usual way.
    const QString column = QStringLiteral("TYPE OF COLUMN \"Empleados\".\"%1\"");
    RecordBatch::Shape shape;
    // A shared value is given once for the whole batch instead of once per record; the body uses
    // it for both dates.
    shape.shared = {{QStringLiteral("FECHA"), QStringLiteral("TIMESTAMP")}};
    // The order here must match the list built by values below, with EDAD last. TYPE OF COLUMN
    // makes each text parameter follow the declared type of its column, so widening a column in
    // the store needs no change here.
    shape.inputs = {{QStringLiteral("NOMBRE"), column.arg(QStringLiteral("Nombre"))},
                    {QStringLiteral("APP"), column.arg(QStringLiteral("Apellido_Paterno"))},
                    {QStringLiteral("APM"), column.arg(QStringLiteral("Apellido_Materno"))},
                    {QStringLiteral("DIRECCION"), column.arg(QStringLiteral("Direccion"))},
                    {QStringLiteral("TELEFONO"), column.arg(QStringLiteral("Telefono"))},
                    {QStringLiteral("CLAVE"), column.arg(QStringLiteral("Password"))},
                    {QStringLiteral("USUARIO"), column.arg(QStringLiteral("Usuario"))},
                    {QStringLiteral("PUESTO"), column.arg(QStringLiteral("Puesto"))},
                    {QStringLiteral("AREA"), column.arg(QStringLiteral("Area_Trabajo"))},
                    {QStringLiteral("EDAD"), QStringLiteral("BIGINT")}};
    // The key each record got, for what the caller keeps of it.
    shape.outputs = {{QStringLiteral("EMPLEADO"), QStringLiteral("INTEGER")}};
    shape.locals = QStringLiteral("DECLARE K INTEGER;");
    // The key is computed inside the statement for each record, after the previous record's
    // insert, so with 41 as the largest key two records get 42 and 43. COALESCE turns the NULL of
    // an empty table into 0, making the first key 1. K needs its colon inside the INSERT but not
    // in the assignments.
    shape.body =
        QStringLiteral(R"(K = COALESCE((SELECT MAX(e."Empleado") FROM "Empleados" e), 0) + 1;
{EMPLEADO} = K;
INSERT INTO "Empleados" (
    "Empleado", "Nombre", "Apellido_Paterno", "Apellido_Materno", "Direccion", "Telefono",
    "Fecha_Entrada", "Edad", "Password", "Fecha_Vencimiento", "Acumulado", "Status", "Usuario",
    "Comision", "Puesto", "Area_Trabajo")
VALUES (
    :K, :{NOMBRE}, :{APP}, :{APM}, :{DIRECCION}, :{TELEFONO},
    :{FECHA}, :{EDAD}, :{CLAVE}, :{FECHA}, 0, 1, :{USUARIO},
    1, :{PUESTO}, :{AREA});
)");
    RecordBatch batch(m_session.FDCConexion, shape);
    batch.setShared({today});
    // A reference to the table, not a copy of a row: the lambdas below read whichever row is
    // current when they are called.
    StagingTable& row = staging();
    const auto values = [&] {
        return QList<QVariant>{row.text(QStringLiteral("Nombre")),
                               row.text(QStringLiteral("ApellidoPaterno")),
                               row.text(QStringLiteral("ApellidoMaterno")),
                               row.text(QStringLiteral("Direccion")),
                               row.text(QStringLiteral("Telefono")),
                               row.text(passwordField()),
                               row.text(QStringLiteral("Usuario")),
                               row.text(QStringLiteral("Puesto")),
                               row.text(QStringLiteral("AreaTrabajo")),
                               row.integer(QStringLiteral("Edad"))};
    };
    // Journals the login just as insertCurrent does after its own insert, so the journal reads the
    // same for both routes. The argument is not needed, since the entry identifies the employee by
    // login and not by key.
    const auto taken = [&](int) {
        m_session.FDCConexion.journal().inserted(
            "Empleados", {{"Usuario", row.text(QStringLiteral("Usuario"))}});
        return ImportStore::RowOutcome::Saved;
    };
    const ImportStore::BatchedRows batched{batch, values, taken, {}};
    return saveRows(alone, &batched);
}

bool EmployeeImporter::insertCurrent(const QDateTime& today)
{
    StagingTable& row = staging();
    const QString usuario = row.text(QStringLiteral("Usuario"));
    // This key is provisional: another writer can take it between this read and the insert.
    const int key = DaIdEmpleado() + 1;
    StoreStatement& insert = m_statements.get(kInsertEmpleado);
    // The statement comes from m_statements and can serve row after row, so each parameter is
    // bound anew; one left out could carry over the previous employee's value.
    insert.bind(QStringLiteral(":pNombre"), row.text(QStringLiteral("Nombre")))
        .bind(QStringLiteral(":pApellidoP"), row.text(QStringLiteral("ApellidoPaterno")))
        .bind(QStringLiteral(":pApellidoM"), row.text(QStringLiteral("ApellidoMaterno")))
        .bind(QStringLiteral(":pDireccion"), row.text(QStringLiteral("Direccion")))
        .bind(QStringLiteral(":pTelefono"), row.text(QStringLiteral("Telefono")))
        .bind(QStringLiteral(":pPassword"), row.text(passwordField()))
        .bind(QStringLiteral(":pUsuario"), usuario)
        .bind(QStringLiteral(":pPuesto"), row.text(QStringLiteral("Puesto")))
        .bind(QStringLiteral(":pArea"), row.text(QStringLiteral("AreaTrabajo")))
        .bind(QStringLiteral(":pFecha"), today)
        .bind(QStringLiteral(":pEdad"), row.integer(QStringLiteral("Edad")))
        .bind(QStringLiteral(":pEmpleado"), key);
    // On a key clash the last argument supplies a fresh read of the largest key. If 58 was tried
    // and someone else stored it first, DaIdEmpleado now gives 58 and the next key is 59. The
    // error text names the employee by login alone.
    const bool saved = insert.execCommitted(
        [&usuario](const StoreError& error) -> QString {
            return QStringLiteral("Error al insertar el empleado: ") + usuario +
                   QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                   error.message();
        },
        QStringLiteral("FUPrincipal"), QStringLiteral("GuardarEmpleados"),
        ImportStore::nextKeyOnClash(insert, QStringLiteral(":pEmpleado"), key,
                                    [this] { return DaIdEmpleado(); }));
    // Journaled only after the insert succeeded, so a refused employee leaves no entry.
    if (saved)
        m_session.FDCConexion.journal().inserted("Empleados", {{"Usuario", usuario}});
    return rejectUnlessSaved(saved, insert);
}

int EmployeeImporter::DaIdEmpleado()
{
    // Queries the table on each call and keeps nothing, because both the next row and a retry
    // after a clash depend on seeing keys stored a moment ago.
    return m_statements.get(kMaxEmpleado).lookupInt();
}
