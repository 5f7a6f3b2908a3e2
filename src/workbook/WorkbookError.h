#pragma once

#include "TrevasolError.h"

#include <QDir>

// A workbook that cannot be read or written: not a workbook, damaged, encrypted, too large.
class WorkbookError : public TrevasolError
{
public:
    using TrevasolError::TrevasolError;
    QString className() const override { return QStringLiteral("WorkbookError"); }

    // How every workbook message names a file: the path as given, in the system's separators.
    static QString fileLabel(const QString& path) { return QDir::toNativeSeparators(path); }

    // A read that ran out of memory despite the readers' limits (a machine short of it).
    static WorkbookError outOfMemory(const QString& fileName)
    {
        return WorkbookError(QStringLiteral("No hay memoria suficiente para leer el libro "
                                            "\"%1\"; no se cargó nada.")
                                 .arg(fileName));
    }
};
