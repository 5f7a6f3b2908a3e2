#pragma once

#include <QString>
#include <QStringView>
#include <memory>

enum class CellKind
{
    Empty,
    Text,
    Number,
    Boolean,
    Date,
    Error
};

// The first worksheet of a workbook as the loaders see it: the extent of Excel's "last used
// cell" and every cell's value as text (numbers in the regional plain decimal form, dates in
// the short date format). Rows and columns count from 1.
class Sheet
{
public:
    virtual ~Sheet() = default;

    // Row and column of the last used cell, header row included: the largest row and the
    // largest column over every cell that holds a value or carries formatting. 0 when empty.
    virtual int lastRow() const = 0;
    virtual int lastColumn() const = 0;
    // Row and column of the last cell that holds a value, formatting aside: a whole formatted
    // row or column reaches the edge of the sheet, its values seldom do.
    virtual int lastValueRow() const = 0;
    virtual int lastValueColumn() const = 0;

    // The cell's value as text; empty for an empty cell or one outside the sheet.
    virtual QString text(int row, int column) const = 0;
    // The same text seen in the sheet's own storage, valid while the sheet lives: a loader that
    // trims or reads every cell makes no copy of it first.
    virtual QStringView textView(int row, int column) const = 0;
    virtual CellKind kind(int row, int column) const = 0;
};

namespace WorkbookReader {

// Reads the first worksheet of the workbook at path. The format (.xlsx, .xls, .ods) is told by
// content, not by extension. Raises WorkbookError with a clear message for anything else.
std::shared_ptr<const Sheet> readFirstSheet(const QString& path);

} // namespace WorkbookReader
