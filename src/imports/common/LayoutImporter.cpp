#include "LayoutImporter.h"

#include "ImportSession.h"
#include "ImportStore.h"
#include "SheetLayout.h"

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

QString LayoutImporter::writeLayoutTemplate() const
{
    return m_layout.writeTemplate();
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

SaveOutcome LayoutImporter::saveRows(const std::function<bool()>& insert)
{
    StatementCache::Run run(m_statements);
    return SaveOutcome{ImportStore::saveStagedRows(m_session.FDCConexion, m_staging, insert)};
}
