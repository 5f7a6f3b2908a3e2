#pragma once

#include "PartyLayout.h"

#include <QString>
#include <QStringList>
#include <functional>

class StagingTable;

// A workbook row that repeats an already staged one is dropped and logged, never an error.
struct RepeatRule
{
    QStringList fields; // the row is a repeat when any of these equals a staged row's
    // The log text of a dropped row, from its trimmed cells (by column, from 0).
    std::function<QString(const QStringList& cells)> logText;
    QString procedure;
};

// Loads rows 2 to the last used row of a workbook's first sheet into a staging table, one row
// per workbook row, by the layout's cell rules. The rows are gathered in a scratch table and
// moved over only when the whole workbook has loaded, so a workbook that fails half way (no
// data row, a required number missing) leaves the staging table and the log as they were.
class PartySheetLoader
{
public:
    PartySheetLoader(const PartyLayout& layout, StagingTable& table);

    void setRepeatRule(const RepeatRule& rule) { m_repeat = rule; }

    // Raises WorkbookError for an unreadable file and PartyLoadError for a bad one.
    void load(const QString& path);

    // A cell's text without the blanks and control characters around it.
    static QString trimmedCell(const QString& text);

private:
    bool isRepeat(const StagingTable& staged, const QStringList& cells) const;
    void setCell(StagingTable& row, int column, const QString& cell, int sheetRow) const;

    const PartyLayout& m_layout;
    StagingTable& m_table;
    RepeatRule m_repeat;
};
