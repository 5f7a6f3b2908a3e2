#pragma once

#include "Sheet.h"

#include <QString>
#include <memory>

class ZipArchive;

// Reads the first worksheet (by position in the workbook, chart sheets skipped) of an OOXML
// workbook: .xlsx, .xlsm and their templates. Small parts (relationships, workbook, styles,
// shared strings) go through expat; the worksheet through XlsxSheetScanner while a second
// thread inflates it. Raises WorkbookError.
class XlsxReader
{
public:
    static constexpr qint64 maxSheetBytes = qint64(2) << 30;
    static constexpr qint64 maxSharedStringsBytes = qint64(256) << 20;
    static constexpr qint64 maxPartBytes = qint64(64) << 20;

    explicit XlsxReader(const ZipArchive& package);

    std::shared_ptr<const Sheet> readFirstSheet();

    // True for a number format that shows a date or a time: built-in formats 14-22 and 45-47,
    // or a format code with day, month, year (or time) tokens outside quotes and brackets.
    static bool isDateFormat(int numberFormatId, const QString& formatCode);

private:
    const ZipArchive& m_package;
};
