#include "PendingImporter.h"

#include "Messages.h"

PendingImporter::PendingImporter(ImportSession& session, StagingTable& staging, Names names)
    : Importer(session), m_staging(staging), m_names(std::move(names))
{
    m_texts.suffix = m_names.suffix;
}

void PendingImporter::notice() const
{
    MSG_Simple(QStringLiteral("La importacion de %1 aun no esta disponible.")
                   .arg(m_names.caption.toLower()),
               3);
}

QString PendingImporter::writeTemplate()
{
    notice();
    return {};
}

bool PendingImporter::validateColumns(const QString&)
{
    notice();
    return true;
}

bool PendingImporter::load(const QString&)
{
    return false;
}

void PendingImporter::verify()
{
    notice();
}

SaveOutcome PendingImporter::save()
{
    notice();
    return {};
}
