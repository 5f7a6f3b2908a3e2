/*
 * Turns the first sheet of a cost workbook into staged rows, or leaves the staging table as it
 * was. CargarCostos fills a local copy of the table row by row: cost and taxes are converted
 * first, then the texts are checked, then repeats are looked for, and the prices come last. A row
 * refused for its texts or for a repeat goes to the load log and the loop goes on, while a cell
 * that does not convert throws ConversionFailure and ends the load. The handler then gathers the
 * failing cells for the operator's warning and the rejections.
 */
#include "CostLoader.h"

#include "CellText.h"
#include "ConversionErrors.h"
#include "CostLayout.h"
#include "ImportSession.h"
#include "LoadLog.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "SheetLoader.h"
#include "StoreTextCheck.h"
#include "TextSet.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace CostLayout;

namespace {

const QString procedure = QStringLiteral("CargarCostos");

// The first cell that did not convert.
struct ConversionFailure
{
    // Both count from 1, as the sheet does: a bad cost in the first data row is row 2, column 5
    // (Costo is 4, plus 1).
    int row;
    int column;
};

} // namespace

bool CostLoader::CargarCostos(const QString& ruta)
{
    BusyCursor busy;
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(ruta);
    const RegionalFormat& format = RegionalFormat::current();
    StagingTable& target = m_session.FDMActuCosto;
    // Rows go to a local table with the target's name and fields, so a failure at row 500 leaves
    // the rows of an earlier load in place.
    StagingTable staged(target.name());
    SheetLoader::copyFields(target, staged);
    const int priceLists = int(m_session.FDQPrecios.size());

    auto number = [&](QStringView text, int row, int column) -> double {
        if (const std::optional<double> value = format.parseNumber(CellText::trimmedView(text)))
            return *value;
        throw ConversionFailure{row, column};
    };
    auto numberAt = [&](int row, int column) {
        return number(sheet->textView(row, column), row, column);
    };

    // Row 2 is read even when the sheet has only its heading: its empty cost is the warning.
    const int lastRow = std::max(2, sheet->lastRow());
    staged.reserve(lastRow - 1);
    TextSet descriptions, keys; // of the rows staged so far
    descriptions.reserve(lastRow);
    keys.reserve(lastRow);
    LoadLog log;
    // The key and the description find the product: cut, they would find another one.
    // Cells A to D as the operator sees them, so a log line names the right column.
    const StoreTextCheck textCheck(
        {{QStringLiteral("Producto")},
         {QStringLiteral("Clave_Producto"), staged.fields().at(ClaveProducto).width, true},
         {QStringLiteral("Descripcion"), staged.fields().at(Descripcion).width, true},
         {QStringLiteral("Grupo"), staged.fields().at(Grupo).width}});
    QStringList texts;
    QStringList rowNotes;
    try {
        for (int row = 2; row <= lastRow; ++row) {
            // True at rows 2, 66, 130 and so on, so events and progress are handled once per 64
            // rows, starting with the first.
            if (row % 64 == 2) {
                processPendingEvents();
                reportProgress(row - 1, lastRow - 1);
            }
            // The three numbers are converted before the row can be dropped, so a cost that is not
            // a number stops the load even in a repeated row. Prices are read after those checks,
            // so a bad price in a dropped row does not throw.
            const double costo = numberAt(row, Costo + 1);
            // IVA is staged whole, halves to the even neighbour (15.5 and 16.5 give 16).
            const double iva = std::nearbyint(numberAt(row, Iva + 1));
            // The negated <= also catches NaN, which a plain > would let through. Past 2147483647
            // the cast to qint32 further down would be undefined.
            if (!(std::fabs(iva) <= std::numeric_limits<qint32>::max()))
                throw ConversionFailure{row, Iva + 1};
            const double ieps = numberAt(row, Ieps + 1);
            // The list follows the field order, with an empty text in the place of Producto, so
            // texts[1] is the key. The accent is taken out before trimming, so a space that stood
            // behind it goes too.
            texts = {QString(), CellText::trimmed(sheet->text(row, ClaveProducto + 1).remove(u'´')),
                     CellText::trimmed(sheet->textView(row, Descripcion + 1)),
                     CellText::trimmed(sheet->textView(row, Grupo + 1))};
            rowNotes.clear();
            if (QString refused = textCheck.refusal(texts, row, rowNotes); !refused.isEmpty()) {
                log.drop(row, std::move(refused));
                continue;
            }
            const QString& key = texts[1];
            const QString& description = texts[2];

            // One match is enough: a new key with a staged description is dropped as well, and
            // CostSaver finds the product by its description alone.
            if (descriptions.contains(TextSet::bytesOf(description)) ||
                keys.contains(TextSet::bytesOf(key))) {
                log.drop(row, QStringLiteral("Se elimina el producto repetido: ") + key +
                                  QLatin1Char(' ') + description);
                continue;
            }
            staged.append();
            staged.setSourceRow(row);
            staged.setInteger(Producto, row - 1);
            staged.setText(ClaveProducto, key);
            staged.setText(Descripcion, description);
            staged.setText(Grupo, texts[3]);
            staged.setNumber(Costo, costo);
            staged.setInteger(Iva, qint32(iva));
            staged.setNumber(Ieps, ieps);
            for (int k = 0; k < priceLists; ++k) {
                // List 0 is field 7 and so column 8, the first one after IEPS.
                const int column = priceField(k) + 1;
                const QStringView price = sheet->textView(row, column);
                // An empty price leaves that list's price and factor as they are.
                staged.setNumber(priceField(k), CellText::trimmedView(price).isEmpty()
                                                    ? std::numeric_limits<double>::quiet_NaN()
                                                    : number(price, row, column));
            }
            staged.post();
            // Added after the post, so a row dropped above leaves its key and description free for
            // a later row.
            descriptions.insert(TextSet::bytesOf(description));
            keys.insert(TextSet::bytesOf(key));
            log.note(rowNotes);
        }
    } catch (const ConversionFailure& failure) {
        // A price fails after staged.append(), with the row still open.
        staged.cancel();
        reportProgress(0, 0);
        // Every other cell that would stop the load too, so the workbook is mended at once.
        QList<int> columns{Costo + 1, Iva + 1, Ieps + 1};
        for (int k = 0; k < priceLists; ++k)
            columns << priceField(k) + 1;
        const ConversionErrors errors = ConversionErrors::scan(
            *sheet, failure.row, failure.column, lastRow, columns,
            [&](int column, QStringView text) {
                // True for a cell the load would accept, so this has to follow the loop's rules: a
                // price, from column 8 on, may be empty, and IVA must fit a qint32 once rounded.
                text = CellText::trimmedView(text);
                if (column > Ieps + 1 && text.isEmpty())
                    return true;
                const std::optional<double> value = format.parseNumber(text);
                return value && (column != Iva + 1 || std::fabs(std::nearbyint(*value)) <=
                                                          std::numeric_limits<qint32>::max());
            });
        MSG_Simple(errors.warningText(), 1);
        errors.reject(m_rejections);
        return false;
    }

    // Reached when no cell failed. The dropped rows are logged here, so a stopped load reports its
    // failing cells and not its drops.
    target.takeRowsFrom(staged);
    log.write(procedure, &m_rejections);
    reportProgress(0, 0);
    return true;
}
