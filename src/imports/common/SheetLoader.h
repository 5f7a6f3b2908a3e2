#pragma once

#include "SheetLayout.h"

#include <QString>
#include <QStringList>
#include <functional>

class Rejections;
class StagingTable;

// A workbook row that repeats an already staged one is dropped and logged, never an error.
struct RepeatRule
{
    // The row is a repeat when, for any one key, every field of the key equals a staged row's.
    QList<QStringList> keys;
    // The log text of a dropped row, from its trimmed cells (by column, from 0).
    std::function<QString(const QStringList& cells)> logText;
    QString procedure;
    // Asked after the repeat test: the log text of a row the kind refuses at load (an invalid
    // flag...), or an empty text to keep it.
    std::function<QString(const QStringList& cells)> refusal;
};

// Loads rows 2 to the last used row of a workbook's first sheet into a staging table, one row
// per workbook row, by the layout's cell rules. The rows are gathered in a scratch table and
// moved over only when the whole workbook has loaded, so a workbook that fails half way (no
// data row, a required number missing) leaves the staging table and the log as they were.
class SheetLoader
{
public:
    SheetLoader(const SheetLayout& layout, StagingTable& table);

    void setRepeatRule(const RepeatRule& rule) { m_repeat = rule; }
    // Where the rows dropped by a successful load are kept with their log text.
    void setRejections(Rejections* rejections) { m_rejections = rejections; }

    // Raises WorkbookError for an unreadable file and SheetLoadError for a bad one.
    void load(const QString& path);

    // The scratch-table rule, for loaders of layouts of their own: rows are gathered in a table
    // with the staged table's fields (copyFields) and replace the staged rows with
    // StagingTable::takeRowsFrom only once the load succeeded.
    static void copyFields(const StagingTable& from, StagingTable& to);

private:
    // Why the row cannot be stored as the workbook gives it (a character Latin-1 cannot hold,
    // an identifying text longer than its column), or an empty text; typographic punctuation is
    // written plainly in cells, and changed or cut text noted for the log.
    QString storeRefusal(const StagingTable& staged, QStringList& cells, int row,
                         QStringList& notes) const;
    bool isRepeat(const StagingTable& staged, const QStringList& cells) const;
    void setCell(StagingTable& row, int column, const QString& cell, int sheetRow) const;

    const SheetLayout& m_layout;
    StagingTable& m_table;
    RepeatRule m_repeat;
    Rejections* m_rejections = nullptr;
};
