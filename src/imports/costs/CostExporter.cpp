#include "CostExporter.h"

#include "AppFolder.h"
#include "CostLayout.h"
#include "ImportSession.h"
#include "Messages.h"
#include "StoreStatement.h"
#include "WorkbookWriter.h"

namespace {

// Workbook columns of the select's columns.
enum Column : int
{
    ProductoColumn = 1,
    ClaveColumn,
    DescripcionColumn,
    GrupoColumn,
    FirstNumberColumn // cost, IVA, IEPS, then the prices
};

// The store's text keeps its leading "´" so the spreadsheet does not read a key as a number.
const QString keyMark = QStringLiteral("´");

} // namespace

QString CostExporter::selectSql(int priceLists)
{
    // Aliases are positional and list keys are parameters: no text of the store goes into the
    // statement. A product without a group row is still exported, with an empty group.
    QString sql = QStringLiteral(
        R"(select a."Producto", a."Clave_Producto", a."Descripcion", g."Nombre" as "Grupo", )"
        R"(c."Costo_Actual", c."Iva", c."Ieps")");
    for (int k = 1; k <= priceLists; ++k) {
        // "first 1": a second cost-price row of the same list must not stop the export.
        sql += QStringLiteral(R"(, (select first 1 cp."Precio_Venta" from "Costo_Precio" cp )"
                              R"(where cp."Costo" = c."Costo" and cp."Precio" = :pPrecio%1) )"
                              R"(as "PRECIO%1")")
                   .arg(k);
    }
    sql += QStringLiteral(R"( from "Productos" a inner join "Costos" c on c."Producto" = )"
                          R"(a."Producto" left join "Grupos" g on g."Grupo" = a."Grupo" )"
                          R"(where a."Status" = 1 order by 4, 3)");
    return sql;
}

QString CostExporter::CrearPlantillaCostos()
{
    BusyCursor busy;
    const QList<PriceList>& lists = m_session.FDQPrecios;
    StoreStatement select(m_session.FDCConexion, selectSql(int(lists.size())));
    for (int k = 0; k < lists.size(); ++k)
        select.bind(QStringLiteral(":pPrecio%1").arg(k + 1), lists.at(k).precio);

    const QString path = AppFolder::filePath(CostLayout::templateFile());
    WorkbookWriter writer(path, CostLayout::sheetName());
    const QStringList headers = CostLayout::headers(m_session);
    const QStringList notes = CostLayout::notes(m_session);
    for (int column = 0; column < headers.size(); ++column) {
        writer.setText(1, column + 1, headers.at(column));
        writer.setNote(1, column + 1, notes.at(column));
    }

    const int columns = CostLayout::columnCount(m_session);
    int row = 1;
    select.exec();
    while (select.next()) {
        ++row;
        const QVariant producto = select.value(ProductoColumn - 1);
        if (producto.isValid())
            writer.setNumber(row, ProductoColumn, producto.toDouble());
        writer.setText(row, ClaveColumn, keyMark + select.text(ClaveColumn - 1));
        writer.setText(row, DescripcionColumn, select.text(DescripcionColumn - 1));
        writer.setText(row, GrupoColumn, select.text(GrupoColumn - 1));
        for (int column = FirstNumberColumn; column <= columns; ++column) {
            // A missing price (no cost-price row for that list) stays an empty cell.
            const QVariant value = select.value(column - 1);
            if (value.isValid() && !value.isNull())
                writer.setNumber(row, column, value.toDouble());
        }
        if (row % 512 == 0)
            processPendingEvents();
    }
    writer.save();
    return path;
}
