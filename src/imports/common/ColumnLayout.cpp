#include "ColumnLayout.h"

#include "AppFolder.h"
#include "ImportSession.h"
#include "Sheet.h"
#include "WorkbookWriter.h"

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

QString writeTemplate(const QString& fileName, const QString& sheetName,
                      const QList<QStringList>& rows)
{
    const QString path = AppFolder::templateFile(fileName);
    WorkbookWriter writer(path, sheetName);
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            // An empty text is no value at all in a workbook: the cell stays empty.
            if (!row.at(c).isEmpty())
                writer.setText(r + 1, c + 1, row.at(c));
        }
    }
    writer.save();
    return path;
}

bool lastColumnIs(const QString& path, int expectedColumns)
{
    return WorkbookReader::readFirstSheet(path)->lastColumn() == expectedColumns;
}

} // namespace Layout
