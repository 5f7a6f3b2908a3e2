#pragma once

#include "WorkbookError.h"

#include <QByteArray>
#include <QString>
#include <exception>
#include <string_view>

typedef struct XML_ParserStruct* XML_Parser;

// A SAX pass with expat over one part of a package. A document type declaration, nesting deeper
// than maxDepth or malformed XML raise WorkbookError naming the part; so does any exception of a
// handler, which is carried out of expat and rethrown.
class XmlSaxParser
{
public:
    static constexpr int maxDepth = 256;

    // Split: names arrive as namespace URI and local name. Qualified: expat leaves names as
    // written ("table:table-cell", ns empty), which parses a verbose document several times
    // faster; the subclass then resolves prefixes itself.
    enum class Names
    {
        Split,
        Qualified
    };

    XmlSaxParser(QString fileName, QString partName, Names names = Names::Split);
    virtual ~XmlSaxParser();

    XmlSaxParser(const XmlSaxParser&) = delete;
    XmlSaxParser& operator=(const XmlSaxParser&) = delete;

    // Feeds the next piece of the part; returns false once a handler called stop().
    bool feed(const char* data, qsizetype size);
    // The part ended: raises WorkbookError if it was cut short (unless stopped).
    void finish();
    void parse(const QByteArray& document);

protected:
    struct Name
    {
        std::string_view ns;
        std::string_view local;
        bool is(std::string_view nsSuffix, std::string_view localName) const
        {
            return local == localName && ns.ends_with(nsSuffix);
        }
    };
    // Attributes as expat gives them: name, value, name, value, ..., null.
    using Attributes = const char**;

    virtual void startElement(const Name& name, Attributes attributes) = 0;
    virtual void endElement(const Name& name) { (void)name; }
    virtual void characters(std::string_view text) { (void)text; }

    // The value of the attribute with this local name (and namespace ending so), or null.
    const char* attribute(Attributes attributes, std::string_view nsSuffix,
                          std::string_view localName) const;
    void stop();
    // The error for malformed content of this part.
    [[nodiscard]] WorkbookError damaged(const QString& detail) const;
    const QString& partName() const { return m_partName; }
    int depth() const { return m_depth; }

private:
    Name split(const char* name) const;
    static void onStart(void* self, const char* name, const char** attributes);
    static void onEnd(void* self, const char* name);
    static void onCharacters(void* self, const char* text, int length);
    static void onDoctype(void* self, const char* name, const char* sysid, const char* pubid,
                          int hasInternalSubset);
    void abort(std::exception_ptr error);
    void check(int status);

    QString m_fileName;
    QString m_partName;
    Names m_names;
    XML_Parser m_parser = nullptr;
    std::exception_ptr m_error;
    int m_depth = 0;
    bool m_stopped = false;
};
