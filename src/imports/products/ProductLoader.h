#pragma once

#include <QString>

class ImportSession;

// Brings a product workbook into FDMDatos, dropping (and logging) rows with an unknown use or
// type, without group, division, brand or location, or repeating an earlier row.
class ProductLoader
{
public:
    explicit ProductLoader(ImportSession& session) : m_session(session) {}

    // False when a number cell cannot be converted: the operator has been told which cell and
    // FDMDatos keeps what it held. Workbook and staging failures are raised.
    bool CargarProductos(const QString& ruta);

private:
    ImportSession& m_session;
};
