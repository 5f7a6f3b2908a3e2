/*
 * Runs an undo and reports on it: each kept row goes to the log, followed by a summary, and then
 * all kept rows go to a workbook. A store error from the undo leaves before any of this reporting.
 * A workbook failure is logged and remembered instead of thrown, because the undo has already run
 * by then.
 */
#include "UndoRun.h"

#include "Bitacora.h"
#include "RejectedRowsWorkbook.h"
#include "TrevasolError.h"
#include "VisibleText.h"
#include "WorkbookWriter.h"

#include <QDir>

namespace {

const QString kModule = QStringLiteral("Trevasol");
const QString kProcedure = QStringLiteral("Deshacer");

QString cellText(const QString& text)
{
    // Escaping can lengthen a text, so the cut to the cell limit comes after it.
    return VisibleText::escapedForFiles(text).left(RejectedRowsWorkbook::maxCellText);
}

} // namespace

UndoRun::UndoRun(StoreConnection& connection, int importId)
    : m_undo(connection, importId), m_importId(importId)
{
}

QString UndoRun::describe(const KeptRow& row)
{
    return row.table + QLatin1Char(' ') + row.key + QStringLiteral(": ") + row.reason;
}

QString UndoRun::summary() const
{
    return QStringLiteral("Se deshicieron %1 registros de la importación %2; %3 se conservaron.")
        .arg(m_undo.recordsUndone())
        .arg(m_importId)
        .arg(m_undo.recordsKept());
}

void UndoRun::run()
{
    // Cleared first so that a second run does not show the workbook or failure of the one before.
    m_keptWorkbook.clear();
    m_writeFailure.clear();
    m_undo.run();
    for (const KeptRow& row : m_undo.kept())
        Bitacora(QStringLiteral("Se conserva la fila ") + describe(row), kModule, kProcedure);
    Bitacora(summary(), kModule, kProcedure);
    if (!m_undo.kept().isEmpty())
        writeKept();
}

void UndoRun::writeKept()
{
    const QString path =
        QDir(ActivityLog::dayFolder(QDate::currentDate()))
            .filePath(QStringLiteral("Deshacer_%1_conservadas.xlsx").arg(m_importId));
    try {
        QDir().mkpath(ActivityLog::dayFolder(QDate::currentDate()));
        // Moves an older workbook of the same name out of the way before the new one is written.
        RejectedRowsWorkbook::setAside(path);
        WorkbookWriter writer(path, QStringLiteral("Conservadas"));
        const QStringList headers{QStringLiteral("TABLA"), QStringLiteral("LLAVE"),
                                  QStringLiteral("MOTIVO")};
        for (int column = 0; column < headers.size(); ++column)
            writer.setText(1, column + 1, headers.at(column));
        // Row 1 holds the headers; the counter is raised before each write, so the first kept row
        // lands in row 2.
        int written = 1;
        for (const KeptRow& row : m_undo.kept()) {
            ++written;
            writer.setText(written, 1, cellText(row.table));
            writer.setText(written, 2, cellText(row.key));
            writer.setText(written, 3, cellText(row.reason));
        }
        writer.save();
        // Set only after save() returned, so a path here means the workbook was written.
        m_keptWorkbook = path;
    } catch (const TrevasolError& error) {
        m_writeFailure = error.message();
        Bitacora(QStringLiteral("No se pudieron escribir las filas conservadas: ") +
                     error.className() + QLatin1Char(' ') + error.message(),
                 kModule, kProcedure);
    }
}
