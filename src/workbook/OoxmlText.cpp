/*
 * Turns the UTF-8 bytes of an OOXML part into a QString and resolves its _xHHHH_ escapes in place;
 * toText calls decodeEscapes only when the bytes hold "_x".
 */
#include "OoxmlText.h"

namespace {

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

void OoxmlText::decodeEscapes(QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        // An escape is seven characters, so i + 6 must still lie inside the text; one cut short at
        // the end is copied as it stands.
        if (text[i] == u'_' && i + 6 < size && text[i + 1] == u'x' && text[i + 6] == u'_') {
            int code = 0;
            bool hex = true;
            for (int k = 2; k < 6 && hex; ++k) {
                const int digit = hexValue(text[i + k]);
                hex = digit >= 0;
                code = code * 16 + digit;
            }
            if (hex) {
                out += QChar(char16_t(code));
                // Skipping the whole escape keeps its result from being read again: in
                // "_x005F_x000D_" the decoded underscore is followed by a plain "x000D_".
                i += 7;
                continue;
            }
        }
        out += text[i++];
    }
    text = std::move(out);
}

void OoxmlText::toText(std::string_view utf8, QString& out)
{
    bool ascii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    // Each ASCII byte is exactly one UTF-16 unit, so the final length is known beforehand.
    if (ascii) {
        out.resize(qsizetype(utf8.size()));
        char16_t* data = reinterpret_cast<char16_t*>(out.data());
        for (size_t i = 0; i < utf8.size(); ++i)
            data[i] = char16_t(utf8[i]);
    } else {
        out = QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
    }
    // Looked for in the bytes, where it is quicker to find; an escape is plain ASCII.
    if (utf8.find("_x") != std::string_view::npos)
        decodeEscapes(out);
}
