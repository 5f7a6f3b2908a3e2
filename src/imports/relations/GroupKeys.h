#pragma once

#include "CatalogueLookups.h"

#include <QHash>
#include <QString>

// Group keys by name for one run: asked of the store once per name, and the groups created in
// the run added as they are.
class GroupKeys
{
public:
    explicit GroupKeys(CatalogueLookups& lookups) : m_lookups(lookups) {}

    int DaIdGrupo(const QString& nombre)
    {
        auto it = m_keys.constFind(nombre);
        if (it == m_keys.cend())
            it = m_keys.insert(nombre, m_lookups.DaIdGrupo(nombre));
        return *it;
    }
    void remember(const QString& nombre, int grupo) { m_keys.insert(nombre, grupo); }
    // The key asked before, else the one given.
    int knownOr(const QString& nombre, int grupo) const { return m_keys.value(nombre, grupo); }

private:
    CatalogueLookups& m_lookups;
    QHash<QString, int> m_keys;
};
