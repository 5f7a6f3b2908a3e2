/*
 * Gives the product import tests one shared setting: a store with chosen numbers of active price
 * lists and warehouses, a session started on it, and rows cut to the width that session counted.
 * The same cells can reach the importer by two roads, through a workbook that it loads or straight
 * into the staging table. Log entries are read back without their date, so a test can compare them
 * whole.
 */
#include "ProductFixture.h"

#include "ProductLayout.h"
#include "StoreError.h"
#include "WorkbookWriter.h"

#include <QDir>

ProductFixture::ProductFixture(TestStore::Options options, int priceLists, int warehouses,
                               const QStringList& before)
    : store(options)
{
    if (options.demoData) {
        store.setActivePriceLists(priceLists);
        store.setActiveWarehouses(warehouses);
    }
    for (const QString& sql : before)
        store.exec(sql);
    // Start-up comes after the counts and the extra statements because the session takes its
    // column counts from the store at this point; later changes to the lists leave NumPrecios as
    // it was.
    if (!session.FormCreate())
        throw StoreError(QStringLiteral("La sesion de prueba no se conecto"));
}

ProductImporter& ProductFixture::importer()
{
    return *static_cast<ProductImporter*>(session.importer(QStringLiteral("productos")));
}

QStringList ProductFixture::cells(const QString& key, const QString& description) const
{
    QStringList row = {key,       description,  description + QStringLiteral(" LARGA"),
                       "ACEITES", "PZA",        "7501000000017",
                       "S/U",     "INVENTARIO", "ABARROTES",
                       "PATRONA", "CAJA",       "10.5",
                       "16",      "8",          "1",
                       "10",      "3",          "N",
                       "VENTA",   "01010101"};
    const QStringList prices = {"15.5", "1", "14", "6"};
    // NumPrecios counts price and range columns together: two lists give 4, so the row has 20 + 4
    // + 2 = 26 cells. Columns of a third list would both get 2.
    for (int i = 0; i < session.NumPrecios; ++i)
        row.append(prices.value(i, QStringLiteral("2")));
    for (int j = 0; j < session.NumAlmacenes; ++j)
        row.append(j == 0 ? QStringLiteral("1") : QStringLiteral("0"));
    return row;
}

QStringList ProductFixture::header() const
{
    return Layout::headers(
        ProductLayout::columns(ProductLayout::priceListNames(session), session.FDQAlmacenes));
}

QString ProductFixture::workbook(const QList<QStringList>& rows, const QString& name)
{
    const QString path = QDir(store.folder()).filePath(name);
    writeWorkbook(path, QList<QStringList>{header()} + rows);
    return path;
}

void ProductFixture::stage(const QStringList& cells)
{
    StagingTable& table = staged();
    table.append();
    // Cells are matched to fields by position. A missing cell reads as empty text, and text that
    // does not parse becomes 0, so rows staged here skip the loader's checks.
    for (int field = 0; field < table.fieldCount(); ++field) {
        switch (table.fields().at(field).type) {
        case FieldType::Text:
            table.setText(field, cells.value(field));
            break;
        case FieldType::Float:
            table.setNumber(field, cells.value(field).toDouble());
            break;
        case FieldType::Integer:
            table.setInteger(field, cells.value(field).toInt());
            break;
        }
    }
    table.post();
}

QStringList ProductFixture::stagedDescriptions()
{
    QStringList out;
    for (int row = 0; row < staged().rowCount(); ++row)
        out.append(staged().textAt(row, ProductLayout::Descripcion));
    return out;
}

QStringList ProductFixture::log(const QString& procedure) const
{
    return logOf(store, procedure);
}

QStringList ProductFixture::logOf(const TestStore& store, const QString& procedure)
{
    QStringList out;
    const QString separator = QStringLiteral(" ==> ");
    for (const QString& line : store.logText().split(QStringLiteral("\r\n"))) {
        // "==> date time ==> text ==> module ==>procedure"
        const QStringList parts = line.split(separator);
        if (parts.size() < 3)
            continue;
        // The last arrow has no blank after it, so the split leaves "module ==>procedure" in one
        // piece, and the 4 skipped below is the length of " ==>".
        const QString tail = parts.last();
        const qsizetype arrow = tail.lastIndexOf(QStringLiteral(" ==>"));
        const QString module = tail.left(arrow);
        const QString proc = tail.mid(arrow + 4);
        if (!procedure.isEmpty() && proc != procedure)
            continue;
        // The middle parts are joined again because the text itself may contain the separator.
        out.append(parts.mid(1, parts.size() - 2).join(separator) + QStringLiteral(" | ") + module +
                   QStringLiteral(" | ") + proc);
    }
    return out;
}

void writeWorkbook(const QString& path, const QList<QStringList>& rows)
{
    WorkbookWriter writer(path, QStringLiteral("Productos"));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < rows.at(r).size(); ++c) {
            if (!rows.at(r).at(c).isEmpty())
                writer.setText(r + 1, c + 1, rows.at(r).at(c));
        }
    }
    writer.save();
}
