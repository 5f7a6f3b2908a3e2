#include "ColumnLayout.h"

#include "AppFolder.h"
#include "ImportSession.h"
#include "Sheet.h"
#include "WorkbookWriter.h"

#include <QLocale>

namespace Layout {

void buildStaging(StagingTable& table, const ColumnLayout& layout, ImportSession& session,
                  const QString& indexField)
{
    table.clearFields();
    for (const ColumnSpec& column : layout) {
        if (column.field.isEmpty())
            continue;
        const int width = column.type == FieldType::Text
                              ? session.DaTamañoCampo(column.storeTable, column.storeColumn)
                              : 0;
        table.addField(column.field, column.type, width);
    }
    table.setIndexFieldName(indexField);
}

QStringList headers(const ColumnLayout& layout)
{
    QStringList out;
    for (const ColumnSpec& column : layout)
        out.append(column.header);
    return out;
}

QStringList samples(const ColumnLayout& layout)
{
    QStringList out;
    for (const ColumnSpec& column : layout)
        out.append(column.sample);
    return out;
}

QString writeTemplate(const QString& fileName, const QString& sheetName, const ColumnLayout& layout,
                      const QList<QStringList>& extraSamples)
{
    const QString path = AppFolder::templateFile(fileName);
    WorkbookWriter writer(path, sheetName);
    for (int c = 0; c < layout.size(); ++c)
        writer.setText(1, c + 1, layout.at(c).header);
    QList<QStringList> rows{samples(layout)};
    rows << extraSamples;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QString& sample = row.at(c);
            // An empty text is no value at all in a workbook: the cell stays empty.
            if (sample.isEmpty())
                continue;
            bool isNumber = false;
            // Samples are written with a point, whatever the machine's separator.
            const double value = c < layout.size() && layout.at(c).type != FieldType::Text
                                     ? QLocale::c().toDouble(sample, &isNumber)
                                     : 0.0;
            if (isNumber)
                writer.setNumber(r + 2, c + 1, value);
            else
                writer.setText(r + 2, c + 1, sample);
        }
    }
    writer.save();
    return path;
}

namespace {
ColumnCheck s_lastCheck;
} // namespace

bool lastColumnIs(const QString& path, int expectedColumns)
{
    s_lastCheck = {path, expectedColumns, 0};
    s_lastCheck.found = WorkbookReader::readFirstSheet(path)->lastColumn();
    return s_lastCheck.found == expectedColumns;
}

ColumnCheck lastColumnCheck()
{
    return s_lastCheck;
}

} // namespace Layout
