#pragma once

#include <QDate>
#include <QString>
#include <memory>

// Writes a workbook of named sheets of text and number cells (several sheets, boolean and date
// cells in .xlsx only). A path ending in ".xls" gets a BIFF8 workbook, ".xlsx" an OOXML one. Rows
// are streamed: write them in ascending order. The file appears only when save() succeeds
// (written aside and renamed over an older one), so a failure never leaves half a template. The
// file written aside ("~<name>.<random>.tmp") is held locked while it is written: one left behind
// by a process that was killed is no longer locked, and the next writer of the same name removes
// it. Raises WorkbookError.
class WorkbookWriter
{
public:
    WorkbookWriter(const QString& path, const QString& sheetName);
    ~WorkbookWriter();

    void setText(int row, int column, const QString& text);
    // A number cell holding the value itself, not a text of it.
    void setNumber(int row, int column, double value);
    // A boolean cell (TRUE/FALSE). .xlsx only.
    void setBoolean(int row, int column, bool value);
    // A date cell in the reader's short date format. .xlsx only.
    void setDate(int row, int column, const QDate& date);
    // Starts a further sheet (.xlsx only); rows count from 1 again.
    void addSheet(const QString& sheetName);
    void save();

    class Backend;

private:
    void checkCell(int row, int column);
    void giveUpTemporaryFile();

    QString m_path;
    QString m_temporaryPath;
    int m_temporaryHandle = -1; // open on m_temporaryPath, locked, until saved or given up
    int m_lastRow = 1;
    std::unique_ptr<Backend> m_backend;
};
