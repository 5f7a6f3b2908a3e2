/*
 * Moves the rows and cells of a worksheet into the builder, one cell at a time. Nothing counts
 * until sheetData opens; then a row sets the position, startCell resets the per-cell state and
 * reads the attributes, and commitCell turns the gathered value into a cell of the grid. The value
 * comes either from readPlainValue or readPlainInline, which consume a whole common cell at once,
 * or tag by tag through m_capture until endTag sees the cell close. The row and column counters
 * outlive each cell, because a cell without a reference is placed by what came before it.
 */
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

// The result is a view into the same bytes, so it lives no longer than they do.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// A decimal number no larger than limit + 1 (anything larger is clamped there).
bool parseBounded(std::string_view digits, int limit, int* value)
{
    // Empty text, a sign or a decimal point fails, and *value then keeps what it had.
    if (digits.empty())
        return false;
    qint64 result = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            return false;
        // Past the limit the sum stops growing, so it cannot overflow, but the remaining
        // characters are still checked. With limit 100, "12345" goes 1, 12, 123, stays there and
        // comes out as 101, which callers recognise as out of range.
        if (result <= limit)
            result = result * 10 + (c - '0');
    }
    *value = int(std::min<qint64>(result, qint64(limit) + 1));
    return true;
}

// Column letters have no zero digit, hence the column - 1 before each remainder and division. 28
// gives 27 % 26 = 1, a B, then 27 / 26 = 1, an A in front: "AB".
QString columnLetters(int column)
{
    QString letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.prepend(QChar(u'A' + (column - 1) % 26));
    return letters;
}

} // namespace

// The builder and the context are held by reference, so both have to outlive the scanner.
XlsxSheetScanner::XlsxSheetScanner(GridSheetBuilder& builder, const Context& context,
                                   const RegionalFormat& format)
    : XmlTagScanner(context.fileName, context.partName), m_builder(builder), m_context(context),
      m_formatter(format)
{
}

void XlsxSheetScanner::ended()
{
    // The end of sheetData stops the scan, so running out of input means either that it never
    // closed or that it never appeared.
    fail(m_inSheetData ? QStringLiteral("la hoja termina antes de tiempo")
                       : QStringLiteral("la hoja no tiene celdas (sheetData)"));
}

const char* XlsxSheetScanner::startTag(std::string_view name, const char* attributes,
                                       const char* tagEnd, bool selfClosing, const char* end)
{
    if (!m_inSheetData) {
        if (name == "sheetData") {
            m_inSheetData = !selfClosing;
            // An empty <sheetData/> has no content to wait for: a sheet without cells is accepted,
            // unlike one without the element.
            if (selfClosing)
                stop();
        }
        return tagEnd + 1;
    }
    if (name == "c") {
        startCell(attributes, tagEnd);
        // A self-closing cell has no content, but its style may still make it count, so it is
        // committed here.
        if (selfClosing)
            commitCell();
        else
            return readPlainValue(tagEnd + 1, end);
    } else if (name == "v") {
        // A v inside an inline string is ignored. Otherwise m_hasValue is set even for an empty
        // one, because commitCell treats an empty v and an absent v differently for String cells.
        if (m_inCell && !m_inInline) {
            m_value.clear();
            m_hasValue = true;
            m_capture = selfClosing ? nullptr : &m_value;
        }
    } else if (name == "t") {
        // The text is added to what m_inline already holds, so the runs of a rich string join up;
        // only a new is element clears it.
        if (m_inInline && !m_inPhonetic && !selfClosing)
            m_capture = &m_inline;
    } else if (name == "row") {
        // A row without an r attribute follows the previous one; m_row starts at 0, so the first
        // is row 1.
        int row = m_row + 1;
        for (const char* p = attributes; p < tagEnd;) {
            while (p < tagEnd && isBlank(*p))
                ++p;
            // The slash belongs to the end of a self-closing tag, not to an attribute.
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
            // A number beyond the limit is not refused here: parseBounded clamps it to maxRows +
            // 1, and the range check after the loop rejects it.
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
        // The formula's text is not captured. Its presence is enough for commitCell to count a
        // cell that has no calculated value.
        m_hasFormula = m_inCell;
    } else if (name == "is") {
        if (m_inCell) {
            m_inline.clear();
            // Set for an empty <is/> too, which makes an inline cell an empty text rather than a
            // missing one.
            m_hasInline = true;
            m_inInline = !selfClosing;
        }
    } else if (name == "rPh") {
        m_inPhonetic = m_inInline && !selfClosing;
    }
    return tagEnd + 1;
}

// Nearly every cell is <c ...><v>value</v></c>, or <c ... t="inlineStr"><is><t>text</t></is></c>
// as some writers (ours among them) put texts: read those at once instead of tag by tag.
const char* XlsxSheetScanner::readPlainValue(const char* p, const char* end)
{
    if (m_cellType == CellType::Inline)
        return readPlainInline(p, end);
    // 12 bytes is the shortest useful match: <v>, one character and </v></c>. On any mismatch p is
    // returned unchanged and the cell, already opened by startCell, is read tag by tag; a cell
    // that begins with a formula goes that way.
    if (end - p < 12 || std::memcmp(p, "<v>", 3) != 0)
        return p;
    const char* value = p + 3;
    const void* open = std::memchr(value, '<', size_t(end - value));
    if (!open)
        return p;
    const char* close = static_cast<const char*>(open);
    if (end - close < 8 || std::memcmp(close, "</v></c>", 8) != 0)
        return p;
    // commitCell reads m_value and m_hasValue, so both are set before it. The returned position
    // lies past </c>, so endTag does not see this cell.
    m_value.clear();
    if (!appendDecoded(m_value, std::string_view(value, size_t(close - value))))
        fail(QStringLiteral("entidad desconocida o mal formada"));
    m_hasValue = true;
    commitCell();
    return close + 8;
}

const char* XlsxSheetScanner::readPlainInline(const char* p, const char* end)
{
    constexpr std::string_view open = "<is><t>";
    constexpr std::string_view close = "</t></is></c>";
    // The two fixed pieces take 7 + 13 = 20 bytes; a shorter remainder cannot hold the pattern,
    // and comparing it would read past the end.
    if (end - p < qsizetype(open.size() + close.size()) ||
        std::memcmp(p, open.data(), open.size()) != 0)
        return p;
    const char* text = p + open.size();
    const void* tag = std::memchr(text, '<', size_t(end - text));
    if (!tag)
        return p;
    const char* textEnd = static_cast<const char*>(tag);
    if (end - textEnd < qsizetype(close.size()) ||
        std::memcmp(textEnd, close.data(), close.size()) != 0)
        return p;
    m_inline.clear();
    if (!appendDecoded(m_inline, std::string_view(text, size_t(textEnd - text))))
        fail(QStringLiteral("entidad desconocida o mal formada"));
    // The limit is checked after decoding, so an entity such as &amp; counts as the one byte it
    // stands for.
    if (qsizetype(m_inline.size()) > GridSheetBuilder::maxCellTextBytes)
        GridSheetBuilder::refuseLongText(fileName());
    m_hasInline = true;
    commitCell();
    return textEnd + close.size();
}

void XlsxSheetScanner::endTag(std::string_view name)
{
    if (!m_inSheetData)
        return;
    if (name == "v" || name == "t") {
        // Capture ends with the element, which keeps white space between tags out of the value.
        m_capture = nullptr;
    } else if (name == "c") {
        // commitCell clears m_inCell, so a cell already committed is not written twice.
        if (m_inCell)
            commitCell();
    } else if (name == "is") {
        m_inInline = false;
        m_capture = nullptr;
    } else if (name == "rPh") {
        m_inPhonetic = false;
    } else if (name == "sheetData") {
        stop();
    }
}

void XlsxSheetScanner::startCell(const char* attributes, const char* tagEnd)
{
    // Clears what the previous cell left behind. m_value and m_inline keep their old bytes; the
    // m_has flags say whether they belong to this cell.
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
                // & 0x1F maps A and a alike to 1, up to 26 for Z. "AB12" gives 1, then 1 * 26 + 2
                // = 28, and row 12. Once the column exceeds the limit it stops growing, so a long
                // run of letters cannot overflow, while the loop still steps over them to find the
                // row digits.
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
            // Both numbers may be clamped or cut short by now, but they are still above their
            // limits, which is all this test needs.
            if (column > GridSheetBuilder::maxColumns || row > GridSheetBuilder::maxRows) {
                fail(QStringLiteral("la celda %1 está fuera de los límites de Excel")
                         .arg(QString::fromUtf8(value.data(), qsizetype(value.size()))));
            }
            // The cell's own reference decides its place, whatever row encloses it; m_row is left
            // alone.
            m_cellRow = row;
            m_cellColumn = column;
            hasReference = true;
        } else if (name == "s") {
            // Some writers leave the attribute empty: that is the default format.
            const std::string_view style = trimmed(value);
            // The bound keeps the clamped result well inside int. An index with no entry in
            // dateStyles is not an error: commitNumber then treats the cell as a plain number.
            if (!style.empty() && !parseBounded(style, INT_MAX / 10, &m_cellStyle))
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
        // Row 0 means the cell came before any row; the column overflows when a cell follows one
        // in the last column.
        if (m_cellRow < 1 || m_cellColumn > GridSheetBuilder::maxColumns)
            fail(QStringLiteral("celda fuera de los límites de Excel"));
    }
    // Also runs after an explicit reference: a cell without one that follows C5 gets column 4.
    m_nextColumn = m_cellColumn + 1;
}

void XlsxSheetScanner::commitCell()
{
    // The flags go down before the value is looked at, so each way out of this method leaves the
    // cell closed.
    m_inCell = false;
    m_inInline = m_inPhonetic = false;
    m_capture = nullptr;
    const int row = m_cellRow;
    const int column = m_cellColumn;

    // An inline cell without an is element falls through, and a v it may carry is read as plain
    // text below.
    if (m_cellType == CellType::Inline && m_hasInline) {
        OoxmlText::toText(m_inline, m_text);
        m_builder.setCell(row, column, CellKind::Text, QStringView(m_text));
        return;
    }
    // An empty v is an empty text for String and Inline, but no value for the other types. A cell
    // with no style, formula or content leaves no trace in the grid.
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
        // Tested only once a cell really needs a shared string, so a workbook that lacks the part
        // but never uses it still opens.
        if (!m_context.missingSharedStrings.isEmpty()) {
            fail(QStringLiteral("falta %1, que necesita la celda %2")
                     .arg(m_context.missingSharedStrings, cellName()));
        }
        // Indexes start at 0: with three strings, 2 is the last accepted. A huge index is clamped
        // and still fails the size test.
        if (!parseBounded(trimmed(m_value), INT_MAX / 10, &index) || index >= int(strings.size()))
            fail(QStringLiteral("texto compartido inexistente en la celda %1").arg(cellName()));
        // Refers to the text already in the pool, so repeated strings are not stored again.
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
        // The first ten characters hold the date, so "2024-03-15T10:30:00" gives 15 March 2024 and
        // the time is dropped. What does not parse is kept as text instead of failing.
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
    // The size test comes before the lookup, since the style index comes from the file and may
    // exceed the table.
    const bool dateStyle = m_cellStyle >= 0 && size_t(m_cellStyle) < dateStyles.size() &&
                           dateStyles[size_t(m_cellStyle)];
    if (dateStyle) {
        const std::optional<double> value = CellFormatter::parseNumber(m_value);
        if (!value)
            fail(QStringLiteral("número inválido en la celda %1").arg(cellName()));
        // A value that has no date under the workbook's date system is shown as a number.
        if (const std::optional<QDate> date =
                CellFormatter::serialDate(*value, m_context.date1904)) {
            m_builder.setCell(m_cellRow, m_cellColumn, CellKind::Date, m_formatter.date(*date));
            return;
        }
        m_builder.setCell(m_cellRow, m_cellColumn, CellKind::Number, m_formatter.number(*value));
        return;
    }
    // Quantities, rates and flags repeat down their columns; their text is kept once.
    RecentNumber* recent = nullptr;
    // Only texts that fit in raw, 16 bytes, use the table; longer ones leave recent null and are
    // formatted each time. sizeof does not evaluate its operand, so the null pointer is not
    // followed here.
    if (m_value.size() <= sizeof recent->raw) {
        // "12" starts at its length 2, then 2 * 31 + 49 = 111 and 111 * 31 + 50 = 3491, which
        // lands in slot 3491 % 1024 = 419.
        size_t hash = m_value.size();
        for (const char c : m_value)
            hash = hash * 31 + static_cast<unsigned char>(c);
        // Allocated at the first plain number, so a sheet without any pays nothing.
        if (m_recentNumbers.empty())
            m_recentNumbers.resize(1024);
        recent = &m_recentNumbers[hash % m_recentNumbers.size()];
        // raw has no terminator, so the size takes part in the comparison. An unused slot has size
        // 0 and cannot match, because commitCell lets no empty number through.
        if (recent->size == m_value.size() &&
            m_value.compare(0, m_value.size(), recent->raw, recent->size) == 0) {
            m_builder.setStoredCell(m_cellRow, m_cellColumn, CellKind::Number, recent->text);
            return;
        }
    }
    const std::optional<QStringView> text = m_formatter.number(m_value);
    if (!text)
        fail(QStringLiteral("número inválido en la celda %1").arg(cellName()));
    const GridSheetBuilder::StoredText stored = m_builder.storeText(*text);
    // A newcomer replaces whatever shared its slot. A collision therefore costs only another
    // formatting and another stored text, never a wrong value, since the raw bytes are compared on
    // each hit.
    if (recent) {
        std::memcpy(recent->raw, m_value.data(), m_value.size());
        recent->size = quint8(m_value.size());
        recent->text = stored;
    }
    m_builder.setStoredCell(m_cellRow, m_cellColumn, CellKind::Number, stored);
}

// Names the current cell for error messages: column 28 and row 12 give "AB12".
QString XlsxSheetScanner::cellName() const
{
    return columnLetters(m_cellColumn) + QString::number(m_cellRow);
}
