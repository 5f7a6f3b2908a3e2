/*
 * Keeps one input's rejected rows in the order they were added, with m_reported counting the
 * leading rows already reported. New rows land after that mark, so only a removal has to move it.
 */
#include "Rejections.h"

#include "Bitacora.h"
#include "StagingTable.h"

void Rejections::startAfresh(const QString& inputPath)
{
    m_inputPath = inputPath;
    m_rows.clear();
    m_reported = 0;
    m_forgotten = false;
}

void Rejections::forget(ImportStep step, const QSet<int>& sheetRows)
{
    // Walks from the end so a removal never shifts an index still to be visited.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (m_rows[i].step != step || !sheetRows.contains(m_rows[i].sheetRow))
            continue;
        m_rows.removeAt(i);
        // With 5 rows and 3 reported, removing index 1 leaves 2 reported, so unreported() still
        // starts at the same row.
        if (i < m_reported)
            --m_reported;
        m_forgotten = true;
    }
}

void Rejections::add(ImportStep step, int sheetRow, const QString& reason)
{
    m_rows.append(RejectedRow{step, sheetRow, reason});
}

void Rejections::addCurrent(StagingTable& table, ImportStep step, const QString& reason)
{
    add(step, table.sourceRow(), reason);
    table.setReason(reason);
}

void Rejections::logCurrent(StagingTable& table, ImportStep step, const QString& text,
                            const QString& module, const QString& procedure)
{
    Bitacora(text, module, procedure);
    addCurrent(table, step, text);
}
