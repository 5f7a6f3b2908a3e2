#pragma once

#include "StoreStatement.h"

#include <QString>
#include <functional>
#include <optional>

class StoreConnection;

// Name-to-key lookups of groups and divisions, the SAT code test, and the creation of a group
// with the next key ("largest plus one"), shared by the products and characteristics checks. Each
// statement is prepared on first use and reused for as long as the object lives.
class CatalogueLookups
{
public:
    explicit CatalogueLookups(StoreConnection& connection) : m_connection(connection) {}

    // The key of the group (division) with exactly that name; 0 when there is none.
    int DaIdGrupo(const QString& nombre);
    int DaIdDivision(const QString& nombre);
    // Whether ProductosSAT holds the code (surrounding blanks ignored) with an ID above 0.
    bool BuscaClaveSATProd(const QString& clave);

    // The largest group key in use, 0 when there is none.
    int DaMaxGrupo();
    // Inserts the group (key grupo, status 1, no commission, family 1, dated today) and returns
    // its key. When another program took the key meanwhile, the group is found by name if that
    // program made it, or tried again with the next free key. When the store refuses: logs
    // describe(error) under module "Trevasol" and procedure and returns 0.
    int CreaGrupo(int grupo, const QString& nombre,
                  const std::function<QString(const StoreError&)>& describe,
                  const QString& procedure);

private:
    StoreStatement& statement(std::optional<StoreStatement>& slot, const char* sql);

    StoreConnection& m_connection;
    std::optional<StoreStatement> m_group;
    std::optional<StoreStatement> m_division;
    std::optional<StoreStatement> m_satCode;
    std::optional<StoreStatement> m_maxGroup;
    std::optional<StoreStatement> m_insertGroup;
};
