/*
 * Turns the rows of a sheet into staged rows, dropping some with a log line and stopping the whole
 * load on others. For each row the order is text check, number reading, required numbers, repeat
 * test, the kind's own refusal, whole numbers, and only then remembering its keys and staging it.
 * That order decides whether a bad row is dropped or ends the load. The parsed numbers and the
 * current keys are members shared between these steps, so each step relies on the earlier ones
 * having run for the same row.
 */
#include "SheetLoader.h"

#include "CellText.h"
#include "ControlsDisabled.h"
#include "Latin1Text.h"
#include "LoadLog.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "SheetCellError.h"
#include "SheetLoadError.h"
#include "StagingTable.h"
#include "StoreTextCheck.h"

namespace {

// Keeps neighbouring fields apart: without it "ab" + "c" and "a" + "bc" would both give the key
// "abc".
constexpr char keySeparator = '\x1f';

// A key text as the staging table holds a staged row's: Latin-1 (what it cannot hold becomes
// '?'), cut to the field's width when cut is set; uncut, as the table searches for a new row's.
void appendKeyText(QByteArray& key, QStringView text, int width, bool cut)
{
    if (cut && width > 0 && text.size() > width)
        text = text.first(width);
    Latin1Text::append(key, text);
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

    // Every row is judged and staged in a scratch table; the staging table takes the rows over
    // only when the whole sheet has loaded.
    StagingTable staged(m_table.name());
    copyFields(m_table, staged);
    staged.reserve(sheet->lastRow() - 1);
    prepareKeys(sheet->lastRow());
    LoadLog log;
    const int columns = m_layout.columnCount();
    QList<StoreTextCheck::Column> checked;
    std::vector<int> fields;
    for (const LayoutColumn& column : m_layout.columns) {
        const bool text = column.rule == CellRule::Text;
        // These positions come from m_table but are used on the scratch table, which holds because
        // copyFields adds the fields in the same order.
        fields.push_back(m_table.field(column.spec.field));
        checked.append({column.spec.header, text ? m_table.fields().at(fields.back()).width : 0,
                        column.identifying, column.masked});
    }
    const StoreTextCheck storeCheck(checked);
    QStringList rowNotes;
    // Each row's cells are read a row ahead, so that its repeat keys are looked up early.
    QStringList cells(columns);
    QStringList ahead(columns);
    readCells(*sheet, 2, ahead);
    // Puts row 2 in each key's next slot; the first advance inside the loop then makes it current.
    for (RepeatKey& key : m_keys)
        key.advance(ahead);
    ProgressScope progress(sheet->lastRow() - 1);
    for (int row = 2; row <= sheet->lastRow(); ++row) {
        progress.step();
        rowNotes.clear();
        // Row becomes the judged one, and its old buffers go to ahead for reuse.
        cells.swap(ahead);
        if (row < sheet->lastRow())
            readCells(*sheet, row + 1, ahead);
        // Has to run for every row before any continue, or current would fall behind the row being
        // judged. On the last row ahead holds leftover cells; the key built from them never
        // becomes current.
        for (RepeatKey& key : m_keys)
            key.advance(ahead);
        // A row refused here is dropped before its numbers are read, so a bad required number in
        // it does not stop the load.
        if (QString refused = storeCheck.refusal(cells, row, rowNotes); !refused.isEmpty()) {
            log.drop(row, std::move(refused));
            continue;
        }
        readNumbers(cells);
        try {
            checkRequiredNumbers(cells, row);
        } catch (SheetCellError& bad) {
            // Caught by reference and rethrown with a bare throw, so the caller receives this same
            // error with the full list of cells added.
            bad.setCells(unreadRequiredNumbers(*sheet, bad.row(), bad.column()));
            throw;
        }
        // Dropped rows are never remembered. With two keys, a row dropped for matching on the
        // first leaves its second key unseen, and a later row with that second key can still load.
        if (isRepeat()) {
            log.drop(row, m_repeat.logText(cells));
            continue;
        }
        if (m_repeat.refusal) {
            if (QString refused = m_repeat.refusal(cells); !refused.isEmpty()) {
                log.drop(row, std::move(refused));
                continue;
            }
        }
        // Comes after the repeat test and the refusal, so a bad whole number stops the load only
        // on a row that would otherwise be staged.
        checkWholeNumbers(cells, row);
        noteUnreadNumbers(cells, row, rowNotes);
        // Must follow isRepeat, or the row would match itself; it may also replace current with
        // the cut form.
        remember(cells);
        staged.append();
        staged.setSourceRow(row);
        for (int column = 0; column < columns; ++column)
            setCell(staged, column, fields[column], cells[column]);
        staged.post();
        // Only a row that is loaded gets notes on how its text changed.
        log.note(rowNotes);
    }

    {
        // The scope ends before the log is written, so the table's controls are held off only
        // while the rows move.
        ControlsDisabled quiet(m_table);
        m_table.takeRowsFrom(staged);
    }
    log.write(m_repeat.procedure, m_rejections);
}

void SheetLoader::prepareKeys(int rows)
{
    // Keys seen in an earlier load by the same loader must not count as repeats in this one.
    m_keys.clear();
    for (const QStringList& fields : std::as_const(m_repeat.keys)) {
        RepeatKey key;
        for (const QString& field : fields) {
            // Each key field has to be a layout column: columnOf answers -1 for another name, and
            // that value would later be used as an index into the cells.
            key.columns << m_layout.columnOf(field);
            key.widths << m_table.fields().at(m_table.field(field)).width;
        }
        key.seen.reserve(rows);
        m_keys.push_back(std::move(key));
    }
}

void SheetLoader::readCells(const Sheet& sheet, int row, QStringList& cells) const
{
    for (int column = 1; column <= m_layout.columnCount(); ++column) {
        // Sheet columns count from 1 and cells from 0. The text is copied into the existing
        // string, so cells does not depend on the view.
        const QStringView text = CellText::trimmedView(sheet.textView(row, column));
        cells[column - 1].setUnicode(text.data(), text.size());
    }
}

quint32 SheetLoader::RepeatKey::build(QByteArray& key, const QStringList& cells, bool cut) const
{
    // Empties the key but keeps its buffer for the next row.
    key.truncate(0);
    for (int i = 0; i < columns.size(); ++i) {
        if (i > 0)
            key += keySeparator;
        appendKeyText(key, cells[columns[i]], widths[i], cut);
    }
    return TextSet::hashOf(key);
}

void SheetLoader::RepeatKey::set(const QStringList& cells, bool cut)
{
    hash = build(current, cells, cut);
}

void SheetLoader::RepeatKey::advance(const QStringList& nextCells)
{
    // The old current buffer becomes next and is overwritten at once by build. Hash and key move
    // together, since seen is searched with both.
    current.swap(next);
    hash = nextHash;
    nextHash = build(next, nextCells, false);
    seen.prefetch(nextHash);
}

bool SheetLoader::isRepeat() const
{
    for (const RepeatKey& key : m_keys) {
        if (key.seen.contains(key.current, key.hash))
            return true;
    }
    return false;
}

// Records the form the staging table will hold. With a width of 5, "ABCDEFG" is recorded as
// "ABCDE": a later "ABCDE" is then a repeat, while another "ABCDEFG" is not, because rows are
// searched uncut.
void SheetLoader::remember(const QStringList& cells)
{
    for (RepeatKey& key : m_keys) {
        // The searched form is the stored one unless a text is wider than its field.
        bool wider = false;
        for (int i = 0; i < key.columns.size(); ++i)
            wider = wider || (key.widths[i] > 0 && cells[key.columns[i]].size() > key.widths[i]);
        if (wider)
            key.set(cells, true);
        key.seen.insert(key.current, key.hash);
    }
}

void SheetLoader::readNumbers(const QStringList& cells)
{
    const RegionalFormat& format = RegionalFormat::current();
    const int columns = m_layout.columnCount();
    // Both lists have a slot per column, but only the one matching the column's rule is filled.
    // Readers must check the rule before trusting a slot.
    m_numbers.resize(size_t(columns));
    m_wholes.resize(size_t(columns));
    for (int column = 0; column < columns; ++column) {
        switch (m_layout.columns[column].rule) {
        case CellRule::Text:
            break;
        case CellRule::NumberOrZero:
        case CellRule::NumberRequired:
        case CellRule::NumberOrBlank:
        case CellRule::NumberOrZeroLogged:
            m_numbers[size_t(column)] = format.parseNumber(cells[column]);
            break;
        case CellRule::WholeOrZero:
        case CellRule::WholeRequired:
            m_wholes[size_t(column)] = format.parseInteger(cells[column]);
            break;
        }
    }
}

void SheetLoader::checkWholeNumbers(const QStringList& cells, int sheetRow) const
{
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        // Tests whether a value was read, not the value itself, so a cell holding 0 passes.
        if (spec.rule != CellRule::WholeRequired || m_wholes[size_t(column)])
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
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        const bool read = m_numbers[size_t(column)].has_value();
        // An empty cell passes here and is staged as 0 when nothing was read from it; text such as
        // "abc" stops the load.
        if (spec.rule == CellRule::NumberOrBlank && !cells[column].isEmpty() && !read) {
            throw SheetLoadError(
                QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon "
                               "%4, no es un numero.")
                    .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                    .arg(sheetRow));
        }
        if (spec.rule != CellRule::NumberRequired || read)
            continue;
        // Columns are tried from left to right and the first bad one throws, with its position
        // turned from 0-based to 1-based.
        throw SheetCellError(
            QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un numero.")
                .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                .arg(sheetRow),
            sheetRow, column + 1);
    }
}

ConversionErrors SheetLoader::unreadRequiredNumbers(const Sheet& sheet, int row, int column) const
{
    QList<int> columns;
    for (int c = 0; c < m_layout.columnCount(); ++c) {
        if (m_layout.columns[c].rule == CellRule::NumberRequired)
            columns << c + 1;
    }
    const RegionalFormat& format = RegionalFormat::current();
    return ConversionErrors::scan(
        sheet, row, column, sheet.lastRow(), columns, [&](int, QStringView text) {
            // Trims and parses just as readCells and readNumbers do, so a cell gets the same
            // verdict here as when its row is judged.
            return format.parseNumber(CellText::trimmedView(text)).has_value();
        });
}

void SheetLoader::noteUnreadNumbers(const QStringList& cells, int sheetRow,
                                    QStringList& notes) const
{
    for (int column = 0; column < m_layout.columnCount(); ++column) {
        const LayoutColumn& spec = m_layout.columns[column];
        // An empty cell becomes 0 without a note; "abc" also becomes 0 but is noted.
        if (spec.rule != CellRule::NumberOrZeroLogged || cells[column].isEmpty() ||
            m_numbers[size_t(column)])
            continue;
        notes << QStringLiteral("El valor \"%1\" de la columna %2 (%3), renglon %4, no es un "
                                "numero; se toma como 0.")
                     .arg(cells[column], StoreTextCheck::columnLetter(column + 1), spec.spec.header)
                     .arg(sheetRow);
    }
}

void SheetLoader::setCell(StagingTable& row, int column, int field, const QString& cell) const
{
    // The numbers were read, and the required ones checked, when the row was judged.
    const LayoutColumn& spec = m_layout.columns[column];
    switch (spec.rule) {
    case CellRule::Text:
        row.setText(field, cell);
        return;
    case CellRule::NumberOrZero:
    case CellRule::NumberRequired:
    case CellRule::NumberOrBlank:
    case CellRule::NumberOrZeroLogged:
        // The 0 fallback serves the lenient rules; for NumberRequired the load has already stopped
        // if nothing was read.
        row.setNumber(field, m_numbers[size_t(column)].value_or(0.0));
        return;
    case CellRule::WholeOrZero:
    case CellRule::WholeRequired:
        // Likewise, an unread WholeRequired cell has thrown in checkWholeNumbers, so only
        // WholeOrZero can fall back to 0.
        row.setInteger(field, m_wholes[size_t(column)].value_or(0));
        return;
    }
}
