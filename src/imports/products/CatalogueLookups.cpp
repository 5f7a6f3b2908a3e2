#include "CatalogueLookups.h"

#include <QDate>

StoreStatement& CatalogueLookups::statement(std::optional<StoreStatement>& slot, const char* sql)
{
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

bool CatalogueLookups::CreaGrupo(int grupo, const QString& nombre,
                                 const std::function<QString(const StoreError&)>& describe,
                                 const QString& procedure)
{
    const QDate today = QDate::currentDate();
    return statement(m_insertGroup,
                     "insert into \"Grupos\" (\"Grupo\", \"Nombre\", \"Status\", \"Comision\", "
                     "\"FechaUltimaModificacion\", \"FechaAlta\", \"Familia\") values (:pGrupo, "
                     ":pNombre, 1, 0, :pFechaModi, :pFechaAlta, 1)")
        .bind(QStringLiteral(":pGrupo"), grupo)
        .bind(QStringLiteral(":pNombre"), nombre)
        .bind(QStringLiteral(":pFechaModi"), today)
        .bind(QStringLiteral(":pFechaAlta"), today)
        .execCommitted(describe, QStringLiteral("Trevasol"), procedure);
}
