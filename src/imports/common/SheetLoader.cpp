#include "SheetLoader.h"

#include "Bitacora.h"
#include "CellText.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "SheetLoadError.h"
#include "StagingTable.h"

namespace {

QString columnLetter(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

} // namespace

void SheetLoader::copyFields(const StagingTable& from, StagingTable& to)
{
    for (const StagingField& field : from.fields())
        to.addField(field.name, field.type, field.width, field.masked);
    to.setIndexFieldName(from.indexFieldName());
}

SheetLoader::SheetLoader(const SheetLayout& layout, StagingTable& table)
    : m_layout(layout), m_table(table)
{
}

void SheetLoader::load(const QString& path)
{
    BusyCursor busy;
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(path);
    if (sheet->lastRow() < 2)
        throw SheetLoadError(QStringLiteral("El archivo no tiene renglones de datos."));

    StagingTable staged(m_table.name());
    copyFields(m_table, staged);
    QList<std::pair<int, QString>> dropped; // sheet row, log text
    QStringList notes;                      // rows loaded with changed text
    const int columns = m_layout.columnCount();
    QStringList cells;
    ProgressScope progress(sheet->lastRow() - 1);
    for (int row = 2; row <= sheet->lastRow(); ++row) {
        progress.step();
        cells.clear();
        for (int column = 1; column <= columns; ++column)
            cells << CellText::trimmed(sheet->text(row, column));
        if (QString refused = storeRefusal(staged, cells, row, notes); !refused.isEmpty()) {
            dropped.append({row, std::move(refused)});
            continue;
        }
        if (isRepeat(staged, cells)) {
            dropped.append({row, m_repeat.logText(cells)});
            continue;
        }
        if (m_repeat.refusal) {
            if (QString refused = m_repeat.refusal(cells); !refused.isEmpty()) {
                dropped.append({row, std::move(refused)});
                continue;
            }
        }
        staged.append();
        staged.setSourceRow(row);
        for (int column = 0; column < columns; ++column)
            setCell(staged, column, cells[column], row);
        staged.post();
    }

    m_table.takeRowsFrom(staged);
    for (const QString& line : std::as_const(notes))
        Bitacora(line, QStringLiteral("FUPrincipal"), m_repeat.procedure);
    for (const auto& [row, line] : std::as_const(dropped)) {
        Bitacora(line, QStringLiteral("FUPrincipal"), m_repeat.procedure);
        if (m_rejections)
            m_rejections->add(ImportStep::Buscar, row, line);
    }
}

QString SheetLoader::storeRefusal(const StagingTable& staged, QStringList& cells, int row,
                                  QStringList& notes) const
{
    bool plained = false;
    for (int column = 0; column < cells.size(); ++column) {
        CellText::StoreText text = CellText::forStore(cells[column]);
        if (text.unstorable) {
            return QStringLiteral("Se elimina el renglon %1: la columna %2 (%3) tiene el caracter "
                                  "%4, que la base de datos no puede guardar.")
                .arg(row)
                .arg(columnLetter(column + 1), m_layout.columns[column].spec.header,
                     CellText::describe(text.unstorable));
        }
        if (text.plained) {
            cells[column] = std::move(text.text);
            plained = true;
        }
    }
    QStringList cuts;
    for (int column = 0; column < cells.size(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        if (spec.rule != CellRule::Text)
            continue;
        const StagingField& field = staged.fields().at(staged.field(spec.spec.field));
        if (field.width <= 0 || cells[column].size() <= field.width)
            continue;
        // A secret's length is no secret, its text is: neither log line quotes the value.
        if (spec.identifying) {
            return QStringLiteral("Se elimina el renglon %1: el campo %2 tiene %3 caracteres y "
                                  "la base de datos guarda %4.")
                .arg(row)
                .arg(spec.spec.header)
                .arg(cells[column].size())
                .arg(field.width);
        }
        cuts << QStringLiteral("Renglon %1: el campo %2 se corto a %3 caracteres.")
                    .arg(row)
                    .arg(spec.spec.header)
                    .arg(field.width);
    }
    if (plained) {
        notes << QStringLiteral("Renglon %1: comillas, guiones o puntos suspensivos tipograficos "
                                "se escribieron en su forma simple.")
                     .arg(row);
    }
    notes << cuts;
    return {};
}

bool SheetLoader::isRepeat(const StagingTable& staged, const QStringList& cells) const
{
    for (const QStringList& key : m_repeat.keys) {
        QVariantList values;
        for (const QString& field : key)
            values << cells[m_layout.columnOf(field)];
        if (staged.contains(key, values))
            return true;
    }
    return false;
}

void SheetLoader::setCell(StagingTable& row, int column, const QString& cell, int sheetRow) const
{
    const LayoutColumn& spec = m_layout.columns[column];
    const int field = row.field(spec.spec.field);
    const RegionalFormat& format = RegionalFormat::current();
    switch (spec.rule) {
    case CellRule::Text:
        row.setText(field, cell);
        return;
    case CellRule::NumberOrZero:
        row.setNumber(field, format.parseNumber(cell).value_or(0.0));
        return;
    case CellRule::WholeOrZero:
        row.setInteger(field, format.parseInteger(cell).value_or(0));
        return;
    case CellRule::WholeRequired:
        if (const std::optional<qint32> value = format.parseInteger(cell)) {
            row.setInteger(field, *value);
            return;
        }
        throw SheetLoadError(
            QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un numero "
                           "entero.")
                .arg(cell, columnLetter(column + 1), spec.spec.header)
                .arg(sheetRow));
    }
}
