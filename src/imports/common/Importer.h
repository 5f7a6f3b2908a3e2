#pragma once

#include "Rejections.h"
#include "TabTexts.h"

#include <QList>
#include <QString>
#include <QStringList>

class ImportSession;
class StagingTable;

// The result of a save: how many staged rows were not saved (skipped, or refused by the
// store: a record is saved whole or not at all). Refused rows stay staged.
struct SaveOutcome
{
    int refused = 0;
    // Nothing was staged to save: the save warned and the tab reports no success.
    bool nothingStaged = false;
    bool anyRefused() const { return refused > 0; }
};

// The names a record kind's tab goes by: the CLI's kind ("productos"), the tab caption and page
// ("Productos", "tsProductos"), the grid and the path edit ("DBGProductos", "ERuta").
struct TabNames
{
    QString kind, caption, pageName, gridName, pathEditName;
};

// One kind of record: its template, header check, loader, verification and save. The routines
// keep their given names in the subclasses (CreaPlantillaProductos, CargarClientes...); these
// virtuals are how the shared tab and the CLI reach them.
class Importer
{
public:
    Importer(ImportSession& session, TabNames names) : m_session(session), m_names(std::move(names))
    {
    }
    virtual ~Importer() = default;

    const QString& kind() const { return m_names.kind; }
    const QString& caption() const { return m_names.caption; }
    const QString& pageName() const { return m_names.pageName; }
    const QString& gridName() const { return m_names.gridName; }
    const QString& pathEditName() const { return m_names.pathEditName; }
    virtual const TabTexts& texts() const = 0;
    virtual StagingTable& staging() = 0;

    // Adds the staging table's columns at start-up (widths from DaTamañoCampo).
    virtual void buildStaging() = 0;

    // Writes the template beside the executable and returns its full path.
    virtual QString writeTemplate() = 0;
    // The template's header row as the header check accepts it (the layout fixed at start-up);
    // empty when the kind has none to give, and the input's own row 1 stands in.
    virtual QStringList templateHeaders() const { return {}; }
    // The workbook columns (from 1) that hold secrets: files written for the operator leave
    // them empty.
    virtual QList<int> secretColumns() const { return {}; }
    virtual bool validateColumns(const QString& path) = 0;
    virtual bool load(const QString& path) = 0;
    virtual bool hasVerify() const { return true; }
    // The tab's check box ("Valida Clave SAT" on products), passed in before verify().
    virtual void setOption(bool) {}
    virtual void verify() {}
    virtual SaveOutcome save() = 0;
    // The warning after a save the store partly refused; by default TabTexts::saveRefusedText
    // with %count replaced by the rows not saved.
    virtual QString refusedText(const SaveOutcome& outcome) const;

    // The rows of the current input that Buscar, Verificar or Guardar turned away.
    Rejections& rejections() { return m_rejections; }

    ImportSession& session() { return m_session; }

protected:
    ImportSession& m_session;
    Rejections m_rejections;

private:
    TabNames m_names;
};
