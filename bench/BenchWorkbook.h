#pragma once

#include <QString>
#include <functional>

// Writes a one-sheet workbook: a header row "COLUMNA 1", "COLUMNA 2"..., then dataRows rows of
// cell(row, column), rows numbered from 2 and columns from 1; an empty text leaves its cell
// empty.
void writeTextWorkbook(const QString& path, const QString& sheet, int columns, int dataRows,
                       const std::function<QString(int row, int column)>& cell);
