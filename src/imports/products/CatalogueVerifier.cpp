#include "CatalogueVerifier.h"

#include "Bitacora.h"
#include "CatalogueLookups.h"
#include "ControlsDisabled.h"
#include "ErrorWording.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "Messages.h"
#include "ProductLayout.h"
#include "RecordGroups.h"
#include "Rejections.h"
#include "StoreStatement.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

const QString nombre = QStringLiteral("Nombre");

QString insertFailure(const char* prefix, const StoreError& error)
{
    return QString::fromLatin1(prefix) + error.message() + QLatin1Char(' ') + error.className();
}

} // namespace

void CatalogueVerifier::collectNames(StagingTable& names, int field)
{
    StagingTable& staged = m_session.FDMDatos;
    names.emptyDataSet();
    for (staged.first(); !staged.eof(); staged.next()) {
        const QString name = staged.text(field);
        if (!name.isEmpty() && !names.contains(nombre, name)) {
            names.append();
            names.setText(0, name);
            names.post();
        }
    }
}

void CatalogueVerifier::dropExisting(StagingTable& names, const QString& sql, int column,
                                     int* highestKey)
{
    StoreStatement existing(m_session.FDCConexion, sql);
    existing.exec();
    while (existing.next()) {
        if (highestKey)
            *highestKey = existing.value(0).toInt(); // ordered by key: the last is the highest
        if (names.locate(nombre, existing.text(column)))
            names.deleteRow();
    }
}

void CatalogueVerifier::BuscaGrupo()
{
    StagingTable& names = m_session.FDMGrupo;
    collectNames(names, ProductLayout::Grupo);
    int highestKey = 0;
    dropExisting(names,
                 QStringLiteral("select a.\"Grupo\", a.\"Nombre\" from \"Grupos\" a "
                                "order by a.\"Grupo\""),
                 1, &highestKey);

    CatalogueLookups lookups(m_session.FDCConexion);
    // Each created group is a record of its own.
    ProgressScope progress(names.rowCount());
    RecordGroups groups(m_session.FDCConexion);
    for (names.first(); !names.eof() && !groups.stopRequested(); names.next()) {
        progress.step();
        const QString name = names.text(0);
        // Another import may have created it since the names were read.
        if (lookups.DaIdGrupo(name) > 0) {
            groups.endRecord();
            continue;
        }
        // Counted before the insert: a refused group uses up its number.
        ++highestKey;
        const int created = lookups.CreaGrupo(
            highestKey, name,
            [](const StoreError& e) {
                return insertFailure("Ocurrio un error al guardar el grupo ", e);
            },
            QStringLiteral("BuscaGrupo"));
        highestKey = std::max(highestKey, created);
        groups.endRecord();
    }
    groups.finish();
}

void CatalogueVerifier::BuscaDivision()
{
    StagingTable& names = m_session.FDMDivision;
    collectNames(names, ProductLayout::Division);
    dropExisting(names, QStringLiteral("select a.\"Nombre\" from \"Divisiones\" a"), 0, nullptr);

    StoreStatement insert(m_session.FDCConexion,
                          QStringLiteral("insert into \"Divisiones\" (\"Nombre\", \"Status\") "
                                         "values (:pNombre, 1)"));
    StoreStatement find(m_session.FDCConexion,
                        QStringLiteral("select a.\"Division\" from \"Divisiones\" a "
                                       "where a.\"Nombre\" = :pNombre"));
    ProgressScope progress(names.rowCount());
    RecordGroups groups(m_session.FDCConexion);
    for (names.first(); !names.eof() && !groups.stopRequested(); names.next()) {
        progress.step();
        // Another import may have created it since the names were read.
        if (find.bind(QStringLiteral(":pNombre"), names.text(0)).exists()) {
            groups.endRecord();
            continue;
        }
        insert.bind(QStringLiteral(":pNombre"), names.text(0));
        if (insert.execCommitted(
                [](const StoreError& e) {
                    return insertFailure("Ocurrio un error al guardar la division ", e);
                },
                QStringLiteral("Trevasol"), QStringLiteral("BuscaDivision")))
            m_session.FDCConexion.journal().inserted("Divisiones", {{"Nombre", names.text(0)}});
        groups.endRecord();
    }
    groups.finish();
}

void CatalogueVerifier::BuscaMarca()
{
    StagingTable& names = m_session.FDMMarca;
    collectNames(names, ProductLayout::Marca);
    dropExisting(names, QStringLiteral("select a.\"Marca\" from \"Marcas\" a"), 0, nullptr);

    StoreStatement insert(m_session.FDCConexion,
                          QStringLiteral("insert into \"Marcas\" (\"Posicion\", \"Marca\") "
                                         "values (1, :pMarca)"));
    StoreStatement find(m_session.FDCConexion,
                        QStringLiteral("select a.\"Marca\" from \"Marcas\" a "
                                       "where a.\"Marca\" = :pMarca"));
    ProgressScope progress(names.rowCount());
    RecordGroups groups(m_session.FDCConexion);
    for (names.first(); !names.eof() && !groups.stopRequested(); names.next()) {
        progress.step();
        if (find.bind(QStringLiteral(":pMarca"), names.text(0)).exists()) {
            groups.endRecord();
            continue;
        }
        insert.bind(QStringLiteral(":pMarca"), names.text(0));
        if (insert.execCommitted(
                [](const StoreError& e) {
                    return insertFailure("Ocurrio un error al guardar la marca ", e);
                },
                QStringLiteral("Trevasol"), QStringLiteral("BuscaMarca")))
            m_session.FDCConexion.journal().inserted("Marcas", {{"Marca", names.text(0)}});
        groups.endRecord();
    }
    groups.finish();
}

void CatalogueVerifier::BuscaUbicacion()
{
    StagingTable& staged = m_session.FDMDatos;
    StoreStatement find(m_session.FDCConexion,
                        QStringLiteral("select a.\"Ubicacion\" from \"Ubicaciones\" a "
                                       "where a.\"Ubicacion\" = :pNombre"));
    StoreStatement insert(m_session.FDCConexion,
                          QStringLiteral("insert into \"Ubicaciones\" (\"Descripcion\", "
                                         "\"Ubicacion\") values (:pUbic, :pUbic)"));
    // A location found or created once exists for the rest of the pass.
    QSet<QString> known;

    ControlsDisabled controlsOff(staged);
    // Each created location is a record of its own.
    ProgressScope progress(staged.rowCount());
    RecordGroups groups(m_session.FDCConexion);
    for (staged.first(); !staged.eof() && !groups.stopRequested(); staged.next()) {
        progress.step();
        processPendingEvents();
        if (staged.eof())
            break;
        const QString location = staged.text(ProductLayout::Ubicacion);
        if (location.isEmpty() || known.contains(location))
            continue;
        if (find.bind(QStringLiteral(":pNombre"), location).exists()) {
            known.insert(location);
            groups.endRecord(); // a look-up alone still lets the group end on time
            continue;
        }
        QString failure;
        insert.bind(QStringLiteral(":pUbic"), location);
        const bool saved = insert.execCommitted(
            [&](const StoreError& e) -> QString {
                const QString prefix =
                    QStringLiteral("Ocurrio un error al guardar la ubicacion ") + location;
                // The box says it in Spanish; the log keeps the class and the engine's text.
                failure = prefix + QStringLiteral(" -- ") + operatorText(e);
                return prefix + QLatin1Char(' ') + e.className() + QStringLiteral(" -- ") +
                       e.message();
            },
            QStringLiteral("FUPrincipal"), QStringLiteral("BuscarUbicacion"));
        if (saved)
            m_session.FDCConexion.journal().inserted("Ubicaciones", {{"Ubicacion", location}});
        groups.endRecord();
        if (saved)
            known.insert(location);
        else
            MSG_Simple(failure, 1);
    }
    groups.finish();
    staged.first();
}

void CatalogueVerifier::ValidaClaveSAT()
{
    StagingTable& staged = m_session.FDMDatos;
    CatalogueLookups lookups(m_session.FDCConexion);
    QHash<QString, bool> answers; // by code: the catalogue does not change during the pass

    ControlsDisabled controlsOff(staged);
    // Rows before a removed one were found valid and stay so; walking on from the removed row
    // gives the rows and log lines of starting over, without the rescans.
    staged.first();
    ProgressScope progress(staged.rowCount());
    while (!staged.eof()) {
        progress.step();
        const QString code = staged.text(ProductLayout::ClaveSAT);
        auto answer = answers.constFind(code);
        if (answer == answers.cend())
            answer = answers.insert(code, lookups.BuscaClaveSATProd(code));
        if (*answer) {
            staged.next();
            continue;
        }
        m_rejections.logCurrent(
            staged, ImportStep::Verificar,
            QStringLiteral("Se elimina el producto por que la clave del SAT es incorrecta: ") +
                staged.text(ProductLayout::Descripcion),
            QStringLiteral("Trevasol"), QStringLiteral("ValidaClaveSAT"));
        staged.deleteRow();
    }
    staged.first();
}
