#pragma once

#include "ConversionErrors.h"
#include "SheetLayout.h"
#include "TextSet.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Rejections;
class Sheet;
class StagingTable;

// A workbook row that repeats an already staged one is dropped and logged, never an error.
struct RepeatRule
{
    // The row is a repeat when, for any one key, every field of the key equals a staged row's.
    // Keys name text fields.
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
// A required number (CellRule::NumberRequired) is read before the row's repeat test, so a bad
// one stops the load even on a row that repeats.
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
    // The seen values of one repeat key, as the staging table would compare them.
    struct RepeatKey
    {
        QList<int> columns; // of the layout, from 0
        QList<int> widths;  // of the staging fields
        TextSet seen;
        QByteArray current; // the searched form of the row being judged, or its stored form
        quint32 hash = 0;   // of current
        // The searched form of the row after it, built a row ahead so that its slot in seen is
        // fetched while this row is judged.
        QByteArray next;
        quint32 nextHash = 0;
        // The key of a row's cells into key, each cut to its width when cut is set; its hash.
        quint32 build(QByteArray& key, const QStringList& cells, bool cut) const;
        // Makes current the key of the row's cells.
        void set(const QStringList& cells, bool cut);
        // Makes the next row's key current, then builds the key of the row after from its cells.
        void advance(const QStringList& nextCells);
    };

    void prepareKeys(int rows);
    // The trimmed cells of a sheet row; the texts keep their buffers from row to row.
    void readCells(const Sheet& sheet, int row, QStringList& cells) const;
    // Reads the row's number and whole-number cells once, for the checks and the staging.
    void readNumbers(const QStringList& cells);
    // Raises SheetCellError for the first NumberRequired cell of the row that does not read,
    // SheetLoadError for a NumberOrBlank one.
    void checkRequiredNumbers(const QStringList& cells, int sheetRow) const;
    // The required number cell at row and column that did not read, and every other after it.
    ConversionErrors unreadRequiredNumbers(const Sheet& sheet, int row, int column) const;
    // Notes the NumberOrZeroLogged cells of the row that held something unreadable.
    void noteUnreadNumbers(const QStringList& cells, int sheetRow, QStringList& notes) const;
    // Raises SheetLoadError for the first WholeRequired cell of the row that does not read.
    void checkWholeNumbers(const QStringList& cells, int sheetRow) const;
    // Whether the row's keys (made current by advance) are seen.
    bool isRepeat() const;
    void remember(const QStringList& cells);
    void setCell(StagingTable& row, int column, int field, const QString& cell) const;

    const SheetLayout& m_layout;
    StagingTable& m_table;
    RepeatRule m_repeat;
    Rejections* m_rejections = nullptr;
    std::vector<RepeatKey> m_keys;
    std::vector<std::optional<double>> m_numbers; // of the row being judged, by column
    std::vector<std::optional<qint32>> m_wholes;
};
