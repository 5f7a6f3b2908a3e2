#pragma once

#include "LayoutImporter.h"

#include <QHash>
#include <QSet>

class ProductLookups;

// The "Proveedores-Producto" tab: each supplier's own code and discounts for the products it
// sells, into Proveedores_Productos. Suppliers go by business name, products by description.
class SupplierProductImporter : public LayoutImporter
{
public:
    explicit SupplierProductImporter(ImportSession& session);

    QString writeTemplate() override { return CrearPlantillaProveedoresProductos(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasProvProd(path); }
    bool load(const QString& path) override { return CargarProvProd(path); }
    void verify() override { ValidarProvProd(); }
    SaveOutcome save() override { return GuardarProvProd(); }

    QString CrearPlantillaProveedoresProductos() { return writeLayoutTemplate(); }
    bool ValidarColumnasProvProd(const QString& ruta) { return layoutMatches(ruta); }
    // Drops and logs rows that repeat a staged supplier and product; an unreadable discount
    // loads as 0 with a log line.
    bool CargarProvProd(const QString& ruta);
    // Removes and logs the staged links the store already holds.
    void ValidarProvProd();
    // One Proveedores_Productos row per staged row. Rows whose supplier or product is unknown,
    // or whose link is stored already (or written earlier in this save), are skipped, logged
    // and kept staged.
    SaveOutcome GuardarProvProd();

    // The key of the supplier with exactly that business name; 0 when there is none.
    int DaIdProv(const QString& nombre);

private:
    bool saveCurrent(ProductLookups& lookups);
    // Why the current row is not saved with these keys (a missing supplier or product, a link
    // already there); empty when it is to be saved.
    QString skipReason(int iProv, int iProd) const;

    // What one save has learnt; cleared when it ends.
    QHash<QString, int> m_products;
    QHash<QString, int> m_suppliers;
    QSet<quint64> m_links; // (supplier, product) pairs in the store
};
