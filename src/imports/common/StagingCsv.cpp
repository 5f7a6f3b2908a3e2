/*
 * Builds the whole CSV text in memory from a staging table, then writes it to disk in one go. Text
 * cells are first defused against formulas and then quoted where needed, while numbers skip both
 * steps. Nothing touches the target path until all rows have been formatted.
 */
#include "StagingCsv.h"

#include "RegionalFormat.h"
#include "StagingTable.h"
#include "TrevasolError.h"

#include <QSaveFile>
#include <cmath>

namespace {

// A spreadsheet opening the CSV would run a text that starts like a formula.
QString defused(const QString& text)
{
    // A text "-5" becomes "'-5"; the empty test must come first because front() needs at least one
    // character.
    static const QString formulaStarts = QStringLiteral("=+-@");
    return !text.isEmpty() && formulaStarts.contains(text.front()) ? QLatin1Char('\'') + text
                                                                   : text;
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled before the outer pair is added, so a"b is written as "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void writeStagingCsv(const StagingTable& table, const QString& path)
{
    static const RegionalFormat pointFormat = RegionalFormat::fromLocale(QLocale::c());
    const auto& fields = table.fields();

    QString out;
    for (int f = 0; f < fields.size(); ++f)
        out += (f ? QStringLiteral(",") : QString()) + csvField(fields.at(f).name);
    out += QLatin1Char('\n');
    for (int r = 0; r < table.rowCount(); ++r) {
        for (int f = 0; f < fields.size(); ++f) {
            // The comma is written before the masked check, so a masked column still takes its
            // place and later cells stay under their headers.
            if (f)
                out += QLatin1Char(',');
            const StagingField& field = fields.at(f);
            if (field.masked)
                continue;
            const QVariant value = table.valueAt(r, f);
            switch (field.type) {
            case FieldType::Text:
                out += csvField(defused(value.toString()));
                break;
            case FieldType::Float:
                // NaN is an empty cell.
                if (!std::isnan(value.toDouble()))
                    out += pointFormat.formatNumber(value.toDouble());
                break;
            case FieldType::Integer:
                out += QString::number(value.toInt());
                break;
            }
        }
        out += QLatin1Char('\n');
    }

    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves an earlier CSV intact.
    if (!file.open(QIODevice::WriteOnly) || file.write(out.toUtf8()) < 0 || !file.commit())
        throw InputOutputError(
            QStringLiteral("No se pudo escribir %1: %2").arg(path, file.errorString()));
}
