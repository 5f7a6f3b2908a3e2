#pragma once

#include "Sheet.h"

#include <QString>
#include <QStringView>
#include <memory>

// A sheet held in memory: one pool of UTF-16 text and a compact entry per cell that holds a
// value, sorted by row and column. Built by GridSheetBuilder; immutable afterwards.
class GridSheet final : public Sheet
{
public:
    class Storage;

    explicit GridSheet(std::unique_ptr<Storage> storage);
    ~GridSheet() override;

    int lastRow() const override;
    int lastColumn() const override;
    int lastValueRow() const override;
    int lastValueColumn() const override;
    QString text(int row, int column) const override;
    QStringView textView(int row, int column) const override;
    CellKind kind(int row, int column) const override;

private:
    std::unique_ptr<Storage> m_storage;
};

// Builds a Sheet as a reader walks a file. Cells may arrive in any order; a later value for
// the same cell replaces the earlier one. Memory grows with the cells that hold values, never
// with the declared or formatted extent. Raises WorkbookError past maxCells values, past
// maxCells stored texts, past maxTextUnits of text, or for a cell outside Excel's limits.
//
// The limits keep a small file that expands (repeated cells, a deflate bomb) from taking the
// machine's memory: at both limits a sheet takes about 0.5 GB. A store's largest workbook (a
// hundred thousand products of some forty columns) stays far below either.
class GridSheetBuilder
{
public:
    static constexpr qint64 maxCells = 10'000'000;
    static constexpr int maxRows = 1'048'576;
    static constexpr int maxColumns = 16'384;
    static constexpr qint64 maxTextUnits = qint64(1) << 27;
    // One cell's text, or one shared string, in UTF-8 bytes while it is read: thirty times
    // what Excel lets a cell hold.
    static constexpr qsizetype maxCellTextBytes = qsizetype(1) << 20;

    // Raises the WorkbookError of a text longer than maxCellTextBytes in that file.
    [[noreturn]] static void refuseLongText(const QString& fileName);

    // A text kept once in the pool and shared by any number of cells (a shared-strings table,
    // a value repeated over several columns).
    struct StoredText
    {
        quint32 location = 0;
        quint32 length = 0;
    };

    // fileName names the file in messages: the path as the operator gave it.
    explicit GridSheetBuilder(const QString& fileName = {});
    ~GridSheetBuilder();

    void setCell(int row, int column, CellKind kind, QStringView text);
    void setCell(int row, int column, CellKind kind, const QString& text)
    {
        setCell(row, column, kind, QStringView(text));
    }
    StoredText storeText(QStringView text);
    void setStoredCell(int row, int column, CellKind kind, StoredText text);
    // A cell that carries formatting but no value: it only widens the extent.
    void touch(int row, int column);
    // Raises the WorkbookError of a cell outside Excel's limits, at its real position.
    [[noreturn]] void refusePosition(qint64 row, qint64 column) const;
    std::shared_ptr<const Sheet> finish();

private:
    class Data;
    std::unique_ptr<Data> m_data;
};
