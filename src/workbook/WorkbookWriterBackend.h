#pragma once

#include "WorkbookWriter.h"

// One file format behind WorkbookWriter. It writes to a path WorkbookWriter chose beside the
// target; WorkbookWriter checks cell order and moves the finished file into place.
class WorkbookWriter::Backend
{
public:
    virtual ~Backend() = default;

    // Rows and columns from 1, rows never decreasing; the text is never empty.
    virtual void setText(int row, int column, const QString& text) = 0;
    // Formats without number, boolean or date cells refuse them with a WorkbookError.
    virtual void setNumber(int row, int column, double value);
    virtual void setBoolean(int row, int column, bool value);
    // A date cell; the serial is the spreadsheet's day number.
    virtual void setDate(int row, int column, double serial);
    // Starts a further sheet; the rows that follow go to it. Only formats that hold several
    // sheets override it.
    virtual void addSheet(const QString& sheetName);
    // Rows and columns from 1; the text is never empty.
    virtual void setNote(int row, int column, const QString& text) = 0;
    // The values are clean (no blank, no repeat, at least one) and name is a valid name.
    virtual void addList(const CellList& list) = 0;
    // Writes the whole file. Called once; the backend is not used afterwards.
    virtual void save() = 0;
};

namespace CellListRules {

// Longest list a validation holds in itself, separators included; a longer one goes to a sheet.
inline constexpr int maxInlineLength = 255;
// Whether the values can sit in the validation itself: short enough, and no value holds what
// separates or quotes them there (a comma, a quote).
bool fitsInline(const QStringList& values);
// The hidden sheet that holds the lists too long to sit in their validation.
QString listSheetName(const QString& dataSheetName);

} // namespace CellListRules
