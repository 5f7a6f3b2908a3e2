/*
 * Turns one list of column descriptions into the things that must agree with it: the staging
 * table's fields, the header and sample rows, and a template workbook with its notes and lists. A
 * column's position in the layout is its position in the workbook, so reordering a layout moves
 * the template's columns too. The header check stands apart: it compares a column count given by
 * the caller and keeps its last outcome in a variable shared by the whole program, which
 * lastColumnCheck hands out.
 */
#include "ColumnLayout.h"

#include "AppFolder.h"
#include "ImportSession.h"
#include "Sheet.h"
#include "TemplateChoices.h"
#include "WorkbookWriter.h"

#include <QLocale>

// The column is taken by value, so the caller's own copy stays as it was and the completed one is
// returned.
ColumnSpec withNote(ColumnSpec column, const char* note, ChoiceSource choices, ChoiceRule rule)
{
    column.note = QString::fromUtf8(note);
    column.choices = choices;
    column.choiceRule = rule;
    return column;
}

namespace {

// The rows a template's lists cover: every row a .xls sheet has below its header.
constexpr int listLastRow = 65'536;

void addNotesAndLists(WorkbookWriter& writer, const ColumnLayout& layout, TemplateChoices* choices)
{
    for (int c = 0; c < layout.size(); ++c) {
        const ColumnSpec& column = layout.at(c);
        // The writer counts rows and columns from 1 and the layout from 0, hence c + 1 here and
        // below.
        writer.setNote(1, c + 1, column.note);
        if (!choices || column.choices == ChoiceSource::None)
            continue;
        CellList list;
        list.column = c + 1;
        list.firstRow = 2;
        list.lastRow = listLastRow;
        list.values = choices->values(column.choices);
        list.allowOthers = column.choiceRule == ChoiceRule::OthersAllowed;
        list.name = column.header;
        list.errorTitle = column.header;
        list.errorMessage =
            list.allowOthers
                ? QStringLiteral("Este valor no está en la lista de la tienda. Se acepta; revise "
                                 "que esté bien escrito.")
                : QStringLiteral("Elija un valor de la lista.");
        writer.addList(list);
    }
}

} // namespace

namespace Layout {

// A column without a field name is skipped, so staging indexes can differ from workbook ones: with
// the second of three columns unstaged, the third becomes staging field 1. Code that needs a field
// should not assume that the two numberings match.
void buildStaging(StagingTable& table, const ColumnLayout& layout, ImportSession& session,
                  const QString& indexField)
{
    table.clearFields();
    for (const ColumnSpec& column : layout) {
        if (column.field.isEmpty())
            continue;
        // Text fields alone have a width to look up; a store column the session does not know
        // gives 0, the same value the other types get.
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
                      const QList<QStringList>& extraSamples, TemplateChoices* choices)
{
    const QString path = AppFolder::templateFile(fileName);
    WorkbookWriter writer(path, sheetName);
    for (int c = 0; c < layout.size(); ++c)
        writer.setText(1, c + 1, layout.at(c).header);
    addNotesAndLists(writer, layout, choices);
    // The layout's own samples always come first, so they land on row 2 and the extra ones from
    // row 3 on, which is the r + 2 below.
    QList<QStringList> rows{samples(layout)};
    rows << extraSamples;
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        for (int c = 0; c < row.size(); ++c) {
            const QString& sample = row.at(c);
            // An empty text is no value at all in a workbook: the cell stays empty.
            if (sample.isEmpty())
                continue;
            // Stays false for a text column, for a cell past the end of the layout (an extra row
            // may be longer) and for a sample that does not parse; all three are then written as
            // text.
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
// Holds one result for the whole program; each new check overwrites it.
ColumnCheck s_lastCheck;
} // namespace

bool lastColumnIs(const QString& path, int expectedColumns)
{
    // The path and expected count are stored before the file is read. If reading raises, the
    // record already names this file, with 0 columns found, instead of describing the previous
    // check.
    s_lastCheck = {path, expectedColumns, 0};
    s_lastCheck.found = WorkbookReader::readFirstSheet(path)->lastColumn();
    return s_lastCheck.found == expectedColumns;
}

ColumnCheck lastColumnCheck()
{
    return s_lastCheck;
}

} // namespace Layout
