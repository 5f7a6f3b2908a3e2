/*
 * Drives a tab from its SheetLayout: staging columns, template, header check and load all come
 * from the same column list, so they agree on order. Rows turned away in any step end up in
 * m_rejections, and both forms of saveRows() hand the row loop to ImportStore.
 */
#include "LayoutImporter.h"

#include "ImportSession.h"
#include "ImportStore.h"
#include "SheetLayout.h"
#include "StoreStatement.h"

// The layout and the staging table are held by reference, so both must outlive the importer.
LayoutImporter::LayoutImporter(ImportSession& session, StagingTable& staging,
                               const SheetLayout& layout, TabNames names, TabTexts texts)
    : Importer(session, std::move(names)), m_layout(layout), m_statements(session.FDCConexion),
      m_staging(staging), m_texts(std::move(texts))
{
}

void LayoutImporter::buildStaging()
{
    m_layout.buildStaging(m_staging, m_session);
}

QStringList LayoutImporter::templateHeaders() const
{
    QStringList headers;
    for (const LayoutColumn& column : m_layout.columns)
        headers << column.spec.header;
    return headers;
}

QList<int> LayoutImporter::secretColumns() const
{
    QList<int> secrets;
    for (int i = 0; i < m_layout.columns.size(); ++i) {
        // Workbook columns count from 1 and the list from 0: a masked column at index 2 is
        // reported as 3.
        if (m_layout.columns[i].masked)
            secrets << i + 1;
    }
    return secrets;
}

QString LayoutImporter::writeLayoutTemplate() const
{
    return m_layout.writeTemplate(m_session);
}

bool LayoutImporter::layoutMatches(const QString& path) const
{
    return m_layout.matchesColumns(path);
}

void LayoutImporter::loadWorkbook(const QString& path, const RepeatRule& repeat)
{
    SheetLoader loader(m_layout, m_staging);
    loader.setRepeatRule(repeat);
    loader.setRejections(&m_rejections);
    loader.load(path);
}

void LayoutImporter::removeStored(const QString& field, const QStringList& storedValues,
                                  const QString& reasonPrefix)
{
    // These removals have no log line of their own; the reason still names the match.
    ImportStore::removeFirstMatches(m_staging, field, storedValues, [&](const QString& value) {
        // addCurrent() is given the table and no row number, so it relies on the matched row being
        // the current one when this callback runs.
        m_rejections.addCurrent(m_staging, ImportStep::Verificar, reasonPrefix + value);
    });
}

bool LayoutImporter::rejectUnlessSaved(bool saved, const StoreStatement& insert)
{
    // The text comes from the statement itself, so pass the one that has just run for this row.
    if (!saved)
        m_rejections.addCurrent(m_staging, ImportStep::Guardar, insert.refusalText());
    return saved;
}

SaveOutcome LayoutImporter::saveRows(const std::function<bool()>& insert)
{
    // Run is scoped to the whole loop, so the cached statements serve every row and are released
    // even if the save throws.
    StatementCache::Run run(m_statements);
    return SaveOutcome{ImportStore::saveStagedRows(m_session.FDCConexion, m_staging, insert)};
}

SaveOutcome LayoutImporter::saveRows(const std::function<ImportStore::RowOutcome()>& insert,
                                     const ImportStore::BatchedRows* batched)
{
    StatementCache::Run run(m_statements);
    return SaveOutcome{
        ImportStore::saveStagedRows(m_session.FDCConexion, m_staging, insert, batched)};
}

bool LayoutImporter::droppedAsStored(const QString& reason, const QString& procedure)
{
    // An empty reason means the row is not stored yet; false lets the caller go on to insert it.
    if (reason.isEmpty())
        return false;
    m_rejections.logCurrent(m_staging, ImportStep::Guardar, reason, QStringLiteral("FUPrincipal"),
                            procedure);
    return true;
}
