#pragma once

#include "Importer.h"

// The "Actualiza Costos" tab: exports every active product with its cost, taxes and prices,
// loads the edited workbook into FDMActuCosto and updates costs, prices and profit factors.
// It has no Verificar; its Guardar is open from start-up.
class CostImporter : public Importer
{
public:
    explicit CostImporter(ImportSession& session);

    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override;
    bool hasVerify() const override { return false; }

    void buildStaging() override;
    QString writeTemplate() override { return CrearPlantillaCostos(); }
    bool validateColumns(const QString& path) override { return ValidarColumnasCostos(path); }
    bool load(const QString& path) override { return CargarCostos(path); }
    SaveOutcome save() override { return ActualizaCostos(); }
    // Counts the rows skipped and the products whose updates the store partly refused.

    QString CrearPlantillaCostos();
    // Whether the workbook is as wide as the start-up price lists + 7 columns.
    bool ValidarColumnasCostos(const QString& ruta);
    bool CargarCostos(const QString& ruta);
    SaveOutcome ActualizaCostos();
    // The profit factor under the store's margin type.
    double CalculaUtilidad(double Costo, double precio, double ieps, int iva) const;

private:
    TabTexts m_texts;
};
