#pragma once

#include "CellFormatter.h"
#include "GridSheet.h"
#include "XmlTagScanner.h"

#include <QString>
#include <string>
#include <vector>

// Reads the XML of one worksheet part into a GridSheetBuilder. Written for this one
// vocabulary (sheetData, row, c, v, f, is, t, rPh) rather than as a general XML parser: a
// worksheet is nearly all cells, and a general parser spends most of its time on what this
// reader throws away. Markup outside sheetData is skipped unread. Raises WorkbookError.
class XlsxSheetScanner : public XmlTagScanner
{
public:
    struct Context
    {
        QString fileName;
        QString partName;
        // Per cell format (the s attribute): true when it shows a date.
        std::vector<bool> dateStyles;
        std::vector<GridSheetBuilder::StoredText> sharedStrings;
        // The shared-strings part the workbook names but the package lacks: only a cell that
        // needs a shared string makes that an error.
        QString missingSharedStrings;
        bool date1904 = false;
    };

    XlsxSheetScanner(GridSheetBuilder& builder, const Context& context,
                     const RegionalFormat& format);

protected:
    const char* startTag(std::string_view name, const char* attributes, const char* tagEnd,
                         bool selfClosing, const char* end) override;
    void endTag(std::string_view name) override;
    void ended() override;

private:
    enum class CellType
    {
        Number,
        Shared,
        Boolean,
        Error,
        String,
        Inline,
        Date
    };

    // A number's text as stored once in the pool, for the values a sheet repeats.
    struct RecentNumber
    {
        char raw[16];
        quint8 size = 0;
        GridSheetBuilder::StoredText text;
    };

    const char* readPlainValue(const char* p, const char* end);
    const char* readPlainInline(const char* p, const char* end);
    void startCell(const char* attributes, const char* tagEnd);
    void commitCell();
    void commitNumber();
    QString cellName() const;

    GridSheetBuilder& m_builder;
    const Context& m_context;
    CellFormatter m_formatter;
    std::vector<RecentNumber> m_recentNumbers;

    bool m_inSheetData = false;
    int m_row = 0;
    int m_nextColumn = 1;

    // The cell being read.
    int m_cellRow = 0;
    int m_cellColumn = 0;
    int m_cellStyle = 0;
    CellType m_cellType = CellType::Number;
    bool m_inCell = false;
    bool m_hasValue = false;
    bool m_hasInline = false;
    bool m_hasFormula = false;
    bool m_inInline = false;
    bool m_inPhonetic = false;
    std::string m_value;
    std::string m_inline;
    QString m_text;
};
