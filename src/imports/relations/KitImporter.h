#pragma once

#include "LayoutImporter.h"

#include <QHash>
#include <QSet>

class ProductLookups;

// The "Kits / Recetas" tab: which products, and how much of each, a kit or recipe product holds,
// into Kits. Both are named by their product description.
class KitImporter : public LayoutImporter
{
public:
    explicit KitImporter(ImportSession& session);

    QString writeTemplate() override { return CrearPlantillaKits(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasKits(path); }
    bool load(const QString& path) override { return CargarKits(path); }
    void verify() override { ValidarKits(); }
    SaveOutcome save() override { return GuardarKits(); }

    QString CrearPlantillaKits() { return writeLayoutTemplate(); }
    bool ValidarColumnasKits(const QString& ruta) { return layoutMatches(ruta); }
    // Every row is staged, repeats included; a quantity that is not a number stops the load.
    bool CargarKits(const QString& ruta);
    // Removes and logs the rows whose component or kit is not in the catalogue, then those whose
    // composition the store already holds.
    bool ValidarKits();
    // One Kits row per staged row, priced with the component's sale price of list 1. Rows naming
    // an unknown product or a composition already stored (or written earlier in this save) are
    // skipped, logged and kept staged.
    SaveOutcome GuardarKits();

private:
    struct Component
    {
        QString unidad;
        double precio = 0;
    };

    bool saveCurrent(ProductLookups& lookups);
    // Whether the current row is to be written with these keys; a row naming an unknown
    // product or a composition already there is logged (with a box for the unknown ones).
    bool toBeWritten(int iProducto, int iKit);
    int productKey(ProductLookups& lookups, const QString& descripcion);
    Component component(int producto);

    // What one save has learnt; cleared when it ends.
    QHash<QString, int> m_keys;
    QHash<int, Component> m_components;
    QSet<quint64> m_compositions; // (kit, component) pairs in the store
};
