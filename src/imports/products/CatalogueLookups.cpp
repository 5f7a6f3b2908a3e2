/*
 * Finds catalogue keys by name, tests SAT codes and creates groups, through prepared statements
 * kept in one slot each. The look-ups bind a value and read a single number, where 0 stands for
 * nothing found. CreaGrupo falls back on DaIdGrupo and DaMaxGrupo when its key clashes with one
 * already stored.
 */
#include "CatalogueLookups.h"

#include "ImportJournal.h"
#include "StoreConnection.h"

#include <QDate>

StoreStatement& CatalogueLookups::statement(std::optional<StoreStatement>& slot, const char* sql)
{
    // The SQL counts only while the slot is empty and is ignored afterwards, so a slot must keep
    // to one statement text.
    if (!slot)
        slot.emplace(m_connection, QString::fromLatin1(sql));
    return *slot;
}

int CatalogueLookups::DaIdGrupo(const QString& nombre)
{
    return statement(m_group, "select a.\"Grupo\" from \"Grupos\" a where a.\"Nombre\" = :pNombre")
        .bind(QStringLiteral(":pNombre"), nombre)
        .lookupInt();
}

int CatalogueLookups::DaIdDivision(const QString& nombre)
{
    return statement(m_division,
                     "select a.\"Division\" from \"Divisiones\" a where a.\"Nombre\" = :pNombre")
        .bind(QStringLiteral(":pNombre"), nombre)
        .lookupInt();
}

bool CatalogueLookups::BuscaClaveSATProd(const QString& clave)
{
    return statement(m_satCode,
                     "select a.\"ID\" from \"ProductosSAT\" a where a.\"ClaveSAT\" = :pClave")
               .bind(QStringLiteral(":pClave"), clave.trimmed())
               .lookupInt() > 0;
}

int CatalogueLookups::DaMaxGrupo()
{
    return statement(m_maxGroup, "select max(a.\"Grupo\") as \"MAX\" from \"Grupos\" a")
        .lookupInt();
}

int CatalogueLookups::CreaGrupo(int grupo, const QString& nombre,
                                const std::function<QString(const StoreError&)>& describe,
                                const QString& procedure)
{
    const QDate today = QDate::currentDate();
    StoreStatement& insert = statement(
        m_insertGroup, "insert into \"Grupos\" (\"Grupo\", \"Nombre\", \"Status\", \"Comision\", "
                       "\"FechaUltimaModificacion\", \"FechaAlta\", \"Familia\") values (:pGrupo, "
                       ":pNombre, 1, 0, :pFechaModi, :pFechaAlta, 1)");
    insert.bind(QStringLiteral(":pGrupo"), grupo)
        .bind(QStringLiteral(":pNombre"), nombre)
        .bind(QStringLiteral(":pFechaModi"), today)
        .bind(QStringLiteral(":pFechaAlta"), today);
    int found = 0;
    const auto onClash = [&] {
        // The group may be the other program's work, or the key needs the next free one.
        if ((found = DaIdGrupo(nombre)) > 0)
            return StoreStatement::Clash::Settled;
        // Taking the larger of the two makes each retry move forward: key 8 refused with 10 now
        // the largest gives 11, and with 5 the largest gives 9.
        grupo = std::max(grupo, DaMaxGrupo()) + 1;
        insert.bind(QStringLiteral(":pGrupo"), grupo);
        return StoreStatement::Clash::Retry;
    };
    if (!insert.execCommitted(describe, QStringLiteral("Trevasol"), procedure, onClash))
        return 0;
    // A found key means the other program's group is used; it was not inserted here, so it stays
    // out of the journal.
    if (found == 0)
        m_connection.journal().inserted("Grupos", {{"Grupo", grupo}});
    return found > 0 ? found : grupo;
}
