#pragma once

#include "Sheet.h"

#include <QString>

#include <memory>

// Builds a Sheet as a reader walks a file. Cells may arrive in any order; a later value for
// the same cell replaces the earlier one. Memory grows with the cells that hold values, never
// with the declared or formatted extent. Raises WorkbookError past maxCells values.
class GridSheetBuilder
{
public:
    static constexpr qint64 maxCells = 50'000'000;
    static constexpr int maxRows = 1'048'576;
    static constexpr int maxColumns = 16'384;

    GridSheetBuilder();
    ~GridSheetBuilder();

    void setCell(int row, int column, CellKind kind, const QString& text);
    // A cell that carries formatting but no value: it only widens the extent.
    void touch(int row, int column);
    std::shared_ptr<const Sheet> finish();

private:
    class Data;
    std::unique_ptr<Data> m_data;
};
