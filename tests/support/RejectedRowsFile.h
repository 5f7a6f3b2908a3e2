#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Reads back a rejected-rows workbook the way a test wants to look at it.
namespace RejectedRowsFile {

// Sheet 1, header row included, as the loaders read it.
QList<QStringList> rows(const QString& path);
// Sheet 2 ("Motivos"), header row included: each row's cells from column A on.
QList<QStringList> reasons(const QString& path);
// The names of the workbook's sheets, in order.
QStringList sheetNames(const QString& path);

} // namespace RejectedRowsFile
