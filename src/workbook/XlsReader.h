#pragma once

#include "Sheet.h"

#include <QByteArrayView>
#include <QString>
#include <memory>

// Reads the first worksheet of an .xls: an Excel 97-2003 or 5.0/95 workbook held in an OLE2
// compound file, or the single worksheet of Excel 2.x to 4.0: values, cached formula results,
// and formatted empty cells for the extent; 8-bit texts in the file's code page. Raises
// WorkbookError for a damaged or encrypted workbook and for any other OLE2 file.
std::shared_ptr<const Sheet> readXlsFirstSheet(const QString& path);

// The same for a file held in memory; fileName only names it in messages.
std::shared_ptr<const Sheet> readXlsFirstSheet(QByteArrayView bytes, const QString& fileName);
