#pragma once

#include "Sheet.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

// Reads the first worksheet of a BIFF8 workbook (Excel 97-2003 .xls) held in an OLE2 compound
// file: values, cached formula results, and formatted empty cells for the extent. Raises
// WorkbookError for a damaged, encrypted or Excel 5.0/95 workbook and for any other OLE2 file.
std::shared_ptr<const Sheet> readXlsFirstSheet(const QString& path);

// The same for a file held in memory; fileName only names it in messages.
std::shared_ptr<const Sheet> readXlsFirstSheet(QByteArrayView bytes, const QString& fileName);
