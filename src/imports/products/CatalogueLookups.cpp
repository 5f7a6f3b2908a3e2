#include "CatalogueLookups.h"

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
