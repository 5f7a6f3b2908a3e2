/*
 * Stands in for an importer by showing a notice; nothing is read, staged or saved.
 */
#include "PendingImporter.h"

#include "Messages.h"

PendingImporter::PendingImporter(ImportSession& session, StagingTable& staging, TabNames names,
                                 const QString& suffix, bool hasVerify)
    : Importer(session, std::move(names)), m_staging(staging), m_hasVerify(hasVerify)
{
    m_texts.suffix = suffix;
}

void PendingImporter::notice() const
{
    MSG_Simple(
        QStringLiteral("La importacion de %1 aun no esta disponible.").arg(caption().toLower()), 3);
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
    // Silent because validateColumns() shows the notice and returns true; a second notice here
    // would repeat it when both run for one input.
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
