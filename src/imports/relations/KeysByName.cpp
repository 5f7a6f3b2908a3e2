/*
 * Fills a name-to-key hash from one select on first use, then answers from memory.
 */
#include "KeysByName.h"

#include "StoreStatement.h"

KeysByName::KeysByName(StoreConnection& connection, QString sql)
    : m_connection(connection), m_sql(std::move(sql))
{
}

int KeysByName::key(const QString& name)
{
    if (!m_read)
        readAll();
    return m_keys.value(name, 0);
}

void KeysByName::remember(const QString& name, int key)
{
    if (!m_read)
        readAll();
    m_keys.insert(name, key);
}

void KeysByName::readAll()
{
    StoreStatement select(m_connection, m_sql);
    select.exec();
    while (select.next()) {
        const QVariant name = select.value(1);
        if (name.isNull())
            continue;
        // The store compares texts as if padded with blanks: "PAQ " names "PAQ".
        QString text = name.toString();
        while (text.endsWith(QLatin1Char(' ')))
            text.chop(1);
        // The first row keeps a repeated name: with "PAQ" as 3 and "PAQ " as 8, key("PAQ") gives
        // 3.
        if (!m_keys.contains(text))
            m_keys.insert(text, select.value(0).toInt());
    }
    // Set last, so a read that throws is tried again.
    m_read = true;
}
