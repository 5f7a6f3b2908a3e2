/*
 * Turns the items of the table into stored texts, in document order, so that a cell's index picks
 * its text from the resulting vector. An item takes one of two paths: readPlainItem consumes a
 * single plain text in one step, or startTag and endTag gather the text of its t elements in
 * m_item. Both paths end in storeItem, which appends exactly one entry.
 */
#include "XlsxSharedStringsScanner.h"

#include "OoxmlText.h"

#include <charconv>
#include <cstring>

XlsxSharedStringsScanner::XlsxSharedStringsScanner(GridSheetBuilder& builder,
                                                   const QString& fileName, const QString& partName)
    : XmlTagScanner(fileName, partName), m_builder(builder)
{
}

const char* XlsxSharedStringsScanner::startTag(std::string_view name, const char* attributes,
                                               const char* tagEnd, bool selfClosing,
                                               const char* end)
{
    if (name == "si") {
        m_item.clear();
        // An empty <si/> still takes a slot; skipping it would shift the index of each later item.
        if (selfClosing) {
            storeItem();
            return tagEnd + 1;
        }
        // Set before the shortcut: storeItem clears it on success, otherwise the item stays open
        // for the tag-by-tag path.
        m_inItem = true;
        return readPlainItem(tagEnd + 1, end);
    }
    if (name == "t") {
        // m_item is not cleared here, so the t of a later run adds to the earlier ones.
        if (m_inItem && !m_inPhonetic && !selfClosing)
            m_capture = &m_item;
    } else if (name == "rPh") {
        m_inPhonetic = !selfClosing;
    } else if (name == "sst") {
        // Writers that keep every text inline still write an empty table, often as <sst/>.
        if (selfClosing) {
            stop();
            return tagEnd + 1;
        }
        // The declared count only sizes the table; a false one costs nothing but a guess.
        const std::string_view tag(attributes, size_t(tagEnd - attributes));
        const size_t at = tag.find("uniqueCount=\"");
        size_t count = 0;
        if (at != std::string_view::npos) {
            // 13 is the length of uniqueCount=" and digits that do not parse leave count at 0.
            const char* digits = tag.data() + at + 13;
            std::from_chars(digits, tagEnd, count);
            m_strings.reserve(std::min<size_t>(count, size_t(1) << 22));
        }
    }
    return tagEnd + 1;
}

// Nearly every item is <si><t>text</t></si>: read that at once instead of tag by tag.
const char* XlsxSharedStringsScanner::readPlainItem(const char* p, const char* end)
{
    if (end - p < 3 || std::memcmp(p, "<t>", 3) != 0)
        return p;
    const char* text = p + 3;
    const void* open = std::memchr(text, '<', size_t(end - text));
    if (!open)
        return p;
    const char* close = static_cast<const char*>(open);
    // Any other layout, such as rich runs, returns p with nothing consumed.
    if (end - close < 9 || std::memcmp(close, "</t></si>", 9) != 0)
        return p;
    if (close - text > GridSheetBuilder::maxCellTextBytes)
        GridSheetBuilder::refuseLongText(fileName());
    if (!appendDecoded(m_item, std::string_view(text, size_t(close - text))))
        fail(QStringLiteral("entidad desconocida o mal formada"));
    storeItem();
    return close + 9;
}

void XlsxSharedStringsScanner::endTag(std::string_view name)
{
    if (name == "t") {
        m_capture = nullptr;
    } else if (name == "si") {
        m_capture = nullptr;
        // A closing tag without an open item must not add an entry.
        if (m_inItem)
            storeItem();
    } else if (name == "rPh") {
        m_inPhonetic = false;
    } else if (name == "sst") {
        stop();
    }
}

void XlsxSharedStringsScanner::storeItem()
{
    m_inItem = m_inPhonetic = false;
    OoxmlText::toText(m_item, m_text);
    m_strings.push_back(m_builder.storeText(m_text));
}

void XlsxSharedStringsScanner::ended()
{
    fail(QStringLiteral("la tabla de textos termina antes de tiempo"));
}
