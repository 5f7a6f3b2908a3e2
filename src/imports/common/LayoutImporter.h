#pragma once

#include "ImportStore.h"
#include "Importer.h"
#include "SheetLoader.h"
#include "StatementCache.h"

#include <functional>

struct SheetLayout;

// What the client, supplier and employee tabs share: their names and texts, a staging table,
// template and column check driven by one layout, the load, and the save loop.
class LayoutImporter : public Importer
{
public:
    LayoutImporter(ImportSession& session, StagingTable& staging, const SheetLayout& layout,
                   TabNames names, TabTexts texts);

    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override { return m_staging; }

    void buildStaging() override;
    QStringList templateHeaders() const override;
    QList<int> secretColumns() const override;

protected:
    QString writeLayoutTemplate() const;
    bool layoutMatches(const QString& path) const;
    // Replaces the staged rows with the workbook's; rows that repeat a staged one are dropped.
    void loadWorkbook(const QString& path, const RepeatRule& repeat = {});
    // Verificar: removes the first staged row whose field equals each stored value, keeping it
    // as rejected with reasonPrefix + the value.
    void removeStored(const QString& field, const QStringList& storedValues,
                      const QString& reasonPrefix);
    // Returns saved; a row the insert did not save stays staged and is kept as rejected with
    // the text its refusal logged.
    bool rejectUnlessSaved(bool saved, const StoreStatement& insert);
    // Runs insert on each staged row in order and returns the save's outcome; the statements
    // of the run are released when it ends.
    SaveOutcome saveRows(const std::function<bool()>& insert);
    SaveOutcome saveRows(const std::function<ImportStore::RowOutcome()>& insert,
                         const ImportStore::BatchedRows* batched = nullptr);
    // Guardar's check, inside the locked group, for a row another import saved after this
    // one's Verificar: when stored answers a reason, the row is logged with it (module
    // "FUPrincipal", procedure), kept as rejected and dropped unsaved.
    bool droppedAsStored(const QString& reason, const QString& procedure);

    const SheetLayout& m_layout;
    StatementCache m_statements;

private:
    StagingTable& m_staging;
    TabTexts m_texts;
};
