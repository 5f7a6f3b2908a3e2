#include "RejectedRowsWorkbook.h"

#include "AppFolder.h"
#include "Messages.h"
#include "Sheet.h"
#include "WorkbookError.h"
#include "WorkbookWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QMap>

RejectedRowsWorkbook::RejectedRowsWorkbook(QString inputPath, QStringList headers,
                                           QList<int> secretColumns)
    : m_inputPath(std::move(inputPath)), m_headers(std::move(headers)),
      m_secretColumns(std::move(secretColumns))
{
}

QString RejectedRowsWorkbook::pathBeside(const QString& inputPath)
{
    const QFileInfo input(inputPath);
    return input.absoluteDir().filePath(input.completeBaseName() +
                                        QStringLiteral("_rechazados.xlsx"));
}

QString RejectedRowsWorkbook::stepName(ImportStep step)
{
    switch (step) {
    case ImportStep::Buscar:
        return QStringLiteral("Buscar");
    case ImportStep::Verificar:
        return QStringLiteral("Verificar");
    case ImportStep::Guardar:
        return QStringLiteral("Guardar");
    }
    return QString();
}

QString RejectedRowsWorkbook::write(const QList<RejectedRow>& rows, const QString& path) const
{
    if (!path.isEmpty()) {
        writeTo(path, rows);
        return QFileInfo(path).absoluteFilePath();
    }
    const QString beside = pathBeside(m_inputPath);
    try {
        writeTo(beside, rows);
        return beside;
    } catch (const WorkbookError&) {
        // A folder the operator may read but not write (a shared or read-only one).
        const QString fallback = AppFolder::templateFile(QFileInfo(beside).fileName());
        if (QFileInfo(fallback).absoluteFilePath() == beside)
            throw;
        writeTo(fallback, rows);
        return QFileInfo(fallback).absoluteFilePath();
    }
}

void RejectedRowsWorkbook::writeTo(const QString& path, const QList<RejectedRow>& rows) const
{
    // Cells exactly as the loaders read them, before any trimming: the operator fixes what
    // was written, not what the tool made of it.
    const std::shared_ptr<const Sheet> input = WorkbookReader::readFirstSheet(m_inputPath);
    QStringList headers = m_headers;
    if (headers.isEmpty()) {
        for (int column = 1; column <= input->lastColumn(); ++column)
            headers << input->text(1, column);
    }

    QMap<int, RejectedRow> bySheetRow;
    for (const RejectedRow& row : rows)
        bySheetRow.insert(row.sheetRow, row);

    WorkbookWriter writer(path, QStringLiteral("Rechazados"));
    for (int column = 0; column < headers.size(); ++column)
        writer.setText(1, column + 1, headers.at(column));
    // Both sheets are walked once each; a large rejection keeps the window alive meanwhile.
    const qint64 total = 2 * qint64(bySheetRow.size());
    int written = 1;
    for (const RejectedRow& row : std::as_const(bySheetRow)) {
        processPendingEvents();
        reportProgress(written - 1, total);
        ++written;
        for (int column = 1; column <= headers.size(); ++column) {
            if (!m_secretColumns.contains(column))
                writer.setText(written, column, input->text(row.sheetRow, column));
        }
    }

    writer.addSheet(QStringLiteral("Motivos"));
    const QStringList reasonHeaders{QStringLiteral("RENGLON"), QStringLiteral("RENGLON ORIGINAL"),
                                    QStringLiteral("PASO"), QStringLiteral("MOTIVO")};
    for (int column = 0; column < reasonHeaders.size(); ++column)
        writer.setText(1, column + 1, reasonHeaders.at(column));
    written = 1;
    for (const RejectedRow& row : std::as_const(bySheetRow)) {
        processPendingEvents();
        reportProgress(bySheetRow.size() + written - 1, total);
        ++written;
        writer.setText(written, 1, QString::number(written));
        writer.setText(written, 2, QString::number(row.sheetRow));
        writer.setText(written, 3, stepName(row.step));
        writer.setText(written, 4, row.reason);
    }
    writer.save();
    reportProgress(0, 0);
}
