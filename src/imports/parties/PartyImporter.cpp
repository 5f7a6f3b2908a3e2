/*
 * Joins a layout, a staging table and a statement cache into the steps a party import needs: the
 * layout shapes the table, writes the template and checks columns, a PartySheetLoader fills the
 * table, and saveRows hands the staged rows and the caller's insert to PartyStore.
 */
#include "PartyImporter.h"

#include "ImportSession.h"
#include "PartyLayout.h"
#include "PartyStore.h"

PartyImporter::PartyImporter(ImportSession& session, StagingTable& staging,
                             const PartyLayout& layout, TabNames names, TabTexts texts)
    : Importer(session, std::move(names)), m_layout(layout), m_statements(session.FDCConexion),
      m_staging(staging), m_texts(std::move(texts))
{
}

void PartyImporter::buildStaging()
{
    m_layout.buildStaging(m_staging, m_session);
}

QString PartyImporter::writeLayoutTemplate() const
{
    return m_layout.writeTemplate();
}

bool PartyImporter::layoutMatches(const QString& path) const
{
    return m_layout.matchesColumns(path);
}

void PartyImporter::loadWorkbook(const QString& path, const RepeatRule& repeat)
{
    PartySheetLoader loader(m_layout, m_staging);
    loader.setRepeatRule(repeat);
    loader.load(path);
}

SaveOutcome PartyImporter::saveRows(const std::function<bool()>& insert)
{
    // Lives until the return value is built, so it spans the whole save.
    StatementCache::Run run(m_statements);
    return SaveOutcome{PartyStore::saveStagedRows(m_staging, insert)};
}
