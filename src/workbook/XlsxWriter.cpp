#include "XlsxWriter.h"

#include "NativePath.h"
#include "WorkbookError.h"

#include <QDir>
#include <xlsxwriter.h>

#ifndef Q_OS_WIN
#include <clocale>
#include <locale.h>
#endif

namespace {

QString reason(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// libxlsxwriter prints numbers with the C library, which follows the process locale: under a
// locale with a decimal comma (Qt sets the user's at start-up) "12,5" would land in the XML and
// the workbook would not open. Each call that may write a row runs under the "C" numeric rules,
// for this thread only. Windows builds keep the C library's default "C" locale.
class ClassicNumbers
{
public:
#ifndef Q_OS_WIN
    ClassicNumbers() : m_previous(uselocale(classic())) {}
    ~ClassicNumbers()
    {
        uselocale(m_previous);
    }

private:
    static locale_t classic()
    {
        static const locale_t locale = newlocale(LC_NUMERIC_MASK, "C", locale_t(nullptr));
        return locale;
    }
    locale_t m_previous;
#endif
};

} // namespace

XlsxWriter::XlsxWriter(const QString& path, const QString& fileName, const QString& sheetName)
    : m_fileName(fileName), m_temporaryFolder(NativePath::encode(QDir::tempPath()))
{
    // The system's temporary folder rather than the C library's default, which on Windows
    // can be a folder the user may not write to.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_temporaryFolder.data();
    m_workbook = workbook_new_opt(NativePath::encode(path).constData(), &options);
    if (m_workbook) {
        m_sheet = workbook_add_worksheet(m_workbook, sheetName.toUtf8().constData());
        // Excel's built-in short date, shown in the reader's own regional format.
        m_dateFormat = workbook_add_format(m_workbook);
        if (m_dateFormat)
            format_set_num_format_index(m_dateFormat, 14);
    }
    if (!m_sheet || !m_dateFormat) {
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

void XlsxWriter::check(int error, int row, int column) const
{
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(QStringLiteral("No se puede escribir la celda [%1,%2] del libro "
                                           "\"%3\": %4")
                                .arg(row)
                                .arg(column)
                                .arg(m_fileName, reason(lxw_error(error))));
    }
}

void XlsxWriter::setText(int row, int column, const QString& text)
{
    // Starting a row writes out the one before it, numbers included.
    ClassicNumbers classic;
    check(worksheet_write_string(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                 text.toUtf8().constData(), nullptr),
          row, column);
}

void XlsxWriter::setNumber(int row, int column, double value)
{
    ClassicNumbers classic;
    check(
        worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value, nullptr),
        row, column);
}

void XlsxWriter::setBoolean(int row, int column, bool value)
{
    ClassicNumbers classic;
    check(worksheet_write_boolean(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), value ? 1 : 0,
                                  nullptr),
          row, column);
}

void XlsxWriter::setDate(int row, int column, double serial)
{
    ClassicNumbers classic;
    check(worksheet_write_number(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1), serial,
                                 m_dateFormat),
          row, column);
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
    ClassicNumbers classic;
    // workbook_close frees the workbook whatever the outcome.
    const lxw_error error = workbook_close(std::exchange(m_workbook, nullptr));
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": %2")
                                .arg(m_fileName, reason(error)));
    }
}
