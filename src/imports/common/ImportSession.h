#pragma once

#include "StagingTable.h"
#include "StoreConnection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class Importer;

struct PriceList
{
    int precio = 0;
    QString nombre;
};

// Everything the start-up sequence opens and the importers share: the main connection, the
// start-up lists (active price lists and warehouses, product uses and types), the margin type,
// the staging and catalogue tables, and the nine importers in page order.
class ImportSession
{
public:
    ImportSession();
    ~ImportSession();

    // Start-up after the window caption, in two halves so the window can set its buttons in
    // between. connectStore: connect with zentaflo.ini; false when not connected, after the
    // warning "No fue posible conectarse a la base de datos." and the store's reason on the next
    // line. prepare: open the catalogue tables, read the active price lists and warehouses,
    // build the staging tables, read the margin type and the product uses and types, log the
    // start; store errors are raised.
    // With sayWhenUnconfigured false, a missing zentaflo.ini or Ruta gets its own warning only
    // (the window then offers its first steps). tryConnect: Conectar alone, nothing shown.
    bool connectStore(bool sayWhenUnconfigured = true);
    bool tryConnect();
    void prepare();
    // Both halves, for the CLI and tests.
    bool FormCreate();
    // Closes the main connection, rolling back what is open.
    void FormClose();

    // Width of a character column of the store (0 when there is none).
    int DaTamañoCampo(const QString& tabla, const QString& campo);

    // The importers in page order; kind() names them for the CLI.
    const std::vector<std::unique_ptr<Importer>>& importers() const { return m_importers; }
    Importer* importer(const QString& kind) const;

    StoreConnection FDCConexion;

    StagingTable FDMDatos{QStringLiteral("FDMDatos")};
    StagingTable FDMKits{QStringLiteral("FDMKits")};
    StagingTable FDMClientes{QStringLiteral("FDMClientes")};
    StagingTable FDMProveedor{QStringLiteral("FDMProveedor")};
    StagingTable FDMEmpleado{QStringLiteral("FDMEmpleado")};
    StagingTable FDMProvProd{QStringLiteral("FDMProvProd")};
    StagingTable FDMCaracteristica{QStringLiteral("FDMCaracteristica")};
    StagingTable FDMPresentacion{QStringLiteral("FDMPresentacion")};
    StagingTable FDMActuCosto{QStringLiteral("FDMActuCosto")};
    StagingTable FDMGrupo{QStringLiteral("FDMGrupo")};
    StagingTable FDMDivision{QStringLiteral("FDMDivision")};
    StagingTable FDMMarca{QStringLiteral("FDMMarca")};
    StagingTable FDMZona{QStringLiteral("FDMZona")};

    QList<PriceList> FDQPrecios; // active price lists, in the store's order
    QStringList FDQAlmacenes;    // names of the active warehouses
    QStringList FDQUsoProducto;  // Productos_Usos.Nombre
    QStringList FDQTipoProducto; // Productos_Tipos.Nombre

    int NumPrecios = 0;   // twice the number of active price lists
    int NumAlmacenes = 0; // number of active warehouses
    int iTipoMargen = 0;

private:
    void makeImporters();
    void openCatalogueTables();
    void readPriceListsAndWarehouses();
    void readMarginUsesAndTypes();

    std::vector<std::unique_ptr<Importer>> m_importers;
    QHash<QString, int> m_widths; // every character column's width, read once
    bool m_widthsRead = false;
};
