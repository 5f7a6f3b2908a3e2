#pragma once

#include "Importer.h"

// The products tab: template, header check, loader, verification (with the SAT code check
// behind "Valida Clave SAT") and save, over FDMDatos.
class ProductImporter : public Importer
{
public:
    explicit ProductImporter(ImportSession& session);

    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override;

    void buildStaging() override;
    QString writeTemplate() override;
    // With the price-list and warehouse columns of start-up, as ValidarColumnasProductos counts.
    QStringList templateHeaders() const override;
    bool validateColumns(const QString& path) override;
    bool load(const QString& path) override;
    // "Valida Clave SAT", ticked at start-up.
    void setOption(bool checked) override { m_validateSatCodes = checked; }
    void verify() override;
    SaveOutcome save() override;
    // Counts both the products not saved and those saved without some of their rows.

private:
    TabTexts m_texts;
    bool m_validateSatCodes = true;
};
