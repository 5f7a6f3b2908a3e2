#pragma once

#include "Rejections.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rows of one input workbook that the tool did not save, handed back to the operator as a
// workbook: sheet 1 in the kind's template layout with the cells as the input gave them, so
// that once fixed it loads as it is; sheet 2, "Motivos", with each row's place, step and
// reason.
class RejectedRowsWorkbook
{
public:
    // headers: the kind's template header row; empty to take the input's own row 1. The
    // secret columns (from 1) are left empty: a password is not copied to another file.
    RejectedRowsWorkbook(QString inputPath, QStringList headers, QList<int> secretColumns = {});

    // "<input name>_rechazados.xlsx" beside the input.
    static QString pathBeside(const QString& inputPath);
    static QString stepName(ImportStep step);

    // Writes the rows to path, or, when path is empty, beside the input and, when that folder
    // refuses, beside the templates. One row per input row, in the input's order; a row turned
    // away more than once keeps its last step and reason. Returns the path written. Raises
    // WorkbookError (the input cannot be read again, the file cannot be written).
    QString write(const QList<RejectedRow>& rows, const QString& path = {}) const;

private:
    void writeTo(const QString& path, const QList<RejectedRow>& rows) const;

    QString m_inputPath;
    QStringList m_headers;
    QList<int> m_secretColumns;
};
