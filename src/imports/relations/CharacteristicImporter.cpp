/*
 * Loads, verifies and saves the rows that tie characteristics to product groups, on top of the
 * shared LayoutImporter. Loading drops repeated rows, verification is handed to
 * CharacteristicVerifier, and saving writes pairs of keys into Caracteristicas_Grupo. The steps
 * share the staging table, the rejections and m_verifyCauses, which verification fills by sheet
 * row and saving reads to explain a row it cannot link. Saving creates no group or characteristic,
 * so names the store lacks need a verification first. It works row by row or in batches, and both
 * routes judge a row through the same lambda.
 */
#include "CharacteristicImporter.h"

#include "Bitacora.h"
#include "CatalogueLookups.h"
#include "CharacteristicVerifier.h"
#include "ControlsDisabled.h"
#include "DaIdCaracteristica.h"
#include "GroupKeys.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "SheetLayout.h"
#include "StoreStatement.h"

#include <QHash>
#include <QSet>
#include <optional>

namespace {

const QString kCaracteristicas = QStringLiteral("Caracteristicas");
const QString kSaveModule = QStringLiteral("FUPrincipal");
const QString kSaveProcedure = QStringLiteral("BuscarCaracteristicas");

using namespace CharacteristicFields;

const SheetLayout& layout()
{
    // Built on the first call and then shared, so the returned reference stays valid for later
    // callers. The load finds its cells through columnOf, so it does not depend on the order of
    // the columns here.
    static const SheetLayout characteristics{
        kCaracteristicas,
        QStringLiteral("Plantilla_Caracteristicas.xls"),
        kGrupo,
        {
            identifyingColumn(withNote(
                textColumn("GRUPO", "ESTEREO", "Grupo", QStringLiteral("Grupos"), "Nombre"),
                "Grupo de productos al que aplica la característica. Texto, obligatorio. Elija "
                "uno de la lista o escriba uno nuevo: Verificar lo da de alta.",
                ChoiceSource::Groups, ChoiceRule::OthersAllowed)),
            withNote(
                identifyingColumn(textColumn("CLAVE_CARACTERISTICA", "CDB", "Clave_Caracteristica",
                                             kCaracteristicas, "Clave")),
                "Clave de la característica. Texto, obligatorio."),
            withNote(textColumn("DESCRIPCION", "CARATULA DESMONTABLE", "Descripcion",
                                kCaracteristicas, "Descripcion"),
                     "Descripción de la característica. Texto."),
            withNote(identifyingColumn(
                         textColumn("TIPO_CARACTERISTICA", "AUDIO", "Tipo_Caracteristica",
                                    QStringLiteral("Tipo_Caracteristicas"), "Descripcion")),
                     "Tipo de característica. Texto, obligatorio. Elija uno de la lista o escriba "
                     "uno nuevo: Verificar lo da de alta.",
                     ChoiceSource::CharacteristicTypes, ChoiceRule::OthersAllowed),
        },
        {},
    };
    return characteristics;
}

TabTexts makeTexts()
{
    // The %class, %message and %count marks are stored unfilled; a reworded text that loses one
    // loses that detail.
    TabTexts t;
    t.suffix = QStringLiteral("Caract");
    t.loadSuccess = QStringLiteral("Caracteristicas cargadas exitosamente.");
    t.loadFailure = QStringLiteral("Ocurrio un error al cargar las caracteristicas.");
    t.loadErrorText = QStringLiteral(
        "Ocurrio el siguiente error al momento de cargar las caracteristicas: %class %message");
    t.verifySuccess = QStringLiteral("Validacion de caracteristicas terminada exitosamente.");
    t.verifyErrorLog = QStringLiteral(
        "Ocurrio un error al momento de validar las caracteristicas: %message %class");
    t.verifyErrorText =
        QStringLiteral("Ocurrio un error al momemto de validar las caracteristicas.");
    t.saveSuccess = QStringLiteral("Caracteristicas guardadas exitosamente.");
    t.saveErrorLog = QStringLiteral(
        "Ocurrio un error al momento de guardar las caracteristicas: %message %class");
    t.saveErrorText =
        QStringLiteral("Ocurrio un error al guardar las caracteristicas.%message %class");
    t.saveRefusedText = QStringLiteral(
        "No se guardaron %count caracteristicas. Revise la bitacora para mas información.");
    return t;
}

// Asked only when an insert clashes, to tell a link that already exists from another cause.
const QString kSelectLink = QStringLiteral(
    R"(select first 1 1 from "Caracteristicas_Grupo" cg where cg."Caracteristica" = :pCarac )"
    R"(and cg."Grupo" = :pGrupo)");
const QString kSelectLinks =
    QStringLiteral(R"(select cg."Caracteristica", cg."Grupo" from "Caracteristicas_Grupo" cg)");
const QString kInsertLink = QStringLiteral(
    R"(insert into "Caracteristicas_Grupo" ("Caracteristica", "Grupo") values (:pCarac, :pGrupo))");

quint64 linkKey(int caracteristica, int grupo)
{
    // The characteristic takes the high 32 bits and the group the low ones: 3 and 7 give 3 * 2^32
    // + 7 = 12884901895. Going through quint32 first keeps a negative value from spreading its
    // sign bits over the other half, so two different pairs cannot share a key.
    return (quint64(quint32(caracteristica)) << 32) | quint32(grupo);
}

} // namespace

CharacteristicImporter::CharacteristicImporter(ImportSession& session)
    : LayoutImporter(session, session.FDMCaracteristica, layout(),
                     TabNames{QStringLiteral("caracteristicas"), kCaracteristicas,
                              QStringLiteral("tsCaracteristicas"), QStringLiteral("DBGCaract"),
                              QStringLiteral("ERutaCaract")},
                     makeTexts())
{
}

bool CharacteristicImporter::CargarCaracteristicas(const QString& ruta)
{
    const int clave = layout().columnOf(kClave);
    const int descripcion = layout().columnOf(kDescripcion);
    // The causes are keyed by sheet row, so those of the previous workbook would otherwise be
    // attached to unrelated rows of the new one.
    m_verifyCauses.clear();
    loadWorkbook(ruta, {{QStringList{kGrupo, kClave, kDescripcion, kTipo}},
                        [=](const QStringList& cells) -> QString {
                            // Key CDB with description CARATULA DESMONTABLE is logged as "Se
                            // elimina la caracteristica repetida: CDB CARATULA DESMONTABLE".
                            return QStringLiteral("Se elimina la caracteristica repetida: ") +
                                   cells[clave] + QLatin1Char(' ') + cells[descripcion];
                        },
                        QStringLiteral("CargarCaracteristicas"),
                        {}});
    return true;
}

void CharacteristicImporter::ValidarCaracteristicas()
{
    // The verifier lives for one run, so the catalogues are read again on each verification. It
    // takes m_verifyCauses by reference and replaces the causes of the run before.
    CharacteristicVerifier(m_session.FDCConexion, staging(), m_rejections, m_verifyCauses)
        .ValidarCaracteristicas();
}

SaveOutcome CharacteristicImporter::BuscarCaracteristicas()
{
    StagingTable& staged = staging();
    StoreConnection& connection = m_session.FDCConexion;
    // The grid is quiet while the rows go, and shows them again however the save ends.
    ControlsDisabled quiet(staged);
    StatementCache::Run run(m_statements);
    CatalogueLookups lookups(connection);
    GroupKeys groups(lookups);
    DaIdCaracteristica daIdCaracteristica(connection);
    // Read once: a save after a load without Verificar, or the same rows saved twice, must not
    // write a link the store holds, nor one an earlier row of this save wrote.
    QSet<quint64> links;
    {
        StoreStatement select(connection, kSelectLinks);
        select.exec();
        while (select.next())
            links.insert(linkKey(select.value(0).toInt(), select.value(1).toInt()));
    }

    using ImportStore::RowOutcome;
    auto skip = [&](const QString& text) {
        m_rejections.logCurrent(staged, ImportStep::Guardar, text, kSaveModule, kSaveProcedure);
        return RowOutcome::Refused;
    };
    // A row Verificar could not create a characteristic or group for names that cause.
    auto skipMissing = [&](const QString& text) {
        // A row with no recorded cause yields an empty string here, and the plain text is then
        // logged without the "En Verificar" part.
        const QString cause = m_verifyCauses.value(staged.sourceRow());
        return skip(cause.isEmpty() ? text : text + QStringLiteral(" En Verificar: ") + cause);
    };
    // A row's link as it is judged and written; idGrupo is asked when not given.
    const auto save = [&](std::optional<int> storeGroup, std::optional<bool> storeLinked) {
        const QString clave = staged.text(kClave);
        const QString grupo = staged.text(kGrupo);
        const QString descripcion = staged.text(kDescripcion);
        const int idCaracteristica = daIdCaracteristica(clave);
        // Only the batch route passes a group, 0 when the block found none by that name. A key
        // this run already holds for the name wins over the block's, so rows naming the same group
        // are judged by the same key.
        if (storeGroup && *storeGroup >= 0)
            groups.remember(grupo, groups.knownOr(grupo, *storeGroup));
        const int idGrupo = groups.DaIdGrupo(grupo);
        // The characteristic is tested first, so a row that lacks both is reported for its
        // characteristic only.
        if (idCaracteristica <= 0)
            return skipMissing(QStringLiteral("Se omite la caracteristica ") + clave +
                               QStringLiteral(" del grupo ") + grupo +
                               QStringLiteral(" porque la caracteristica no existe."));
        if (idGrupo <= 0)
            return skipMissing(QStringLiteral("Se omite la caracteristica ") + clave +
                               QStringLiteral(" del grupo ") + grupo +
                               QStringLiteral(" porque el grupo no existe."));
        // A link the store holds is the row itself: it is logged and leaves the table, with
        // nothing of it to give back.
        const auto alreadyLinked = [&] {
            Bitacora(QStringLiteral("Se omite la caracteristica ") + clave +
                         QStringLiteral(" del grupo ") + grupo +
                         QStringLiteral(" porque ya esta ligada al grupo."),
                     kSaveModule, kSaveProcedure);
            return RowOutcome::Dropped;
        };
        const quint64 link = linkKey(idCaracteristica, idGrupo);
        // Rows that differ only in description pass the load's duplicate check but share a link.
        // With characteristic 3 and group 7 staged twice, the first row is saved and adds the
        // pair, and the second stops here.
        if (links.contains(link))
            return alreadyLinked();

        // The block leaves FOUND at 0 also when a key is missing and nothing was written, which is
        // why both key checks have to come before this branch.
        if (storeLinked) {
            // Written (or found linked) by the batch, as the insert below would have.
            links.insert(link);
            // remove returns how many entries it took out, so the rejection is withdrawn only for
            // a row that had a cause.
            if (m_verifyCauses.remove(staged.sourceRow()) > 0)
                m_rejections.forget(ImportStep::Verificar, {staged.sourceRow()});
            // The pair was not in links, yet the block found it: it was linked after links was
            // read. This save did not write it, so it is not journaled.
            if (*storeLinked)
                return alreadyLinked();
            // The block linked the group it found.
            connection.journal().inserted(
                "Caracteristicas_Grupo",
                {{"Caracteristica", idCaracteristica}, {"Grupo", storeGroup.value_or(idGrupo)}});
            return RowOutcome::Saved;
        }
        // This reference is used again for refusalText after the clash handler has fetched a
        // second statement, so the cache must keep it valid across calls to get.
        StoreStatement& insert = m_statements.get(kInsertLink);
        insert.bind(QStringLiteral(":pCarac"), idCaracteristica)
            .bind(QStringLiteral(":pGrupo"), idGrupo);
        // The link's key is the pair: a clash means another import linked it meanwhile.
        bool linkedMeanwhile = false;
        const bool saved = insert.execCommitted(
            [&descripcion](const StoreError& e) -> QString {
                return QStringLiteral("Error al insertar la caracteristica por grupo: ") +
                       descripcion + QStringLiteral(". ERROR: ") + e.className() +
                       QStringLiteral("--") + e.message();
            },
            kSaveModule, kSaveProcedure,
            [&] {
                // Settled makes execCommitted report success although nothing was inserted;
                // linkedMeanwhile keeps that case apart below. A clash without such a link has
                // another cause and is refused.
                linkedMeanwhile = m_statements.get(kSelectLink)
                                      .bind(QStringLiteral(":pCarac"), idCaracteristica)
                                      .bind(QStringLiteral(":pGrupo"), idGrupo)
                                      .exists();
                return linkedMeanwhile ? StoreStatement::Clash::Settled
                                       : StoreStatement::Clash::Refuse;
            });
        // A refused pair is not added to links, so a later row with the same pair gets its own
        // attempt.
        if (!saved) {
            m_rejections.addCurrent(staged, ImportStep::Guardar, insert.refusalText());
            return RowOutcome::Refused;
        }
        // Added after a settled clash too, so a later row with this pair is dropped without
        // another statement.
        links.insert(link);
        if (!linkedMeanwhile)
            connection.journal().inserted(
                "Caracteristicas_Grupo",
                {{"Caracteristica", idCaracteristica}, {"Grupo", idGrupo}});
        // Linked after all (another program made what Verificar could not): no longer rejected.
        if (m_verifyCauses.remove(staged.sourceRow()) > 0)
            m_rejections.forget(ImportStep::Verificar, {staged.sourceRow()});
        return linkedMeanwhile ? alreadyLinked() : RowOutcome::Saved;
    };
    // With neither value given, save looks the group up and runs the insert itself.
    const auto alone = [&] { return save(std::nullopt, std::nullopt); };
    if (!connection.recordBatches())
        return SaveOutcome{ImportStore::saveStagedRows(connection, staged, alone)};

    // Across a network each statement costs a round trip: the links go many to a statement,
    // the store finds each group by name as the look-up here finds it, and the rows are then
    // told apart in order as the statement-by-statement save tells them.
    RecordBatch::Shape shape;
    // The order is a contract: values must supply the characteristic and then the group, and taken
    // reads G as column 0 and FOUND as column 1.
    shape.inputs = {{QStringLiteral("CARAC"), QStringLiteral("INTEGER")},
                    {QStringLiteral("GRUPO"), RecordBatch::columnType("Grupos", "Nombre")}};
    shape.outputs = {{QStringLiteral("G"), QStringLiteral("INTEGER")},
                     {QStringLiteral("FOUND"), QStringLiteral("SMALLINT")}};
    // Both outputs are set before the test, so a record that writes nothing still reports definite
    // values. For characteristic 3 and a name stored as group 7, G is 7 and FOUND is 1 if the link
    // exists, or 0 once it has been inserted. A characteristic key of 0 or an unknown group name
    // skips the insert.
    shape.body = QStringLiteral(R"({FOUND} = 0;
{G} = COALESCE((SELECT FIRST 1 a."Grupo" FROM "Grupos" a WHERE a."Nombre" = :{GRUPO}), 0);
IF ({CARAC} > 0 AND {G} > 0) THEN BEGIN
  IF (EXISTS(SELECT 1 FROM "Caracteristicas_Grupo" cg WHERE cg."Caracteristica" = :{CARAC}
      AND cg."Grupo" = :{G})) THEN {FOUND} = 1;
  ELSE INSERT INTO "Caracteristicas_Grupo" ("Caracteristica", "Grupo") VALUES (:{CARAC}, :{G});
END
)");
    RecordBatch batch(connection, shape);
    const auto values = [&] {
        // The characteristic key is resolved here, while the group goes as its name for the block
        // to find.
        return QList<QVariant>{daIdCaracteristica(staged.text(kClave)), staged.text(kGrupo)};
    };
    const auto taken = [&](int k) {
        // The block has already done its work for record k, so passing both outputs makes save
        // record the result instead of inserting again.
        return save(batch.output(k, 0).toInt(), batch.output(k, 1).toInt() == 1);
    };
    const ImportStore::BatchedRows batched{batch, values, taken, {}};
    // batch, values and taken are locals used during this call, and alone goes along for rows that
    // have to be saved singly.
    const int notSaved = ImportStore::saveStagedRows(connection, staged, alone, &batched);
    return SaveOutcome{notSaved};
}
