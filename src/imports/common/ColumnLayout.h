#pragma once

#include "StagingTable.h"

#include <QList>
#include <QString>
#include <QStringList>

class ImportSession;

// One column of a record kind, declared once: its template header and sample, the staging field
// it fills, and the store column whose width the text field takes.
struct ColumnSpec
{
    QString header;
    QString sample;
    QString field; // empty when the workbook column is not staged
    FieldType type = FieldType::Text;
    QString storeTable; // width source of a text field
    QString storeColumn;
};

using ColumnLayout = QList<ColumnSpec>;

namespace Layout {

// Clears the table's fields and adds one per staged column of the layout, in order, text widths
// from DaTamañoCampo; then sets the index field.
void buildStaging(StagingTable& table, const ColumnLayout& layout, ImportSession& session,
                  const QString& indexField);

QStringList headers(const ColumnLayout& layout);
QStringList samples(const ColumnLayout& layout);

// Writes a template of one sheet beside the executable: the header row, the samples row, then
// each row of extraSamples. A sample of a number column is a number cell, so the template
// loads under any decimal separator; every other cell is text. Returns the full path. Raises
// WorkbookError.
QString writeTemplate(const QString& fileName, const QString& sheetName, const ColumnLayout& layout,
                      const QList<QStringList>& extraSamples = {});

// The header check of every tab: whether the last used column of sheet 1 is expectedColumns.
// Header texts are not read. Raises WorkbookError when the file cannot be read.
bool lastColumnIs(const QString& path, int expectedColumns);

// The counts of the last header check, for its warning.
struct ColumnCheck
{
    QString path;
    int expected = 0;
    int found = 0;
};
ColumnCheck lastColumnCheck();

} // namespace Layout
