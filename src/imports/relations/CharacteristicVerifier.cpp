#include "CharacteristicVerifier.h"

#include "Bitacora.h"
#include "ControlsDisabled.h"
#include "ImportJournal.h"
#include "Messages.h"
#include "RecordBatch.h"
#include "RecordGroups.h"
#include "Rejections.h"
#include "StagingTable.h"
#include "StoreConnection.h"

#include <QDate>
#include <QSet>
#include <algorithm>

namespace {

const QString kModule = QStringLiteral("Trevasol");
const QString kProcedure = QStringLiteral("ValidarCaracteristicas");

using namespace CharacteristicFields;

const QString kInsertTipo = QStringLiteral(
    R"(insert into "Tipo_Caracteristicas" ("Descripcion") values (:pDescripcion) returning "Id")");
const QString kInsertCaracteristica =
    QStringLiteral(R"(insert into "Caracteristicas" ("Clave", "Descripcion", "Tipo")
values (:pClave, :pDescripcion, :pTipo) returning "Id")");
// The catalogues are read once per run; a name they lack is asked again inside the locked
// group just before it is created, as another import may have created it meanwhile.
const QString kSelectTipo = QStringLiteral(
    R"(select first 1 t."Id" from "Tipo_Caracteristicas" t where t."Descripcion" = :pNombre)");
const QString kSelectCaracteristica =
    QStringLiteral(R"(select first 1 c."Id" from "Caracteristicas" c where c."Clave" = :pNombre)");

// A row's finding and creating as the statement-by-statement pass does it, in one record of a
// batch: the three look-ups first (a key known to the run is not asked again), then what is
// missing, the groups keyed on from BASE (the largest key, read here when the run has not).
// The outputs say which the block created.
RecordBatch::Shape batchShape()
{
    RecordBatch::Shape shape;
    shape.shared = {{QStringLiteral("FECHA"), QStringLiteral("DATE")}};
    shape.inputs = {
        {QStringLiteral("GRUPO"), RecordBatch::columnType("Grupos", "Nombre")},
        {QStringLiteral("TIPO"), RecordBatch::columnType("Tipo_Caracteristicas", "Descripcion")},
        {QStringLiteral("CLAVE"), RecordBatch::columnType("Caracteristicas", "Clave")},
        {QStringLiteral("DESCRIPCION"), RecordBatch::columnType("Caracteristicas", "Descripcion")},
        {QStringLiteral("GKNOWN"), QStringLiteral("INTEGER")},
        {QStringLiteral("TKNOWN"), QStringLiteral("INTEGER")},
        {QStringLiteral("CKNOWN"), QStringLiteral("INTEGER")},
        // Whether the names are empty, as the program sees them.
        {QStringLiteral("SINGRUPO"), QStringLiteral("SMALLINT")},
        {QStringLiteral("SINTIPO"), QStringLiteral("SMALLINT")},
        {QStringLiteral("SINCLAVE"), QStringLiteral("SMALLINT")},
        {QStringLiteral("BASE"), QStringLiteral("INTEGER")}};
    shape.outputs = {{QStringLiteral("G"), QStringLiteral("INTEGER")},
                     {QStringLiteral("GNEW"), QStringLiteral("SMALLINT")},
                     {QStringLiteral("T"), QStringLiteral("INTEGER")},
                     {QStringLiteral("TNEW"), QStringLiteral("SMALLINT")},
                     {QStringLiteral("C"), QStringLiteral("INTEGER")},
                     {QStringLiteral("CNEW"), QStringLiteral("SMALLINT")}};
    shape.locals = QStringLiteral("DECLARE K INTEGER;");
    shape.body = QStringLiteral(R"({GNEW} = 0;
{TNEW} = 0;
{CNEW} = 0;
{G} = :{GKNOWN};
IF ({G} = 0) THEN
  {G} = COALESCE((SELECT FIRST 1 a."Grupo" FROM "Grupos" a WHERE a."Nombre" = :{GRUPO}), 0);
{T} = :{TKNOWN};
IF ({T} = 0 AND {SINTIPO} = 0) THEN {T} = COALESCE((SELECT FIRST 1 t."Id"
  FROM "Tipo_Caracteristicas" t WHERE t."Descripcion" = :{TIPO}), 0);
{C} = :{CKNOWN};
IF ({C} = 0 AND {SINCLAVE} = 0) THEN {C} = COALESCE((SELECT FIRST 1 c."Id"
  FROM "Caracteristicas" c WHERE c."Clave" = :{CLAVE}), 0);
IF ({G} = 0 AND {SINGRUPO} = 0) THEN BEGIN
  IF (K IS NULL) THEN K = COALESCE(:{BASE}, (SELECT MAX(a."Grupo") FROM "Grupos" a), 0);
  K = K + 1;
  INSERT INTO "Grupos" ("Grupo", "Nombre", "Status", "Comision", "FechaUltimaModificacion",
    "FechaAlta", "Familia") VALUES (:K, :{GRUPO}, 1, 0, :{FECHA}, :{FECHA}, 1);
  {G} = K;
  {GNEW} = 1;
END
IF ({T} = 0 AND {SINTIPO} = 0) THEN BEGIN
  INSERT INTO "Tipo_Caracteristicas" ("Descripcion") VALUES (:{TIPO}) RETURNING "Id" INTO {T};
  {TNEW} = 1;
END
IF ({C} = 0 AND {SINCLAVE} = 0 AND {T} <> 0) THEN BEGIN
  INSERT INTO "Caracteristicas" ("Clave", "Descripcion", "Tipo")
    VALUES (:{CLAVE}, :{DESCRIPCION}, :{T}) RETURNING "Id" INTO {C};
  {CNEW} = 1;
END
)");
    // A row's group may be one an earlier row of the same statement created.
    shape.ordered = true;
    return shape;
}
enum Output
{
    GroupKey,
    GroupCreated,
    TypeKey,
    TypeCreated,
    CharacteristicKey,
    CharacteristicCreated
};

// "prefix + name + blank + message + blank + class", as the verification logs a refused insert,
// kept for the row it fails.
auto keptRefusal(const char* prefix, const QString& name, QString& kept)
{
    return [prefix, name, &kept](const StoreError& e) {
        kept = QString::fromLatin1(prefix) + name + QLatin1Char(' ') + e.message() +
               QLatin1Char(' ') + e.className();
        return kept;
    };
}

// Logs a reason Verificar creates nothing for, and returns it.
QString logVerification(const QString& text)
{
    Bitacora(text, kModule, kProcedure);
    return text;
}

} // namespace

CharacteristicVerifier::CharacteristicVerifier(StoreConnection& connection, StagingTable& staged,
                                               Rejections& rejections, QHash<int, QString>& causes)
    : m_connection(connection), m_staged(staged), m_rejections(rejections), m_causes(causes),
      m_lookups(connection), m_groups(m_lookups), m_types(connection),
      m_characteristics(connection), m_insertType(connection, kInsertTipo),
      m_insertCharacteristic(connection, kInsertCaracteristica),
      m_selectType(connection, kSelectTipo),
      m_selectCharacteristic(connection, kSelectCaracteristica)
{
}

void CharacteristicVerifier::ValidarCaracteristicas()
{
    // This run says afresh which rows cannot be linked, and why.
    m_earlier = std::exchange(m_causes, {});
    m_rejections.forget(ImportStep::Verificar, QSet<int>(m_earlier.keyBegin(), m_earlier.keyEnd()));

    ControlsDisabled quiet(m_staged);
    RecordGroups records(m_connection);
    m_records = &records;
    if (m_connection.recordBatches()) {
        runBatched();
    } else {
        ProgressScope progress(m_staged.rowCount());
        for (m_staged.first(); !m_staged.eof() && !records.stopRequested(); m_staged.next()) {
            progress.step();
            verifyAlone();
        }
    }
    records.finish();
    m_records = nullptr;
    m_staged.first();
}

CharacteristicVerifier::Names CharacteristicVerifier::current() const
{
    return {m_staged.text(kGrupo), m_staged.text(kTipo), m_staged.text(kClave),
            m_staged.text(kDescripcion)};
}

void CharacteristicVerifier::verifyRow(const Names& row, Keys keys, const Creation& create)
{
    // What this row could not create: Guardar cannot link it, and the operator learns why.
    QString groupCause, typeCause, characteristicCause;

    if (keys.grupo == 0 && row.grupo.isEmpty()) {
        groupCause =
            logVerification(QStringLiteral("No se crea el grupo de la caracteristica ") +
                            row.clave + QStringLiteral(" porque el nombre del grupo esta vacio."));
    } else if (keys.grupo == 0) {
        create.group(groupCause);
        m_records->endRecord();
    }

    if (keys.tipo == 0 && row.tipo.isEmpty()) {
        typeCause = logVerification(QStringLiteral("No se crea el tipo de la caracteristica ") +
                                    row.clave + QStringLiteral(" porque el tipo esta vacio."));
    } else if (keys.tipo == 0) {
        keys.tipo = create.type(typeCause);
        m_records->endRecord();
    }

    // An existing characteristic is left as it is.
    if (keys.caracteristica == 0 && row.clave.isEmpty()) {
        characteristicCause =
            logVerification(QStringLiteral("No se crea la caracteristica ") + row.descripcion +
                            QStringLiteral(" porque su clave esta vacia."));
    } else if (keys.caracteristica == 0 && keys.tipo == 0) {
        const QString text = logVerification(QStringLiteral("No se crea la caracteristica ") +
                                             row.clave + QStringLiteral(" porque su tipo \"") +
                                             row.tipo + QStringLiteral("\" no existe."));
        // The type's own failure sends the operator to the right column.
        characteristicCause = typeCause.isEmpty() ? text : typeCause;
    } else if (keys.caracteristica == 0) {
        create.characteristic(keys.tipo, characteristicCause);
        m_records->endRecord();
    }
    settle(groupCause, characteristicCause);
}

void CharacteristicVerifier::verifyAlone()
{
    const Names row = current();
    // A key the run's catalogue lacks, asked of the store now; remembered when found.
    const auto storedKey = [](StoreStatement& select, KeysByName& keys, const QString& name) {
        const int key = select.bind(QStringLiteral(":pNombre"), name).lookupInt();
        if (key > 0)
            keys.remember(name, key);
        return key;
    };
    Keys keys{m_groups.DaIdGrupo(row.grupo), m_types(row.tipo), m_characteristics(row.clave)};
    if (keys.tipo == 0 && !row.tipo.isEmpty())
        keys.tipo = storedKey(m_selectType, m_types, row.tipo);
    if (keys.caracteristica == 0 && !row.clave.isEmpty())
        keys.caracteristica = storedKey(m_selectCharacteristic, m_characteristics, row.clave);

    Creation create;
    create.group = [&](QString& cause) {
        if (m_highestGroup < 0)
            m_highestGroup = m_lookups.DaMaxGrupo();
        if (const int key = m_lookups.CreaGrupo(
                m_highestGroup + 1, row.grupo,
                keptRefusal("Ocurrio un error al guardar el grupo ", row.grupo, cause), kProcedure);
            key > 0) {
            m_highestGroup = std::max(m_highestGroup, key);
            m_groups.remember(row.grupo, key);
        }
    };
    create.type = [&](QString& cause) {
        m_insertType.bind(QStringLiteral(":pDescripcion"), row.tipo);
        if (!m_insertType.execCommitted(
                keptRefusal("Ocurrio un error al guardar el tipo de caracteristica: ", row.tipo,
                            cause),
                kModule, kProcedure) ||
            !m_insertType.next())
            return 0;
        const int tipo = m_insertType.value(0).toInt();
        m_types.remember(row.tipo, tipo);
        m_connection.journal().inserted("Tipo_Caracteristicas", {{"Id", tipo}});
        return tipo;
    };
    create.characteristic = [&](int tipo, QString& cause) {
        m_insertCharacteristic.bind(QStringLiteral(":pClave"), row.clave)
            .bind(QStringLiteral(":pDescripcion"), row.descripcion)
            .bind(QStringLiteral(":pTipo"), tipo);
        if (m_insertCharacteristic.execCommitted(
                keptRefusal("Ocurrio un error al guardar la caracteristica: ", row.descripcion,
                            cause),
                kModule, kProcedure) &&
            m_insertCharacteristic.next()) {
            m_characteristics.remember(row.clave, m_insertCharacteristic.value(0).toInt());
            m_connection.journal().inserted("Caracteristicas",
                                            {{"Id", m_insertCharacteristic.value(0)}});
        }
    };
    verifyRow(row, keys, create);
}

CharacteristicVerifier::Keys CharacteristicVerifier::knownKeys(const Names& row)
{
    return {m_groups.knownOr(row.grupo, 0), m_types(row.tipo), m_characteristics(row.clave)};
}

QList<QVariant> CharacteristicVerifier::batchValues(const Names& row, const Keys& known) const
{
    return {row.grupo,
            row.tipo,
            row.clave,
            row.descripcion,
            known.grupo,
            known.tipo,
            known.caracteristica,
            int(row.grupo.isEmpty()),
            int(row.tipo.isEmpty()),
            int(row.clave.isEmpty()),
            m_highestGroup < 0 ? QVariant() : QVariant(m_highestGroup)};
}

void CharacteristicVerifier::verifyBatched(const RecordBatch& batch, int record)
{
    const Names row = current();
    const auto output = [&](Output column) { return batch.output(record, column).toInt(); };
    // What the store had before the row: a key the block created counts as missing.
    const auto before = [&](Output key, Output created) {
        return output(created) == 1 ? 0 : output(key);
    };
    const Keys keys{before(GroupKey, GroupCreated), before(TypeKey, TypeCreated),
                    before(CharacteristicKey, CharacteristicCreated)};
    m_groups.remember(row.grupo, output(GroupKey));
    if (keys.tipo > 0)
        m_types.remember(row.tipo, keys.tipo);
    if (keys.caracteristica > 0)
        m_characteristics.remember(row.clave, keys.caracteristica);

    Creation create;
    create.group = [&](QString&) {
        const int key = output(GroupKey);
        m_highestGroup = std::max(m_highestGroup, key);
        m_connection.journal().inserted("Grupos", {{"Grupo", key}});
    };
    create.type = [&](QString&) {
        const int tipo = output(TypeKey);
        m_types.remember(row.tipo, tipo);
        m_connection.journal().inserted("Tipo_Caracteristicas", {{"Id", tipo}});
        return tipo;
    };
    create.characteristic = [&](int, QString&) {
        const int key = output(CharacteristicKey);
        m_characteristics.remember(row.clave, key);
        m_connection.journal().inserted("Caracteristicas", {{"Id", key}});
    };
    verifyRow(row, keys, create);
}

void CharacteristicVerifier::runBatched()
{
    RecordBatch batch(m_connection, batchShape());
    batch.setShared({QDate::currentDate()});
    ProgressScope progress(m_staged.rowCount());
    // Rows waiting for the store, in order, each with its record in the batch. A row whose
    // every missing name an earlier row of the batch sends (and that row finds or creates it,
    // or is refused and stops the batch) has no record: it waits for that row's keys, as the
    // rows of a group wait for the group's first row.
    struct Waiting
    {
        StagingTable::RowId id;
        int record; // -1: waits for the keys of the rows before it
    };
    std::vector<Waiting> pending;
    QSet<QString> groupsSent, typesSent, characteristicsSent;
    // Queues the current row; its values are taken now, from what the run knows.
    const auto queue = [&] {
        const Names row = current();
        const Keys known = knownKeys(row);
        const auto sent = [](const QSet<QString>& names, const QString& name) {
            return !name.isEmpty() && names.contains(name);
        };
        if ((known.grupo != 0 || sent(groupsSent, row.grupo)) &&
            (known.tipo != 0 || sent(typesSent, row.tipo)) &&
            (known.caracteristica != 0 || sent(characteristicsSent, row.clave))) {
            pending.push_back({m_staged.rowId(), -1});
            return;
        }
        if (known.grupo == 0 && !row.grupo.isEmpty())
            groupsSent.insert(row.grupo);
        if (known.tipo == 0 && !row.tipo.isEmpty())
            typesSent.insert(row.tipo);
        // A row with a type ends with its characteristic found or created.
        if (known.caracteristica == 0 && !row.clave.isEmpty() && !row.tipo.isEmpty())
            characteristicsSent.insert(row.clave);
        pending.push_back({m_staged.rowId(), batch.size()});
        batch.add(batchValues(row, known));
    };
    const auto send = [&] {
        batch.exec();
        m_records->holdCommit();
        std::size_t done = 0;
        for (; done < pending.size(); ++done) {
            const Waiting& waiting = pending[done];
            m_staged.moveToRowId(waiting.id);
            if (waiting.record < 0) {
                const Names row = current();
                const Keys known = knownKeys(row);
                // The row it waited for was refused and left something uncreated.
                if (known.grupo == 0 || known.tipo == 0 || known.caracteristica == 0)
                    break;
                verifyRow(row, known, Creation{});
            } else if (batch.skipped(waiting.record)) {
                break; // after a refused row: not run
            } else if (batch.taken(waiting.record)) {
                verifyBatched(batch, waiting.record);
            } else {
                verifyAlone();
            }
        }
        m_records->releaseCommit();
        // The rest go again, sorted afresh from what the run knows now.
        const std::vector<Waiting> rest(pending.begin() + std::ptrdiff_t(done), pending.end());
        pending.clear();
        batch.clear();
        groupsSent.clear();
        typesSent.clear();
        characteristicsSent.clear();
        for (const Waiting& waiting : rest) {
            m_staged.moveToRowId(waiting.id);
            queue();
        }
    };
    for (m_staged.first(); !m_staged.eof() && !m_records->stopRequested(); m_staged.next()) {
        progress.step();
        // A row whose group, type and characteristic the run knows creates and logs nothing:
        // the store need not see it, whatever the rows before it do.
        const Names row = current();
        if (const Keys known = knownKeys(row);
            known.grupo != 0 && known.tipo != 0 && known.caracteristica != 0) {
            verifyRow(row, known, Creation{});
            continue;
        }
        queue();
        // Full batches only, even where they carry a group past its count: each other size is
        // one more statement for the engine to compile, which costs more than the batch.
        if (batch.size() < batch.capacity())
            continue;
        const StagingTable::RowId at = m_staged.rowId();
        send();
        m_staged.moveToRowId(at);
    }
    // The first row waiting always ends: it has a record, or the keys it waited for.
    while (!pending.empty())
        send();
}

void CharacteristicVerifier::settle(const QString& groupCause, const QString& characteristicCause)
{
    QString cause = characteristicCause;
    if (!groupCause.isEmpty())
        cause += (cause.isEmpty() ? QString() : QStringLiteral(" ")) + groupCause;
    if (!cause.isEmpty()) {
        m_causes.insert(m_staged.sourceRow(), cause);
        m_rejections.addCurrent(m_staged, ImportStep::Verificar, cause);
    } else if (m_earlier.contains(m_staged.sourceRow())) {
        m_staged.setReason(QString());
    }
}
