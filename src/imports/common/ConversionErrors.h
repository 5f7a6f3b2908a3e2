#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

class Rejections;
class Sheet;

// The cells of a sheet that must hold a number and do not. The load still stops at the first,
// with its warning "Error al convertir la celda: [row,column]"; the warning then names that cell
// and lists the others, and every one of them goes to the rejected rows with its reason, so the
// operator mends the workbook once rather than once per cell.
class ConversionErrors
{
public:
    struct Cell
    {
        int row = 0;    // of the sheet, from 1
        int column = 0; // from 1
        QString header; // the sheet's own heading of the column
        QString value;  // as the cell holds it
    };

    // The most cells the warning lists; the rejected rows hold them all.
    static constexpr int shownInBox = 10;

    // The cell the load stopped at, then every cell of the columns after it up to row lastRow
    // for which converts() says no, by row and then by column; headings from the sheet's row 1.
    static ConversionErrors scan(const Sheet& sheet, int firstRow, int firstColumn, int lastRow,
                                 const QList<int>& columns,
                                 const std::function<bool(int column, QStringView text)>& converts);

    void add(Cell cell) { m_cells.append(std::move(cell)); }
    bool isEmpty() const { return m_cells.isEmpty(); }
    const QList<Cell>& cells() const { return m_cells; }

    // "Columna C (COSTO), renglón 5: «abc» no es un número."
    static QString reason(const Cell& cell);
    // The warning: "Error al convertir la celda: [row,column]" of the first cell, its details,
    // then the others (the first shownInBox of them).
    QString warningText() const;
    // One rejected row per sheet row, with the reasons of its cells.
    void reject(Rejections& rejections) const;

private:
    QList<Cell> m_cells;
};
