/*
 * Connects the costs tab to the classes that do its work. Export, load and save each create a
 * short-lived helper on the same session, so what passes from load to save lives in the session's
 * staging table and in the importer's rejections, not in the helpers. Column count and staging
 * fields both come from the cost layout.
 */
#include "CostImporter.h"

#include "ColumnLayout.h"
#include "CostExporter.h"
#include "CostLayout.h"
#include "CostLoader.h"
#include "CostSaver.h"
#include "ImportSession.h"

namespace {

TabTexts costTexts()
{
    TabTexts t;
    t.suffix = QStringLiteral("Costo");
    t.loadSuccess = QStringLiteral("Productos cargados exitosamente.");
    t.loadFailure = QStringLiteral("Ocurrio un error al cargar los productos.");
    t.loadErrorText = QStringLiteral("Ocurrio el siguiente error al momento de cargar la "
                                     "actualizacion de costos: %class %message");
    // The tab has no check step, so neither a load nor a save may enable one.
    t.loadEnablesVerify = false;
    t.saveSuccess = QStringLiteral("Costos actualizados.");
    t.saveErrorLog =
        QStringLiteral("Ocurrio un error al momento de actualizar los costos: %message %class");
    t.saveErrorText = QStringLiteral("Ocurrio un error al momento de actualizar los costos");
    t.saveEnablesVerify = false;
    t.saveRefusedText =
        QStringLiteral("Se omitieron %count productos. Revise la bitacora para mas información.");
    return t;
}

} // namespace

CostImporter::CostImporter(ImportSession& session)
    : Importer(session, TabNames{QStringLiteral("costos"), QStringLiteral("Actualiza Costos"),
                                 QStringLiteral("tsCostos"), QStringLiteral("DBGCosto"),
                                 QStringLiteral("ERutaCosto")}),
      m_texts(costTexts())
{
}

StagingTable& CostImporter::staging()
{
    return m_session.FDMActuCosto;
}

void CostImporter::buildStaging()
{
    CostLayout::buildStaging(m_session);
}

QString CostImporter::CrearPlantillaCostos()
{
    return CostExporter(m_session).CrearPlantillaCostos();
}

bool CostImporter::ValidarColumnasCostos(const QString& ruta)
{
    // The expected width follows the price lists: with three lists the last column must be the
    // tenth, 7 + 3.
    return Layout::lastColumnIs(ruta, CostLayout::columnCount(m_session));
}

bool CostImporter::CargarCostos(const QString& ruta)
{
    return CostLoader(m_session, m_rejections).CargarCostos(ruta);
}

SaveOutcome CostImporter::ActualizaCostos()
{
    // Uses the same rejections object that the loader was given.
    return CostSaver(m_session, m_rejections).ActualizaCostos();
}

double CostImporter::CalculaUtilidad(double Costo, double precio, double ieps, int iva) const
{
    // The margin type comes from the session, so the same figures can give another factor under
    // another store setting.
    return CostSaver::CalculaUtilidad(Costo, precio, ieps, iva, m_session.iTipoMargen);
}
