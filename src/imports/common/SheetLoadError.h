#pragma once

#include "TrevasolError.h"

// A workbook that reads but cannot be loaded: no data row, or a cell that must hold a whole
// number and does not.
class SheetLoadError : public TrevasolError
{
public:
    using TrevasolError::TrevasolError;
    QString className() const override { return QStringLiteral("SheetLoadError"); }
};
