/*
 * Builds the products template from the fixed columns plus those of the active price lists and
 * warehouses, and checks a chosen workbook by its width alone. The template queries the store on
 * each call, whereas the check adds up counts the session already holds and runs no query.
 */
#include "ProductTemplate.h"

#include "ImportSession.h"
#include "ProductLayout.h"
#include "StoreStatement.h"
#include "TemplateChoices.h"

QString ProductTemplate::CreaPlantillaProductos()
{
    // Read live, not from start-up: a list activated meanwhile shows in the next template.
    QStringList priceLists;
    StoreStatement prices(m_session.FDCConexion,
                          QStringLiteral("select a.\"Precio\", a.\"Nombre\" from \"Precios\" a "
                                         "where a.\"Status\" = 1"));
    prices.exec();
    while (prices.next())
        priceLists.append(prices.text(1));

    QStringList warehouses;
    StoreStatement stores(m_session.FDCConexion,
                          QStringLiteral("select a.\"Nombre\" from \"almacenes\" a "
                                         "where a.\"Status\" = 1"));
    stores.exec();
    while (stores.next())
        warehouses.append(stores.text(0));

    const ColumnLayout layout = ProductLayout::columns(priceLists, warehouses);
    TemplateChoices choices(m_session);
    return Layout::writeTemplate(QStringLiteral("Plantilla_Productos.xls"),
                                 QStringLiteral("Productos"), layout, {}, &choices);
}

bool ProductTemplate::ValidarColumnasProductos(const QString& ruta)
{
    // Headings are not compared. With 3 counted for price lists and 2 for warehouses, the last
    // used column has to be FixedCount + 5.
    return Layout::lastColumnIs(ruta, m_session.NumPrecios + m_session.NumAlmacenes +
                                          ProductLayout::FixedCount);
}
