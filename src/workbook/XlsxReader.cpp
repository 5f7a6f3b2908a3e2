/*
 * Finds the first worksheet of an .xlsx package and turns it into a Sheet. Control follows
 * relationships: the package's lead to the workbook part, and the workbook's lead to the
 * worksheet, styles and shared strings. Small SAX parsers collect what each of these lookups
 * needs, while the shared strings and the sheet itself are streamed in chunks to scanners that
 * work on one common builder. Styles and strings must be ready before the sheet is scanned,
 * because cells refer to both by index.
 */
#include "XlsxReader.h"

#include "GridSheet.h"
#include "WorkbookError.h"
#include "XlsxSharedStringsScanner.h"
#include "XlsxSheetScanner.h"
#include "XmlSaxParser.h"
#include "ZipArchive.h"

#include <QHash>
#include <QStringList>
#include <QUrl>
#include <vector>

namespace {

// One entry of a .rels part. The target is kept as written, so it needs resolveTarget() with the
// source part before it can name a part.
struct Relationship
{
    QString id;
    QString type;
    QString target;
};

// The relationships of one part, in file order.
class RelationshipsParser : public XmlSaxParser
{
public:
    using XmlSaxParser::XmlSaxParser;
    std::vector<Relationship> relationships;

protected:
    void startElement(const Name& name, Attributes attributes) override
    {
        if (name.local != "Relationship")
            return;
        // An external target lies outside the package and names no part that could be read.
        const char* mode = attribute(attributes, {}, "TargetMode");
        if (mode && std::string_view(mode) == "External")
            return;
        const char* id = attribute(attributes, {}, "Id");
        const char* type = attribute(attributes, {}, "Type");
        const char* target = attribute(attributes, {}, "Target");
        // An entry lacking any of the three attributes is dropped, so later code can use them
        // without checks.
        if (id && type && target) {
            relationships.push_back(
                {QString::fromUtf8(id), QString::fromUtf8(type), QString::fromUtf8(target)});
        }
    }
};

// The sheets of workbook.xml in their order, and the date system.
class WorkbookParser : public XmlSaxParser
{
public:
    using XmlSaxParser::XmlSaxParser;
    QStringList sheetRelationships;
    bool date1904 = false;

protected:
    void startElement(const Name& name, Attributes attributes) override
    {
        if (name.local == "sheet") {
            // r:id, in the transitional or the strict relationships namespace.
            if (const char* id = attribute(attributes, "relationships", "id"))
                sheetRelationships.append(QString::fromUtf8(id));
        } else if (name.local == "workbookPr") {
            const char* value = attribute(attributes, {}, "date1904");
            // The two true spellings of an XML boolean; an absent attribute or any other value
            // leaves the 1900 system.
            date1904 =
                value && (std::string_view(value) == "1" || std::string_view(value) == "true");
        }
    }
};

// Which cell formats (cellXfs, by index) show a date.
class StylesParser : public XmlSaxParser
{
public:
    using XmlSaxParser::XmlSaxParser;
    // Call it after parsing: codes and formats are matched only here, so their order in the file
    // does not matter. A format id without a numFmt entry yields an empty code, which makes
    // isDateFormat() judge by the id alone.
    std::vector<bool> dateStyles() const
    {
        std::vector<bool> result;
        result.reserve(m_formatIds.size());
        for (const int id : m_formatIds)
            result.push_back(XlsxReader::isDateFormat(id, m_codes.value(id)));
        return result;
    }

protected:
    void startElement(const Name& name, Attributes attributes) override
    {
        if (name.local == "numFmt") {
            const char* id = attribute(attributes, {}, "numFmtId");
            const char* code = attribute(attributes, {}, "formatCode");
            if (id && code)
                m_codes.insert(std::atoi(id), QString::fromUtf8(code));
        } else if (name.local == "cellXfs") {
            // cellStyleXfs holds xf elements too; counting those would shift the indices by which
            // cells name their format.
            m_inCellFormats = true;
        } else if (name.local == "xf" && m_inCellFormats) {
            const char* id = attribute(attributes, {}, "numFmtId");
            // An xf without an id still takes its place, as format 0, to keep the later indices
            // right.
            m_formatIds.push_back(id ? std::atoi(id) : 0);
        }
    }
    void endElement(const Name& name) override
    {
        if (name.local == "cellXfs")
            m_inCellFormats = false;
    }

private:
    QHash<int, QString> m_codes;
    std::vector<int> m_formatIds;
    bool m_inCellFormats = false;
};

// A relationship target made a part name: relative to the source part's folder unless it
// starts with "/", with "." and ".." segments resolved.
QString resolveTarget(const QString& sourcePart, const QString& target)
{
    // Targets are URIs, part names here are plain: "my%20sheet.xml" becomes "my sheet.xml".
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QStringList segments;
    if (!decoded.startsWith(QLatin1Char('/'))) {
        // With source "xl/workbook.xml", "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"
        // and "/xl/styles.xml" gives "xl/styles.xml". An empty source, the package itself, splits
        // into one empty segment, so removeLast() has something to remove.
        segments = sourcePart.split(QLatin1Char('/'));
        segments.removeLast();
    }
    for (const QString& segment : decoded.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        // A ".." at the root is ignored, so the result cannot climb out of the package.
        if (segment == QLatin1String("..")) {
            if (!segments.isEmpty())
                segments.removeLast();
        } else if (segment != QLatin1String(".")) {
            segments.append(segment);
        }
    }
    return segments.join(QLatin1Char('/'));
}

QString relationshipsPartOf(const QString& part)
{
    // "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". Without a slash the index is -1, so
    // the folder is empty, and an empty part gives "_rels/.rels", the package's own relationships.
    const qsizetype slash = part.lastIndexOf(QLatin1Char('/'));
    return part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
           QStringLiteral(".rels");
}

// The first relationship whose type ends with the suffix, or null. Comparing only the end accepts
// both the transitional and the strict type URIs, which differ in their beginnings.
const Relationship* findByType(const std::vector<Relationship>& relationships,
                               QLatin1String typeSuffix)
{
    for (const Relationship& relationship : relationships) {
        if (relationship.type.endsWith(typeSuffix))
            return &relationship;
    }
    return nullptr;
}
// The result points into the list: a temporary one would be gone before it is read.
const Relationship* findByType(std::vector<Relationship>&&, QLatin1String) = delete;

} // namespace

XlsxReader::XlsxReader(const ZipArchive& package) : m_package(package) {}

bool XlsxReader::isDateFormat(int numberFormatId, const QString& formatCode)
{
    // Built-in formats need no code in the file, so they are known by id: 14 to 22 and 45 to 47
    // are dates or times.
    if (formatCode.isEmpty())
        return (numberFormatId >= 14 && numberFormatId <= 22) ||
               (numberFormatId >= 45 && numberFormatId <= 47);
    // Looks for a date letter outside literal text. "dd/mm/yyyy" is a date at its first d, while
    // in "[Red]0.00" the d is within brackets and is skipped, so the result is false. An unclosed
    // quote or bracket also gives false.
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const char16_t c = formatCode[i].unicode();
        if (c == u'"') {
            const qsizetype close = formatCode.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (c == u'[') {
            const qsizetype close = formatCode.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0)
                return false;
            i = close;
        } else if (c == u'\\' || c == u'_' || c == u'*') {
            ++i; // an escaped, padding or fill character
        } else if (c == u'd' || c == u'D' || c == u'm' || c == u'M' || c == u'y' || c == u'Y' ||
                   c == u'h' || c == u'H') {
            return true;
        }
    }
    return false;
}

std::shared_ptr<const Sheet> XlsxReader::readFirstSheet()
{
    const QString& fileName = m_package.fileName();
    // Gives an empty list when the part has no .rels file. The list is moved out by value, as the
    // parser ends with the call.
    auto relationshipsOf = [&](const QString& part) {
        const QString name = relationshipsPartOf(part);
        RelationshipsParser parser(fileName, name);
        if (m_package.contains(name))
            parser.parse(m_package.read(name, maxPartBytes));
        return std::move(parser.relationships);
    };

    // The usual place, kept when the package relationships are absent or name no main document.
    QString workbookPart = QStringLiteral("xl/workbook.xml");
    const std::vector<Relationship> packageRelationships = relationshipsOf(QString());
    if (const Relationship* main =
            findByType(packageRelationships, QLatin1String("/officeDocument"))) {
        workbookPart = resolveTarget(QString(), main->target);
    }
    // Checked before parsing, since a binary workbook is not XML and would otherwise fail with a
    // less helpful message.
    if (workbookPart.endsWith(QLatin1String(".bin"), Qt::CaseInsensitive)) {
        throw WorkbookError(QStringLiteral("El libro \"%1\" está en el formato binario de Excel "
                                           "(.xlsb), que no se puede leer; guárdelo como .xlsx.")
                                .arg(fileName));
    }
    WorkbookParser workbook(fileName, workbookPart);
    workbook.parse(m_package.read(workbookPart, maxPartBytes));
    const std::vector<Relationship> relationships = relationshipsOf(workbookPart);

    // Worksheets[1] is the first worksheet: chart, dialog and macro sheets are not counted.
    QString sheetPart;
    // The order is that of workbook.xml, not of the .rels file. If the first id leads to a chart
    // sheet or to no kept relationship, sheetPart stays empty and the next id is tried. The
    // visibility of a sheet is not looked at, so a hidden one counts.
    for (const QString& id : workbook.sheetRelationships) {
        for (const Relationship& relationship : relationships) {
            if (relationship.id == id && relationship.type.endsWith(QLatin1String("/worksheet"))) {
                sheetPart = resolveTarget(workbookPart, relationship.target);
                break;
            }
        }
        if (!sheetPart.isEmpty())
            break;
    }
    if (sheetPart.isEmpty()) {
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" no tiene ninguna hoja de cálculo.").arg(fileName));
    }

    // Everything the sheet scanner needs from other parts; it is filled before that scanner is
    // made.
    XlsxSheetScanner::Context context;
    context.fileName = fileName;
    context.partName = sheetPart;
    context.date1904 = workbook.date1904;
    if (const Relationship* styles = findByType(relationships, QLatin1String("/styles"))) {
        const QString part = resolveTarget(workbookPart, styles->target);
        StylesParser parser(fileName, part);
        parser.parse(m_package.read(part, maxPartBytes));
        context.dateStyles = parser.dateStyles();
    }

    GridSheetBuilder builder(fileName);
    if (const Relationship* strings = findByType(relationships, QLatin1String("/sharedStrings"))) {
        const QString part = resolveTarget(workbookPart, strings->target);
        if (m_package.contains(part)) {
            XlsxSharedStringsScanner scanner(builder, fileName, part);
            m_package.stream(part, maxSharedStringsBytes, [&](const char* data, qsizetype size) {
                return scanner.feed(data, size);
            });
            scanner.finish();
            context.sharedStrings = scanner.takeStrings();
        } else {
            // A shared-strings part that is named but absent does not stop the reading here; its
            // name is handed to the sheet scanner instead.
            context.missingSharedStrings = part;
        }
    }

    XlsxSheetScanner scanner(builder, context, RegionalFormat::current());
    m_package.stream(sheetPart, maxSheetBytes,
                     [&](const char* data, qsizetype size) { return scanner.feed(data, size); });
    // Only after the last chunk, and before the builder is finished, as the scanner works on that
    // builder.
    scanner.finish();
    return builder.finish();
}
