#pragma once

#include "TrevasolError.h"

// A workbook that cannot be read or written: not a workbook, damaged, encrypted, too large.
class WorkbookError : public TrevasolError
{
public:
    using TrevasolError::TrevasolError;
    QString className() const override { return QStringLiteral("WorkbookError"); }
};
