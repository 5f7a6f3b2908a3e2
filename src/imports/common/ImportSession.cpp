/*
 * Sets up what the import pages work with: the store connection, the nine importers, the catalogue
 * tables and the lists read from the store. The importers exist from construction, but their
 * staging tables are built in prepare, which needs an open connection because it queries the
 * store. FormCreate runs the two steps in order, connectStore and then prepare, and stops if the
 * first fails. Column widths are read once, when first asked for, and are forgotten at each new
 * connection attempt.
 */
#include "ImportSession.h"

#include "Bitacora.h"
#include "CharacteristicImporter.h"
#include "ClientImporter.h"
#include "CostImporter.h"
#include "EmployeeImporter.h"
#include "KitImporter.h"
#include "Messages.h"
#include "PresentationImporter.h"
#include "ProductImporter.h"
#include "SchemaLookups.h"
#include "StoreStatement.h"
#include "SupplierImporter.h"
#include "SupplierProductImporter.h"

ImportSession::ImportSession()
{
    makeImporters();
}

ImportSession::~ImportSession() = default;

// The nine kinds in page order.
void ImportSession::makeImporters()
{
    // Each importer is given this session while it is still being constructed, so an importer's
    // constructor must not count on a connection or on lists that prepare has yet to fill.
    m_importers.push_back(std::make_unique<ProductImporter>(*this));
    m_importers.push_back(std::make_unique<ClientImporter>(*this));
    m_importers.push_back(std::make_unique<SupplierImporter>(*this));
    m_importers.push_back(std::make_unique<KitImporter>(*this));
    m_importers.push_back(std::make_unique<EmployeeImporter>(*this));
    m_importers.push_back(std::make_unique<SupplierProductImporter>(*this));
    m_importers.push_back(std::make_unique<CharacteristicImporter>(*this));
    m_importers.push_back(std::make_unique<PresentationImporter>(*this));
    m_importers.push_back(std::make_unique<CostImporter>(*this));
}

// The session keeps ownership of the importer returned. An unknown kind gives null, so a caller
// passing a name that may not exist has to check.
Importer* ImportSession::importer(const QString& kind) const
{
    for (const auto& importer : m_importers) {
        if (importer->kind() == kind)
            return importer.get();
    }
    return nullptr;
}

bool ImportSession::tryConnect()
{
    // Widths belong to the store they were read from. Without this, a second connection would go
    // on using those of the earlier one.
    m_widthsRead = false;
    return FDCConexion.Conectar(QStringLiteral("zentaflo.ini"));
}

bool ImportSession::connectStore(bool sayWhenUnconfigured)
{
    if (!tryConnect()) {
        // A caller passing false gets no box when the store is merely unconfigured; any other
        // failure is still shown. In both cases the result is false.
        if (!sayWhenUnconfigured && FDCConexion.isUnconfigured())
            return false;
        // The store's reason goes on the next line of the same box: the operator can act on
        // a missing file or a refused login without reading the log.
        const QString text = QStringLiteral("No fue posible conectarse a la base de datos.");
        if (FDCConexion.failureReason().isEmpty())
            MSG_Simple(text, 1);
        else
            MSG_Simple(text, FDCConexion.failureReason(), 1);
        return false;
    }
    return true;
}

// Call it with the store connected, as FormCreate does. Catalogue tables, price lists and
// warehouses are ready before the staging tables are built; the margin type, uses and product
// types come after them.
void ImportSession::prepare()
{
    openCatalogueTables();
    readPriceListsAndWarehouses();
    // The staging tables in their building order, which is not the page order.
    for (const char* kind : {"productos", "kits", "clientes", "proveedores", "empleados",
                             "proveedores-producto", "caracteristicas", "presentaciones", "costos"})
        importer(QString::fromLatin1(kind))->buildStaging();
    readMarginUsesAndTypes();
    Bitacora(QStringLiteral("Se inicia la aplicacion"), QStringLiteral("FUPrincipal"),
             QStringLiteral("FormCreate"));
}

bool ImportSession::FormCreate()
{
    if (!connectStore())
        return false;
    prepare();
    return true;
}

void ImportSession::FormClose()
{
    FDCConexion.Desconectar();
}

void ImportSession::openCatalogueTables()
{
    // Each catalogue has the same shape, a single text field that is also its index; just the
    // width differs.
    const std::pair<StagingTable*, int> catalogues[] = {
        {&FDMGrupo, 60}, {&FDMDivision, 30}, {&FDMMarca, 20}, {&FDMZona, 20}};
    for (const auto& [table, width] : catalogues) {
        table->clearFields();
        table->addField(QStringLiteral("Nombre"), FieldType::Text, width);
        table->setIndexFieldName(QStringLiteral("Nombre"));
    }
}

void ImportSession::readPriceListsAndWarehouses()
{
    StoreStatement precios(
        FDCConexion,
        QStringLiteral(R"(select a."Precio", a."Nombre" from "Precios" a where a."Status" = 1)"));
    precios.exec();
    // Emptied before filling, so running prepare again replaces the lists instead of doubling
    // them.
    FDQPrecios.clear();
    while (precios.next())
        FDQPrecios.append(PriceList{precios.value(0).toInt(), precios.text(1)});
    // Counts two for each active price list: three lists give 6. It is therefore not the size of
    // FDQPrecios and must not be used as an index limit for it.
    NumPrecios = int(FDQPrecios.size()) * 2;

    StoreStatement almacenes(
        FDCConexion,
        QStringLiteral(R"(select a."Nombre" from "almacenes" a where a."Status" = 1)"));
    almacenes.exec();
    FDQAlmacenes.clear();
    while (almacenes.next())
        FDQAlmacenes.append(almacenes.text(0));
    NumAlmacenes = int(FDQAlmacenes.size());
}

void ImportSession::readMarginUsesAndTypes()
{
    StoreStatement margen(FDCConexion,
                          QStringLiteral(R"(select s."Tipo_Margen" from "Sistema" s)"));
    iTipoMargen = margen.lookupInt();

    // Runs a query and gathers its first column as text. Neither query below asks for an order, so
    // the names come in whatever order the store returns them.
    auto names = [this](const QString& sql) {
        StoreStatement statement(FDCConexion, sql);
        statement.exec();
        QStringList out;
        while (statement.next())
            out.append(statement.text(0));
        return out;
    };
    FDQUsoProducto = names(QStringLiteral(R"(select a."Nombre" from "Productos_Usos" a)"));
    FDQTipoProducto = names(QStringLiteral(R"(select a."Nombre" from "Productos_Tipos" a)"));
}

// Gives the width of a store column, or 0 when the store's widths do not include it.
int ImportSession::DaTamañoCampo(const QString& tabla, const QString& campo)
{
    // One query for every column instead of one per staged text field.
    if (!m_widthsRead) {
        m_widths = readColumnWidths(FDCConexion);
        // Set after the read, so if reading raises, the next call tries again instead of answering
        // 0 for every column.
        m_widthsRead = true;
    }
    // The key joins table and column with U+001F, so that "ab" with "c" and "a" with "bc" stay
    // different. readColumnWidths has to build its keys the same way, or each lookup would give 0.
    return m_widths.value(tabla + QLatin1Char('\x1f') + campo, 0);
}
