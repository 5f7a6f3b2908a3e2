#pragma once

#include "CellFormatter.h"
#include "GridSheet.h"

#include <QString>
#include <string>
#include <vector>

// Walks the XML of one worksheet part and hands its cells to a GridSheetBuilder. Written for
// this one vocabulary (sheetData, row, c, v, f, is, t, rPh) rather than as a general XML
// parser: a worksheet is nearly all cells, and a general parser spends most of its time on
// what this reader throws away. Markup outside sheetData is skipped unread.
//
// Input arrives in pieces of any size; a tag or entity cut between two pieces is kept until
// the next one completes it. Raises WorkbookError for malformed or oversized content.
class XlsxSheetScanner
{
public:
    static constexpr qsizetype maxMarkupBytes = 16 * 1024 * 1024;
    static constexpr qsizetype maxCellTextBytes = 64 * 1024 * 1024;

    struct Context
    {
        QString fileName;
        QString partName;
        // Per cell format (the s attribute): true when it shows a date.
        std::vector<bool> dateStyles;
        std::vector<GridSheetBuilder::StoredText> sharedStrings;
        bool date1904 = false;
    };

    XlsxSheetScanner(GridSheetBuilder& builder, const Context& context,
                     const RegionalFormat& format);

    // Returns false once the cells are over and the rest of the part is not needed.
    bool feed(const char* data, qsizetype size);
    // The part ended: raises WorkbookError if it was cut short.
    void finish();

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

    const char* scan(const char* p, const char* end, bool atEnd);
    const char* markup(const char* p, const char* end);
    void startTag(std::string_view name, const char* attributes, const char* tagEnd,
                  bool selfClosing);
    void endTag(std::string_view name);
    void appendText(const char* p, const char* end, bool atEnd, const char** stoppedAt);
    void appendRaw(std::string_view raw);
    void startCell(const char* attributes, const char* tagEnd);
    void commitCell();
    void commitNumber();
    [[noreturn]] void fail(const QString& detail) const;
    QString cellName() const;

    GridSheetBuilder& m_builder;
    const Context& m_context;
    CellFormatter m_formatter;

    std::string m_pending;
    bool m_inSheetData = false;
    bool m_done = false;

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
    std::string* m_capture = nullptr;
    std::string m_value;
    std::string m_inline;
    QString m_text;
};
