/*
 * Builds column descriptions from literals and applies a layout's column list to the staging table
 * and to template workbooks. The column helpers take a column by value and return the changed
 * copy, so calls can be nested in one declaration. List order matters: columnOf gives positions in
 * it, and both the staging fields and the template columns follow it.
 */
#include "SheetLayout.h"

#include "ImportSession.h"
#include "StagingTable.h"
#include "TemplateChoices.h"

LayoutColumn textColumn(const char* header, const char* sample, const char* field,
                        const QString& table, const char* column)
{
    return {{QString::fromLatin1(header), QString::fromLatin1(sample), QString::fromLatin1(field),
             FieldType::Text, table, QString::fromLatin1(column), QString(), ChoiceSource::None,
             ChoiceRule::OnlyListed}};
}

LayoutColumn numberColumn(const char* header, const char* sample, const char* field, FieldType type,
                          CellRule rule)
{
    return {{QString::fromLatin1(header), QString::fromLatin1(sample), QString::fromLatin1(field),
             type, QString(), QString(), QString(), ChoiceSource::None, ChoiceRule::OnlyListed},
            rule};
}

LayoutColumn withNote(LayoutColumn column, const char* note, ChoiceSource choices, ChoiceRule rule)
{
    // Resolves to the overload for the ColumnSpec, so the rule, masked and identifying marks of
    // the column stay as they were.
    column.spec = withNote(std::move(column.spec), note, choices, rule);
    return column;
}

LayoutColumn secretColumn(LayoutColumn column)
{
    column.masked = true;
    return column;
}

LayoutColumn identifyingColumn(LayoutColumn column)
{
    column.identifying = true;
    return column;
}

int SheetLayout::columnOf(const QString& field) const
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns[i].spec.field == field)
            return i;
    }
    return -1;
}

void SheetLayout::buildStaging(StagingTable& table, ImportSession& session) const
{
    // The old fields go first, so building twice on one table does not add the columns a second
    // time.
    table.clearFields();
    for (const LayoutColumn& column : columns) {
        const ColumnSpec& spec = column.spec;
        // Only text columns name a store table and column to ask for a width; numbers get 0, which
        // the loader's keys read as no limit.
        const int width = spec.type == FieldType::Text
                              ? session.DaTamañoCampo(spec.storeTable, spec.storeColumn)
                              : 0;
        table.addField(spec.field, spec.type, width, column.masked);
    }
    table.setIndexFieldName(indexField);
}

QString SheetLayout::writeTemplate(ImportSession& session) const
{
    ColumnLayout specs;
    for (const LayoutColumn& column : columns)
        specs << column.spec;
    TemplateChoices choices(session);
    return Layout::writeTemplate(templateFile, sheetName, specs, extraSamples, &choices);
}

bool SheetLayout::matchesColumns(const QString& path) const
{
    return Layout::lastColumnIs(path, columnCount());
}
