#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

// A drop-down list on rows firstRow..lastRow of one column of the current sheet.
struct CellList
{
    int column = 1;
    int firstRow = 2;
    int lastRow = 2;
    QStringList values; // blanks and repeats are dropped; an empty list adds nothing
    // Other values are let in after a notice (where the import creates what is new), rather
    // than refused.
    bool allowOthers = false;
    // What the list is called where the workbook names it (a long list, or one whose values
    // hold a comma or a quote, goes to a hidden sheet under this name): letters, digits and _.
    QString name;
    // The notice shown for a value not in the list.
    QString errorTitle;
    QString errorMessage;
};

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
    // A note on a cell of the current sheet, shown when the pointer rests on it. Any order.
    void setNote(int row, int column, const QString& text);
    // A drop-down list on cells of the current sheet.
    void addList(const CellList& list);
    void save();

    class Backend;

private:
    void checkCell(int row, int column);
    void giveUpTemporaryFile();

    QString m_path;
    QString m_temporaryPath;
    int m_temporaryHandle = -1; // open on m_temporaryPath, locked, until saved or given up
    int m_lastRow = 1;
    QStringList m_listNames;
    std::unique_ptr<Backend> m_backend;
};
