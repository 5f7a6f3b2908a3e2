#pragma once

#include "StoreStatement.h"

#include <QHash>
#include <QString>
#include <memory>

class StoreConnection;

// The statements of one run of a verification or a save, each prepared on first use and reused
// for every row; a Run scope drops them when the routine ends, so none outlives its connection.
class StatementCache
{
public:
    explicit StatementCache(StoreConnection& connection) : m_connection(connection) {}

    StoreStatement& get(const QString& sql);
    void clear() { m_statements.clear(); }

    class Run
    {
    public:
        explicit Run(StatementCache& cache) : m_cache(cache) {}
        ~Run() { m_cache.clear(); }
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        StatementCache& m_cache;
    };

private:
    StoreConnection& m_connection;
    QHash<QString, std::shared_ptr<StoreStatement>> m_statements;
};
