#include "ProductLoader.h"

#include "Bitacora.h"
#include "CellText.h"
#include "ControlsDisabled.h"
#include "ConversionErrors.h"
#include "ImportSession.h"
#include "Latin1Text.h"
#include "Messages.h"
#include "ProductLayout.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "StoreTextCheck.h"
#include "TextSet.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <optional>
#include <vector>

using namespace ProductLayout;

namespace {

enum class Verdict
{
    Keep,
    UnknownUseOrType,
    EmptyCatalogue,
    Repeated,
    Unstorable
};

// The repeat test: the texts kept so far as FDMDatos stores them (Latin-1, cut to the field's
// width), compared with the new text as given, as FDMDatos compares. Kept by the loader rather
// than asked of FDMDatos, whose indexes would cost more to keep up to date than the rest of the
// load; the texts go into one TextSet through one buffer, so a row costs no allocation.
class SeenTexts
{
public:
    SeenTexts(int width, qsizetype rows) : m_width(width) { m_texts.reserve(rows); }
    bool contains(QStringView text) { return m_texts.contains(latin1(text, 0)); }
    void insert(QStringView text) { m_texts.insert(latin1(text, m_width)); }

private:
    // What QString::toLatin1 gives ('?' for what Latin-1 cannot hold), cut to width when > 0.
    QByteArrayView latin1(QStringView text, int width)
    {
        if (width > 0 && text.size() > width)
            text = text.first(width);
        m_buffer.truncate(0);
        Latin1Text::append(m_buffer, text);
        return m_buffer;
    }

    int m_width;
    TextSet m_texts;
    QByteArray m_buffer;
};

// Reads the worksheet twice: the first pass judges every row and finds the first cell that is
// not a number, the way the load meets it, without touching FDMDatos; only a sheet that passes
// is staged by the second. A bad workbook so changes nothing.
class SheetLoader
{
public:
    SheetLoader(ImportSession& session, const Sheet& sheet, Rejections& rejections)
        : m_table(session.FDMDatos), m_sheet(sheet), m_rejections(rejections),
          m_format(RegionalFormat::current()),
          m_uses(session.FDQUsoProducto.cbegin(), session.FDQUsoProducto.cend()),
          m_types(session.FDQTipoProducto.cbegin(), session.FDQTipoProducto.cend()),
          m_priceColumns(2 * int(session.FDQPrecios.size())),
          m_warehouseColumns(int(session.FDQAlmacenes.size())), m_storeCheck(storeColumns())
    {
    }

    // The first cell of the rows 2 to lastRow that stops the load, as [row, column].
    std::optional<std::pair<int, int>> judgeRows(int lastRow)
    {
        const size_t rows = size_t(std::max(lastRow - 1, 1));
        SeenTexts descriptions(m_table.fields().at(Descripcion).width, qsizetype(rows));
        SeenTexts keys(m_table.fields().at(ClaveProducto).width, qsizetype(rows));
        m_verdicts.reserve(rows);
        // Row 2 is read even when the sheet ends at its header: its empty cost cell then stops
        // the load, as the layout has always done.
        int row = 2;
        ProgressScope progress{qint64(rows)};
        do {
            progress.step();
            processPendingEvents();
            if (const int column = readNumbers(row))
                return std::pair{row, column};
            QStringList& cells = fixedCells(row);
            Verdict verdict = judgeStorable(row, cells);
            const QString& key = cells[ClaveProducto];
            const QString& description = cells[Descripcion];
            if (verdict == Verdict::Keep)
                verdict = judgeCatalogue(cells);
            if (verdict == Verdict::Keep &&
                (descriptions.contains(description) || keys.contains(key)))
                verdict = Verdict::Repeated;
            if (verdict == Verdict::Keep) {
                if (const int column = readExtraColumns(row))
                    return std::pair{row, column};
                descriptions.insert(description);
                keys.insert(key);
            }
            m_verdicts.push_back(verdict);
            ++row;
        } while (row <= lastRow);
        return std::nullopt;
    }

    // The cell the judging stopped at and every other number cell of the sheet after it that
    // does not convert.
    ConversionErrors badCells(int row, int column, int lastRow) const
    {
        QList<int> columns;
        const int wholeFrom = FixedCount + 1 + m_priceColumns;
        for (int field = firstNumberField; field <= lastNumberField; ++field)
            columns << field + 1;
        for (int c = FixedCount + 1; c < wholeFrom + m_warehouseColumns; ++c)
            columns << c;
        return ConversionErrors::scan(
            m_sheet, row, column, std::max(lastRow, 2), columns, [&](int c, QStringView text) {
                text = CellText::trimmedView(text);
                return c >= wholeFrom ? m_format.parseInteger(text).has_value()
                                      : m_format.parseNumber(text).has_value();
            });
    }

    // Stages the rows judged to be kept and logs the others; returns how many were dropped.
    int fill()
    {
        int dropped = 0;
        m_table.emptyDataSet();
        m_table.reserve(qsizetype(std::count(m_verdicts.begin(), m_verdicts.end(), Verdict::Keep)));
        ProgressScope progress(qint64(m_verdicts.size()));
        for (size_t i = 0; i < m_verdicts.size(); ++i) {
            progress.step();
            processPendingEvents();
            const int row = int(i) + 2;
            if (const auto notes = m_notes.find(row); notes != m_notes.end()) {
                for (const QString& line : std::as_const(notes->second))
                    Bitacora(line, QStringLiteral("FUPrincipal"),
                             QStringLiteral("CargarProductos"));
            }
            if (m_verdicts[i] == Verdict::Keep) {
                stage(row);
            } else {
                m_rejections.add(
                    ImportStep::Buscar, row,
                    logDrop(m_verdicts[i], row, cell(row, ClaveProducto), cell(row, Descripcion)));
                ++dropped;
            }
        }
        m_table.first();
        return dropped;
    }

private:
    QString cell(int row, int field) const
    {
        return CellText::trimmed(m_sheet.textView(row, field + 1));
    }

    // The row's fixed texts, trimmed, in a list kept from row to row so that its texts keep
    // their buffers. The number cells have been read as numbers already: they stay empty.
    QStringList& fixedCells(int row)
    {
        m_cells.resize(FixedCount);
        for (int field = 0; field < FixedCount; ++field) {
            const QStringView text = field < firstNumberField || field > lastNumberField
                                         ? CellText::trimmedView(m_sheet.textView(row, field + 1))
                                         : QStringView();
            m_cells[field].setUnicode(text.data(), text.size());
        }
        return m_cells;
    }

    // The fixed text columns as the store rule sees them; number columns are not checked.
    QList<StoreTextCheck::Column> storeColumns() const
    {
        const ColumnLayout layout = ProductLayout::columns({}, {});
        QList<StoreTextCheck::Column> columns;
        for (int field = 0; field < FixedCount; ++field) {
            const bool text = field < firstNumberField || field > lastNumberField;
            columns.append({layout[field].header, text ? m_table.fields().at(field).width : 0,
                            ProductLayout::isIdentifying(field)});
        }
        return columns;
    }

    // The store rule on the row's texts: cells get plained punctuation; the log lines of
    // changed or cut text and the texts to stage are kept for the second pass.
    Verdict judgeStorable(int row, QStringList& cells)
    {
        const QStringList given = cells;
        QStringList notes;
        QString refusal = m_storeCheck.refusal(cells, row, notes);
        if (!notes.isEmpty())
            m_notes[row] = std::move(notes);
        if (!refusal.isEmpty()) {
            m_refusals[row] = std::move(refusal);
            return Verdict::Unstorable;
        }
        if (cells != given)
            m_plainedCells[row] = cells;
        return Verdict::Keep;
    }

    std::optional<double> number(int row, int column) const
    {
        return m_format.parseNumber(CellText::trimmedView(m_sheet.textView(row, column)));
    }

    std::optional<qint32> whole(int row, int column) const
    {
        return m_format.parseInteger(CellText::trimmedView(m_sheet.textView(row, column)));
    }

    // 0, or the column of the first cost-to-reorder-point cell that is not a number.
    int readNumbers(int row) const
    {
        for (int field = firstNumberField; field <= lastNumberField; ++field) {
            if (!number(row, field + 1))
                return field + 1;
        }
        return 0;
    }

    // Unknown uses and types first, then empty catalogue names.
    Verdict judgeCatalogue(const QStringList& cells) const
    {
        if (!m_uses.contains(cells[UsoProducto]) || !m_types.contains(cells[TipoProducto]))
            return Verdict::UnknownUseOrType;
        for (const int field : {Grupo, Division, Marca, Ubicacion}) {
            if (cells[field].isEmpty())
                return Verdict::EmptyCatalogue;
        }
        return Verdict::Keep;
    }

    // 0, or the column of the first price, range or "MOSTRAR" cell that does not convert.
    int readExtraColumns(int row) const
    {
        int column = FixedCount + 1;
        for (int i = 0; i < m_priceColumns; ++i, ++column) {
            if (!number(row, column))
                return column;
        }
        for (int j = 0; j < m_warehouseColumns; ++j, ++column) {
            if (!whole(row, column))
                return column;
        }
        return 0;
    }

    // Stages a kept row from the sheet. Its numbers are read again rather than kept from the
    // first pass: a 100,000-row load would hold 8 MB more at its peak.
    void stage(int row)
    {
        m_table.append();
        m_table.setSourceRow(row);
        const auto plained = m_plainedCells.find(row);
        for (int field = 0; field < FixedCount; ++field) {
            if (field < firstNumberField || field > lastNumberField)
                m_table.setText(field,
                                plained != m_plainedCells.end()
                                    ? QStringView(plained->second[field])
                                    : CellText::trimmedView(m_sheet.textView(row, field + 1)));
            else
                m_table.setNumber(field, number(row, field + 1).value_or(0));
        }
        int field = FixedCount;
        for (int i = 0; i < m_priceColumns; ++i, ++field)
            m_table.setNumber(field, number(row, field + 1).value_or(0));
        for (int j = 0; j < m_warehouseColumns; ++j, ++field)
            m_table.setInteger(field, whole(row, field + 1).value_or(0));
        m_table.post();
    }

    // Logs a dropped row and returns its log text.
    QString logDrop(Verdict verdict, int row, const QString& key, const QString& description) const
    {
        QString text;
        switch (verdict) {
        case Verdict::Unstorable:
            text = m_refusals.at(row);
            break;
        case Verdict::UnknownUseOrType:
            text = QStringLiteral("Se elimina el producto : ") + key + QLatin1Char(' ') +
                   description +
                   QStringLiteral(". Revise el valor de los campos de uso del producto y del "
                                  "tipo del producto.");
            break;
        case Verdict::EmptyCatalogue:
            text = QStringLiteral("Se elimina el producto : ") + key + QLatin1Char(' ') +
                   description +
                   QStringLiteral(". Revise que no se encuentren vacios las columnas de Grupo, "
                                  "Division, Marca, Ubicacion.");
            break;
        case Verdict::Repeated:
        case Verdict::Keep:
            text = QStringLiteral("Se elimina el producto repetido: ") + key + QLatin1Char(' ') +
                   description;
            break;
        }
        Bitacora(text, QStringLiteral("FUPrincipal"), QStringLiteral("CargarProductos"));
        return text;
    }

    StagingTable& m_table;
    const Sheet& m_sheet;
    Rejections& m_rejections;
    const RegionalFormat& m_format;
    const QSet<QString> m_uses;
    const QSet<QString> m_types;
    const int m_priceColumns;
    const int m_warehouseColumns;
    std::vector<Verdict> m_verdicts; // of the rows from 2 on
    QStringList m_cells;             // the row being judged
    const StoreTextCheck m_storeCheck;
    std::map<int, QString> m_refusals;         // by sheet row: why the store cannot take it
    std::map<int, QStringList> m_notes;        // by sheet row: changed or cut text
    std::map<int, QStringList> m_plainedCells; // by sheet row: fixed texts with punctuation plained
};

} // namespace

bool ProductLoader::CargarProductos(const QString& ruta)
{
    BusyCursor busy;
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(ruta);
    const int lastRow = sheet->lastRow();

    SheetLoader loader(m_session, *sheet, m_rejections);
    if (const auto bad = loader.judgeRows(lastRow)) {
        const ConversionErrors errors = loader.badCells(bad->first, bad->second, lastRow);
        MSG_Simple(errors.warningText(), 1);
        errors.reject(m_rejections);
        return false;
    }

    int dropped = 0;
    {
        ControlsDisabled controlsOff(m_session.FDMDatos);
        dropped = loader.fill();
    }
    if (dropped > 0)
        MSG_Simple(QStringLiteral("Se eliminaron ") + QString::number(dropped) +
                       QStringLiteral(" productos. Revise la bitacora para mas información."),
                   1);
    return true;
}
