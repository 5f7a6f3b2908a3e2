#pragma once

#include <QByteArray>
#include <QStringView>

// Texts as the store's Latin-1 columns and the staging tables hold them.
namespace Latin1Text {

// Writes text from out on as QString::toLatin1 gives it ('?' for what Latin-1 cannot hold) and
// returns the end; out has room for text.size() bytes.
inline char* write(QStringView text, char* out)
{
    for (const QChar c : text)
        *out++ = c.unicode() > 0xff ? '?' : char(c.unicode());
    return out;
}

// Appends text to bytes, written as above; the capacity is kept, so a buffer reused from row to
// row allocates nothing once warm.
inline void append(QByteArray& bytes, QStringView text)
{
    const qsizetype start = bytes.size();
    bytes.resize(start + text.size());
    write(text, bytes.data() + start);
}

} // namespace Latin1Text
