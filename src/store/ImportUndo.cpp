/*
 * Takes back what one journaled import wrote, newest record first, as far as its rows still hold
 * what the import left. load() must come first: it fetches the entry and the pending records that
 * countsPerTable() sums up and run() works through. undoRecord() passes a record's rows to
 * undoRow(), which deletes inserted rows and puts old values back into updated ones. A row that
 * must be kept blocks its whole record; a row already gone does not. The undo is journaled too,
 * and marks what it took back so that a later one continues with the rest.
 */
#include "ImportUndo.h"

#include "Messages.h"
#include "RecordGroups.h"
#include "StoreConnection.h"
#include "StoreError.h"
#include "StoreStatement.h"

#include <QSet>

namespace {

// Which rows of the store refer to a row of another table. The store declares no foreign keys,
// so the undo asks these before it deletes a row.
struct Reference
{
    const char* parent;
    const char* parentColumn;
    const char* child;
    const char* childColumn;
};

// Each line says that childColumn of child holds a value of parentColumn of parent. Kits is listed
// twice under Productos because either of two columns can refer to a product. A new table that
// refers to one of these parents needs a line here, or its rows would be left pointing at a
// deleted one.
constexpr Reference kReferences[] = {
    {"Productos", "Producto", "Existencias", "Producto"},
    {"Productos", "Producto", "Presentaciones", "Producto"},
    {"Productos", "Producto", "Costos", "Producto"},
    {"Productos", "Producto", "Kits", "Kit"},
    {"Productos", "Producto", "Kits", "Producto"},
    {"Productos", "Producto", "Proveedores_Productos", "Producto"},
    {"Grupos", "Grupo", "Productos", "Grupo"},
    {"Grupos", "Grupo", "Existencias", "Grupo"},
    {"Grupos", "Grupo", "Caracteristicas_Grupo", "Grupo"},
    {"Divisiones", "Division", "Productos", "Division"},
    {"Marcas", "Marca", "Productos", "Marca"},
    {"Ubicaciones", "Ubicacion", "Productos", "Ubicacion"},
    {"Ubicaciones", "Ubicacion", "Existencias", "Ubicacion"},
    {"Costos", "Costo", "Costo_Precio", "Costo"},
    {"Zonas", "Zona", "Clientes", "Zona"},
    {"Empleados", "Empleado", "Clientes", "Empleado"},
    {"Proveedores", "Proveedor", "Proveedores_Productos", "Proveedor"},
    {"Tipo_Caracteristicas", "Id", "Caracteristicas", "Tipo"},
    {"Caracteristicas", "Id", "Caracteristicas_Grupo", "Caracteristica"},
};

// The tables the imports write; the undo touches no other, whatever the journal says.
const QSet<QString>& writableTables()
{
    // Table names come from the journal and end up in SQL text, so undoRow() checks them against
    // this set first. The comparison is case-sensitive: the journal must spell a table exactly as
    // here.
    static const QSet<QString> tables{QStringLiteral("Productos"),
                                      QStringLiteral("Existencias"),
                                      QStringLiteral("Presentaciones"),
                                      QStringLiteral("Costos"),
                                      QStringLiteral("Costo_Precio"),
                                      QStringLiteral("Kits"),
                                      QStringLiteral("Grupos"),
                                      QStringLiteral("Divisiones"),
                                      QStringLiteral("Marcas"),
                                      QStringLiteral("Ubicaciones"),
                                      QStringLiteral("Zonas"),
                                      QStringLiteral("Clientes"),
                                      QStringLiteral("Empleados"),
                                      QStringLiteral("Proveedores"),
                                      QStringLiteral("Tipo_Caracteristicas"),
                                      QStringLiteral("Caracteristicas"),
                                      QStringLiteral("Caracteristicas_Grupo"),
                                      QStringLiteral("Proveedores_Productos")};
    return tables;
}

const QString kChanged = QStringLiteral("la fila cambió después de la importación");
const QString kReferenced =
    QStringLiteral("otras filas que la importación no escribió se refieren a ella");
const QString kRemoved = QStringLiteral("la fila ya no existe");
const QString kUndescribed =
    QStringLiteral("el historial no describe una fila que se pueda deshacer");

// For key columns A and B and the alias "p." this gives p.A = :k0 and p.B = :k1, with the names
// quoted. The numbers follow the key's order, which bindKey() repeats. An empty key would give an
// empty condition; undoRow() turns such rows away beforehand.
QString keyCondition(const QList<std::pair<QString, QVariant>>& key, const QString& alias = {})
{
    QStringList parts;
    for (int i = 0; i < key.size(); ++i)
        parts << alias + quoteIdentifier(key.at(i).first) + QStringLiteral(" = :k%1").arg(i);
    return parts.join(QStringLiteral(" and "));
}

QStringList keyColumns(const QList<std::pair<QString, QVariant>>& key)
{
    QStringList columns;
    for (const auto& part : key)
        columns << part.first;
    return columns;
}

} // namespace

ImportUndo::ImportUndo(StoreConnection& connection, int importId)
    : m_connection(connection), m_importId(importId)
{
}

ImportUndo::~ImportUndo() = default;

ImportUndo::Status ImportUndo::load()
{
    // Cleared before the checks, so that after Unknown no records of an earlier load remain for
    // run() to work on.
    m_records.clear();
    ImportJournal& journal = m_connection.journal();
    // An undo's own entry is answered with Unknown, like a missing id: an undo cannot itself be
    // undone.
    const std::optional<JournalImport> entry = journal.find(m_importId);
    if (!entry || entry->kind == QLatin1String("deshacer"))
        return Status::Unknown;
    m_entry = *entry;
    // Only records not yet taken back are loaded, so after a partial undo the same import can be
    // loaded again for what is left.
    m_records = journal.records(m_importId, true);
    return m_records.isEmpty() ? Status::NothingLeft : Status::Ready;
}

QMap<QString, ImportUndo::TableCounts> ImportUndo::countsPerTable() const
{
    QMap<QString, TableCounts> counts;
    for (const JournalRecord& record : m_records) {
        for (const Row& row : record.entries) {
            // Any action other than 'U' counts as a delete, the same split undoRow() makes; the
            // two must agree or the announced counts would not match what run() attempts.
            if (row.action == 'U')
                ++counts[row.table].restores;
            else
                ++counts[row.table].deletes;
        }
    }
    return counts;
}

// Five deletes and three restores in Productos after two deletes in Costos read "Costos: 2 se
// borran; Productos: 5 se borran, 3 se restauran". Tables come in the map's key order, and a zero
// count is left out.
QString ImportUndo::describe(const QMap<QString, TableCounts>& counts)
{
    QStringList parts;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        QStringList what;
        if (it->deletes > 0)
            what << QStringLiteral("%1 se borran").arg(it->deletes);
        if (it->restores > 0)
            what << QStringLiteral("%1 se restauran").arg(it->restores);
        parts << it.key() + QStringLiteral(": ") + what.join(QStringLiteral(", "));
    }
    return parts.join(QStringLiteral("; "));
}

// Reuses one statement per signature; sql is called only when the signature is new. The signature
// must therefore name everything that changes the SQL text, or a row would run with another row's
// statement. The leading letter keeps the kinds of statement apart. Since the map holds shared
// pointers, a returned reference stays good when further statements are added.
StoreStatement& ImportUndo::statement(const QString& signature, const std::function<QString()>& sql)
{
    auto it = m_statements.find(signature);
    if (it == m_statements.end())
        it = m_statements.insert(signature, std::make_shared<StoreStatement>(m_connection, sql()));
    return **it;
}

void ImportUndo::bindKey(StoreStatement& statement, const Row& row)
{
    for (int i = 0; i < row.key.size(); ++i)
        statement.bind(QStringLiteral(":k%1").arg(i), row.key.at(i).second);
}

bool ImportUndo::exists(const Row& row)
{
    const auto& key = row.key;
    StoreStatement& select = statement(QStringLiteral("E|") + row.table + QLatin1Char('|') +
                                           keyColumns(key).join(QLatin1Char(',')),
                                       [&]() -> QString {
                                           return QStringLiteral("select first 1 1 from ") +
                                                  quoteIdentifier(row.table) +
                                                  QStringLiteral(" where ") + keyCondition(key);
                                       });
    bindKey(select, row);
    return select.exists();
}

// For a row of Costos the check is exists(select 1 from Costo_Precio c where c.Costo = p.Costo).
// Going through the stored row p gives the parent column's value even when the journal's key uses
// other columns. Any referring row counts, including one written by the same import, so those must
// be deleted before their parent.
bool ImportUndo::referenced(const Row& row)
{
    QStringList checks;
    for (const Reference& reference : kReferences) {
        if (row.table != QLatin1String(reference.parent))
            continue;
        checks << QStringLiteral("exists(select 1 from %1 c where c.%2 = p.%3)")
                      .arg(quoteIdentifier(QLatin1String(reference.child)),
                           quoteIdentifier(QLatin1String(reference.childColumn)),
                           quoteIdentifier(QLatin1String(reference.parentColumn)));
    }
    // A table that is no parent in kReferences needs no query. The checks depend on the table
    // alone, so the table and key columns are enough for the signature below.
    if (checks.isEmpty())
        return false;
    const auto& key = row.key;
    StoreStatement& select =
        statement(QStringLiteral("R|") + row.table + QLatin1Char('|') +
                      keyColumns(key).join(QLatin1Char(',')),
                  [&]() -> QString {
                      return QStringLiteral("select first 1 1 from ") + quoteIdentifier(row.table) +
                             QStringLiteral(" p where ") + keyCondition(key, QStringLiteral("p.")) +
                             QStringLiteral(" and (") + checks.join(QStringLiteral(" or ")) +
                             QLatin1Char(')');
                  });
    bindKey(select, row);
    return select.exists();
}

// Called once a conditional delete or update has matched nothing, to tell why. The difference
// matters: Removed lets the record go on, Kept blocks it.
ImportUndo::RowResult ImportUndo::notUndone(const Row& row, QString& reason)
{
    if (!exists(row)) {
        reason = kRemoved;
        return RowResult::Removed;
    }
    reason = kChanged;
    return RowResult::Kept;
}

ImportUndo::RowResult ImportUndo::deleteRow(const Row& row, QString& reason)
{
    if (referenced(row)) {
        reason = kReferenced;
        return RowResult::Kept;
    }
    // Asking for references first matters because the store has no foreign keys that would refuse
    // the delete.
    const auto& key = row.key;
    // Only the version the import wrote is deleted: a row written since by anyone is kept.
    StoreStatement& remove =
        statement(QStringLiteral("D|") + row.table + QLatin1Char('|') +
                      keyColumns(key).join(QLatin1Char(',')),
                  [&]() -> QString {
                      return QStringLiteral("delete from ") + quoteIdentifier(row.table) +
                             QStringLiteral(" where ") + keyCondition(key) +
                             QStringLiteral(" and rdb$record_version = :pTx returning ") +
                             quoteIdentifier(key.first().first);
                  });
    bindKey(remove, row);
    remove.bind(QStringLiteral(":pTx"), row.transaction).exec();
    // When nothing matches, the returning clause can still yield a row, of nulls, so a row alone
    // does not prove the delete; the key column must have a value.
    if (remove.next() && !remove.value(0).isNull())
        return RowResult::Done;
    return notUndone(row, reason);
}

ImportUndo::RowResult ImportUndo::restoreRow(const Row& row, QString& reason)
{
    const auto& key = row.key;
    const QList<JournalEntry::Change>& changes = row.changes;
    // With no changed columns the update would have an empty set list, which is not valid SQL;
    // there is nothing to put back, so the row counts as done.
    if (changes.isEmpty())
        return RowResult::Done;
    QStringList columns;
    for (const auto& change : changes)
        columns << change.column;
    // The changed columns belong to the signature because both the set list and the value
    // comparison are built from them.
    const QString shape = row.table + QLatin1Char('|') + keyColumns(key).join(QLatin1Char(',')) +
                          QLatin1Char('|') + columns.join(QLatin1Char(','));
    auto update = [&](const QString& condition) -> QString {
        QStringList sets;
        for (int i = 0; i < columns.size(); ++i)
            sets << quoteIdentifier(columns.at(i)) + QStringLiteral(" = :b%1").arg(i);
        return QStringLiteral("update ") + quoteIdentifier(row.table) + QStringLiteral(" set ") +
               sets.join(QStringLiteral(", ")) + QStringLiteral(" where ") + keyCondition(key) +
               QStringLiteral(" and ") + condition + QStringLiteral(" returning ") +
               quoteIdentifier(key.first().first);
    };
    // Serves both updates, so it binds the transaction and the after values each time, although
    // the first SQL names only :pTx and the second only the :a parameters. The :b values, from
    // before the import, are what gets written.
    auto run = [&](StoreStatement& statement) {
        bindKey(statement, row);
        for (int i = 0; i < changes.size(); ++i)
            statement.bind(QStringLiteral(":b%1").arg(i), changes.at(i).before)
                .bind(QStringLiteral(":a%1").arg(i), changes.at(i).after);
        statement.bind(QStringLiteral(":pTx"), row.transaction).exec();
        return statement.next() && !statement.value(0).isNull();
    };
    // Untouched since the import: its version is the import's.
    StoreStatement& sameVersion = statement(QStringLiteral("U|") + shape, [&]() -> QString {
        return update(QStringLiteral("rdb$record_version = :pTx"));
    });
    if (run(sameVersion))
        return RowResult::Done;
    // Written again since, but holding what the import wrote (an undone later import put it
    // back): the values decide, compared as the store keeps them.
    StoreStatement& sameValues = statement(QStringLiteral("V|") + shape, [&]() -> QString {
        // Say the import (transaction 120) changed a price from 10 to 12, a later one made it 15
        // and its undo, transaction 140, put 12 back. The version is now 140, so the first update
        // misses, but 12 equals the after value and this one restores 10. "is not distinct from"
        // also lets null match null, which "=" would not. One differing column is enough to keep
        // the row.
        QStringList same;
        for (int i = 0; i < columns.size(); ++i)
            same << quoteIdentifier(columns.at(i)) +
                        QStringLiteral(" is not distinct from :a%1").arg(i);
        return update(QLatin1Char('(') + same.join(QStringLiteral(" and ")) + QLatin1Char(')'));
    });
    if (run(sameValues))
        return RowResult::Done;
    return notUndone(row, reason);
}

ImportUndo::RowResult ImportUndo::undoRow(const Row& row, QString& reason)
{
    // Must precede both branches: they put the table name into SQL and read the first key column
    // without checking that there is one.
    if (!writableTables().contains(row.table) || row.key.isEmpty()) {
        reason = kUndescribed;
        return RowResult::Kept;
    }
    return row.action == 'U' ? restoreRow(row, reason) : deleteRow(row, reason);
}

bool ImportUndo::undoRecord(const JournalRecord& record, QList<KeptRow>& removed,
                            QList<KeptRow>& blocking)
{
    // An unreadable listing cannot say which rows to take back, so the record is blocked as a
    // whole and reported by its number.
    if (!record.readable) {
        blocking.append(
            {ImportJournal::recordsTable, QString::number(record.record), kUndescribed});
        return false;
    }
    // Last written goes first: if a record inserted a product and then its Existencias row, the
    // latter is deleted before referenced() looks at the product, which would otherwise be kept.
    for (auto it = record.entries.crbegin(); it != record.entries.crend(); ++it) {
        const Row& row = *it;
        QString reason;
        RowResult result = RowResult::Kept;
        try {
            result = undoRow(row, reason);
        } catch (const StoreError& error) {
            // These two end the whole run. Any other store error counts against the row alone:
            // result is still Kept from its initial value, so the record is blocked with the
            // error's message as the reason.
            if (error.connectionLost() || error.waitEnded())
                throw;
            reason = error.message();
        }
        if (result == RowResult::Done)
            continue;
        const KeptRow kept{row.table, JournalListing::keyText(row.key), reason};
        if (result == RowResult::Kept) {
            blocking.append(kept);
            // Rows of this record already undone are not put back here; run() does that with
            // groups.undoRecord() when it gets false.
            return false; // the record stays whole
        }
        removed.append(kept);
    }
    return true;
}

void ImportUndo::run()
{
    m_recordsUndone = 0;
    m_recordsKept = 0;
    m_stopped = false;
    m_kept.clear();
    ImportJournal& journal = m_connection.journal();
    journal.begin(QStringLiteral("deshacer"), QStringLiteral("Deshacer"), m_entry.file, m_importId);
    // The entry is created before any record because markUndone() needs its id. When nothing is
    // being recorded the -1 makes finishEntry() leave the import's state alone.
    const int undoId = journal.isRecording() ? journal.createEntry() : -1;
    try {
        RecordGroups groups(m_connection);
        ProgressScope progress(m_records.size());
        // Newest record first.
        for (auto it = m_records.crbegin(); it != m_records.crend(); ++it) {
            // A stop is looked at between records only, so no record is left half undone by it.
            if (groups.stopRequested()) {
                m_stopped = true;
                break;
            }
            processPendingEvents();
            progress.step();
            QList<KeptRow> removed;
            QList<KeptRow> blocking;
            const bool undone = undoRecord(*it, removed, blocking);
            // Rows found missing are reported in either case, even when another row then blocks
            // the record.
            m_kept += removed;
            if (undone) {
                // Marked before endRecord(), so that the mark belongs to the same record as the
                // rows it covers and goes into their transaction.
                journal.markUndone(m_importId, *it, undoId);
                groups.endRecord();
                ++m_recordsUndone;
            } else {
                m_kept += blocking;
                groups.undoRecord();
                ++m_recordsKept;
            }
        }
        // Reached after a stop as well, so the records undone up to then are finished in the same
        // way.
        groups.finish();
    } catch (...) {
        finishEntry(undoId, QStringLiteral("fallida"));
        throw;
    }
    finishEntry(undoId, m_stopped ? QStringLiteral("detenida") : QStringLiteral("terminada"));
}

void ImportUndo::finishEntry(int undoId, const QString& state)
{
    ImportJournal& journal = m_connection.journal();
    // In an undo's entry, saved holds the records taken back and refused those kept. The entry is
    // kept even when both are 0.
    journal.finish(m_recordsUndone, m_recordsKept, 0, state, QString(), true);
    if (undoId <= 0)
        return;
    try {
        // Counts what is still pending over all undos of the import. If 3 of 10 records were kept,
        // the state becomes "deshecha en parte"; once a later undo takes those 3 back, nothing is
        // left and it becomes "deshecha".
        const bool whole = journal.recordsLeft(m_importId) == 0;
        StoreStatement update(m_connection, QStringLiteral("update TREVASOL_IMPORTACIONES set "
                                                           "ESTADO = :pEstado where ID = :pId"));
        update
            .bind(QStringLiteral(":pEstado"),
                  whole ? QStringLiteral("deshecha") : QStringLiteral("deshecha en parte"))
            .bind(QStringLiteral(":pId"), m_importId)
            .exec();
    } catch (const StoreError& error) {
        // A failure to write this state is dropped, since it only labels the import in the
        // history; a lost connection still goes up to the caller.
        if (error.connectionLost())
            throw;
    }
}
