/*
 * Loads an INI file once, in the constructor, into a flat list of section, key and value, and
 * later lookups search that list without touching the disk. Bytes become text first, then each
 * line is trimmed, split and unquoted. The static writer is independent of a loaded object and
 * creates a new file.
 */
#include "IniFile.h"

#include "TrevasolError.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Configuration files written on Windows are in the ANSI code page; valid UTF-8 is taken as such.
QString decode(const QByteArray& bytes)
{
    QByteArray data = bytes;
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    // Stateless makes a multi-byte sequence cut off at the end count as an error too, so such data
    // takes the Latin-1 path, which accepts every byte.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(data);
}

QString unquote(const QString& value)
{
    // The size check keeps a lone quote from matching itself as both ends. Mixed quotes stay as
    // they are.
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

} // namespace

IniFile::IniFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is no error: exists() stays false and every lookup returns
    // empty.
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_exists = true;

    QString section;
    const QString text = decode(file.readAll());
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            section = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            continue;
        }
        // The split is at the first '=', so "Clave=a=b" gives the value "a=b".
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        m_entries.append(
            Entry{section, line.left(equals).trimmed(), unquote(line.mid(equals + 1).trimmed())});
    }
}

QString IniFile::value(const QString& section, const QString& key) const
{
    for (const Entry& entry : m_entries) {
        if (entry.section.compare(section, Qt::CaseInsensitive) == 0 &&
            entry.key.compare(key, Qt::CaseInsensitive) == 0)
            return entry.value;
    }
    return {};
}

void IniFile::writeStoreLocation(const QString& path, const QString& ruta, const QString& userName)
{
    QFile ini(path);
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw InputOutputError(QStringLiteral("No se pudo crear el archivo ") + path);
    QByteArray text = "[Base_Datos]\r\nRuta=" + QFile::encodeName(ruta) + "\r\n";
    if (!userName.isEmpty())
        text += "Usuario=" + userName.toUtf8() + "\r\n";
    ini.write(text);
    // Writes are buffered, so a full disk may only show up when flushing.
    if (!ini.flush())
        throw InputOutputError(QStringLiteral("No se pudo escribir el archivo ") + path);
}
