#pragma once

#include "LayoutImporter.h"

#include <QSet>

// The "Presentaciones" tab: further units in which an existing product is sold (a box of
// twelve...), each with its factor, barcode and sale flag, into Presentaciones. Products are
// named by their code.
class PresentationImporter : public LayoutImporter
{
public:
    explicit PresentationImporter(ImportSession& session);

    QString writeTemplate() override { return CrearPlantillaPresentaciones(); }
    bool validateColumns(const QString& path) override
    {
        return ValidarColumnasPresentaciones(path);
    }
    bool load(const QString& path) override { return CargarPresentaciones(path); }
    void verify() override { ValidarPresentaciones(); }
    SaveOutcome save() override { return GuardarPresentaciones(); }

    QString CrearPlantillaPresentaciones() { return writeLayoutTemplate(); }
    bool ValidarColumnasPresentaciones(const QString& ruta) { return layoutMatches(ruta); }
    // Drops and logs rows that repeat a staged (product, unit, barcode) and rows whose sale
    // flag is not exactly "S" or "N". False, after the cell warning, when a factor does not
    // read; the staged rows are then those of the previous load.
    bool CargarPresentaciones(const QString& ruta);
    // Removes and logs, in three passes, rows whose product is unknown, whose unit is unknown,
    // and whose presentation the store already holds.
    bool ValidarPresentaciones();
    // Inserts one presentation per staged row. Rows whose product is unknown or whose
    // presentation the store (or an earlier row of the save) already holds are skipped and
    // logged; they stay staged with refused ones.
    SaveOutcome GuardarPresentaciones();

private:
    // Every stored presentation as (product key, unit, barcode).
    QSet<QString> readStoredPresentations();
};
