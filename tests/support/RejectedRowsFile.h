#pragma once

#include "Sheet.h"

#include <QList>
#include <QString>
#include <QStringList>

// Reads back a rejected-rows workbook the way a test wants to look at it.
namespace RejectedRowsFile {

// Sheet 1, header row included, as the loaders read it.
QList<QStringList> rows(const QString& path);
// Sheet 2 ("Motivos"), header row included: each row's cells from column A on.
QList<QStringList> reasons(const QString& path);
// The cells of sheet 2 that are number cells ("A2", "B2", ...).
QStringList reasonNumberCells(const QString& path);
// Sheet 1's cell kinds, header row included.
QList<QList<CellKind>> kinds(const QString& path);
// The names of the workbook's sheets, in order.
QStringList sheetNames(const QString& path);

} // namespace RejectedRowsFile
