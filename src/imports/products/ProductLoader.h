#pragma once

#include <QString>

class ImportSession;
class Rejections;

// Brings a product workbook into FDMDatos, dropping (and logging) rows with an unknown use or
// type, without group, division, brand or location, or repeating an earlier row.
class ProductLoader
{
public:
    // The dropped rows of a load that succeeds are kept in rejections with their log text.
    ProductLoader(ImportSession& session, Rejections& rejections)
        : m_session(session), m_rejections(rejections)
    {
    }

    // False when a number cell cannot be converted: the operator has been told which cell and
    // FDMDatos keeps what it held. Workbook and staging failures are raised.
    bool CargarProductos(const QString& ruta);

private:
    ImportSession& m_session;
    Rejections& m_rejections;
};
