#pragma once

#include <QList>
#include <QSet>
#include <QString>

class StagingTable;

// The step of the tab that turned a row away.
enum class ImportStep
{
    Buscar,
    Verificar,
    Guardar
};

struct RejectedRow
{
    ImportStep step = ImportStep::Buscar;
    int sheetRow = 0; // the row of the input workbook (1 is the header row)
    QString reason;   // the same text as the row's log line
};

// The rows of one input workbook that the tool did not save, each with the step and the reason,
// so they can go back to the operator. A new Buscar of an input starts the list afresh; the
// steps after it add to it.
class Rejections
{
public:
    void startAfresh(const QString& inputPath);
    const QString& inputPath() const { return m_inputPath; }

    void add(ImportStep step, int sheetRow, const QString& reason);
    // The table's current row, by the workbook row it was loaded from; the row keeps the reason
    // for the grid's "Motivo" column.
    void addCurrent(StagingTable& table, ImportStep step, const QString& reason);
    // Bitacora(text, module, procedure), and the text as the current row's reason.
    void logCurrent(StagingTable& table, ImportStep step, const QString& text,
                    const QString& module, const QString& procedure);

    // A step runs again on rows it turned away before (a Guardar retrying the rows the store
    // refused): their earlier rejections go; the step records them again if it turns them
    // away again.
    void forget(ImportStep step, const QSet<int>& sheetRows);

    const QList<RejectedRow>& rows() const { return m_rows; }
    // Rows added since the last markReported(): what the step that just ended turned away.
    QList<RejectedRow> unreported() const { return m_rows.mid(m_reported); }
    // Whether rows were added or forgotten since the last markReported().
    bool changedSinceReport() const { return m_forgotten || m_rows.size() > m_reported; }
    void markReported()
    {
        m_reported = m_rows.size();
        m_forgotten = false;
    }

private:
    QString m_inputPath;
    QList<RejectedRow> m_rows;
    qsizetype m_reported = 0;
    bool m_forgotten = false;
};
