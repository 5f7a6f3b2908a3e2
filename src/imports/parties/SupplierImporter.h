#pragma once

#include "LayoutImporter.h"

// The "Proveedores" tab: suppliers, each with the next free key, into Proveedores.
class SupplierImporter : public LayoutImporter
{
public:
    explicit SupplierImporter(ImportSession& session);

    QString writeTemplate() override { return CrearPlantillaProveedores(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasProveedores(path); }
    bool load(const QString& path) override { return CargarProveedores(path); }
    void verify() override { ValidarProveedores(); }
    SaveOutcome save() override { return GuardarProveedores(); }

    QString CrearPlantillaProveedores() { return writeLayoutTemplate(); }
    bool ValidarColumnasProveedores(const QString& ruta) { return layoutMatches(ruta); }
    // Drops and logs rows that repeat a staged business name or RFC.
    bool CargarProveedores(const QString& ruta);
    // Removes, per stored supplier, one staged supplier of the same business name, then one of
    // the same RFC.
    void ValidarProveedores();
    SaveOutcome GuardarProveedores();

    // The largest supplier key in use, 0 when there is none.
    int DaIdProveedor();

private:
    ImportStore::RowOutcome insertCurrent();
    // Why the current row is in the store already (its business name or RFC), or empty.
    QString storedReason();
};
