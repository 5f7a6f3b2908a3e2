#include "EmployeeImporter.h"

#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "SheetLayout.h"

#include <QDateTime>

namespace {

const QString kEmpleados = QStringLiteral("Empleados");

const SheetLayout& layout()
{
    static const SheetLayout employees{
        kEmpleados,
        QStringLiteral("Plantilla_Empleados.xls"),
        QStringLiteral("Nombre"),
        {
            textColumn("NOMBRE", "JUAN", "Nombre", kEmpleados, "Nombre"),
            textColumn("APELLIDOPATERNO", "PEREZ", "ApellidoPaterno", kEmpleados,
                       "Apellido_Paterno"),
            textColumn("APELLIDOMATERNO", "PEREZ", "ApellidoMaterno", kEmpleados,
                       "Apellido_Materno"),
            textColumn("DIRECCION", "COLONIA SIN NUMERO", "Direccion", kEmpleados, "Direccion"),
            textColumn("TELEFONO", "5512345678", "Telefono", kEmpleados, "Telefono"),
            numberColumn("EDAD", "20", "Edad", FieldType::Integer, CellRule::WholeOrZero),
            identifyingColumn(textColumn("USUARIO", "JUANITO", "Usuario", kEmpleados, "Usuario")),
            secretColumn(identifyingColumn(
                textColumn("PASSWORD", "123", "Password", kEmpleados, "Password"))),
            textColumn("PUESTO", "CAJERO", "Puesto", kEmpleados, "Puesto"),
            textColumn("AREA TRABAJO", "CAJA", "AreaTrabajo", kEmpleados, "Area_Trabajo"),
        },
        {},
    };
    return employees;
}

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

const QString kSelectUsuarios = QStringLiteral(R"(SELECT e."Usuario" FROM "Empleados" e)");
const QString kMaxEmpleado =
    QStringLiteral(R"(SELECT MAX(e."Empleado") AS "Empleado" FROM "Empleados" e)");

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
    loadWorkbook(ruta, {{QStringList{QStringLiteral("Usuario")}},
                        [=](const QStringList& cells) -> QString {
                            return QStringLiteral("Se elimina el empleado repetido: ") +
                                   cells[usuario];
                        },
                        QStringLiteral("CargarEmpleados"),
                        {}});
    return true;
}

void EmployeeImporter::ValidarEmpleados()
{
    removeStored(QStringLiteral("Usuario"),
                 ImportStore::readColumn(m_session.FDCConexion, kSelectUsuarios),
                 QStringLiteral("Ya existe el empleado con el usuario: "));
}

SaveOutcome EmployeeImporter::GuardarEmpleados()
{
    // Entry and expiry dates are the day of the import, with no time of day.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    return saveRows([&] { return insertCurrent(today); });
}

bool EmployeeImporter::insertCurrent(const QDateTime& today)
{
    StagingTable& row = staging();
    const QString usuario = row.text(QStringLiteral("Usuario"));
    const int key = DaIdEmpleado() + 1;
    StoreStatement& insert = m_statements.get(kInsertEmpleado);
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
    const bool saved = insert.execCommitted(
        [&usuario](const StoreError& error) -> QString {
            return QStringLiteral("Error al insertar el empleado: ") + usuario +
                   QStringLiteral(". ERROR: ") + error.className() + QStringLiteral("--") +
                   error.message();
        },
        QStringLiteral("FUPrincipal"), QStringLiteral("GuardarEmpleados"),
        ImportStore::nextKeyOnClash(insert, QStringLiteral(":pEmpleado"), key,
                                    [this] { return DaIdEmpleado(); }));
    if (saved)
        m_session.FDCConexion.journal().inserted("Empleados", {{"Usuario", usuario}});
    return rejectUnlessSaved(saved, insert);
}

int EmployeeImporter::DaIdEmpleado()
{
    return m_statements.get(kMaxEmpleado).lookupInt();
}
