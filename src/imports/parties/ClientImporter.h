#pragma once

#include "Importer.h"
#include "StatementCache.h"

// The "Clientes" tab: customers with their zones and sales agents, into Clientes.
class ClientImporter : public Importer
{
public:
    explicit ClientImporter(ImportSession& session);

    QString kind() const override { return QStringLiteral("clientes"); }
    QString caption() const override { return QStringLiteral("Clientes"); }
    QString pageName() const override { return QStringLiteral("tsClientes"); }
    const TabTexts& texts() const override;
    StagingTable& staging() override;
    QString gridName() const override { return QStringLiteral("DBGClientes"); }
    QString pathEditName() const override { return QStringLiteral("ERutaClien"); }

    void buildStaging() override;
    QString writeTemplate() override { return CrearPlantillaClientes(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasClientes(path); }
    bool load(const QString& path) override { return CargarClientes(path); }
    void verify() override;
    SaveOutcome save() override { return GuardarClientes(); }

    QString CrearPlantillaClientes();
    bool ValidarColumnasClientes(const QString& ruta);
    bool CargarClientes(const QString& ruta);
    // Creates the zones that staged clients name and the store lacks.
    void BuscaZona();
    // Removes, per stored client, one staged client of exactly the same business name.
    void ValidarClientes();
    SaveOutcome GuardarClientes();

    // The largest client key in use, 0 when there is none.
    int DaClaveCliente();
    // Keys by exact name; 0 when nothing matches.
    int DaIdZona(const QString& nombre);
    int DaIdUsuario(const QString& nombre);

private:
    bool insertCurrent();

    StatementCache m_statements;
};
