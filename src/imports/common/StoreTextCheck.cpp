/*
 * Checks one row in two passes: the first makes each cell storable as Latin-1, the second compares
 * the resulting lengths with the column widths. The first problem that drops the row returns its
 * log text at once. Lines for milder changes are collected and reach the caller's notes only when
 * the row is accepted.
 */
#include "StoreTextCheck.h"

#include "CellText.h"

#include <algorithm>

QString StoreTextCheck::columnLetter(int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1: 28 gives B, then n becomes 1 and
    // gives A, so "AB". Zero or less gives an empty text.
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

QString StoreTextCheck::refusal(QStringList& cells, int row, QStringList& notes) const
{
    // Cells beyond the described columns, or columns beyond the row's cells, are left unchecked.
    const qsizetype count = std::min(cells.size(), m_columns.size());
    bool plained = false;
    for (qsizetype column = 0; column < count; ++column) {
        // Nearly every cell is Latin-1 already: no copy for those, and read through a const list,
        // so that a list the caller shares is not copied either.
        const QString& cell = std::as_const(cells)[column];
        if (CellText::isLatin1(cell))
            continue;
        // Tested before the conversion, which could otherwise replace characters of a password
        // without a word.
        if (m_columns[column].secret) {
            return QStringLiteral("Se elimina el renglon %1: la columna %2 (%3) tiene un "
                                  "caracter que la base de datos no puede guardar.")
                .arg(row)
                .arg(columnLetter(int(column) + 1), m_columns[column].header);
        }
        CellText::StoreText text = CellText::forStore(cell);
        if (text.unstorable) {
            return QStringLiteral("Se elimina el renglon %1: la columna %2 (%3) tiene el caracter "
                                  "%4, que la base de datos no puede guardar.")
                .arg(row)
                .arg(columnLetter(int(column) + 1), m_columns[column].header,
                     CellText::describe(text.unstorable));
        }
        plained = plained || text.plained;
        if (text.text != cell)
            cells[column] = std::move(text.text);
    }
    // Widths are measured only now, because composing and plaining can change a text's length.
    QStringList cuts;
    for (qsizetype column = 0; column < count; ++column) {
        const Column& spec = m_columns[column];
        if (spec.width <= 0 || std::as_const(cells)[column].size() <= spec.width)
            continue;
        if (spec.secret) {
            return QStringLiteral("Se elimina el renglon %1: el campo %2 es mas largo de lo que "
                                  "la base de datos guarda (%3 caracteres).")
                .arg(row)
                .arg(spec.header)
                .arg(spec.width);
        }
        if (spec.identifying) {
            return QStringLiteral("Se elimina el renglon %1: el campo %2 tiene %3 caracteres y "
                                  "la base de datos guarda %4.")
                .arg(row)
                .arg(spec.header)
                .arg(std::as_const(cells)[column].size())
                .arg(spec.width);
        }
        // Only the log line is made here; the cell keeps its full length.
        cuts << QStringLiteral("Renglon %1: el campo %2 se corto a %3 caracteres.")
                    .arg(row)
                    .arg(spec.header)
                    .arg(spec.width);
    }
    if (plained) {
        notes << QStringLiteral("Renglon %1: comillas, guiones o puntos suspensivos tipograficos "
                                "se escribieron en su forma simple.")
                     .arg(row);
    }
    // A refused row never gets this far, so its notes stay untouched, though earlier cells may
    // already hold converted text.
    notes << cuts;
    return {};
}
