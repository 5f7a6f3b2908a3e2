/*
 * Collects the cells that failed to convert and words them for the operator. scan starts from the
 * cell where a load stopped and goes on through the rest of the sheet, asking the caller's
 * converts about each cell. The list it builds feeds two outputs that share the wording of reason:
 * a warning cut to a fixed length, and the full set of rejected rows. Both rely on the order in
 * which the cells were added.
 */
#include "ConversionErrors.h"

#include "CellText.h"
#include "Rejections.h"
#include "Sheet.h"
#include "StoreTextCheck.h"

ConversionErrors
ConversionErrors::scan(const Sheet& sheet, int firstRow, int firstColumn, int lastRow,
                       const QList<int>& columns,
                       const std::function<bool(int column, QStringView text)>& converts)
{
    ConversionErrors errors;
    auto add = [&](int row, int column) {
        errors.add({row, column, CellText::trimmed(sheet.textView(1, column)),
                    CellText::trimmed(sheet.textView(row, column))});
    };
    // The first cell is recorded without asking converts, since the load has already failed on it.
    add(firstRow, firstColumn);
    for (int row = firstRow; row <= lastRow; ++row) {
        for (const int column : columns) {
            // Cells up to the stopping point on its row are not tested again. Stopped at row 5,
            // column 3, with columns 3, 4 and 6 to check, row 5 tests 4 and 6, and row 6 tests all
            // three.
            if (row == firstRow && column <= firstColumn)
                continue;
            if (!converts(column, sheet.textView(row, column)))
                add(row, column);
        }
    }
    return errors;
}

QString ConversionErrors::reason(const Cell& cell)
{
    const QString column =
        cell.header.isEmpty()
            ? StoreTextCheck::columnLetter(cell.column)
            : QStringLiteral("%1 (%2)").arg(StoreTextCheck::columnLetter(cell.column), cell.header);
    const QString value = cell.value.isEmpty()
                              ? QStringLiteral("la celda está vacía")
                              : QStringLiteral("«%1» no es un número").arg(cell.value);
    return QStringLiteral("Columna %1, renglón %2: %3.").arg(column).arg(cell.row).arg(value);
}

QString ConversionErrors::warningText() const
{
    if (m_cells.isEmpty())
        return {};
    const Cell& first = m_cells.constFirst();
    QString text =
        QStringLiteral("Error al convertir la celda: [%1,%2]").arg(first.row).arg(first.column);
    text += QLatin1Char('\n') + reason(first);
    if (m_cells.size() == 1)
        return text;
    text += QStringLiteral("\n\nOtras celdas que no se pudieron convertir (%1):")
                .arg(m_cells.size() - 1);
    // The limit counts the first cell, already described above. With 12 cells the heading says 11
    // others, nine of them are listed, and the last line says 2 more.
    const qsizetype shown = std::min<qsizetype>(m_cells.size(), shownInBox);
    for (qsizetype i = 1; i < shown; ++i)
        text += QLatin1Char('\n') + reason(m_cells.at(i));
    if (m_cells.size() > shown)
        text += QStringLiteral("\n… y %1 más.").arg(m_cells.size() - shown);
    text += QStringLiteral("\nTodas se listan en el libro de renglones rechazados.");
    return text;
}

void ConversionErrors::reject(Rejections& rejections) const
{
    // The cells come by row: a row's reasons go together, as one rejected row.
    for (qsizetype i = 0; i < m_cells.size();) {
        // Just neighbouring cells with the same row are joined, so cells added out of row order
        // would give one sheet row several rejections. The inner loop moves i past the whole
        // group.
        const int row = m_cells.at(i).row;
        QStringList reasons;
        for (; i < m_cells.size() && m_cells.at(i).row == row; ++i)
            reasons << reason(m_cells.at(i));
        rejections.add(ImportStep::Buscar, row, reasons.join(QLatin1Char(' ')));
    }
}
