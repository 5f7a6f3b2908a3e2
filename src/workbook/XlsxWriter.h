#pragma once

#include "WorkbookWriterBackend.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// Writes an OOXML workbook (.xlsx) of sheets of text, number, boolean and date cells through
// libxlsxwriter in its constant-memory mode: each row goes to a temporary file as soon as the next
// one starts, so a large export never sits in memory. Notes and drop-down lists are kept by the
// library until the workbook is closed; lists too long to sit in their validation go to a hidden
// sheet, each under a workbook name.
class XlsxWriter final : public WorkbookWriter::Backend
{
public:
    // Writes to path; messages name the workbook as fileName.
    XlsxWriter(const QString& path, const QString& fileName, const QString& sheetName);
    ~XlsxWriter() override;

    void setText(int row, int column, const QString& text) override;
    void setNumber(int row, int column, double value) override;
    void setBoolean(int row, int column, bool value) override;
    void setDate(int row, int column, double serial) override;
    void addSheet(const QString& sheetName) override;
    void setNote(int row, int column, const QString& text) override;
    void addList(const CellList& list) override;
    void save() override;

private:
    struct List
    {
        lxw_worksheet* sheet;
        CellList spec;
    };

    void check(int error, int row, int column) const;
    void writeLists();

    QString m_fileName;
    QByteArray m_temporaryFolder; // libxlsxwriter keeps the pointer
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr; // owned by the workbook
    QString m_firstSheetName;
    std::vector<List> m_lists;
};
