/*
 * Runs the steps of the products tab by handing each one to a helper built for that single call.
 * What lasts between steps is the session with its staging table FDMDatos, the rejections and the
 * SAT flag. buildStaging gives the table its fields, load fills it from the workbook, verify works
 * on the staged rows and save hands over to ProductSaver. The fields must exist before a load,
 * because the loader takes its text widths from them.
 */
#include "ProductImporter.h"

#include "CatalogueVerifier.h"
#include "ImportSession.h"
#include "ProductLayout.h"
#include "ProductLoader.h"
#include "ProductSaver.h"
#include "ProductTemplate.h"

namespace {

TabTexts productTexts()
{
    TabTexts texts;
    texts.suffix = QString();
    texts.optionName = QStringLiteral("chkValSAT");
    texts.optionCaption = QStringLiteral("Valida Clave SAT");
    texts.loadSuccess = QStringLiteral("Productos cargados exitosamente.");
    texts.loadFailure = QStringLiteral("Ocurrio un error al cargar los productos.");
    texts.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al momento de cargar los productos: %class %message");
    texts.verifySuccess = QStringLiteral("Verificacion terminada");
    // Verificar has no message of its own for an error: the box shows the error's text, as the
    // general error box does, and the log keeps its class.
    texts.verifyErrorLog = QStringLiteral("%message %class");
    texts.verifyErrorText = QStringLiteral("%message");
    texts.saveSuccess = QStringLiteral("Productos guardados exitosamente.");
    texts.saveErrorLog =
        QStringLiteral("Ocurrio un error al momento de guardar los productos: %message %class");
    texts.saveErrorText =
        QStringLiteral("Ocurrio un error al guardar los productos.%message %class");
    texts.saveRefusedText = QStringLiteral(
        "No se guardaron %count productos. Revise la bitacora para mas información.");
    return texts;
}

} // namespace

ProductImporter::ProductImporter(ImportSession& session)
    : Importer(session, TabNames{QStringLiteral("productos"), QStringLiteral("Productos"),
                                 QStringLiteral("tsProductos"), QStringLiteral("DBGProductos"),
                                 QStringLiteral("ERuta")}),
      m_texts(productTexts())
{
}

StagingTable& ProductImporter::staging()
{
    return m_session.FDMDatos;
}

void ProductImporter::buildStaging()
{
    ProductLayout::buildStaging(m_session);
}

QString ProductImporter::writeTemplate()
{
    return ProductTemplate(m_session).CreaPlantillaProductos();
}

// Uses the same session lists as buildStaging, so headers and staging fields agree in number and
// order while those lists stay unchanged: two price lists and one warehouse give 20 + 2 * 2 + 1 =
// 25 columns.
QStringList ProductImporter::templateHeaders() const
{
    return Layout::headers(
        ProductLayout::columns(ProductLayout::priceListNames(m_session), m_session.FDQAlmacenes));
}

bool ProductImporter::validateColumns(const QString& path)
{
    return ProductTemplate(m_session).ValidarColumnasProductos(path);
}

// False means that a cell of a number column did not convert, and the staged rows are then left as
// they were. Dropped rows alone still give true.
bool ProductImporter::load(const QString& path)
{
    return ProductLoader(m_session, m_rejections).CargarProductos(path);
}

// The SAT check runs last, so a row it removes has already had its group, division, brand and
// location looked up.
void ProductImporter::verify()
{
    CatalogueVerifier verifier(m_session, m_rejections);
    verifier.BuscaGrupo();
    verifier.BuscaDivision();
    verifier.BuscaMarca();
    verifier.BuscaUbicacion();
    if (m_validateSatCodes)
        verifier.ValidaClaveSAT();
}

SaveOutcome ProductImporter::save()
{
    return ProductSaver(m_session, m_rejections).BuscaProducto();
}
