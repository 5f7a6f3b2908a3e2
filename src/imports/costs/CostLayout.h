#pragma once

#include <QString>
#include <QStringList>

class ImportSession;

// The cost workbook: seven fixed columns, then one "PRECIO " column per price list read at
// start-up, in that order. The staging table FDMActuCosto has one field per column in the same
// order, so the workbook column of a field is its position + 1.
namespace CostLayout {

enum Field : int
{
    Producto, // the sheet row minus 1; column 1 of the workbook is not read
    ClaveProducto,
    Descripcion,
    Grupo,
    Costo,
    Iva,
    Ieps,
    FixedCount
};

inline int priceField(int k)
{
    return FixedCount + k;
}

QString sheetName();
QString templateFile();
QString priceHeader(const QString& priceList);

// Row 1 of the export, for the start-up price lists.
QStringList headers(const ImportSession& session);
// What each column of row 1 takes, for the notes on its header cells.
QStringList notes(const ImportSession& session);
// The workbook width the header check expects: the start-up price lists + 7.
int columnCount(const ImportSession& session);

// Builds FDMActuCosto from the start-up price lists.
void buildStaging(ImportSession& session);

} // namespace CostLayout
