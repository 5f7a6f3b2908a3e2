#pragma once

#include "WorkbookWriterBackend.h"

#include <QHash>
#include <QString>
#include <gsf/gsf-fwd.h>
#include <vector>

class BiffRecordWriter;

// Writes a BIFF8 workbook (Excel 97-2003 .xls) of one sheet of text cells into an OLE2
// compound file. The shared-string table precedes the sheet in the file, so cells are kept
// until save(): each distinct text once, and eight bytes per cell.
class XlsWriter final : public WorkbookWriter::Backend
{
public:
    static constexpr int maxRows = 65'536;
    static constexpr int maxColumns = 256;
    static constexpr int maxTextLength = 32'767;

    // Writes to path; messages name the workbook as fileName.
    XlsWriter(QString path, QString fileName, QString sheetName);

    void setText(int row, int column, const QString& text) override;
    void save() override;

private:
    struct Cell
    {
        quint16 row;    // from 0
        quint16 column; // from 0
        quint32 text;   // index into m_texts
    };

    void writeGlobals(BiffRecordWriter& out) const;
    void writeSharedStrings(BiffRecordWriter& out) const;
    void writeSheet(BiffRecordWriter& out, GsfOutput* stream) const;
    void writeRowBlock(BiffRecordWriter& out, size_t first, size_t end) const;

    QString m_path;
    QString m_fileName;
    QString m_sheetName;
    std::vector<Cell> m_cells;
    std::vector<QString> m_texts;
    QHash<QString, quint32> m_textIndex;
};
