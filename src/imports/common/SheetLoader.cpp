#include "SheetLoader.h"

#include "Bitacora.h"
#include "CellText.h"
#include "ControlsDisabled.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "SheetCellError.h"
#include "SheetLoadError.h"
#include "StagingTable.h"
#include "StoreTextCheck.h"

namespace {

constexpr char keySeparator = '\x1f';

// A key as the staging table holds a staged row's texts: Latin-1, cut to the field's width; and
// as it searches for a new row's: Latin-1, not cut. A repeat is what the table's locate finds.
QByteArray keyText(const QString& text, int width, bool cut)
{
    QByteArray bytes = text.toLatin1();
    if (cut && width > 0 && bytes.size() > width)
        bytes.truncate(width);
    return bytes;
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

    // Every row is judged and checked before the staging table is touched; only then are the
    // kept rows put in, once each.
    prepareKeys(sheet->lastRow());
    struct KeptRow
    {
        int sheetRow;
        QStringList cells;
    };
    std::vector<KeptRow> kept;
    kept.reserve(sheet->lastRow() - 1);
    QList<std::pair<int, QString>> dropped; // sheet row, log text
    QStringList notes;                      // rows loaded with changed text
    const int columns = m_layout.columnCount();
    QList<StoreTextCheck::Column> checked;
    for (const LayoutColumn& column : m_layout.columns) {
        const bool text = column.rule == CellRule::Text;
        checked.append({column.spec.header,
                        text ? m_table.fields().at(m_table.field(column.spec.field)).width : 0,
                        column.identifying});
    }
    const StoreTextCheck storeCheck(checked);
    QStringList rowNotes;
    ProgressScope progress(sheet->lastRow() - 1);
    for (int row = 2; row <= sheet->lastRow(); ++row) {
        progress.step();
        rowNotes.clear();
        QStringList cells;
        cells.reserve(columns);
        for (int column = 1; column <= columns; ++column)
            cells << CellText::trimmed(sheet->text(row, column));
        if (QString refused = storeCheck.refusal(cells, row, rowNotes); !refused.isEmpty()) {
            dropped.append({row, std::move(refused)});
            continue;
        }
        checkRequiredNumbers(cells, row);
        if (isRepeat(cells)) {
            dropped.append({row, m_repeat.logText(cells)});
            continue;
        }
        if (m_repeat.refusal) {
            if (QString refused = m_repeat.refusal(cells); !refused.isEmpty()) {
                dropped.append({row, std::move(refused)});
                continue;
            }
        }
        checkWholeNumbers(cells, row);
        noteUnreadNumbers(cells, row, rowNotes);
        remember(cells);
        kept.push_back({row, std::move(cells)});
        // Only a row that is loaded gets notes on how its text changed.
        notes << rowNotes;
    }

    {
        std::vector<int> fields;
        for (const LayoutColumn& column : m_layout.columns)
            fields.push_back(m_table.field(column.spec.field));
        ControlsDisabled quiet(m_table);
        m_table.emptyDataSet();
        for (const KeptRow& row : kept) {
            m_table.append();
            m_table.setSourceRow(row.sheetRow);
            for (int column = 0; column < columns; ++column)
                setCell(m_table, column, fields[column], row.cells[column]);
            m_table.post();
        }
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

void SheetLoader::prepareKeys(int rows)
{
    m_keys.clear();
    for (const QStringList& fields : std::as_const(m_repeat.keys)) {
        RepeatKey key;
        for (const QString& field : fields) {
            key.columns << m_layout.columnOf(field);
            key.widths << m_table.fields().at(m_table.field(field)).width;
        }
        key.seen.reserve(rows);
        m_keys.push_back(std::move(key));
    }
}

QByteArray SheetLoader::RepeatKey::of(const QStringList& cells, bool cut) const
{
    QByteArray bytes;
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            bytes += keySeparator;
        bytes += keyText(cells[columns[i]], widths[i], cut);
    }
    return bytes;
}

bool SheetLoader::isRepeat(const QStringList& cells)
{
    for (RepeatKey& key : m_keys) {
        key.current = key.of(cells, false);
        if (key.seen.contains(key.current))
            return true;
    }
    return false;
}

void SheetLoader::remember(const QStringList& cells)
{
    for (RepeatKey& key : m_keys) {
        // The searched form is the stored one unless a text is wider than its field.
        bool wider = false;
        for (int i = 0; i < key.columns.size(); ++i)
            wider = wider || (key.widths[i] > 0 && cells[key.columns[i]].size() > key.widths[i]);
        key.seen.insert(wider ? key.of(cells, true) : key.current);
    }
}

void SheetLoader::checkWholeNumbers(const QStringList& cells, int sheetRow) const
{
    const RegionalFormat& format = RegionalFormat::current();
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        if (spec.rule != CellRule::WholeRequired || format.parseInteger(cells[column]))
            continue;
        throw SheetLoadError(
            QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un numero "
                           "entero.")
                .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                .arg(sheetRow));
    }
}

void SheetLoader::checkRequiredNumbers(const QStringList& cells, int sheetRow) const
{
    const RegionalFormat& format = RegionalFormat::current();
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        if (spec.rule == CellRule::NumberOrBlank && !cells[column].isEmpty() &&
            !format.parseNumber(cells[column])) {
            throw SheetLoadError(
                QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon "
                               "%4, no es un numero.")
                    .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                    .arg(sheetRow));
        }
        if (spec.rule != CellRule::NumberRequired || format.parseNumber(cells[column]))
            continue;
        throw SheetCellError(
            QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un numero.")
                .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                .arg(sheetRow),
            sheetRow, column + 1);
    }
}

void SheetLoader::noteUnreadNumbers(const QStringList& cells, int sheetRow,
                                    QStringList& notes) const
{
    const RegionalFormat& format = RegionalFormat::current();
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        if (spec.rule != CellRule::NumberOrZeroLogged || cells[column].isEmpty() ||
            format.parseNumber(cells[column]))
            continue;
        notes << QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un "
                                "numero; se toma como 0.")
                     .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                     .arg(sheetRow);
    }
}

void SheetLoader::setCell(StagingTable& row, int column, int field, const QString& cell) const
{
    // The required numbers were checked when the row was judged.
    const LayoutColumn& spec = m_layout.columns[column];
    switch (spec.rule) {
    case CellRule::Text:
        row.setText(field, cell);
        return;
    case CellRule::NumberOrZero:
    case CellRule::NumberRequired:
    case CellRule::NumberOrBlank:
    case CellRule::NumberOrZeroLogged:
        row.setNumber(field, RegionalFormat::current().parseNumber(cell).value_or(0.0));
        return;
    case CellRule::WholeOrZero:
    case CellRule::WholeRequired:
        row.setInteger(field, RegionalFormat::current().parseInteger(cell).value_or(0));
        return;
    }
}
