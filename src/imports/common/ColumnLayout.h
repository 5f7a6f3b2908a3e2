#pragma once

#include "StagingTable.h"

#include <QList>
#include <QString>
#include <QStringList>

class ImportSession;
class TemplateChoices;

// The store values a template column offers in its drop-down list.
enum class ChoiceSource
{
    None,
    YesNo, // S or N
    ProductTypes,
    ProductUses,
    Units,
    Groups,
    Divisions,
    Brands,
    Locations,
    Zones,
    Users, // employees' login names
    CharacteristicTypes
};

// Whether a drop-down list lets in a value it does not hold (after a notice): where Verificar
// creates what is new, or the import takes any value.
enum class ChoiceRule
{
    OnlyListed,
    OthersAllowed
};

// One column of a record kind, declared once: its template header and sample, the staging field
// it fills, the store column whose width the text field takes, and how its template helps to
// fill it: a note on the header saying what it takes, and a drop-down list.
struct ColumnSpec
{
    QString header;
    QString sample;
    QString field; // empty when the workbook column is not staged
    FieldType type = FieldType::Text;
    QString storeTable; // width source of a text field
    QString storeColumn;
    QString note;
    ChoiceSource choices = ChoiceSource::None;
    ChoiceRule choiceRule = ChoiceRule::OnlyListed;
};

// The column with its header note (UTF-8) and its drop-down list.
ColumnSpec withNote(ColumnSpec column, const char* note, ChoiceSource choices = ChoiceSource::None,
                    ChoiceRule rule = ChoiceRule::OnlyListed);

using ColumnLayout = QList<ColumnSpec>;

namespace Layout {

// Clears the table's fields and adds one per staged column of the layout, in order, text widths
// from DaTamañoCampo; then sets the index field.
void buildStaging(StagingTable& table, const ColumnLayout& layout, ImportSession& session,
                  const QString& indexField);

QStringList headers(const ColumnLayout& layout);
QStringList samples(const ColumnLayout& layout);

// Writes a template of one sheet beside the executable: the header row, the samples row, then
// each row of extraSamples. A sample of a number column is a number cell, so the template
// loads under any decimal separator; every other cell is text. Each header carries its note, and
// each column with choices their drop-down list, read through choices (none without it).
// Returns the full path. Raises WorkbookError, and StoreError while reading the choices.
QString writeTemplate(const QString& fileName, const QString& sheetName, const ColumnLayout& layout,
                      const QList<QStringList>& extraSamples = {},
                      TemplateChoices* choices = nullptr);

// The header check of every tab: whether the last used column of sheet 1 is expectedColumns.
// Header texts are not read. Raises WorkbookError when the file cannot be read.
bool lastColumnIs(const QString& path, int expectedColumns);

// The counts of the last header check, for its warning.
struct ColumnCheck
{
    QString path;
    int expected = 0;
    int found = 0;
};
ColumnCheck lastColumnCheck();

} // namespace Layout
