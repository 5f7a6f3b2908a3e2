#include "RejectedRowsWorkbook.h"

#include "AppFolder.h"
#include "Messages.h"
#include "NativePath.h"
#include "RegionalFormat.h"
#include "Sheet.h"
#include "StoreTextCheck.h"
#include "VisibleText.h"
#include "WorkbookError.h"
#include "WorkbookWriter.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMap>

namespace {

// The text cut to what a cell holds, a surrogate pair never split; whether it was cut.
bool cutToCell(QString& text)
{
    if (text.size() <= RejectedRowsWorkbook::maxCellText)
        return false;
    qsizetype keep = RejectedRowsWorkbook::maxCellText;
    if (text[keep - 1].isHighSurrogate())
        --keep;
    text.truncate(keep);
    return true;
}

// Numbers, dates and booleans of a sheet read under this format are texts that give their
// values back exactly: a point before the decimals, the year in full.
const RegionalFormat& plainFormat()
{
    static const RegionalFormat plain;
    return plain;
}

// Reads the input under plainFormat(), whatever the operator's regional format.
class PlainReading
{
public:
    PlainReading() : m_previous(RegionalFormat::current())
    {
        RegionalFormat::setCurrent(plainFormat());
    }
    ~PlainReading() { RegionalFormat::setCurrent(m_previous); }
    PlainReading(const PlainReading&) = delete;
    PlainReading& operator=(const PlainReading&) = delete;

private:
    RegionalFormat m_previous;
};

// The cell as the input typed it (the input read under plainFormat()): a number, date or
// boolean cell as such, anything else as text. A text that had to be cut adds its note to notes.
void copyCell(WorkbookWriter& writer, int row, int column, const Sheet& input, int inputRow,
              QStringList& notes)
{
    const QString text = input.text(inputRow, column);
    if (text.isEmpty())
        return;
    switch (input.kind(inputRow, column)) {
    case CellKind::Number:
        if (const std::optional<double> value = plainFormat().parseNumber(text)) {
            writer.setNumber(row, column, *value);
            return;
        }
        break;
    case CellKind::Boolean:
        if (text == QLatin1String("True") || text == QLatin1String("False")) {
            writer.setBoolean(row, column, text == QLatin1String("True"));
            return;
        }
        break;
    case CellKind::Date: {
        const QDate date = QDate::fromString(text, plainFormat().shortDateFormat());
        if (date.isValid() && date >= QDate(1900, 3, 1)) {
            writer.setDate(row, column, date);
            return;
        }
        break;
    }
    default:
        break;
    }
    QString cell = VisibleText::escapedForFiles(text);
    if (cutToCell(cell)) {
        notes << QStringLiteral("La celda de la columna %1 tenia %2 caracteres; se escribieron "
                                "los primeros %3.")
                     .arg(StoreTextCheck::columnLetter(column))
                     .arg(text.size())
                     .arg(RejectedRowsWorkbook::maxCellText);
    }
    writer.setText(row, column, cell);
}

// A text of the program's own (a header, a reason) that may carry a cell's text.
QString cellText(const QString& text)
{
    QString cell = VisibleText::escapedForFiles(text);
    cutToCell(cell);
    return cell;
}

} // namespace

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

QStringList RejectedRowsWorkbook::defaultPaths(const QString& inputPath)
{
    const QString beside = pathBeside(inputPath);
    const QString fallback =
        QFileInfo(AppFolder::templateFile(QFileInfo(beside).fileName())).absoluteFilePath();
    return fallback == beside ? QStringList{beside} : QStringList{beside, fallback};
}

QString RejectedRowsWorkbook::setAside(const QString& path)
{
    if (!NativePath::isFile(path))
        return QString();
    const QFileInfo older(path);
    const QString stem =
        older.absoluteDir().filePath(older.completeBaseName()) +
        NativePath::lastModified(path).toString(QStringLiteral("_yyyy-MM-dd_HHmm"));
    const QString suffix = QLatin1Char('.') + older.suffix();
    QString target = stem + suffix;
    for (int n = 2; !NativePath::renameNew(path, target); ++n) {
        if (!NativePath::exists(target) || n > 1000) {
            throw WorkbookError(
                QStringLiteral("No se puede renombrar el libro \"%1\" a \"%2\".")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(target)));
        }
        target = stem + QStringLiteral("_%1").arg(n) + suffix;
    }
    return target;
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
    const QStringList paths = defaultPaths(m_inputPath);
    try {
        writeTo(paths.first(), rows);
        return paths.first();
    } catch (const WorkbookError&) {
        // A folder the operator may read but not write (a shared or read-only one).
        if (paths.size() == 1)
            throw;
        writeTo(paths.last(), rows);
        return paths.last();
    }
}

void RejectedRowsWorkbook::writeTo(const QString& path, const QList<RejectedRow>& rows) const
{
    // Cells exactly as the loaders read them, before any trimming: the operator fixes what
    // was written, not what the tool made of it.
    const std::shared_ptr<const Sheet> input = [&] {
        const PlainReading plain;
        return WorkbookReader::readFirstSheet(m_inputPath);
    }();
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
        writer.setText(1, column + 1, cellText(headers.at(column)));
    // Both sheets are walked once each; a large rejection keeps the window alive meanwhile.
    const qint64 total = 2 * qint64(bySheetRow.size());
    int written = 1;
    QMap<int, QStringList> notes; // by input row: the cells that had to be cut
    for (const RejectedRow& row : std::as_const(bySheetRow)) {
        processPendingEvents();
        reportProgress(written - 1, total);
        ++written;
        for (int column = 1; column <= headers.size(); ++column) {
            if (!m_secretColumns.contains(column))
                copyCell(writer, written, column, *input, row.sheetRow, notes[row.sheetRow]);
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
        writer.setNumber(written, 1, written);
        writer.setNumber(written, 2, row.sheetRow);
        writer.setText(written, 3, stepName(row.step));
        const QStringList reason = QStringList{row.reason} + notes.value(row.sheetRow);
        writer.setText(written, 4, cellText(reason.join(QLatin1Char(' '))));
    }
    writer.save();
    reportProgress(0, 0);
}
