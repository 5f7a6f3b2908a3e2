/*
 * Brings the catalogue tables in line with the staged products and removes products with an
 * unknown SAT code. For groups, divisions and brands, collectNames gathers the distinct names,
 * dropExisting strikes out the stored ones, and the rest are created. Locations are created while
 * walking the staged rows, with a set of known ones in place of a names table. Creation goes one
 * record at a time through a local function called alone, or through a RecordBatch where the
 * connection works with batches; the look-up and insert of both ways must stay equal. RecordGroups
 * is told as records end, and finish comes after the last one.
 */
#include "CatalogueVerifier.h"

#include "Bitacora.h"
#include "CatalogueLookups.h"
#include "ControlsDisabled.h"
#include "ErrorWording.h"
#include "ImportJournal.h"
#include "ImportSession.h"
#include "ImportStore.h"
#include "Messages.h"
#include "ProductLayout.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "Rejections.h"
#include "StoreStatement.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace {

const QString nombre = QStringLiteral("Nombre");

QString insertFailure(const char* prefix, const StoreError& error)
{
    // The prefix is read as Latin-1, so a plain literal with accented letters from a UTF-8 source
    // would come out garbled.
    return QString::fromLatin1(prefix) + error.message() + QLatin1Char(' ') + error.className();
}

} // namespace

void CatalogueVerifier::collectNames(StagingTable& names, int field)
{
    StagingTable& staged = m_session.FDMDatos;
    // Emptied first, so names left by an earlier verification do not mix with those of the present
    // rows.
    names.emptyDataSet();
    for (staged.first(); !staged.eof(); staged.next()) {
        const QString name = staged.text(field);
        // An empty cell asks for no catalogue entry, and a name already gathered is passed over:
        // the cells A, B, A and an empty one leave A and B.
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
    // Reads the whole catalogue once, so what stays in names is what the store lacked at that
    // moment. The column argument says where the query returns the name.
    StoreStatement existing(m_session.FDCConexion, sql);
    existing.exec();
    while (existing.next()) {
        // Each row overwrites the value before it, so a caller that passes highestKey must supply
        // a query with the key in column 0, sorted upwards. With no rows the caller's starting
        // value stays.
        if (highestKey)
            *highestKey = existing.value(0).toInt(); // ordered by key: the last is the highest
        // locate makes the matching row current and deleteRow removes the current row. One removal
        // per stored name is enough because collectNames left no duplicates.
        if (names.locate(nombre, existing.text(column)))
            names.deleteRow();
    }
}

void CatalogueVerifier::BuscaGrupo()
{
    StagingTable& names = m_session.FDMGrupo;
    collectNames(names, ProductLayout::Grupo);
    // Stays 0 when the table has no groups, so the first one created gets key 1.
    int highestKey = 0;
    dropExisting(names,
                 QStringLiteral("select a.\"Grupo\", a.\"Nombre\" from \"Grupos\" a "
                                "order by a.\"Grupo\""),
                 1, &highestKey);

    CatalogueLookups lookups(m_session.FDCConexion);
    // Each created group is a record of its own.
    RecordGroups groups(m_session.FDCConexion);
    const auto alone = [&](const QString& name) {
        // Another import may have created it since the names were read.
        if (lookups.DaIdGrupo(name) > 0) {
            groups.endRecord();
            return;
        }
        // Counted before the insert: a refused group uses up its number.
        ++highestKey;
        const int created = lookups.CreaGrupo(
            highestKey, name,
            [](const StoreError& e) {
                return insertFailure("Ocurrio un error al guardar el grupo ", e);
            },
            QStringLiteral("BuscaGrupo"));
        // CreaGrupo returns a higher key after a clash and 0 on refusal, and the larger value is
        // right for both. With the count at 8, a returned 11 moves it to 11, while a returned 0
        // leaves it at 8 and the next name tries 9.
        highestKey = std::max(highestKey, created);
        groups.endRecord();
    };
    std::optional<RecordBatch> batch;
    if (m_session.FDCConexion.recordBatches()) {
        // The keys go on from the highest one known when the batch was filled, counted in the
        // block as they are here; a refused group uses up its number there too.
        RecordBatch::Shape shape;
        shape.shared = {{QStringLiteral("FECHA"), QStringLiteral("DATE")}};
        shape.inputs = {{QStringLiteral("NOMBRE"), RecordBatch::columnType("Grupos", "Nombre")},
                        {QStringLiteral("BASE"), QStringLiteral("INTEGER")}};
        shape.outputs = {{QStringLiteral("CLAVE"), QStringLiteral("INTEGER")}};
        shape.locals = QStringLiteral("DECLARE K INTEGER;");
        // K belongs to the whole block and starts as NULL, so only the first record that inserts
        // takes its BASE; later ones count on from K. With BASE 7 and the names A, B and C, where
        // B is already stored, A gets 8, B answers 0 and C gets 9.
        shape.body = QStringLiteral(
            "{CLAVE} = 0;\n"
            "IF (COALESCE((SELECT FIRST 1 a.\"Grupo\" FROM \"Grupos\" a WHERE a.\"Nombre\" = "
            ":{NOMBRE}), 0) <= 0) THEN BEGIN\n"
            "IF (K IS NULL) THEN K = :{BASE};\n"
            "K = K + 1;\n"
            "{CLAVE} = K;\n"
            "INSERT INTO \"Grupos\" (\"Grupo\", \"Nombre\", \"Status\", \"Comision\", "
            "\"FechaUltimaModificacion\", \"FechaAlta\", \"Familia\") VALUES (:K, :{NOMBRE}, 1, "
            "0, :{FECHA}, :{FECHA}, 1);\n"
            "END\n");
        batch.emplace(m_session.FDCConexion, shape);
        // The date is this computer's, as in CreaGrupo, and is set once for the pass instead of
        // travelling with each name.
        batch->setShared({QDate::currentDate()});
    }
    // The batch pointer is null when batches are off, which leaves alone as the only way to create
    // a name.
    ImportStore::saveNames(
        names, groups, batch ? &*batch : nullptr,
        [&](const QString& name) {
            // highestKey is captured by reference, so a name added after earlier answers were
            // handled carries the raised count as its BASE.
            return QList<QVariant>{name, highestKey};
        },
        alone,
        [&](int k, const QString&) {
            // A 0 means the group was already stored: the count stays as it is and nothing is
            // journalled. Any other answer is the key just inserted, and the count must reach it
            // before further names are numbered.
            const int created = batch->output(k, 0).toInt();
            highestKey = std::max(highestKey, created);
            if (created > 0)
                m_session.FDCConexion.journal().inserted("Grupos", {{"Grupo", created}});
            groups.endRecord();
        });
    groups.finish();
}

void CatalogueVerifier::BuscaDivision()
{
    StagingTable& names = m_session.FDMDivision;
    collectNames(names, ProductLayout::Division);
    // No highest key is asked for: the insert below gives only name and status and leaves the key
    // to the database.
    dropExisting(names, QStringLiteral("select a.\"Nombre\" from \"Divisiones\" a"), 0, nullptr);

    StoreStatement insert(m_session.FDCConexion,
                          QStringLiteral("insert into \"Divisiones\" (\"Nombre\", \"Status\") "
                                         "values (:pNombre, 1)"));
    StoreStatement find(m_session.FDCConexion,
                        QStringLiteral("select a.\"Division\" from \"Divisiones\" a "
                                       "where a.\"Nombre\" = :pNombre"));
    RecordGroups groups(m_session.FDCConexion);
    const auto alone = [&](const QString& name) {
        // Another import may have created it since the names were read.
        if (!find.bind(QStringLiteral(":pNombre"), name).exists()) {
            insert.bind(QStringLiteral(":pNombre"), name);
            // A refused division is logged and gets no journal entry, and the pass goes on with
            // the next name.
            if (insert.execCommitted(
                    [](const StoreError& e) {
                        return insertFailure("Ocurrio un error al guardar la division ", e);
                    },
                    QStringLiteral("Trevasol"), QStringLiteral("BuscaDivision")))
                m_session.FDCConexion.journal().inserted("Divisiones", {{"Nombre", name}});
        }
        // Reached whether the division was found, created or refused, so the group counts names
        // handled, not rows inserted.
        groups.endRecord();
    };
    std::optional<RecordBatch> batch;
    if (m_session.FDCConexion.recordBatches())
        batch.emplace(m_session.FDCConexion,
                      ImportStore::nameShape(
                          RecordBatch::columnType("Divisiones", "Nombre"),
                          QStringLiteral("SELECT 1 FROM \"Divisiones\" a WHERE a.\"Nombre\" "
                                         "= :{NOMBRE}"),
                          QStringLiteral("INSERT INTO \"Divisiones\" (\"Nombre\", "
                                         "\"Status\") VALUES (:{NOMBRE}, 1)")));
    ImportStore::saveNames(
        names, groups, batch ? &*batch : nullptr,
        [](const QString& name) { return QList<QVariant>{name}; }, alone,
        [&](int k, const QString& name) {
            // Output 0 carries the result of the SELECT 1 probe. At 0 the division was missing and
            // this block inserted it; otherwise it was stored already and must not be journalled
            // as this import's work.
            if (batch->output(k, 0).toInt() == 0)
                m_session.FDCConexion.journal().inserted("Divisiones", {{"Nombre", name}});
            groups.endRecord();
        });
    groups.finish();
}

void CatalogueVerifier::BuscaMarca()
{
    StagingTable& names = m_session.FDMMarca;
    collectNames(names, ProductLayout::Marca);
    // The brand's name is the only column read and the one later look-ups compare, so there is no
    // key to track.
    dropExisting(names, QStringLiteral("select a.\"Marca\" from \"Marcas\" a"), 0, nullptr);

    StoreStatement insert(m_session.FDCConexion,
                          QStringLiteral("insert into \"Marcas\" (\"Posicion\", \"Marca\") "
                                         "values (1, :pMarca)"));
    StoreStatement find(m_session.FDCConexion,
                        QStringLiteral("select a.\"Marca\" from \"Marcas\" a "
                                       "where a.\"Marca\" = :pMarca"));
    RecordGroups groups(m_session.FDCConexion);
    const auto alone = [&](const QString& name) {
        // The stored brands were read before this point, so another program may have added this
        // one since; the second look avoids inserting it twice.
        if (!find.bind(QStringLiteral(":pMarca"), name).exists()) {
            insert.bind(QStringLiteral(":pMarca"), name);
            if (insert.execCommitted(
                    [](const StoreError& e) {
                        return insertFailure("Ocurrio un error al guardar la marca ", e);
                    },
                    QStringLiteral("Trevasol"), QStringLiteral("BuscaMarca")))
                m_session.FDCConexion.journal().inserted("Marcas", {{"Marca", name}});
        }
        groups.endRecord();
    };
    std::optional<RecordBatch> batch;
    if (m_session.FDCConexion.recordBatches())
        batch.emplace(m_session.FDCConexion,
                      ImportStore::nameShape(
                          RecordBatch::columnType("Marcas", "Marca"),
                          QStringLiteral("SELECT 1 FROM \"Marcas\" a WHERE a.\"Marca\" = "
                                         ":{NOMBRE}"),
                          QStringLiteral("INSERT INTO \"Marcas\" (\"Posicion\", \"Marca\") "
                                         "VALUES (1, :{NOMBRE})")));
    // Works as for divisions: alone ends its own record, and the last function ends the record of
    // a name the batch carried.
    ImportStore::saveNames(
        names, groups, batch ? &*batch : nullptr,
        [](const QString& name) { return QList<QVariant>{name}; }, alone,
        [&](int k, const QString& name) {
            if (batch->output(k, 0).toInt() == 0)
                m_session.FDCConexion.journal().inserted("Marcas", {{"Marca", name}});
            groups.endRecord();
        });
    groups.finish();
}

void CatalogueVerifier::BuscaUbicacion()
{
    StagingTable& staged = m_session.FDMDatos;
    StoreStatement find(m_session.FDCConexion,
                        QStringLiteral("select a.\"Ubicacion\" from \"Ubicaciones\" a "
                                       "where a.\"Ubicacion\" = :pNombre"));
    // The single parameter appears twice, so one bind fills both the description and the location
    // with the same text.
    StoreStatement insert(m_session.FDCConexion,
                          QStringLiteral("insert into \"Ubicaciones\" (\"Descripcion\", "
                                         "\"Ubicacion\") values (:pUbic, :pUbic)"));
    // A location found or created once exists for the rest of the pass.
    QSet<QString> known;

    ControlsDisabled controlsOff(staged);
    // Each created location is a record of its own.
    ProgressScope progress(staged.rowCount());
    RecordGroups groups(m_session.FDCConexion);
    const auto alone = [&](const QString& location) {
        if (find.bind(QStringLiteral(":pNombre"), location).exists()) {
            known.insert(location);
            groups.endRecord(); // a look-up alone still lets the group end on time
            return;
        }
        // Filled by the error function below, which runs only if the store refuses the insert; the
        // box further down depends on it.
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
        // The record is ended before the box appears, so the pass does not wait for the operator
        // in the middle of one. A refused location stays out of known.
        groups.endRecord();
        if (saved)
            known.insert(location);
        else
            MSG_Simple(failure, 1);
    };

    // A location not yet known goes to the batch at each of its rows, as it is tried at each
    // here: one the store refuses is tried (and its box shown) again at its next row.
    std::optional<RecordBatch> batch;
    if (m_session.FDCConexion.recordBatches())
        batch.emplace(
            m_session.FDCConexion,
            ImportStore::nameShape(RecordBatch::columnType("Ubicaciones", "Ubicacion"),
                                   QStringLiteral("SELECT 1 FROM \"Ubicaciones\" a WHERE "
                                                  "a.\"Ubicacion\" = :{NOMBRE}"),
                                   QStringLiteral("INSERT INTO \"Ubicaciones\" (\"Descripcion\", "
                                                  "\"Ubicacion\") VALUES (:{NOMBRE}, :{NOMBRE})")));
    std::vector<QString> pending;
    const auto send = [&] {
        // Without a batch nothing is ever queued, since the row loop calls alone directly; the
        // final call of send then ends here.
        if (!batch)
            return;
        ImportStore::sendNames(*batch, groups, pending, [&](int k, const QString& location) {
            // A location becomes known only when its answer arrives, so it can stand twice in one
            // batch. Two rows with X queue two records: the first answer puts X in known and the
            // second is passed over here.
            if (known.contains(location))
                return;
            // A record the batch did not take is handled singly. The return matters, because alone
            // has already ended the record and the lines below would end it again.
            if (!batch->taken(k)) {
                alone(location);
                return;
            }
            known.insert(location);
            if (batch->output(k, 0).toInt() == 0)
                m_session.FDCConexion.journal().inserted("Ubicaciones", {{"Ubicacion", location}});
            groups.endRecord();
        });
    };
    for (staged.first(); !staged.eof() && !groups.stopRequested(); staged.next()) {
        progress.step();
        processPendingEvents();
        // Handling events can run other code that touches the staging table, so the end is tested
        // again before a row is read.
        if (staged.eof())
            break;
        const QString location = staged.text(ProductLayout::Ubicacion);
        if (location.isEmpty() || known.contains(location))
            continue;
        if (!batch) {
            alone(location);
            continue;
        }
        pending.push_back(location);
        batch->add({location});
        // Sends when the batch is full or holds as many records as the group has left, whichever
        // comes first. With room for 50 and 12 records left, it sends 12, so that a statement does
        // not run past the end of its group.
        if (int(pending.size()) >= std::min(batch->capacity(), groups.recordsLeft()))
            send();
    }
    // The last locations seldom fill a batch exactly, so the remainder is still waiting when the
    // loop ends.
    send();
    groups.finish();
    staged.first();
}

void CatalogueVerifier::ValidaClaveSAT()
{
    StagingTable& staged = m_session.FDMDatos;
    CatalogueLookups lookups(m_session.FDCConexion);
    QHash<QString, bool> answers; // by code: the catalogue does not change during the pass
    // Answers in advance what the batch can carry. With batches off the table starts empty, and
    // the loop asks for each code at the first row that has it.
    if (m_session.FDCConexion.recordBatches())
        answerSatCodes(answers);

    ControlsDisabled controlsOff(staged);
    // Rows before a removed one were found valid and stay so; walking on from the removed row
    // gives the rows and log lines of starting over, without the rescans.
    staged.first();
    ProgressScope progress(staged.rowCount());
    // Each turn either moves to the next row or deletes the current one, so the turns add up to
    // the row count given to the progress display.
    while (!staged.eof()) {
        progress.step();
        const QString code = staged.text(ProductLayout::ClaveSAT);
        // The staged text is the key, blanks included, although the look-up trims it. A code with
        // a trailing blank and the same code without one are two entries with the same answer.
        auto answer = answers.constFind(code);
        if (answer == answers.cend())
            answer = answers.insert(code, lookups.BuscaClaveSATProd(code));
        if (*answer) {
            staged.next();
            continue;
        }
        // Logged before the deletion, because both the log entry and the description come from the
        // current row.
        m_rejections.logCurrent(
            staged, ImportStep::Verificar,
            QStringLiteral("Se elimina el producto por que la clave del SAT es incorrecta: ") +
                staged.text(ProductLayout::Descripcion),
            QStringLiteral("Trevasol"), QStringLiteral("ValidaClaveSAT"));
        // No call of next follows, as the row after the deleted one is now current. With rows 1, 2
        // and 3, deleting 2 leaves the loop on 3, and moving on would leave 3 unchecked.
        staged.deleteRow();
    }
    staged.first();
}

void CatalogueVerifier::answerSatCodes(QHash<QString, bool>& answers)
{
    // Every code of the pass asked many to a statement; a code the batch cannot carry is asked
    // alone as the pass goes.
    RecordBatch::Shape shape;
    shape.inputs = {{QStringLiteral("CLAVE"), RecordBatch::columnType("ProductosSAT", "ClaveSAT")}};
    shape.outputs = {{QStringLiteral("HAY"), QStringLiteral("SMALLINT")}};
    // COALESCE turns both a missing code and a NULL ID into 0, so HAY becomes 1 only for an ID
    // above 0, the same test as in BuscaClaveSATProd.
    shape.body = QStringLiteral(
        "{HAY} = 0;\n"
        "IF (COALESCE((SELECT FIRST 1 a.\"ID\" FROM \"ProductosSAT\" a WHERE a.\"ClaveSAT\" = "
        ":{CLAVE}), 0) > 0) THEN {HAY} = 1;\n");
    RecordBatch batch(m_session.FDCConexion, shape);
    StagingTable& staged = m_session.FDMDatos;
    QSet<QString> seen;
    std::vector<QString> codes;
    const auto send = [&] {
        batch.exec();
        // Codes and batch records are added in pairs, so position k means the same code in both. A
        // code that was not taken gets no entry here, and the missing entry is what makes
        // ValidaClaveSAT ask for it.
        for (int k = 0; k < int(codes.size()); ++k) {
            if (batch.taken(k))
                answers.insert(codes[std::size_t(k)], batch.output(k, 0).toInt() == 1);
        }
        // Both lists are emptied together; clearing only one would pair later answers with the
        // wrong codes.
        batch.clear();
        codes.clear();
    };
    // Reads by row number, which leaves the walk through the current row to ValidaClaveSAT.
    for (int row = 0; row < staged.rowCount(); ++row) {
        const QString code = staged.textAt(row, ProductLayout::ClaveSAT);
        if (seen.contains(code))
            continue;
        seen.insert(code);
        codes.push_back(code);
        // The question is trimmed while codes keeps the staged text, since that text is what
        // ValidaClaveSAT searches for in answers.
        batch.add({code.trimmed()});
        if (int(codes.size()) >= batch.capacity())
            send();
    }
    // Sends the codes that did not fill a batch: with room for 100 and 250 distinct codes, two
    // sends happen in the loop and the last 50 go here.
    send();
}
