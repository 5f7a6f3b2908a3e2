#pragma once

#include <QString>

class ImportSession;

// Plantilla of the costs tab: every active product with its cost row, its taxes and one sale
// price per start-up price list, streamed from one select into an .xlsx beside the executable.
class CostExporter
{
public:
    explicit CostExporter(ImportSession& session) : m_session(session) {}

    // Writes "Plantilla_ActualizaCostos.xlsx" and returns its full path. Raises StoreError and
    // WorkbookError; a failed export leaves no file behind.
    QString CrearPlantillaCostos();

    // The export's select: columns by position, price lists as parameters :pPrecio1...
    static QString selectSql(int priceLists);

private:
    ImportSession& m_session;
};
