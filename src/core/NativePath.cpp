#include "NativePath.h"

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char16_t escapeBase = 0xDC00; // + the byte, for bytes 0x80..0xFF

// The length of the well-formed UTF-8 character at the start of bytes, or 0.
int utf8Length(const unsigned char* p, qsizetype left)
{
    const unsigned char c = p[0];
    int length = 0;
    char32_t lowest = 0;
    if (c < 0x80)
        return 1;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        lowest = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        lowest = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    char32_t code = c & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (p[k] & 0x3F);
    }
    // Overlong forms, encoded surrogates and code points past Unicode are not UTF-8.
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

} // namespace

namespace NativePath {

QString decode(const QByteArray& bytes)
{
    if (bytes.isValidUtf8())
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (qsizetype i = 0; i < bytes.size();) {
        const int length = utf8Length(p + i, bytes.size() - i);
        if (length == 0) {
            out += QChar(char16_t(escapeBase + p[i]));
            ++i;
        } else {
            out += QString::fromUtf8(reinterpret_cast<const char*>(p + i), length);
            i += length;
        }
    }
    return out;
}

QByteArray encode(const QString& path)
{
    QByteArray out;
    out.reserve(path.size());
    qsizetype start = 0; // of the run of ordinary text not yet converted
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path[i];
        if (!c.isLowSurrogate() || (i > 0 && path[i - 1].isHighSurrogate()))
            continue;
        const char16_t u = c.unicode();
        if (u < escapeBase + 0x80 || u > escapeBase + 0xFF)
            continue;
        out += QStringView(path).mid(start, i - start).toUtf8();
        out += char(u - escapeBase);
        start = i + 1;
    }
    if (start == 0)
        return path.toUtf8();
    out += QStringView(path).mid(start).toUtf8();
    return out;
}

bool exists(const QString& path)
{
    struct stat info;
    return ::stat(encode(path).constData(), &info) == 0;
}

bool isFile(const QString& path)
{
    struct stat info;
    return ::stat(encode(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}

QDateTime lastModified(const QString& path)
{
    struct stat info;
    if (::stat(encode(path).constData(), &info) != 0)
        return QDateTime();
    return QDateTime::fromSecsSinceEpoch(info.st_mtime);
}

bool renameNew(const QString& from, const QString& to)
{
    const QByteArray source = encode(from);
    const QByteArray target = encode(to);
    // A second name first, which the system refuses when the target exists, then the first goes.
    if (::link(source.constData(), target.constData()) == 0)
        return ::unlink(source.constData()) == 0;
    if (errno == EEXIST)
        return false;
    // A file system without links (a FAT stick, some shares).
    return !exists(to) && ::rename(source.constData(), target.constData()) == 0;
}

} // namespace NativePath
