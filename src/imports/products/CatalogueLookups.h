#pragma once

#include "StoreStatement.h"

#include <QString>
#include <optional>

class StoreConnection;

// Name-to-key lookups of groups and divisions and the SAT code test. Each statement is prepared
// on first use and reused for as long as the object lives.
class CatalogueLookups
{
public:
    explicit CatalogueLookups(StoreConnection& connection) : m_connection(connection) {}

    // The key of the group (division) with exactly that name; 0 when there is none.
    int DaIdGrupo(const QString& nombre);
    int DaIdDivision(const QString& nombre);
    // Whether ProductosSAT holds the code (surrounding blanks ignored) with an ID above 0.
    bool BuscaClaveSATProd(const QString& clave);

private:
    StoreStatement& statement(std::optional<StoreStatement>& slot, const char* sql);

    StoreConnection& m_connection;
    std::optional<StoreStatement> m_group;
    std::optional<StoreStatement> m_division;
    std::optional<StoreStatement> m_satCode;
};
