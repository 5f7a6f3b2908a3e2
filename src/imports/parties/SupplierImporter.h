#pragma once

#include "Importer.h"
#include "StatementCache.h"

// The "Proveedores" tab: suppliers, each with the next free key, into Proveedores.
class SupplierImporter : public Importer
{
public:
    explicit SupplierImporter(ImportSession& session);

    QString kind() const override { return QStringLiteral("proveedores"); }
    QString caption() const override { return QStringLiteral("Proveedores"); }
    QString pageName() const override { return QStringLiteral("tsProveedores"); }
    const TabTexts& texts() const override;
    StagingTable& staging() override;
    QString gridName() const override { return QStringLiteral("DBGProveedores"); }
    QString pathEditName() const override { return QStringLiteral("ERutaProv"); }

    void buildStaging() override;
    QString writeTemplate() override { return CrearPlantillaProveedores(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasProveedores(path); }
    bool load(const QString& path) override { return CargarProveedores(path); }
    void verify() override { ValidarProveedores(); }
    SaveOutcome save() override { return GuardarProveedores(); }

    QString CrearPlantillaProveedores();
    bool ValidarColumnasProveedores(const QString& ruta);
    // Drops and logs rows that repeat a staged business name or RFC.
    bool CargarProveedores(const QString& ruta);
    // Removes, per stored supplier, one staged supplier of the same business name, then one of
    // the same RFC.
    void ValidarProveedores();
    SaveOutcome GuardarProveedores();

    // The largest supplier key in use, 0 when there is none.
    int DaIdProveedor();

private:
    bool insertCurrent();

    StatementCache m_statements;
};
