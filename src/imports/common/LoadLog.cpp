/*
 * Buffers a load's lines in the order they are added; Bitacora and the rejections receive nothing
 * until write() runs.
 */
#include "LoadLog.h"

#include "Bitacora.h"
#include "Rejections.h"

void LoadLog::note(const QStringList& lines)
{
    for (const QString& line : lines)
        m_lines.append(Line{0, line});
}

void LoadLog::drop(int sheetRow, QString text)
{
    m_lines.append(Line{sheetRow, std::move(text)});
}

void LoadLog::write(const QString& procedure, Rejections* rejections) const
{
    const QString module = QStringLiteral("FUPrincipal");
    for (const Line& line : m_lines) {
        Bitacora(line.text, module, procedure);
        // Notes carry row 0 and are only logged.
        if (line.droppedRow > 0 && rejections)
            rejections->add(ImportStep::Buscar, line.droppedRow, line.text);
    }
}
