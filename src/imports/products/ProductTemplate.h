#pragma once

#include <QString>

class ImportSession;

// The products template and the header check of Buscar.
class ProductTemplate
{
public:
    explicit ProductTemplate(ImportSession& session) : m_session(session) {}

    // Writes "Plantilla_Productos.xls" beside the executable with the fixed columns and the
    // columns of the price lists and warehouses active now; returns its full path.
    QString CreaPlantillaProductos();
    // Whether the workbook's last used column is the width counted at start-up.
    bool ValidarColumnasProductos(const QString& ruta);

private:
    ImportSession& m_session;
};
