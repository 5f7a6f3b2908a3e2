/*
 * Fills a WorkbookWriter cell by cell, asking the caller's function for each data text, and saves
 * once at the end.
 */
#include "BenchWorkbook.h"

#include "WorkbookWriter.h"

void writeTextWorkbook(const QString& path, const QString& sheet, int columns, int dataRows,
                       const std::function<QString(int row, int column)>& cell)
{
    WorkbookWriter writer(path, sheet);
    for (int column = 1; column <= columns; ++column)
        writer.setText(1, column, QStringLiteral("COLUMNA %1").arg(column));
    // Row 1 is the header, so 3 data rows are rows 2 to 4.
    for (int row = 2; row <= dataRows + 1; ++row) {
        for (int column = 1; column <= columns; ++column)
            writer.setText(row, column, cell(row, column));
    }
    writer.save();
}
