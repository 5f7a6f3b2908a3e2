/*
 * Creates one statement per distinct SQL text; held by pointer, it stays put when the hash grows.
 */
#include "StatementCache.h"

StoreStatement& StatementCache::get(const QString& sql)
{
    std::shared_ptr<StoreStatement>& statement = m_statements[sql];
    if (!statement)
        statement = std::make_shared<StoreStatement>(m_connection, sql);
    return *statement;
}
