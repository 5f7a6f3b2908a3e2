#pragma once

#include "GridSheet.h"
#include "XmlTagScanner.h"

#include <QString>
#include <string>
#include <vector>

// Reads the shared-strings part of an .xlsx into the sheet's text pool, one stored text per
// item: a rich string is its runs' texts joined, phonetic runs (rPh) left out. Like the
// worksheet, this part can hold hundreds of thousands of items, so it gets the hand-written
// scanner too. Raises WorkbookError.
class XlsxSharedStringsScanner : public XmlTagScanner
{
public:
    XlsxSharedStringsScanner(GridSheetBuilder& builder, const QString& fileName,
                             const QString& partName);

    std::vector<GridSheetBuilder::StoredText> takeStrings() { return std::move(m_strings); }

protected:
    const char* startTag(std::string_view name, const char* attributes, const char* tagEnd,
                         bool selfClosing, const char* end) override;
    void endTag(std::string_view name) override;
    void ended() override;

private:
    const char* readPlainItem(const char* p, const char* end);
    void storeItem();

    GridSheetBuilder& m_builder;
    std::vector<GridSheetBuilder::StoredText> m_strings;
    std::string m_item;
    QString m_text;
    bool m_inItem = false;
    bool m_inPhonetic = false;
};
