#pragma once

#include "Sheet.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Small workbooks written by the tests themselves, and a sheet's contents as one text.
namespace WorkbookFixtures {

using Entries = QList<QPair<QString, QByteArray>>;

// A ZIP file at path holding these entries (deflated), in this order; encrypted with AES when
// a password is given.
void writeZip(const QString& path, const Entries& entries, const QByteArray& password = {});

// The parts of a one-sheet .xlsx around the given worksheet body (what goes inside
// <sheetData>), shared-string items (<si> elements) and cell formats.
struct Xlsx
{
    QByteArray sheetData;
    QByteArray sharedStrings;
    QByteArray styles;
    QByteArray workbook;
    QByteArray workbookRelationships;
    Entries extraParts;

    Entries entries() const;
};

// The sheet as trevasol-cli hoja prints it.
QByteArray listing(const Sheet& sheet);

// The path of the test data file with this name.
QString dataFile(const QString& name);

} // namespace WorkbookFixtures
