#pragma once

#include "StagingRows.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

struct StagingField;

// The exact-match indexes of a staging table, one per list of fields searched together. An
// index is built the first time its fields are searched and kept up to date from then on: a
// load that never searches builds none, and Verificar pays for the ones it uses.
class StagingIndexes
{
public:
    using Row = StagingRows::Row;

    StagingIndexes(const QList<StagingField>& fields, const std::vector<int>& slots,
                   const StagingRows& rows);
    ~StagingIndexes();

    void clear() { m_indexes.clear(); }
    // Takes the indexes of another table's rows along with those rows.
    void takeFrom(StagingIndexes& other) { m_indexes = std::move(other.m_indexes); }

    // The live rows whose fields equal the values, in no particular order; null for none.
    // Search values are compared as given, not cut to the field's width.
    const std::vector<Row*>* find(const QList<int>& fields, const QVariantList& values);
    bool covers(int field) const;
    void insert(Row* row);
    void remove(Row* row);

private:
    struct Index
    {
        QList<int> fields;
        QHash<QByteArray, std::vector<Row*>> rows;
    };

    QByteArray keyOf(const Row* row, const QList<int>& fields) const;
    QByteArray keyOf(const QList<int>& fields, const QVariantList& values) const;

    const QList<StagingField>& m_fields;
    const std::vector<int>& m_slots;
    const StagingRows& m_rows;
    std::vector<std::unique_ptr<Index>> m_indexes;
};
