#pragma once

#include "ColumnLayout.h"

#include <QHash>
#include <QStringList>

class ImportSession;

// The values the templates' drop-down lists offer, read from the store when a template is
// written, each source once. A source whose table the store lacks (an older schema) offers
// nothing, so its column gets no list.
class TemplateChoices
{
public:
    explicit TemplateChoices(ImportSession& session) : m_session(session) {}

    // Raises StoreError.
    QStringList values(ChoiceSource source);

private:
    ImportSession& m_session;
    QHash<int, QStringList> m_read;
};
