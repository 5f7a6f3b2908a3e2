#pragma once

#include <QString>

class ImportSession;
class Rejections;

// Buscar of the costs tab: reads every data row of an edited export into FDMActuCosto. Cost,
// IVA and IEPS must be numbers; an empty price cell means "leave that price as it is" and is
// staged as NaN. Rows that repeat a staged description or key are dropped and logged. The rows
// replace the staged ones only when the whole workbook converted.
class CostLoader
{
public:
    CostLoader(ImportSession& session, Rejections& rejections)
        : m_session(session), m_rejections(rejections)
    {
    }

    // True when the rows were staged. A cell that is not a number stops the load with the
    // warning "Error al convertir la celda: [row,column]" and gives false, the staging table
    // unchanged. Raises WorkbookError for a file that cannot be read.
    bool CargarCostos(const QString& ruta);

private:
    ImportSession& m_session;
    Rejections& m_rejections;
};
