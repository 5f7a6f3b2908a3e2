#include "ProductLoader.h"

#include "Bitacora.h"
#include "ControlsDisabled.h"
#include "ImportSession.h"
#include "Messages.h"
#include "ProductLayout.h"
#include "RegionalFormat.h"
#include "Sheet.h"

#include <QSet>
#include <optional>
#include <vector>

using namespace ProductLayout;

namespace {

bool isBlankOrControl(QChar c)
{
    return c.isSpace() || c.category() == QChar::Other_Control;
}

QStringView trimmedView(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlankOrControl(text.at(begin)))
        ++begin;
    while (end > begin && isBlankOrControl(text.at(end - 1)))
        --end;
    return QStringView(text).mid(begin, end - begin);
}

// The cell's text without surrounding blanks; shares the cell's string when nothing is cut.
QString trimmed(QString text)
{
    const QStringView view = trimmedView(text);
    if (view.size() == text.size())
        return text;
    return view.toString();
}

constexpr int numberCount = lastNumberField - firstNumberField + 1;

struct LoadedRow
{
    QString texts[FixedCount]; // the number fields' slots stay empty
    double numbers[numberCount];
};

// A row that gets past every check is kept here until the whole sheet has converted, so a bad
// cell leaves FDMDatos as it was.
class SheetLoader
{
public:
    SheetLoader(ImportSession& session, const Sheet& sheet)
        : m_sheet(sheet), m_format(RegionalFormat::current()),
          m_uses(session.FDQUsoProducto.cbegin(), session.FDQUsoProducto.cend()),
          m_types(session.FDQTipoProducto.cbegin(), session.FDQTipoProducto.cend()),
          m_priceColumns(2 * int(session.FDQPrecios.size())),
          m_warehouseColumns(int(session.FDQAlmacenes.size())), m_repeats(QStringLiteral("repeats"))
    {
        // Repeats are judged on the texts as FDMDatos stores them (same widths).
        const QList<StagingField>& fields = session.FDMDatos.fields();
        m_repeats.addField(fields.at(ClaveProducto).name, FieldType::Text,
                           fields.at(ClaveProducto).width);
        m_repeats.addField(fields.at(Descripcion).name, FieldType::Text,
                           fields.at(Descripcion).width);
    }

    int dropped() const { return m_dropped; }

    // False after warning about a cell that is not a number.
    bool readRow(int row)
    {
        LoadedRow loaded;
        for (int field = firstNumberField; field <= lastNumberField; ++field) {
            const std::optional<double> value = number(row, field + 1);
            if (!value)
                return conversionFailed(row, field + 1);
            loaded.numbers[field - firstNumberField] = *value;
        }

        const QString key = cell(row, ClaveProducto);
        const QString description = cell(row, Descripcion);
        const QString type = cell(row, TipoProducto);
        const QString use = cell(row, UsoProducto);
        if (!m_uses.contains(use) || !m_types.contains(type)) {
            drop(QStringLiteral("Se elimina el producto : ") + key + QLatin1Char(' ') +
                 description +
                 QStringLiteral(". Revise el valor de los campos de uso del producto y del tipo "
                                "del producto."));
            return true;
        }
        for (const int field : {Grupo, Division, Marca, Ubicacion}) {
            loaded.texts[field] = cell(row, field);
            if (loaded.texts[field].isEmpty()) {
                drop(QStringLiteral("Se elimina el producto : ") + key + QLatin1Char(' ') +
                     description +
                     QStringLiteral(". Revise que no se encuentren vacios las columnas de Grupo, "
                                    "Division, Marca, Ubicacion."));
                return true;
            }
        }
        if (m_repeats.contains(m_descriptionName, description) ||
            m_repeats.contains(m_keyName, key)) {
            drop(QStringLiteral("Se elimina el producto repetido: ") + key + QLatin1Char(' ') +
                 description);
            return true;
        }

        loaded.texts[ClaveProducto] = key;
        loaded.texts[Descripcion] = description;
        loaded.texts[TipoProducto] = type;
        loaded.texts[UsoProducto] = use;
        for (const int field :
             {DescripcionLarga, Medida, CodigoBarras, MedidaCompra, PermitirNegativos, ClaveSAT})
            loaded.texts[field] = cell(row, field);

        int column = FixedCount + 1;
        for (int i = 0; i < m_priceColumns; ++i, ++column) {
            const std::optional<double> value = number(row, column);
            if (!value)
                return conversionFailed(row, column);
            m_prices.push_back(*value);
        }
        for (int j = 0; j < m_warehouseColumns; ++j, ++column) {
            const std::optional<qint32> value =
                m_format.parseInteger(trimmedView(m_sheet.text(row, column)));
            if (!value)
                return conversionFailed(row, column);
            m_shows.push_back(*value);
        }

        m_repeats.append();
        m_repeats.setText(0, key);
        m_repeats.setText(1, description);
        m_repeats.post();
        m_rows.push_back(std::move(loaded));
        return true;
    }

    void fill(StagingTable& table) const
    {
        table.emptyDataSet();
        for (size_t r = 0; r < m_rows.size(); ++r) {
            const LoadedRow& loaded = m_rows[r];
            table.append();
            for (int field = 0; field < FixedCount; ++field) {
                if (field >= firstNumberField && field <= lastNumberField)
                    table.setNumber(field, loaded.numbers[field - firstNumberField]);
                else
                    table.setText(field, loaded.texts[field]);
            }
            int field = FixedCount;
            for (int i = 0; i < m_priceColumns; ++i)
                table.setNumber(field++, m_prices[r * m_priceColumns + i]);
            for (int j = 0; j < m_warehouseColumns; ++j)
                table.setInteger(field++, m_shows[r * m_warehouseColumns + j]);
            table.post();
        }
        table.first();
    }

private:
    QString cell(int row, int field) const { return trimmed(m_sheet.text(row, field + 1)); }

    std::optional<double> number(int row, int column) const
    {
        return m_format.parseNumber(trimmedView(m_sheet.text(row, column)));
    }

    void drop(const QString& text)
    {
        Bitacora(text, QStringLiteral("FUPrincipal"), QStringLiteral("CargarProductos"));
        ++m_dropped;
    }

    static bool conversionFailed(int row, int column)
    {
        MSG_Simple(QStringLiteral("Error al convertir la celda: [") + QString::number(row) +
                       QLatin1Char(',') + QString::number(column) + QLatin1Char(']'),
                   1);
        return false;
    }

    const Sheet& m_sheet;
    const RegionalFormat& m_format;
    const QSet<QString> m_uses;
    const QSet<QString> m_types;
    const int m_priceColumns;
    const int m_warehouseColumns;
    const QString m_descriptionName = QStringLiteral("Descripcion");
    const QString m_keyName = QStringLiteral("ClaveProducto");
    StagingTable m_repeats;
    std::vector<LoadedRow> m_rows;
    std::vector<double> m_prices; // m_priceColumns per kept row
    std::vector<qint32> m_shows;  // m_warehouseColumns per kept row
    int m_dropped = 0;
};

} // namespace

bool ProductLoader::CargarProductos(const QString& ruta)
{
    BusyCursor busy;
    const std::shared_ptr<const Sheet> sheet = WorkbookReader::readFirstSheet(ruta);
    const int lastRow = sheet->lastRow();

    SheetLoader loader(m_session, *sheet);
    // Row 2 is read even when the sheet ends at its header: its empty cost cell then stops the
    // load, as the layout has always done.
    int row = 2;
    do {
        processPendingEvents();
        if (!loader.readRow(row))
            return false;
        ++row;
    } while (row <= lastRow);

    {
        ControlsDisabled controlsOff(m_session.FDMDatos);
        loader.fill(m_session.FDMDatos);
    }
    if (loader.dropped() > 0)
        MSG_Simple(QStringLiteral("Se eliminaron ") + QString::number(loader.dropped()) +
                       QStringLiteral(" productos. Revise la bitacora para mas información."),
                   1);
    return true;
}
