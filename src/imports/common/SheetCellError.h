#pragma once

#include "ConversionErrors.h"
#include "SheetLoadError.h"

// A cell that must hold a number and does not: the load stops at it. Carries the cell's sheet
// row and column (from 1) for the tab's "Error al convertir la celda" warning.
class SheetCellError : public SheetLoadError
{
public:
    SheetCellError(const QString& message, int row, int column)
        : SheetLoadError(message), m_row(row), m_column(column)
    {
    }
    QString className() const override { return QStringLiteral("SheetCellError"); }

    int row() const { return m_row; }
    int column() const { return m_column; }
    // This cell and every other of the sheet that does not convert either.
    const ConversionErrors& cells() const { return m_cells; }
    void setCells(ConversionErrors cells) { m_cells = std::move(cells); }

private:
    ConversionErrors m_cells;
    int m_row;
    int m_column;
};
