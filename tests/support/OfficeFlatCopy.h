#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// A workbook as LibreOffice reads it: converted by soffice to a flat OpenDocument spreadsheet
// (an .xls through an .xlsx copy, which also shows it opens and saves without repair), then the
// parts the tests look at picked out of its XML.
struct OfficeFlatCopy
{
    struct Validation
    {
        QString condition;   // e.g. of:cell-content-is-in-list("S";"N")
        QString messageType; // stop, warning or information
    };

    // Per sheet, the text of each cell by "row,column" (from 1); notes are not cell text.
    QMap<QString, QHash<QString, QString>> cells;
    // Per sheet, the note of each cell by "row,column".
    QMap<QString, QHash<QString, QString>> notes;
    // Per sheet, the validation name of each cell by "row,column" (rows below the data too).
    QMap<QString, QHash<QString, QString>> cellValidations;
    QHash<QString, Validation> validations;
    QHash<QString, QString> namedRanges; // name -> range address
    QStringList hiddenSheets;

    // The path of soffice, empty when LibreOffice is not installed.
    static QString office();
    // Converts each workbook into folder (a profile of its own there) and reads the copies, in
    // order; an empty list when the conversion failed (see the test's output). The workbooks'
    // base names must differ.
    static QList<OfficeFlatCopy> convert(const QStringList& workbooks, const QString& folder);
    static OfficeFlatCopy read(const QString& fodsPath);
};
