#pragma once

#include "Rejections.h"

#include <QList>
#include <QString>
#include <QStringList>

// The rows of one input workbook that the tool did not save, handed back to the operator as a
// workbook: sheet 1 in the kind's template layout with the cells as the input gave them (numbers,
// dates and booleans as such cells, texts as texts), so that once fixed it loads as it is; sheet
// 2, "Motivos", with each row's place (as numbers), step and reason. What a workbook cannot hold
// is written visibly and said: a NUL or a lone surrogate in the log's escaped form, a text past
// 32,767 characters cut to them, with a note in its row's reason.
class RejectedRowsWorkbook
{
public:
    // headers: the kind's template header row; empty to take the input's own row 1. The
    // secret columns (from 1) are left empty: a password is not copied to another file.
    RejectedRowsWorkbook(QString inputPath, QStringList headers, QList<int> secretColumns = {});

    // The most characters a workbook cell holds.
    static constexpr qsizetype maxCellText = 32767;

    // "<input name>_rechazados.xlsx" beside the input.
    static QString pathBeside(const QString& inputPath);
    // Where write() puts the rows of this input when no path is chosen: beside it, or beside the
    // templates when that folder refuses.
    static QStringList defaultPaths(const QString& inputPath);
    // Sets an older rejected-rows workbook at path aside, never deleting it: renamed to
    // "<name>_<yyyy-mm-dd_hhmm>.xlsx" after its own last change ("_2" and on when that name is
    // taken). The new name; empty when there was nothing at path. Raises WorkbookError when
    // the file cannot be renamed.
    static QString setAside(const QString& path);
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
