#include "SheetLoader.h"

#include "Bitacora.h"
#include "CellText.h"
#include "ControlsDisabled.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "SheetLoadError.h"
#include "StagingTable.h"

#include <QSet>
#include <vector>

namespace {

QString columnLetter(int column)
{
    QString letters;
    for (int n = column; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(u'A' + (n - 1) % 26));
    return letters;
}

void copyFields(const StagingTable& from, StagingTable& to)
{
    for (const StagingField& field : from.fields())
        to.addField(field.name, field.type, field.width, field.masked);
    to.setIndexFieldName(from.indexFieldName());
}

// The repeat test on keys of text fields, answered from sets of the keys staged so far instead
// of the scratch table's own indexes, which would cost an index entry per row. Keys are built as
// the table builds them: a staged row's values in Latin-1 cut to the field's width, the searched
// values in Latin-1 as given. A key with a number field is left to the table.
class RepeatKeys
{
public:
    RepeatKeys(const SheetLayout& layout, const StagingTable& table, const QList<QStringList>& keys,
               int rows)
        : m_keys(keys)
    {
        for (const QStringList& key : keys) {
            Key columns;
            for (const QString& field : key) {
                const StagingField& spec = table.fields().at(table.field(field));
                if (spec.type != FieldType::Text)
                    columns.byTable = true;
                columns.columns.push_back({layout.columnOf(field), spec.width});
            }
            // Sized once: growing a set of 100,000 keys step by step costs more than the rows.
            if (!columns.byTable)
                columns.seen.reserve(rows);
            m_sets.push_back(std::move(columns));
        }
    }

    bool isRepeat(const StagingTable& staged, const QStringList& cells) const
    {
        for (qsizetype k = 0; k < m_sets.size(); ++k) {
            const Key& key = m_sets[k];
            if (key.byTable) {
                QVariantList values;
                for (const auto& [column, width] : key.columns)
                    values << cells[column];
                if (staged.contains(m_keys[k], values))
                    return true;
            } else if (key.seen.contains(bytes(key, cells, false))) {
                return true;
            }
        }
        return false;
    }

    void staged(const QStringList& cells)
    {
        for (Key& key : m_sets) {
            if (!key.byTable)
                key.seen.insert(bytes(key, cells, true));
        }
    }

private:
    struct Key
    {
        std::vector<std::pair<int, int>> columns; // column, field width
        bool byTable = false;
        QSet<QByteArray> seen;
    };

    static QByteArray bytes(const Key& key, const QStringList& cells, bool cut)
    {
        QByteArray out;
        for (std::size_t i = 0; i < key.columns.size(); ++i) {
            if (i > 0)
                out += '\x1f';
            const auto& [column, width] = key.columns[i];
            QByteArray value = cells[column].toLatin1();
            if (cut && width > 0 && value.size() > width)
                value.truncate(width);
            out += value;
        }
        return out;
    }

    QList<QStringList> m_keys;
    QList<Key> m_sets;
};

} // namespace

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
    std::vector<int> fields(columns);
    for (int column = 0; column < columns; ++column)
        fields[column] = staged.field(m_layout.columns[column].spec.field);
    RepeatKeys repeats(m_layout, staged, m_repeat.keys, sheet->lastRow());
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
        if (repeats.isRepeat(staged, cells)) {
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
            setCell(staged, column, fields[column], cells[column], row, notes);
        staged.post();
        repeats.staged(cells);
    }

    {
        ControlsDisabled quiet(m_table);
        m_table.takeRows(staged);
        m_table.first();
    }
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

void SheetLoader::setCell(StagingTable& row, int column, int field, const QString& cell,
                          int sheetRow, QStringList& notes) const
{
    const LayoutColumn& spec = m_layout.columns[column];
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
    case CellRule::NumberRequired:
        if (cell.isEmpty()) {
            row.setNumber(field, 0.0);
            return;
        }
        if (const std::optional<double> value = format.parseNumber(cell)) {
            row.setNumber(field, *value);
            return;
        }
        throw SheetLoadError(
            QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un numero.")
                .arg(cell, columnLetter(column + 1), spec.spec.header)
                .arg(sheetRow));
    case CellRule::NumberOrZeroLogged: {
        const std::optional<double> value = format.parseNumber(cell);
        row.setNumber(field, value.value_or(0.0));
        if (!value && !cell.isEmpty())
            notes << QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un "
                                    "numero; se toma como 0.")
                         .arg(cell, columnLetter(column + 1), spec.spec.header)
                         .arg(sheetRow);
        return;
    }
    }
}
