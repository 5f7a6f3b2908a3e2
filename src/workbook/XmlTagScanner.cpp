/*
 * Cuts XML into tags and captured text without building a tree. feed() settles the encoding from
 * the first bytes, feedUtf8() joins the unfinished tail of earlier input with the new bytes, and
 * scan() hands each '<' to markup() and text inside a capture to appendText(). A null from the one
 * or an unmoved pointer from the other means that more input is needed, and the bytes from there
 * on wait in m_pending. finish() makes the last scan, where such a leftover is an error.
 */
#include "XmlTagScanner.h"

#include "GridSheet.h"
#include "WorkbookError.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameEnd(char c)
{
    return isBlank(c) || c == '/' || c == '>';
}

// Takes what follows the last colon: "x:row" gives "row", and "row" stays as it is. The view
// points into the scanned buffer and is valid only as long as that buffer is.
std::string_view localName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The '>' closing a tag whose attributes start at p, quoted values skipped; null when the
// buffer ends first.
const char* findTagEnd(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p;
        if (c == '>')
            return p;
        // A '>' is legal inside a quoted value, so a value is jumped over whole. A quote still
        // open at the end of the buffer means that the tag is not complete yet.
        if (c == '"' || c == '\'') {
            const void* quote = std::memchr(p + 1, c, size_t(end - p - 1));
            if (!quote)
                return nullptr;
            p = static_cast<const char*>(quote) + 1;
            continue;
        }
        ++p;
    }
    return nullptr;
}

const char* findSequence(const char* p, const char* end, std::string_view sequence)
{
    const std::string_view haystack(p, size_t(end - p));
    const size_t at = haystack.find(sequence);
    return at == std::string_view::npos ? nullptr : p + at;
}

// Writes one code point as one to four bytes. U+00F1 is below 0x800 and gives 0xC3 (0xC0 | 3) and
// 0xB1 (0x80 | 0x31). The range is not tested here; entityValue() has done it.
void appendUtf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character an entity or character reference stands for; 0 when it is not one of XML's.
char32_t entityValue(std::string_view entity)
{
    if (entity == "lt")
        return '<';
    if (entity == "gt")
        return '>';
    if (entity == "amp")
        return '&';
    if (entity == "quot")
        return '"';
    if (entity == "apos")
        return '\'';
    if (entity.size() < 2 || entity[0] != '#')
        return 0;
    const bool hex = entity[1] == 'x';
    const std::string_view digits = entity.substr(hex ? 2 : 1);
    // Eight digits keep the value within 0xFFFFFFFF even in hexadecimal, so code cannot overflow
    // its 32 bits.
    if (digits.empty() || digits.size() > 8)
        return 0;
    char32_t code = 0;
    for (const char c : digits) {
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            return 0;
        code = code * (hex ? 16 : 10) + char32_t(digit);
    }
    // Zero doubles as the failure result, and surrogate halves have no valid UTF-8 form.
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

} // namespace

XmlTagScanner::XmlTagScanner(QString fileName, QString partName)
    : m_fileName(std::move(fileName)), m_partName(std::move(partName))
{
}

XmlTagScanner::~XmlTagScanner() = default;

bool XmlTagScanner::feed(const char* data, qsizetype size)
{
    if (m_encodingKnown)
        return feedEncoded(data, size);
    // A first piece of four bytes or more is used where it lies; shorter ones gather in m_head
    // until there are four.
    if (m_head.empty() && size >= 4) {
        detectEncoding(data, size);
        return feedEncoded(data, size);
    }
    m_head.append(data, size_t(size));
    if (m_head.size() < 4)
        return true;
    const std::string head = std::exchange(m_head, {});
    detectEncoding(head.data(), qsizetype(head.size()));
    return feedEncoded(head.data(), qsizetype(head.size()));
}

void XmlTagScanner::detectEncoding(const char* head, qsizetype size)
{
    // Set before the size test, so the choice is made once and a part of fewer than two bytes is
    // read as UTF-8.
    m_encodingKnown = true;
    if (size < 2)
        return;
    const auto b0 = uchar(head[0]);
    const auto b1 = uchar(head[1]);
    // A byte-order mark, or "<" with a zero byte beside it: XML's own way of telling UTF-16.
    if ((b0 == 0xFF && b1 == 0xFE) || (b0 == '<' && b1 == 0))
        m_utf16.emplace(QStringConverter::Utf16LE);
    else if ((b0 == 0xFE && b1 == 0xFF) || (b0 == 0 && b1 == '<'))
        m_utf16.emplace(QStringConverter::Utf16BE);
}

bool XmlTagScanner::feedEncoded(const char* data, qsizetype size)
{
    if (!m_utf16)
        return feedUtf8(data, size);
    // The decoder keeps its state between calls, so a character cut between two pieces comes out
    // whole with the second one.
    const QString text = m_utf16->decode(QByteArrayView(data, size));
    const QByteArray utf8 = text.toUtf8();
    return feedUtf8(utf8.constData(), utf8.size());
}

bool XmlTagScanner::feedUtf8(const char* data, qsizetype size)
{
    const char* p = data;
    const char* end = data + size;
    // A piece left over from the previous input is completed with just as much of this input
    // as it needs; the rest is scanned where it lies, without copying.
    while (!m_pending.empty() && p < end && !m_done) {
        const size_t held = m_pending.size();
        // Takes 4096 bytes or as many as are already held, whichever is more, if the input has
        // them. The buffer thus about doubles on each try, and a long tag is not rescanned from
        // its start for every small addition.
        const qsizetype take = std::min<qsizetype>(end - p, std::max<qsizetype>(4096, held));
        m_pending.append(p, size_t(take));
        const char* begin = m_pending.data();
        const size_t consumed = size_t(scan(begin, begin + m_pending.size(), false) - begin);
        // The held bytes are used up, so scanning can go on in the input itself. With 10 bytes
        // held and 4000 consumed, p moves on by 3990.
        if (consumed >= held) {
            p += consumed - held;
            m_pending.clear();
        } else {
            // The scan stopped within the held bytes, so the bytes taken stay in m_pending and
            // only the consumed ones are dropped.
            p += take;
            m_pending.erase(0, consumed);
            if (qsizetype(m_pending.size()) > maxMarkupBytes)
                fail(QStringLiteral("marcado demasiado largo"));
        }
    }
    if (m_pending.empty() && p < end && !m_done) {
        const char* stop = scan(p, end, false);
        m_pending.assign(stop, size_t(end - stop));
        if (qsizetype(m_pending.size()) > maxMarkupBytes)
            fail(QStringLiteral("marcado demasiado largo"));
    }
    return !m_done;
}

void XmlTagScanner::finish()
{
    // A part of fewer than four bytes in all has not been scanned yet.
    if (!m_encodingKnown && !m_head.empty()) {
        const std::string head = std::exchange(m_head, {});
        detectEncoding(head.data(), qsizetype(head.size()));
        feedEncoded(head.data(), qsizetype(head.size()));
    }
    if (m_done)
        return;
    if (!m_pending.empty()) {
        const char* begin = m_pending.data();
        // With atEnd set, captured text is taken to its last byte, so anything left over is markup
        // that was never closed, unless a handler stopped the scan.
        if (scan(begin, begin + m_pending.size(), true) != begin + m_pending.size() && !m_done)
            fail(QStringLiteral("el contenido termina antes de tiempo"));
    }
    if (!m_done)
        ended();
}

const char* XmlTagScanner::scan(const char* p, const char* end, bool atEnd)
{
    while (p < end && !m_done) {
        if (*p == '<') {
            const char* next = markup(p, end);
            if (!next)
                return p;
            p = next;
        } else if (m_capture) {
            const char* stopped = appendText(p, end, atEnd);
            if (stopped == p)
                return p;
            p = stopped;
        } else {
            const void* open = std::memchr(p, '<', size_t(end - p));
            p = open ? static_cast<const char*>(open) : end;
        }
    }
    return p;
}

// One tag, comment, CDATA section or processing instruction starting at p; returns what
// follows it, or null when the buffer ends inside it.
const char* XmlTagScanner::markup(const char* p, const char* end)
{
    if (end - p < 2)
        return nullptr;
    const char kind = p[1];
    if (kind == '/') {
        // An end tag has no attributes, so the first '>' closes it. Blanks between the name and
        // the '>' are trimmed off below.
        const void* close = std::memchr(p + 2, '>', size_t(end - p - 2));
        if (!close)
            return nullptr;
        const char* gt = static_cast<const char*>(close);
        const char* nameEnd = gt;
        while (nameEnd > p + 2 && isBlank(nameEnd[-1]))
            --nameEnd;
        endTag(localName(std::string_view(p + 2, size_t(nameEnd - p - 2))));
        return gt + 1;
    }
    if (kind == '?') {
        const char* close = findSequence(p + 2, end, "?>");
        return close ? close + 2 : nullptr;
    }
    if (kind == '!') {
        // Four bytes are needed to recognise a comment and nine for CDATA; a shorter buffer waits
        // for more instead of being refused.
        if (end - p < 4)
            return nullptr;
        if (std::memcmp(p, "<!--", 4) == 0) {
            // Searching from p + 4 keeps the opening dashes from counting as part of the closing
            // ones.
            const char* close = findSequence(p + 4, end, "-->");
            return close ? close + 3 : nullptr;
        }
        if (end - p < 9)
            return nullptr;
        if (std::memcmp(p, "<![CDATA[", 9) == 0) {
            const char* close = findSequence(p + 9, end, "]]>");
            if (!close)
                return nullptr;
            if (m_capture)
                appendRaw(std::string_view(p + 9, size_t(close - p - 9)));
            return close + 3;
        }
        // These parts have no document type; refusing one rules out entity expansion.
        fail(QStringLiteral("declaración no admitida"));
    }
    const char* nameEnd = p + 1;
    while (nameEnd < end && !isNameEnd(*nameEnd))
        ++nameEnd;
    if (nameEnd == end)
        return nullptr;
    const char* gt = findTagEnd(nameEnd, end);
    if (!gt)
        return nullptr;
    // The byte before the '>' is a '/' only in a self-closing tag; a slash that ends a quoted
    // value has its quote in between.
    const bool selfClosing = gt[-1] == '/';
    return startTag(localName(std::string_view(p + 1, size_t(nameEnd - p - 1))), nameEnd, gt,
                    selfClosing, end);
}

// Text up to the next tag into the capture. When the input may go on, an entity or carriage
// return at its very end is left for the next piece. Returns where it stopped.
const char* XmlTagScanner::appendText(const char* p, const char* end, bool atEnd)
{
    const void* open = std::memchr(p, '<', size_t(end - p));
    const char* stop = open ? static_cast<const char*>(open) : end;
    if (!open && !atEnd) {
        // Looks back up to 12 bytes, the longest reference appendDecoded() accepts, for an '&'
        // with no ';' after it. Of "a &am" only "a " is taken now, and "&am" waits for the next
        // piece.
        const char* tail = stop;
        while (tail > p && stop - tail < 12 && tail[-1] != '&' && tail[-1] != ';')
            --tail;
        if (tail > p && tail[-1] == '&')
            stop = tail - 1;
        // The next piece may begin with the '\n' of the same line end, which would then give two
        // line feeds instead of one.
        if (stop > p && stop[-1] == '\r')
            --stop;
    }
    if (!appendDecoded(*m_capture, std::string_view(p, size_t(stop - p))))
        fail(QStringLiteral("entidad desconocida o mal formada"));
    checkCaptureSize();
    return stop;
}

bool XmlTagScanner::appendDecoded(std::string& out, std::string_view text) const
{
    const char* q = text.data();
    const char* stop = q + text.size();
    while (q < stop) {
        const char* run = q;
        while (q < stop && *q != '&' && *q != '\r')
            ++q;
        out.append(run, size_t(q - run));
        if (q == stop)
            break;
        if (*q == '\r') {
            out += '\n';
            ++q;
            if (q < stop && *q == '\n')
                ++q;
            continue;
        }
        // Twelve bytes hold the longest accepted form: '&', '#', 'x', eight digits and ';'.
        // Without a semicolon in that window the text is refused.
        const void* semicolon = std::memchr(q, ';', size_t(std::min<ptrdiff_t>(stop - q, 12)));
        if (!semicolon)
            return false;
        const char* close = static_cast<const char*>(semicolon);
        const char32_t code = entityValue(std::string_view(q + 1, size_t(close - q - 1)));
        if (code == 0)
            return false;
        // Goes straight to the output, so a carriage return written as a character reference stays
        // one and is not turned into a line feed.
        appendUtf8(out, code);
        q = close + 1;
    }
    return true;
}

// An '&' in CDATA is plain text, so only line ends change. markup() calls this once the closing
// brackets have been found, so a section arrives whole.
void XmlTagScanner::appendRaw(std::string_view raw)
{
    std::string& out = *m_capture;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r') {
            out += '\n';
            if (i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            out += raw[i];
        }
    }
    checkCaptureSize();
}

// Runs after the scanner's own appends to the capture. appendDecoded() makes no such check, so a
// handler calling it directly has to mind the length itself.
void XmlTagScanner::checkCaptureSize() const
{
    if (qsizetype(m_capture->size()) > GridSheetBuilder::maxCellTextBytes)
        GridSheetBuilder::refuseLongText(m_fileName);
}

void XmlTagScanner::fail(const QString& detail) const
{
    // The three-argument arg() fills all places in one pass, so a "%2" inside a file name is not
    // taken for a place.
    throw WorkbookError(
        QStringLiteral("El archivo \"%1\" está dañado o no es un libro válido (%2: %3).")
            .arg(m_fileName, m_partName, detail));
}
