#pragma once

#include "LayoutImporter.h"

// The "Empleados" tab: employees with their logins, each with the next free key, into
// Empleados. The clients' agents are resolved through these logins.
class EmployeeImporter : public LayoutImporter
{
public:
    explicit EmployeeImporter(ImportSession& session);

    QString writeTemplate() override { return CrearPlantillaEmpleados(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasEmpleado(path); }
    bool load(const QString& path) override { return CargarEmpleados(path); }
    void verify() override { ValidarEmpleados(); }
    SaveOutcome save() override { return GuardarEmpleados(); }

    QString CrearPlantillaEmpleados() { return writeLayoutTemplate(); }
    bool ValidarColumnasEmpleado(const QString& ruta) { return layoutMatches(ruta); }
    // Drops and logs rows that repeat a staged login.
    bool CargarEmpleados(const QString& ruta);
    // Removes, per stored employee, one staged employee of exactly the same login.
    void ValidarEmpleados();
    SaveOutcome GuardarEmpleados();

    // The largest employee key in use, 0 when there is none.
    int DaIdEmpleado();

    // The staging field of the password: stored as given, never shown, logged or exported.
    static QString passwordField() { return QStringLiteral("Password"); }

private:
    bool insertCurrent(const QDateTime& today);
};
