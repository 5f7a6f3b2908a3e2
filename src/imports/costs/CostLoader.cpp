#include "CostLoader.h"

#include "Bitacora.h"
#include "CellText.h"
#include "CostLayout.h"
#include "ImportSession.h"
#include "Messages.h"
#include "RegionalFormat.h"
#include "Rejections.h"
#include "Sheet.h"
#include "SheetLoader.h"

#include <cmath>
#include <limits>
#include <optional>

using namespace CostLayout;

namespace {

const QString module = QStringLiteral("FUPrincipal");
const QString procedure = QStringLiteral("CargarCostos");

// The first cell that did not convert.
struct ConversionFailure
{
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
    StagingTable staged(target.name());
    SheetLoader::copyFields(target, staged);
    const int priceLists = int(m_session.FDQPrecios.size());
    const QString descriptionName = staged.fields().at(Descripcion).name;
    const QString keyName = staged.fields().at(ClaveProducto).name;

    auto cell = [&](int row, int column) { return CellText::trimmed(sheet->text(row, column)); };
    auto number = [&](int row, int column) -> double {
        if (const std::optional<double> value = format.parseNumber(cell(row, column)))
            return *value;
        throw ConversionFailure{row, column};
    };

    // Row 2 is read even when the sheet has only its heading: its empty cost is the warning.
    const int lastRow = std::max(2, sheet->lastRow());
    QList<std::pair<int, QString>> dropped; // sheet row, log text
    try {
        for (int row = 2; row <= lastRow; ++row) {
            processPendingEvents();
            reportProgress(row - 1, lastRow - 1);
            const double costo = number(row, Costo + 1);
            // IVA is staged whole, halves to the even neighbour (15.5 and 16.5 give 16).
            const double iva = std::nearbyint(number(row, Iva + 1));
            if (!(std::fabs(iva) <= std::numeric_limits<qint32>::max()))
                throw ConversionFailure{row, Iva + 1};
            const double ieps = number(row, Ieps + 1);
            const QString description = cell(row, Descripcion + 1);
            const QString key = CellText::trimmed(sheet->text(row, ClaveProducto + 1).remove(u'´'));

            if (staged.contains(descriptionName, description) || staged.contains(keyName, key)) {
                dropped.append({row, QStringLiteral("Se elimina el producto repetido: ") + key +
                                         QLatin1Char(' ') + description});
                continue;
            }
            staged.append();
            staged.setSourceRow(row);
            staged.setInteger(Producto, row - 1);
            staged.setText(ClaveProducto, key);
            staged.setText(Descripcion, description);
            staged.setText(Grupo, cell(row, Grupo + 1));
            staged.setNumber(Costo, costo);
            staged.setInteger(Iva, qint32(iva));
            staged.setNumber(Ieps, ieps);
            for (int k = 0; k < priceLists; ++k) {
                const int column = priceField(k) + 1;
                // An empty price leaves that list's price and factor as they are.
                staged.setNumber(priceField(k), cell(row, column).isEmpty()
                                                    ? std::numeric_limits<double>::quiet_NaN()
                                                    : number(row, column));
            }
            staged.post();
        }
    } catch (const ConversionFailure& failure) {
        staged.cancel();
        reportProgress(0, 0);
        MSG_Simple(QStringLiteral("Error al convertir la celda: [%1,%2]")
                       .arg(failure.row)
                       .arg(failure.column),
                   1);
        return false;
    }

    target.takeRowsFrom(staged);
    for (const auto& [row, line] : std::as_const(dropped)) {
        Bitacora(line, module, procedure);
        m_rejections.add(ImportStep::Buscar, row, line);
    }
    reportProgress(0, 0);
    return true;
}
