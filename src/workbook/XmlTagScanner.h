#pragma once

#include <QString>
#include <QStringDecoder>
#include <optional>
#include <string>
#include <string_view>

// The tokenizer under the hand-written readers of the big OOXML parts (worksheet, shared
// strings). It reports start and end tags by local name (prefixes dropped) and collects
// character data, entities decoded and line ends normalised, into whatever string the
// subclass points m_capture at; text outside a capture is skipped unread. Comments,
// processing instructions and CDATA are understood; a document type declaration is refused.
//
// A part may come in UTF-16 (told by its byte-order mark or by its first characters, as XML
// allows); it is turned into UTF-8 on the way in. Input arrives in pieces of any size; a tag or
// entity cut between two pieces is kept until the next piece completes it. Raises WorkbookError for
// malformed or oversized content.
class XmlTagScanner
{
public:
    static constexpr qsizetype maxMarkupBytes = 16 * 1024 * 1024;

    XmlTagScanner(QString fileName, QString partName);
    virtual ~XmlTagScanner();

    // Returns false once the subclass has all it needs (stop()) and the rest can be skipped.
    bool feed(const char* data, qsizetype size);
    // The part ended: raises WorkbookError if it was cut short.
    void finish();

protected:
    // A start tag whose attributes run from attributes to tagEnd (the '>'). Returns where
    // scanning goes on: tagEnd + 1, or further when the handler read ahead (up to end).
    virtual const char* startTag(std::string_view name, const char* attributes, const char* tagEnd,
                                 bool selfClosing, const char* end) = 0;
    virtual void endTag(std::string_view name) = 0;
    // Called by finish() when the part ended without stop(): raise if that is wrong.
    virtual void ended() = 0;

    void stop() { m_done = true; }
    const QString& fileName() const { return m_fileName; }
    [[noreturn]] void fail(const QString& detail) const;
    // Appends text with entities decoded (for a handler reading ahead); false when it holds an
    // entity that is not one of XML's.
    bool appendDecoded(std::string& out, std::string_view text) const;

    std::string* m_capture = nullptr;

private:
    bool feedUtf8(const char* data, qsizetype size);
    bool feedEncoded(const char* data, qsizetype size);
    void detectEncoding(const char* head, qsizetype size);

    const char* scan(const char* p, const char* end, bool atEnd);
    const char* markup(const char* p, const char* end);
    const char* appendText(const char* p, const char* end, bool atEnd);
    void appendRaw(std::string_view raw);
    void checkCaptureSize() const;

    QString m_fileName;
    QString m_partName;
    std::string m_pending;
    bool m_done = false;
    bool m_encodingKnown = false;
    std::string m_head; // the first bytes, until there are enough to tell the encoding
    std::optional<QStringDecoder> m_utf16;
};
