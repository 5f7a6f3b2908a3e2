/*
 * Reads the first table of an OpenDocument spreadsheet into a Sheet. readFirstSheet checks the
 * package, then streams content.xml through ContentParser, whose callbacks keep their place with
 * depth counters and flags instead of building a tree. Cell styles come before the table and are
 * noted by name. A cell's value and paragraphs are gathered until its closing tag, which turns
 * them into a span of the current row; the row's closing tag writes the spans to GridSheetBuilder
 * once per repetition. Positions are counted from the repeats, so empty cells and rows must
 * advance them too.
 */
#include "OdsReader.h"

#include "CellFormatter.h"
#include "GridSheet.h"
#include "WorkbookError.h"
#include "XmlSaxParser.h"
#include "XmlTagScanner.h"
#include "ZipArchive.h"

#include <charconv>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr std::string_view officeNs = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr std::string_view tableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view textNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr std::string_view styleNs = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
constexpr std::string_view drawNs = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
constexpr std::string_view calcextNs =
    "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";

// A repeat count as ODF writes it; anything odd counts once, anything huge is clamped (the
// extent check refuses what lies beyond a sheet's limits).
qint64 repeatCount(const char* value)
{
    if (!value)
        return 1;
    const std::string_view text(value);
    qint64 count = 0;
    // Trailing characters are ignored, so "3x" gives 3. Text that does not start with a number
    // gives 1, as do "0" and "-5".
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), count);
    if (parsed.ec == std::errc::result_out_of_range)
        return qint64(1) << 31;
    if (parsed.ec != std::errc() || count < 1)
        return 1;
    // The cap keeps later sums of positions far from overflowing qint64, yet still lies beyond the
    // row and column limits.
    return std::min(count, qint64(1) << 31);
}

// A run of formatted empty cells out to the last column is how Calc writes a style given to a
// whole row (its last column is 16384, 1024 before Calc 7.4). Like a row style in .xlsx and .xls
// it does not widen the used area; a formatted cell short of the edge still does.
bool isWholeRowStyle(qint64 column, qint64 repeat)
{
    // Columns count from 1: a run of 1022 cells from column 3 ends at 1024 and is taken for a row
    // style. A single cell at 1024 is not, since repeat must exceed 1.
    const qint64 last = column + repeat - 1;
    return repeat > 1 && (last == 1024 || last >= GridSheetBuilder::maxColumns);
}

// A time-of-day duration "PT12H30M00S" as the whole days it spans.
std::optional<qint64> durationDays(std::string_view text)
{
    if (!text.starts_with("PT"))
        return std::nullopt;
    const size_t hoursEnd = text.find('H');
    if (hoursEnd == std::string_view::npos)
        return qint64(0);
    qint64 hours = 0;
    const auto parsed = std::from_chars(text.data() + 2, text.data() + hoursEnd, hours);
    if (parsed.ec != std::errc() || hours < 0)
        return std::nullopt;
    // Minutes and seconds are not read and part days are dropped: "PT49H30M00S" gives 49 / 24 = 2,
    // which endCell turns into 1900-01-01.
    return hours / 24;
}

// The names this reader looks for, with the prefixes the document's root declares for their
// namespaces (ODF writers declare them all there; the usual prefixes otherwise).
struct OdfNames
{
    std::string tableTable, tableRow, tableCell, tableCoveredCell, tableStyleName,
        tableRowsRepeated, tableColumnsRepeated;
    std::string officeSpreadsheet, officeAnnotation, officeValueType, officeValue, officeDateValue,
        officeTimeValue, officeBooleanValue, officeStringValue;
    std::string textP, textH, textS, textC, textTab, textLineBreak;
    std::string styleStyle, styleName, styleFamily, styleParentStyleName, styleDataStyleName;
    std::string calcextValueType;
    std::string drawPrefix;

    // Attributes come as name and value pairs ended by a null name. A root that binds xmlns:t to
    // the table namespace gives "t:table-row"; a namespace not declared there keeps its usual
    // prefix.
    explicit OdfNames(const char** rootAttributes)
    {
        std::string office = "office", table = "table", text = "text", style = "style",
                    draw = "draw", calcext = "calcext";
        for (; rootAttributes && *rootAttributes; rootAttributes += 2) {
            const std::string_view name(rootAttributes[0]);
            if (!name.starts_with("xmlns:"))
                continue;
            const std::string prefix(name.substr(6));
            const std::string_view uri(rootAttributes[1]);
            if (uri == officeNs)
                office = prefix;
            else if (uri == tableNs)
                table = prefix;
            else if (uri == textNs)
                text = prefix;
            else if (uri == styleNs)
                style = prefix;
            else if (uri == drawNs)
                draw = prefix;
            else if (uri == calcextNs)
                calcext = prefix;
        }
        auto in = [](const std::string& prefix, const char* local) { return prefix + ':' + local; };
        tableTable = in(table, "table");
        tableRow = in(table, "table-row");
        tableCell = in(table, "table-cell");
        tableCoveredCell = in(table, "covered-table-cell");
        tableStyleName = in(table, "style-name");
        tableRowsRepeated = in(table, "number-rows-repeated");
        tableColumnsRepeated = in(table, "number-columns-repeated");
        officeSpreadsheet = in(office, "spreadsheet");
        officeAnnotation = in(office, "annotation");
        officeValueType = in(office, "value-type");
        officeValue = in(office, "value");
        officeDateValue = in(office, "date-value");
        officeTimeValue = in(office, "time-value");
        officeBooleanValue = in(office, "boolean-value");
        officeStringValue = in(office, "string-value");
        textP = in(text, "p");
        textH = in(text, "h");
        textS = in(text, "s");
        textC = in(text, "c");
        textTab = in(text, "tab");
        textLineBreak = in(text, "line-break");
        styleStyle = in(style, "style");
        styleName = in(style, "name");
        styleFamily = in(style, "family");
        styleParentStyleName = in(style, "parent-style-name");
        styleDataStyleName = in(style, "data-style-name");
        calcextValueType = in(calcext, "value-type");
        drawPrefix = draw + ':';
    }
};

const char* attributeNamed(const char** attributes, std::string_view name)
{
    for (; *attributes; attributes += 2) {
        if (name == attributes[0])
            return attributes[1];
    }
    return nullptr;
}

// Each callback looks first for an open cell, then for an open style, then at the table structure;
// m_cellDepth and m_styleDepth, both 0 outside, choose the branch. Element names arrive with their
// prefixes, hence the comparison with OdfNames.
class ContentParser : public XmlSaxParser
{
public:
    ContentParser(const QString& fileName, GridSheetBuilder& builder)
        : XmlSaxParser(fileName, QStringLiteral("content.xml"), Names::Qualified),
          m_fileName(fileName), m_builder(builder), m_formatter(RegionalFormat::current())
    {
    }

protected:
    void startElement(const Name& name, Attributes attributes) override;
    void endElement(const Name& name) override;
    void characters(std::string_view text) override;

private:
    struct ValueSpan
    {
        qint64 column;
        qint64 repeat;
        CellKind kind;
        GridSheetBuilder::StoredText text;
    };

    void startStyle(Attributes attributes);
    void startCell(Attributes attributes);
    void endCell();
    void endRow();
    bool isFormatting(const char* styleName) const;
    void appendText(std::string_view text);
    void storeSpan(CellKind kind, QStringView text);

    QString m_fileName;
    GridSheetBuilder& m_builder;
    CellFormatter m_formatter;
    // Null until the root element arrives, as its attributes supply the prefixes.
    std::unique_ptr<OdfNames> m_names;

    // Automatic cell styles: true when the style changes anything the default one shows.
    std::unordered_map<std::string, bool> m_cellStyles;
    std::string m_styleName;
    bool m_styleFormats = false;
    // 1 at the open cell style, one more per nested element, 0 outside.
    int m_styleDepth = 0;

    bool m_inSpreadsheet = false;
    bool m_inTable = false;
    qint64 m_row = 1;
    qint64 m_rowRepeat = 1;
    qint64 m_column = 1;
    std::vector<ValueSpan> m_rowValues;
    // Last column of the furthest formatted empty cell in this row, 0 when there is none.
    qint64 m_styledLastColumn = 0;

    // The cell being read.
    int m_cellDepth = 0;
    qint64 m_cellRepeat = 1;
    std::string m_valueType;
    std::string m_calcValueType;
    std::string m_value;
    bool m_hasStringValue = false;
    bool m_formatted = false;
    std::string m_text;
    int m_paragraphs = 0;
    int m_paragraphDepth = 0;
    int m_skipDepth = 0;
    QString m_wide;
};

void ContentParser::startElement(const Name& name, Attributes attributes)
{
    const std::string_view element = name.local;
    if (!m_names) {
        m_names = std::make_unique<OdfNames>(attributes);
        return;
    }
    const OdfNames& names = *m_names;
    if (m_cellDepth > 0) {
        // Inside a cell only its paragraphs matter; notes and drawings are not its text.
        if (m_skipDepth > 0) {
            // Elements nested in a skipped one are counted, so that endElement can tell where the
            // skipped one closes.
            ++m_skipDepth;
        } else if (element == names.officeAnnotation || element.starts_with(names.drawPrefix)) {
            m_skipDepth = 1;
        } else if (element == names.textP || element == names.textH) {
            // Outermost paragraphs are joined by a line feed: "a" and "b" give "a", a line feed
            // and "b", and an empty paragraph still adds its line. The short circuit leaves a
            // nested paragraph uncounted.
            if (m_paragraphDepth == 0 && m_paragraphs++ > 0)
                appendText("\n");
            ++m_paragraphDepth;
        } else if (m_paragraphDepth > 0) {
            if (element == names.textS) {
                // The blanks are counted before they are made: text:c is the file's word.
                const qint64 count = repeatCount(attributeNamed(attributes, names.textC));
                if (count > GridSheetBuilder::maxCellTextBytes - qint64(m_text.size()))
                    GridSheetBuilder::refuseLongText(m_fileName);
                m_text.append(size_t(count), ' ');
            } else if (element == names.textTab) {
                appendText("\t");
            } else if (element == names.textLineBreak) {
                appendText("\n");
            }
        }
        return;
    }
    if (m_styleDepth > 0) {
        ++m_styleDepth;
        m_styleFormats = true; // any properties element makes the style a real format
        return;
    }
    if (m_inTable) {
        // A covered cell, hidden under a merge, is read like the others: it takes up columns and
        // may hold a value of its own.
        if (element == names.tableCell || element == names.tableCoveredCell) {
            startCell(attributes);
        } else if (element == names.tableRow) {
            m_rowRepeat = repeatCount(attributeNamed(attributes, names.tableRowsRepeated));
            m_column = 1;
            m_rowValues.clear();
            m_styledLastColumn = 0;
        }
    } else if (element == names.tableTable) {
        m_inTable = m_inSpreadsheet;
    } else if (element == names.officeSpreadsheet) {
        m_inSpreadsheet = true;
    } else if (element == names.styleStyle) {
        startStyle(attributes);
    }
}

void ContentParser::endElement(const Name& name)
{
    const std::string_view element = name.local;
    if (m_cellDepth > 0) {
        // Skipped elements are handled before anything else, or the end of a paragraph in a note
        // would lower m_paragraphDepth, which its start did not raise.
        if (m_skipDepth > 0) {
            --m_skipDepth;
        } else if (depth() == m_cellDepth) {
            // A closing tag at the depth startCell noted is the cell's own, whatever elements lay
            // inside.
            endCell();
        } else if (element == m_names->textP || element == m_names->textH) {
            --m_paragraphDepth;
        }
        return;
    }
    if (m_styleDepth > 0) {
        if (--m_styleDepth == 0) {
            // Each style costs a map entry; a spreadsheet program allows some 64,000.
            constexpr size_t maxCellStyles = 1'000'000;
            // At the limit a name already in the map may still be replaced, as that adds no entry.
            if (m_cellStyles.size() >= maxCellStyles &&
                m_cellStyles.find(m_styleName) == m_cellStyles.end()) {
                throw WorkbookError(QStringLiteral("El libro \"%1\" tiene más de %2 estilos de "
                                                   "celda; no se puede leer.")
                                        .arg(m_fileName)
                                        .arg(maxCellStyles));
            }
            m_cellStyles[m_styleName] = m_styleFormats;
        }
        return;
    }
    if (!m_inTable)
        return;
    if (element == m_names->tableRow) {
        endRow();
    } else if (element == m_names->tableTable) {
        // Only the first table is read; the rest of the document is not needed.
        stop();
    }
}

void ContentParser::characters(std::string_view text)
{
    // Text between the elements of a cell, such as indentation, lies in no paragraph and is
    // dropped. Text in a span or link within a paragraph is kept, since the paragraph depth stays
    // above 0.
    if (m_cellDepth > 0 && m_paragraphDepth > 0 && m_skipDepth == 0)
        appendText(text);
}

void ContentParser::startStyle(Attributes attributes)
{
    const OdfNames& names = *m_names;
    const char* family = attributeNamed(attributes, names.styleFamily);
    const char* styleName = attributeNamed(attributes, names.styleName);
    if (!family || std::string_view(family) != "table-cell" || !styleName)
        return;
    const char* parent = attributeNamed(attributes, names.styleParentStyleName);
    m_styleName = styleName;
    // A number format or a parent other than "Default" is enough. Otherwise the answer stays false
    // unless startElement meets a child element of the style.
    m_styleFormats = attributeNamed(attributes, names.styleDataStyleName) != nullptr ||
                     (parent && std::string_view(parent) != "Default");
    m_styleDepth = 1;
}

// Calc names its plain cells "Default", and may still write an automatic style that adds
// nothing to it; neither formats a cell. Any other named style does.
bool ContentParser::isFormatting(const char* styleName) const
{
    if (!styleName || std::string_view(styleName) == "Default")
        return false;
    const auto style = m_cellStyles.find(styleName);
    // A name that was not recorded, for instance a style defined outside content.xml, counts as
    // formatting.
    return style == m_cellStyles.end() || style->second;
}

// Clears what the previous cell left and copies what endCell needs into strings, because the
// attribute array belongs to the caller. The value attributes are collected first and chosen
// afterwards, as they may stand before or after the value type.
void ContentParser::startCell(Attributes attributes)
{
    const OdfNames& names = *m_names;
    m_cellDepth = depth();
    m_cellRepeat = 1;
    m_text.clear();
    m_paragraphs = m_paragraphDepth = m_skipDepth = 0;
    m_valueType.clear();
    m_calcValueType.clear();
    m_value.clear();
    m_hasStringValue = false;
    const char* styleName = nullptr;
    const char* value = nullptr;
    const char* dateValue = nullptr;
    const char* timeValue = nullptr;
    const char* booleanValue = nullptr;
    const char* stringValue = nullptr;
    for (; *attributes; attributes += 2) {
        const std::string_view attribute(attributes[0]);
        const char* text = attributes[1];
        if (attribute == names.officeValueType)
            m_valueType = text;
        else if (attribute == names.officeValue)
            value = text;
        else if (attribute == names.calcextValueType)
            m_calcValueType = text;
        else if (attribute == names.tableStyleName)
            styleName = text;
        else if (attribute == names.tableColumnsRepeated)
            m_cellRepeat = repeatCount(text);
        else if (attribute == names.officeDateValue)
            dateValue = text;
        else if (attribute == names.officeTimeValue)
            timeValue = text;
        else if (attribute == names.officeBooleanValue)
            booleanValue = text;
        else if (attribute == names.officeStringValue)
            stringValue = text;
    }
    m_formatted = isFormatting(styleName);
    const bool numeric =
        m_valueType == "float" || m_valueType == "percentage" || m_valueType == "currency";
    // office:value serves the numeric types. The other known types swap in their own attribute,
    // and an unknown or absent type clears the value.
    if (!numeric) {
        value = m_valueType == "date"      ? dateValue
                : m_valueType == "time"    ? timeValue
                : m_valueType == "boolean" ? booleanValue
                : m_valueType == "string"  ? stringValue
                                           : nullptr;
    }
    // A string-value attribute outranks the paragraphs even when it is empty, except for errors.
    // Without one, a string cell takes its text from the paragraphs.
    if (value) {
        m_value = value;
        m_hasStringValue = m_valueType == "string";
    }
}

// Chooses the cell's kind, stores a span or just notes the format, and moves on to the next free
// column. A number, date or time that cannot be parsed falls back to the paragraph text as
// CellKind::Text, so what the file displays is kept.
void ContentParser::endCell()
{
    m_cellDepth = 0;
    const qint64 repeat = m_cellRepeat;
    auto textOfCell = [&](CellKind kind) {
        // An error's text is only in its paragraph ("#N/A"); its string value is empty.
        if (m_hasStringValue && kind != CellKind::Error) {
            m_wide = QString::fromUtf8(m_value.data(), qsizetype(m_value.size()));
        } else {
            m_wide = QString::fromUtf8(m_text.data(), qsizetype(m_text.size()));
        }
        storeSpan(kind, m_wide);
    };

    // Tested before the value type, since an error cell can carry a type such as "string" as well.
    if (m_calcValueType == "error") {
        textOfCell(CellKind::Error);
    } else if (m_valueType == "float" || m_valueType == "percentage" || m_valueType == "currency") {
        if (const std::optional<QStringView> number = m_formatter.number(m_value))
            storeSpan(CellKind::Number, *number);
        else
            textOfCell(CellKind::Text);
    } else if (m_valueType == "date") {
        // The first ten characters are the date: "2024-03-05T10:30:00" gives 2024-03-05 and the
        // time of day is dropped.
        const QDate date = QDate::fromString(
            QString::fromLatin1(m_value.data(), qsizetype(std::min<size_t>(m_value.size(), 10))),
            Qt::ISODate);
        if (date.isValid())
            storeSpan(CellKind::Date, m_formatter.date(date));
        else
            textOfCell(CellKind::Text);
    } else if (m_valueType == "time") {
        // As a time in an .xlsx: a date of the day it falls on, counted from 1899-12-30.
        if (const std::optional<qint64> days = durationDays(m_value))
            storeSpan(CellKind::Date, m_formatter.date(QDate(1899, 12, 30).addDays(*days)));
        else
            textOfCell(CellKind::Text);
    } else if (m_valueType == "boolean") {
        // Any other value, a missing one included, reads as false.
        storeSpan(CellKind::Boolean, CellFormatter::boolean(m_value == "true" || m_value == "1"));
    } else if (!m_valueType.empty() || m_paragraphs > 0) {
        // Takes strings, value types not named above, and untyped cells that have a paragraph. A
        // string cell with neither a string value nor a paragraph stores an empty text.
        textOfCell(CellKind::Text);
    } else if (m_formatted && !isWholeRowStyle(m_column, repeat)) {
        // m_column grows along the row, so the latest formatted run is also the furthest and a
        // plain assignment is enough. A run of 3 from column 4 gives 6.
        m_styledLastColumn = m_column + repeat - 1;
    }
    // Empty cells advance it as well. No limit is checked here, as a run without a value stores
    // nothing.
    m_column += repeat;
}

void ContentParser::storeSpan(CellKind kind, QStringView text)
{
    // Checked before anything is stored. A value at column 16,380 repeated 10 times ends at
    // 16,389, and the refusal names 16,385, the first column beyond; a cell that starts further
    // out is named by its own column.
    if (m_column > GridSheetBuilder::maxColumns ||
        m_column + m_cellRepeat - 1 > GridSheetBuilder::maxColumns) {
        m_builder.refusePosition(m_row,
                                 std::max(m_column, qint64(GridSheetBuilder::maxColumns) + 1));
    }
    m_rowValues.push_back({m_column, m_cellRepeat, kind, m_builder.storeText(text)});
}

void ContentParser::endRow()
{
    const qint64 firstRow = m_row;
    const qint64 lastRow = m_row + m_rowRepeat - 1;
    // Advanced before the early return, so empty rows still move the position: row 5 repeated 3
    // times covers 5 to 7 and the next row is 8. Rows with neither values nor noted formatting may
    // run past the last allowed row without a refusal.
    m_row += m_rowRepeat;
    if (m_rowValues.empty() && m_styledLastColumn == 0)
        return;
    if (lastRow > GridSheetBuilder::maxRows) {
        const qint64 column = m_rowValues.empty() ? m_styledLastColumn : m_rowValues.front().column;
        // Row 1,048,570 repeated 10 times ends at 1,048,579 and is refused at 1,048,577, the first
        // row beyond.
        m_builder.refusePosition(std::max(firstRow, qint64(GridSheetBuilder::maxRows) + 1), column);
    }
    qint64 perRow = 0;
    for (const ValueSpan& span : m_rowValues)
        perRow += span.repeat;
    // The repetitions are counted before any cell is written: 100 values on a row repeated 200,000
    // times make 20,000,000 and are refused at once. Testing perRow by itself first bounds the
    // product. The count covers this row element alone, not the rows already written.
    if (perRow > GridSheetBuilder::maxCells || perRow * m_rowRepeat > GridSheetBuilder::maxCells) {
        throw WorkbookError(QStringLiteral("La hoja del libro \"%1\" tiene más de %2 celdas con "
                                           "valor; no se puede leer.")
                                .arg(m_fileName)
                                .arg(GridSheetBuilder::maxCells));
    }
    // The int casts below hold because storeSpan has bounded the columns and the check above has
    // bounded the rows.
    for (qint64 row = firstRow; row <= lastRow; ++row) {
        for (const ValueSpan& span : m_rowValues) {
            for (qint64 k = 0; k < span.repeat; ++k)
                m_builder.setStoredCell(int(row), int(span.column + k), span.kind, span.text);
        }
    }
    // endCell takes a longer run that reaches this far for a row style, so this meets a single
    // formatted cell past column 16,384.
    if (m_styledLastColumn > GridSheetBuilder::maxColumns)
        m_builder.refusePosition(firstRow, GridSheetBuilder::maxColumns + 1);
    // One touch at the last repetition is enough, as no other formatted empty cell noted for these
    // rows lies lower or further right.
    if (m_styledLastColumn > 0)
        m_builder.touch(int(lastRow), int(m_styledLastColumn));
}

// The limit counts UTF-8 bytes over the whole cell, line feeds between paragraphs included;
// exactly 1,048,576 bytes still pass.
void ContentParser::appendText(std::string_view text)
{
    m_text.append(text);
    if (qsizetype(m_text.size()) > GridSheetBuilder::maxCellTextBytes)
        GridSheetBuilder::refuseLongText(m_fileName);
}

} // namespace

OdsReader::OdsReader(const ZipArchive& package) : m_package(package) {}

std::shared_ptr<const Sheet> OdsReader::readFirstSheet()
{
    const QString& fileName = m_package.fileName();
    // A package without this entry goes on to the next check. The prefix test also lets
    // spreadsheet templates through, whose type adds "-template".
    if (m_package.contains(QStringLiteral("mimetype"))) {
        const QByteArray type = m_package.read(QStringLiteral("mimetype"), 256).trimmed();
        if (!type.startsWith("application/vnd.oasis.opendocument.spreadsheet")) {
            throw WorkbookError(
                QStringLiteral("El archivo \"%1\" es un documento de OpenDocument pero no una hoja "
                               "de cálculo.")
                    .arg(fileName));
        }
    }
    const QString manifest = QStringLiteral("META-INF/manifest.xml");
    // A plain search of the bytes, so the prefix the manifest gives the element does not matter.
    // It runs before content.xml is parsed, because an encrypted part is not readable XML.
    if (m_package.contains(manifest) &&
        m_package.read(manifest, maxPartBytes).contains("encryption-data")) {
        throw WorkbookError(QStringLiteral("El libro \"%1\" está protegido con contraseña; quite "
                                           "la contraseña y vuelva a intentarlo.")
                                .arg(fileName));
    }
    // Declared before the parser, which keeps a reference to it and writes into it during the
    // stream.
    GridSheetBuilder builder(fileName);
    ContentParser parser(fileName, builder);
    m_package.stream(QStringLiteral("content.xml"), maxContentBytes,
                     [&](const char* data, qsizetype size) { return parser.feed(data, size); });
    parser.finish();
    return builder.finish();
}
