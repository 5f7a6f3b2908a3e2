#pragma once

#include "TrevasolError.h"

// A workbook that cannot be read or written: not a workbook, damaged, encrypted, too large.
class WorkbookError : public TrevasolError
{
public:
    using TrevasolError::TrevasolError;
    QString className() const override { return QStringLiteral("WorkbookError"); }

    // A read that ran out of memory despite the readers' limits (a machine short of it).
    static WorkbookError outOfMemory(const QString& fileName)
    {
        return WorkbookError(QStringLiteral("No hay memoria suficiente para leer el libro "
                                            "\"%1\"; no se cargó nada.")
                                 .arg(fileName));
    }
};
