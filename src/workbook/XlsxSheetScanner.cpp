#include "XlsxSheetScanner.h"

#include "OoxmlText.h"
#include "WorkbookError.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameEnd(char c)
{
    return isBlank(c) || c == '/' || c == '>';
}

std::string_view localName(std::string_view name)
{
    const size_t colon = name.rfind(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The '>' closing a tag whose attributes start at p, quoted values skipped; null when the
// buffer ends first.
const char* findTagEnd(const char* p, const char* end)
{
    while (p < end) {
        const char c = *p;
        if (c == '>')
            return p;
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

// A decimal number no larger than limit + 1 (anything larger is clamped there).
bool parseBounded(std::string_view digits, int limit, int* value)
{
    if (digits.empty())
        return false;
    int result = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        if (result <= limit)
            result = result * 10 + (c - '0');
    }
    *value = std::min(result, limit + 1);
    return true;
}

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
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return code;
}

QString columnLetters(int column)
{
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}

} // namespace

XlsxSheetScanner::XlsxSheetScanner(GridSheetBuilder& builder, const Context& context,
                                   const RegionalFormat& format)
    : m_builder(builder), m_context(context), m_formatter(format)
{
}

bool XlsxSheetScanner::feed(const char* data, qsizetype size)
{
    const char* p = data;
    const char* end = data + size;
    // A piece left over from the previous input is completed with just as much of this input
    // as it needs; the rest is scanned where it lies, without copying.
    while (!m_pending.empty() && p < end && !m_done) {
        const size_t held = m_pending.size();
        const qsizetype take = std::min<qsizetype>(end - p, std::max<qsizetype>(4096, held));
        m_pending.append(p, size_t(take));
        const char* begin = m_pending.data();
        const size_t consumed = size_t(scan(begin, begin + m_pending.size(), false) - begin);
        if (consumed >= held) {
            p += consumed - held;
            m_pending.clear();
        } else {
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

void XlsxSheetScanner::finish()
{
    if (!m_done && !m_pending.empty()) {
        const char* begin = m_pending.data();
        scan(begin, begin + m_pending.size(), true);
    }
    if (!m_done) {
        fail(m_inSheetData ? QStringLiteral("la hoja termina antes de tiempo")
                           : QStringLiteral("la hoja no tiene celdas (sheetData)"));
    }
}

const char* XlsxSheetScanner::scan(const char* p, const char* end, bool atEnd)
{
    while (p < end && !m_done) {
        if (*p == '<') {
            const char* next = markup(p, end);
            if (!next)
                return p;
            p = next;
        } else if (m_capture) {
            const char* stopped = p;
            appendText(p, end, atEnd, &stopped);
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
const char* XlsxSheetScanner::markup(const char* p, const char* end)
{
    if (end - p < 2)
        return nullptr;
    const char kind = p[1];
    if (kind == '/') {
        const void* close = std::memchr(p + 2, '>', size_t(end - p - 2));
        if (!close)
            return nullptr;
        const char* gt = static_cast<const char*>(close);
        endTag(localName(trimmed(std::string_view(p + 2, size_t(gt - p - 2)))));
        return gt + 1;
    }
    if (kind == '?') {
        const char* close = findSequence(p + 2, end, "?>");
        return close ? close + 2 : nullptr;
    }
    if (kind == '!') {
        if (end - p < 4)
            return nullptr;
        if (std::memcmp(p, "<!--", 4) == 0) {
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
        // Worksheets have no document type; refusing one rules out entity expansion.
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
    const bool selfClosing = gt[-1] == '/';
    startTag(localName(std::string_view(p + 1, size_t(nameEnd - p - 1))), nameEnd, gt, selfClosing);
    return gt + 1;
}

void XlsxSheetScanner::startTag(std::string_view name, const char* attributes, const char* tagEnd,
                                bool selfClosing)
{
    if (!m_inSheetData) {
        if (name == "sheetData") {
            m_inSheetData = !selfClosing;
            m_done = selfClosing;
        }
        return;
    }
    if (name == "c") {
        startCell(attributes, tagEnd);
        if (selfClosing)
            commitCell();
    } else if (name == "v") {
        if (m_inCell && !m_inInline) {
            m_value.clear();
            m_hasValue = true;
            m_capture = selfClosing ? nullptr : &m_value;
        }
    } else if (name == "t") {
        if (m_inInline && !m_inPhonetic && !selfClosing)
            m_capture = &m_inline;
    } else if (name == "row") {
        int row = m_row + 1;
        for (const char* p = attributes; p < tagEnd;) {
            while (p < tagEnd && isBlank(*p))
                ++p;
            if (p >= tagEnd || *p == '/')
                break;
            const char* nameStart = p;
            while (p < tagEnd && *p != '=' && !isBlank(*p))
                ++p;
            const std::string_view attribute(nameStart, size_t(p - nameStart));
            while (p < tagEnd && *p != '"' && *p != '\'')
                ++p;
            if (p >= tagEnd)
                fail(QStringLiteral("atributo mal formado en una fila"));
            const char quote = *p++;
            const char* valueEnd =
                static_cast<const char*>(std::memchr(p, quote, size_t(tagEnd - p)));
            if (!valueEnd)
                fail(QStringLiteral("atributo mal formado en una fila"));
            if (attribute == "r" &&
                !parseBounded(trimmed(std::string_view(p, size_t(valueEnd - p))),
                              GridSheetBuilder::maxRows, &row)) {
                fail(QStringLiteral("número de fila inválido"));
            }
            p = valueEnd + 1;
        }
        if (row < 1 || row > GridSheetBuilder::maxRows)
            fail(QStringLiteral("la fila %1 está fuera de los límites de Excel").arg(row));
        m_row = row;
        m_nextColumn = 1;
    } else if (name == "f") {
        m_hasFormula = m_inCell;
    } else if (name == "is") {
        if (m_inCell) {
            m_inline.clear();
            m_hasInline = true;
            m_inInline = !selfClosing;
        }
    } else if (name == "rPh") {
        m_inPhonetic = m_inInline && !selfClosing;
    }
}

void XlsxSheetScanner::endTag(std::string_view name)
{
    if (!m_inSheetData)
        return;
    if (name == "v" || name == "t") {
        m_capture = nullptr;
    } else if (name == "c") {
        if (m_inCell)
            commitCell();
    } else if (name == "is") {
        m_inInline = false;
        m_capture = nullptr;
    } else if (name == "rPh") {
        m_inPhonetic = false;
    } else if (name == "sheetData") {
        m_done = true;
    }
}

void XlsxSheetScanner::startCell(const char* attributes, const char* tagEnd)
{
    m_inCell = true;
    m_hasValue = m_hasInline = m_hasFormula = false;
    m_inInline = m_inPhonetic = false;
    m_capture = nullptr;
    m_cellStyle = 0;
    m_cellType = CellType::Number;
    bool hasReference = false;
    for (const char* p = attributes; p < tagEnd;) {
        while (p < tagEnd && isBlank(*p))
            ++p;
        if (p >= tagEnd || *p == '/')
            break;
        const char* nameStart = p;
        while (p < tagEnd && *p != '=' && !isBlank(*p))
            ++p;
        const std::string_view name(nameStart, size_t(p - nameStart));
        while (p < tagEnd && isBlank(*p))
            ++p;
        if (p >= tagEnd || *p != '=')
            fail(QStringLiteral("atributo mal formado en una celda"));
        ++p;
        while (p < tagEnd && isBlank(*p))
            ++p;
        if (p >= tagEnd || (*p != '"' && *p != '\''))
            fail(QStringLiteral("atributo mal formado en una celda"));
        const char quote = *p++;
        const char* valueEnd = static_cast<const char*>(std::memchr(p, quote, size_t(tagEnd - p)));
        if (!valueEnd)
            fail(QStringLiteral("atributo mal formado en una celda"));
        const std::string_view value(p, size_t(valueEnd - p));
        p = valueEnd + 1;

        if (name == "r") {
            size_t letters = 0;
            int column = 0;
            while (letters < value.size() && ((value[letters] >= 'A' && value[letters] <= 'Z') ||
                                              (value[letters] >= 'a' && value[letters] <= 'z'))) {
                if (column <= GridSheetBuilder::maxColumns)
                    column = column * 26 + ((value[letters] & 0x1F));
                ++letters;
            }
            int row = 0;
            if (letters == 0 ||
                !parseBounded(value.substr(letters), GridSheetBuilder::maxRows, &row) || row < 1) {
                fail(QStringLiteral("referencia de celda inválida «%1»")
                         .arg(QString::fromUtf8(value.data(), qsizetype(value.size()))));
            }
            if (column > GridSheetBuilder::maxColumns || row > GridSheetBuilder::maxRows) {
                fail(QStringLiteral("la celda %1 está fuera de los límites de Excel")
                         .arg(QString::fromUtf8(value.data(), qsizetype(value.size()))));
            }
            m_cellRow = row;
            m_cellColumn = column;
            hasReference = true;
        } else if (name == "s") {
            if (!parseBounded(trimmed(value), INT_MAX / 10, &m_cellStyle))
                fail(QStringLiteral("formato de celda inválido"));
        } else if (name == "t") {
            if (value == "s")
                m_cellType = CellType::Shared;
            else if (value == "str")
                m_cellType = CellType::String;
            else if (value == "inlineStr")
                m_cellType = CellType::Inline;
            else if (value == "b")
                m_cellType = CellType::Boolean;
            else if (value == "e")
                m_cellType = CellType::Error;
            else if (value == "d")
                m_cellType = CellType::Date;
            else
                m_cellType = CellType::Number;
        }
    }
    if (!hasReference) {
        // Without a reference a cell follows the one before it in its row.
        m_cellRow = m_row;
        m_cellColumn = m_nextColumn;
        if (m_cellRow < 1 || m_cellColumn > GridSheetBuilder::maxColumns)
            fail(QStringLiteral("celda fuera de los límites de Excel"));
    }
    m_nextColumn = m_cellColumn + 1;
}

void XlsxSheetScanner::commitCell()
{
    m_inCell = false;
    m_inInline = m_inPhonetic = false;
    m_capture = nullptr;
    const int row = m_cellRow;
    const int column = m_cellColumn;

    if (m_cellType == CellType::Inline && m_hasInline) {
        OoxmlText::toText(m_inline, m_text);
        m_builder.setCell(row, column, CellKind::Text, QStringView(m_text));
        return;
    }
    if (!m_hasValue ||
        (m_value.empty() && m_cellType != CellType::String && m_cellType != CellType::Inline)) {
        // No value: only formatting (or a formula never calculated) makes the cell count.
        if (m_cellStyle != 0 || m_hasFormula || m_hasInline || m_hasValue)
            m_builder.touch(row, column);
        return;
    }
    switch (m_cellType) {
    case CellType::Number:
        commitNumber();
        return;
    case CellType::Shared: {
        int index = 0;
        const auto& strings = m_context.sharedStrings;
        if (!parseBounded(trimmed(m_value), INT_MAX / 10, &index) || index >= int(strings.size()))
            fail(QStringLiteral("texto compartido inexistente en la celda %1").arg(cellName()));
        m_builder.setStoredCell(row, column, CellKind::Text, strings[size_t(index)]);
        return;
    }
    case CellType::Boolean: {
        const std::string_view value = trimmed(m_value);
        if (value != "0" && value != "1" && value != "true" && value != "false")
            fail(QStringLiteral("valor lógico inválido en la celda %1").arg(cellName()));
        m_builder.setCell(row, column, CellKind::Boolean,
                          CellFormatter::boolean(value == "1" || value == "true"));
        return;
    }
    case CellType::Error:
        OoxmlText::toText(m_value, m_text);
        m_builder.setCell(row, column, CellKind::Error, QStringView(m_text));
        return;
    case CellType::String:
    case CellType::Inline:
        OoxmlText::toText(m_value, m_text);
        m_builder.setCell(row, column, CellKind::Text, QStringView(m_text));
        return;
    case CellType::Date: {
        const std::string_view value = trimmed(m_value);
        const QDate date = QDate::fromString(
            QString::fromLatin1(value.data(), qsizetype(std::min<size_t>(value.size(), 10))),
            Qt::ISODate);
        if (date.isValid()) {
            m_builder.setCell(row, column, CellKind::Date, m_formatter.date(date));
        } else {
            OoxmlText::toText(m_value, m_text);
            m_builder.setCell(row, column, CellKind::Text, QStringView(m_text));
        }
        return;
    }
    }
}

void XlsxSheetScanner::commitNumber()
{
    const auto& dateStyles = m_context.dateStyles;
    const bool dateStyle = m_cellStyle >= 0 && size_t(m_cellStyle) < dateStyles.size() &&
                           dateStyles[size_t(m_cellStyle)];
    if (dateStyle) {
        const std::optional<double> value = CellFormatter::parseNumber(m_value);
        if (!value)
            fail(QStringLiteral("número inválido en la celda %1").arg(cellName()));
        if (const std::optional<QDate> date =
                CellFormatter::serialDate(*value, m_context.date1904)) {
            m_builder.setCell(m_cellRow, m_cellColumn, CellKind::Date, m_formatter.date(*date));
            return;
        }
        m_builder.setCell(m_cellRow, m_cellColumn, CellKind::Number, m_formatter.number(*value));
        return;
    }
    const std::optional<QStringView> text = m_formatter.number(m_value);
    if (!text)
        fail(QStringLiteral("número inválido en la celda %1").arg(cellName()));
    m_builder.setCell(m_cellRow, m_cellColumn, CellKind::Number, *text);
}

// Text up to the next tag, entities decoded and line ends normalised as XML wants. When the
// input may go on, an entity or carriage return at its very end is left for the next piece.
void XlsxSheetScanner::appendText(const char* p, const char* end, bool atEnd,
                                  const char** stoppedAt)
{
    const void* open = std::memchr(p, '<', size_t(end - p));
    const char* stop = open ? static_cast<const char*>(open) : end;
    if (!open && !atEnd) {
        const char* tail = stop;
        while (tail > p && stop - tail < 12 && tail[-1] != '&' && tail[-1] != ';')
            --tail;
        if (tail > p && tail[-1] == '&')
            stop = tail - 1;
        if (stop > p && stop[-1] == '\r')
            --stop;
    }
    std::string& out = *m_capture;
    const char* q = p;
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
        const void* semicolon = std::memchr(q, ';', size_t(std::min<ptrdiff_t>(stop - q, 12)));
        if (!semicolon)
            fail(QStringLiteral("entidad mal formada"));
        const char* close = static_cast<const char*>(semicolon);
        const char32_t code = entityValue(std::string_view(q + 1, size_t(close - q - 1)));
        if (code == 0)
            fail(QStringLiteral("entidad desconocida"));
        appendUtf8(out, code);
        q = close + 1;
    }
    if (qsizetype(out.size()) > maxCellTextBytes)
        fail(QStringLiteral("texto demasiado largo en la celda %1").arg(cellName()));
    *stoppedAt = stop;
}

void XlsxSheetScanner::appendRaw(std::string_view raw)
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
    if (qsizetype(out.size()) > maxCellTextBytes)
        fail(QStringLiteral("texto demasiado largo en la celda %1").arg(cellName()));
}

QString XlsxSheetScanner::cellName() const
{
    return columnLetters(m_cellColumn) + QString::number(m_cellRow);
}

void XlsxSheetScanner::fail(const QString& detail) const
{
    throw WorkbookError(
        QStringLiteral("El archivo \"%1\" está dañado o no es un libro válido (%2: %3).")
            .arg(m_context.fileName, m_context.partName, detail));
}
