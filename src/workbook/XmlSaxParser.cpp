/*
 * Turns expat's C callbacks into virtual handlers: feed() or parse() pushes bytes in, expat calls
 * the static callbacks, and these split the names and call the subclass. An exception must not
 * cross expat's C frames, so it is kept in m_error, the parser is stopped, and check() rethrows it
 * once XML_Parse has returned. m_stopped marks a wanted early end, which check() does not take for
 * an error. Callers of feed() call finish() last, since that final call is what lets expat notice
 * a document cut short.
 */
#include "XmlSaxParser.h"

#include "WorkbookError.h"

#include <cstring>
#include <expat.h>

namespace {
// XML 1.0 allows this character nowhere in a document, so it cannot occur inside a namespace URI
// or a name.
constexpr char separator = '\x01';
}

XmlSaxParser::XmlSaxParser(QString fileName, QString partName, Names names)
    : m_fileName(std::move(fileName)), m_partName(std::move(partName)), m_names(names),
      m_parser(names == Names::Split ? XML_ParserCreateNS(nullptr, separator)
                                     : XML_ParserCreate(nullptr))
{
    if (!m_parser)
        throw std::bad_alloc();
    // Expat hands this raw pointer to the callbacks, so the object has to stay at its address
    // while parsing.
    XML_SetUserData(m_parser, this);
    XML_SetElementHandler(m_parser, &XmlSaxParser::onStart, &XmlSaxParser::onEnd);
    XML_SetCharacterDataHandler(m_parser, &XmlSaxParser::onCharacters);
    XML_SetStartDoctypeDeclHandler(m_parser, &XmlSaxParser::onDoctype);
}

XmlSaxParser::~XmlSaxParser()
{
    XML_ParserFree(m_parser);
}

bool XmlSaxParser::feed(const char* data, qsizetype size)
{
    if (m_stopped)
        return false;
    check(XML_Parse(m_parser, data, int(size), XML_FALSE));
    return !m_stopped;
}

void XmlSaxParser::finish()
{
    if (!m_stopped)
        check(XML_Parse(m_parser, nullptr, 0, XML_TRUE));
}

void XmlSaxParser::parse(const QByteArray& document)
{
    // Fed in slices, as XML_Parse takes an int length.
    constexpr qsizetype slice = 1 << 24;
    for (qsizetype at = 0; at < document.size(); at += slice) {
        if (!feed(document.constData() + at, std::min(slice, document.size() - at)))
            return;
    }
    finish();
}

void XmlSaxParser::check(int status)
{
    // Comes first: after abort() expat reports an error status too, and its generic message would
    // hide the handler's own exception.
    if (m_error)
        std::rethrow_exception(std::exchange(m_error, nullptr));
    if (status == XML_STATUS_ERROR && !m_stopped) {
        throw damaged(QStringLiteral("línea %1: %2")
                          .arg(XML_GetCurrentLineNumber(m_parser))
                          .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(m_parser)))));
    }
}

void XmlSaxParser::stop()
{
    if (!m_stopped) {
        m_stopped = true;
        XML_StopParser(m_parser, XML_FALSE);
    }
}

void XmlSaxParser::abort(std::exception_ptr error)
{
    if (!m_error)
        m_error = std::move(error);
    XML_StopParser(m_parser, XML_FALSE);
}

// In Qualified mode ns is empty, so a match needs an empty nsSuffix and the name as written,
// prefix included. In Split mode an empty suffix matches any namespace.
const char* XmlSaxParser::attribute(Attributes attributes, std::string_view nsSuffix,
                                    std::string_view localName) const
{
    for (; *attributes; attributes += 2) {
        if (split(attributes[0]).is(nsSuffix, localName))
            return attributes[1];
    }
    return nullptr;
}

XmlSaxParser::Name XmlSaxParser::split(const char* name) const
{
    const std::string_view full(name);
    if (m_names == Names::Qualified)
        return {{}, full};
    const size_t at = full.rfind(separator);
    if (at == std::string_view::npos)
        return {{}, full};
    return {full.substr(0, at), full.substr(at + 1)};
}

void XmlSaxParser::onStart(void* self, const char* name, const char** attributes)
{
    auto* parser = static_cast<XmlSaxParser*>(self);
    // Expat may still deliver a few callbacks after XML_StopParser, so the element and text
    // callbacks test both flags first.
    if (parser->m_error || parser->m_stopped)
        return;
    // Expat keeps every open element, so a file nested without end could exhaust memory.
    if (++parser->m_depth > maxDepth) {
        parser->abort(
            std::make_exception_ptr(parser->damaged(QStringLiteral("anidamiento excesivo"))));
        return;
    }
    try {
        parser->startElement(parser->split(name), attributes);
    } catch (...) {
        parser->abort(std::current_exception());
    }
}

void XmlSaxParser::onEnd(void* self, const char* name)
{
    auto* parser = static_cast<XmlSaxParser*>(self);
    if (parser->m_error || parser->m_stopped)
        return;
    try {
        parser->endElement(parser->split(name));
    } catch (...) {
        parser->abort(std::current_exception());
    }
    // Lowered after endElement, so depth() gives the same number at the start and the end of an
    // element: 1 for the root.
    --parser->m_depth;
}

void XmlSaxParser::onCharacters(void* self, const char* text, int length)
{
    auto* parser = static_cast<XmlSaxParser*>(self);
    if (parser->m_error || parser->m_stopped)
        return;
    // Expat may cut one run of text into several calls, so a subclass has to join the pieces.
    try {
        parser->characters(std::string_view(text, size_t(length)));
    } catch (...) {
        parser->abort(std::current_exception());
    }
}

void XmlSaxParser::onDoctype(void* self, const char*, const char*, const char*, int)
{
    // Package parts never declare a document type; refusing one rules out entity expansion.
    auto* parser = static_cast<XmlSaxParser*>(self);
    parser->abort(std::make_exception_ptr(parser->damaged(QStringLiteral("declaración DOCTYPE"))));
}

WorkbookError XmlSaxParser::damaged(const QString& detail) const
{
    return WorkbookError(
        QStringLiteral("El archivo \"%1\" está dañado o no es un libro válido (%2: %3).")
            .arg(m_fileName, m_partName, detail));
}
