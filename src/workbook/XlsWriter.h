#pragma once

#include "WorkbookWriterBackend.h"

#include <QHash>
#include <QString>
#include <gsf/gsf-fwd.h>
#include <vector>

class BiffRecordWriter;

// Writes a BIFF8 workbook (Excel 97-2003 .xls) of one sheet of text and number cells, with notes
// and drop-down lists, into an OLE2 compound file. The shared-string table precedes the sheet in
// the file, so cells are kept until save(): each distinct text once, each number, and eight bytes
// per cell. Lists too long to sit in their validation go to a second, hidden sheet, each under a
// workbook name.
class XlsWriter final : public WorkbookWriter::Backend
{
public:
    static constexpr int maxRows = 65'536;
    static constexpr int maxColumns = 256;
    static constexpr int maxTextLength = 32'767;
    // Shape ids of one drawing: its group and its notes.
    static constexpr int maxNotes = 1023;

    // Writes to path; messages name the workbook as fileName.
    XlsWriter(QString path, QString fileName, QString sheetName);

    void setText(int row, int column, const QString& text) override;
    void setNumber(int row, int column, double value) override;
    void setNote(int row, int column, const QString& text) override;
    void addList(const CellList& list) override;
    void save() override;

private:
    static constexpr quint32 numberFlag = 0x8000'0000;

    struct Cell
    {
        quint16 row;    // from 0
        quint16 column; // from 0
        quint32 value;  // index into m_texts, or with numberFlag into m_numbers
    };

    struct Note
    {
        quint16 row;    // from 0
        quint16 column; // from 0
        QString text;
    };

    struct List
    {
        CellList spec;
        int sheetColumn = -1; // column (from 0) of the list sheet that holds it; -1 inline
        int nameIndex = 0;    // its NAME record, from 1; 0 inline
    };

    void checkPlace(int row, int column) const;
    quint32 textIndex(const QString& text);
    void placeLongLists();
    bool hasListSheet() const { return !m_listCells.empty(); }

    void writeGlobals(BiffRecordWriter& out, qint64& listSheetOffsetAt) const;
    void writeNames(BiffRecordWriter& out) const;
    void writeDrawingGroup(BiffRecordWriter& out) const;
    void writeSharedStrings(BiffRecordWriter& out) const;
    void writeSheet(BiffRecordWriter& out, GsfOutput* stream) const;
    void writeListSheet(BiffRecordWriter& out) const;
    void writeCells(BiffRecordWriter& out, const std::vector<Cell>& cells, GsfOutput* stream) const;
    void writeRowBlock(BiffRecordWriter& out, const std::vector<Cell>& cells, size_t first,
                       size_t end) const;
    void writeNotes(BiffRecordWriter& out) const;
    void writeValidations(BiffRecordWriter& out) const;

    QString m_path;
    QString m_fileName;
    QString m_sheetName;
    std::vector<Cell> m_cells;
    std::vector<QString> m_texts;
    std::vector<double> m_numbers;
    quint32 m_textCells = 0; // cells that refer to a shared string
    QHash<QString, quint32> m_textIndex;
    std::vector<Note> m_notes;
    std::vector<List> m_lists;
    std::vector<Cell> m_listCells; // of the hidden list sheet, made by save()
};
