#pragma once

#include "LayoutImporter.h"

// The "Clientes" tab: customers with their zones and sales agents, into Clientes.
class ClientImporter : public LayoutImporter
{
public:
    explicit ClientImporter(ImportSession& session);

    QString writeTemplate() override { return CrearPlantillaClientes(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasClientes(path); }
    bool load(const QString& path) override { return CargarClientes(path); }
    void verify() override;
    SaveOutcome save() override { return GuardarClientes(); }

    QString CrearPlantillaClientes() { return writeLayoutTemplate(); }
    bool ValidarColumnasClientes(const QString& ruta) { return layoutMatches(ruta); }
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
    ImportStore::RowOutcome insertCurrent();
    // DaClaveCliente + 1, read once per group of records and counted on from the keys the
    // group's own inserts return: the group holds the writers' turn, and reading the largest
    // key for every client would cost a pass over the whole table each.
    int nextClientCode();

    unsigned m_codeGroup = ~0u;
    int m_largestClient = 0;
};
