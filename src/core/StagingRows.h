#pragma once

#include "MemoryBlock.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <memory>
#include <vector>

// The rows of a staging table, their values and their order. Rows and their texts sit in an
// arena that grows in blocks of 64 KiB: a load of 100,000 rows makes a few hundred allocations
// instead of one or more per cell, and gives them back at once when the table is emptied. A
// text is held once, as Latin-1 bytes in the arena, and reached through an 8-byte slot of its
// row; setting it again leaves the old bytes behind until the table is emptied.
//
// The order (by one key field, stable for equal keys) is sorted lazily, when somebody walks the
// rows, so a load sorts once instead of shifting the order at every post. Deleted rows linger
// as tombstones, counted out by a Fenwick tree, until they outnumber the live ones.
class StagingRows
{
public:
    // A row's header; its text slots and then its numbers follow it in the same block.
    struct Row
    {
        qint64 sequence = 0; // order of posting: the row's id and the tie-break of equal keys
        int sourceRow = 0;
        int position = -1;  // in the order, valid while the order is clean
        quint32 reason = 0; // into m_reasons; 0 for none
        bool deleted = false;
    };
    using RowList = std::vector<Row*, MemoryBlock::Allocator<Row*>>;

    StagingRows();
    ~StagingRows();
    StagingRows(const StagingRows&) = delete;
    StagingRows& operator=(const StagingRows&) = delete;

    // Forgets every row and sets the shape of the rows to come.
    void reset(int textCount, int numberCount);
    void clear() { reset(m_textCount, m_numberCount); }
    // Room for rows to be posted, so the list of posted rows is not copied as it grows.
    void reserve(qsizetype rows);
    // The order's key: a text or number slot, or none (posting order).
    void setOrderKey(int slot, bool text);

    // A new row, not yet posted: every text empty, every number 0.
    Row* newRow();
    void post(Row* row);
    // Marks a posted row deleted; returns the live row that followed it in the order.
    Row* remove(Row* row);
    // The rows' order changed (a key was set again).
    void orderChanged() { m_orderDirty = true; }

    int liveCount() const { return m_live; }
    // The live row at a position of the order; null past the end.
    Row* at(int position) const;
    // The live row after a posted one in the order; null at the end.
    Row* after(const Row* row) const;
    // The live row of an id; null when there is none.
    Row* byId(qint64 sequence) const;
    // Every posted row in posting order, deleted ones included.
    const RowList& posted() const { return m_posted; }
    bool lessInOrder(const Row* a, const Row* b) const;

    QByteArrayView text(const Row* row, int slot) const;
    // Stores the text as Latin-1 (what it cannot hold becomes '?'), cut to width when width > 0.
    void setText(Row* row, int slot, QStringView text, int width);
    double number(const Row* row, int slot) const { return numbers(row)[slot]; }
    void setNumber(Row* row, int slot, double value) { numbers(row)[slot] = value; }
    QString reason(const Row* row) const;
    void setReason(Row* row, const QString& reason);

    // Takes over the rows of other, which has the same shape and is left empty; their ids
    // grow by the ids this storage gave so far, so none repeats.
    void takeFrom(StagingRows& other);

private:
    struct TextSlot
    {
        quint32 offset = 0; // into the arena
        quint32 size = 0;
    };
    class Arena;

    TextSlot* texts(const Row* row) const
    {
        return reinterpret_cast<TextSlot*>(const_cast<Row*>(row) + 1);
    }
    double* numbers(const Row* row) const
    {
        return reinterpret_cast<double*>(texts(row) + m_textCount);
    }
    void ensureOrdered() const;
    // Live rows at or before the row's position; the order must be clean.
    int liveUpTo(const Row* row) const;
    void sortOrder() const;

    std::unique_ptr<Arena> m_arena;
    int m_textCount = 0;
    int m_numberCount = 0;
    int m_keySlot = -1;
    bool m_keyIsText = false;
    std::vector<QString> m_reasons;    // [0] stands for none
    std::vector<TextSlot> m_lastTexts; // by slot: the text set last, which the next may share

    RowList m_posted;        // posted rows by sequence, live or deleted
    mutable RowList m_order; // the rows posted when it was last built, in order (deleted linger)
    mutable std::vector<int, MemoryBlock::Allocator<int>>
        m_tree;                        // Fenwick tree counting live rows in m_order
    mutable bool m_orderDirty = false; // rows were posted or re-keyed since sorting
    mutable int m_deleted = 0;         // deleted rows still in m_order
    int m_live = 0;
    qint64 m_nextSequence = 0;
};
