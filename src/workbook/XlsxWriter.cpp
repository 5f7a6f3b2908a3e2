#include "XlsxWriter.h"

#include "WorkbookError.h"

#include <QDir>
#include <QFile>
#include <xlsxwriter.h>

namespace {

QString reason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path, const QString& fileName, const QString& sheetName)
    : m_fileName(fileName), m_temporaryFolder(QFile::encodeName(QDir::tempPath()))
{
    // The system's temporary folder rather than the C library's default, which on Windows
    // can be a folder the user may not write to.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_temporaryFolder.data();
    m_workbook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (m_workbook)
        m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!m_sheet) {
        if (m_workbook)
            lxw_workbook_free(m_workbook);
        throw WorkbookError(QStringLiteral("No se puede crear el libro \"%1\" con la hoja \"%2\".")
                                .arg(fileName, sheetName));
    }
}

XlsxWriter::~XlsxWriter()
{
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

void XlsxWriter::setText(int row, int column, const QString& text)
{
    const lxw_error error = worksheet_write_string(
        m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), text.toUtf8().constData(), nullptr);
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(QStringLiteral("No se puede escribir la celda [%1,%2] del libro "
                                           "\"%3\": %4")
                                .arg(row)
                                .arg(column)
                                .arg(m_fileName, reason(error)));
    }
}

void XlsxWriter::addSheet(const QString& sheetName)
{
    // Each sheet streams to its own temporary file, so the earlier one needs no closing.
    lxw_worksheet* sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
    if (!sheet) {
        throw WorkbookError(QStringLiteral("No se puede agregar la hoja \"%1\" al libro \"%2\".")
                                .arg(sheetName, m_fileName));
    }
    m_sheet = sheet;
}

void XlsxWriter::save()
{
    // workbook_close frees the workbook whatever the outcome.
    const lxw_error error = workbook_close(std::exchange(m_workbook, nullptr));
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": %2")
                                .arg(m_fileName, reason(error)));
    }
}
