#include "XlsxWriter.h"

#include "NativePath.h"
#include "WorkbookError.h"

#include <QDir>
#include <QStringList>
#include <algorithm>
#include <vector>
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
    : m_fileName(fileName), m_temporaryFolder(NativePath::encode(QDir::tempPath())),
      m_firstSheetName(sheetName)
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

void XlsxWriter::setNote(int row, int column, const QString& text)
{
    QByteArray author = QByteArrayLiteral("Trevasol");
    lxw_comment_options options{};
    options.author = author.data();
    // Three columns wide and as tall as the text, wrapped at about 28 characters a line.
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines += std::max<int>(1, int((paragraph.size() + 27) / 28));
    options.width = 200;
    options.height = uint16_t(std::clamp(20 + lines * 15, 60, 600));
    ClassicNumbers classic;
    check(worksheet_write_comment_opt(m_sheet, lxw_row_t(row - 1), lxw_col_t(column - 1),
                                      text.toUtf8().constData(), &options),
          row, column);
}

void XlsxWriter::addList(const CellList& list)
{
    m_lists.push_back(List{m_sheet, list});
}

void XlsxWriter::writeLists()
{
    if (m_lists.empty())
        return;
    // The long lists go to a hidden sheet, a column each. Rows are streamed, so the sheet is
    // written row by row across the lists.
    std::vector<const CellList*> longLists;
    for (const List& list : m_lists) {
        if (!CellListRules::fitsInline(list.spec.values))
            longLists.push_back(&list.spec);
    }
    const QString listSheetName = CellListRules::listSheetName(m_firstSheetName);
    if (!longLists.empty()) {
        lxw_worksheet* listSheet =
            workbook_add_worksheet(m_workbook, listSheetName.toUtf8().constData());
        if (!listSheet) {
            throw WorkbookError(
                QStringLiteral("No se puede agregar la hoja \"%1\" al libro \"%2\".")
                    .arg(listSheetName, m_fileName));
        }
        worksheet_hide(listSheet);
        qsizetype rows = 0;
        for (const CellList* list : longLists)
            rows = std::max(rows, list->values.size());
        for (qsizetype row = 0; row < rows; ++row) {
            for (size_t column = 0; column < longLists.size(); ++column) {
                const QStringList& values = longLists[column]->values;
                if (row < values.size()) {
                    check(worksheet_write_string(listSheet, lxw_row_t(row), lxw_col_t(column),
                                                 values.at(row).toUtf8().constData(), nullptr),
                          int(row + 1), int(column + 1));
                }
            }
        }
        for (size_t column = 0; column < longLists.size(); ++column) {
            char letters[8] = {};
            lxw_col_to_name(letters, lxw_col_t(column), false);
            const QByteArray range = QStringLiteral("='%1'!$%2$1:$%2$%3")
                                         .arg(listSheetName, QString::fromLatin1(letters))
                                         .arg(longLists[column]->values.size())
                                         .toUtf8();
            if (workbook_define_name(m_workbook, longLists[column]->name.toUtf8().constData(),
                                     range.constData()) != LXW_NO_ERROR) {
                throw WorkbookError(
                    QStringLiteral("No se puede nombrar la lista \"%1\" del libro \"%2\".")
                        .arg(longLists[column]->name, m_fileName));
            }
        }
    }

    for (List& list : m_lists) {
        const CellList& spec = list.spec;
        const bool inlined = CellListRules::fitsInline(spec.values);
        std::vector<QByteArray> values;
        std::vector<char*> pointers;
        if (inlined) {
            for (const QString& value : spec.values)
                values.push_back(value.toUtf8());
            for (QByteArray& value : values)
                pointers.push_back(value.data());
            pointers.push_back(nullptr);
        }
        QByteArray formula = '=' + spec.name.toUtf8();
        QByteArray title = spec.errorTitle.left(32).toUtf8();
        QByteArray message = spec.errorMessage.left(255).toUtf8();

        lxw_data_validation validation{};
        validation.validate = inlined ? LXW_VALIDATION_TYPE_LIST : LXW_VALIDATION_TYPE_LIST_FORMULA;
        validation.error_type = spec.allowOthers ? LXW_VALIDATION_ERROR_TYPE_INFORMATION
                                                 : LXW_VALIDATION_ERROR_TYPE_STOP;
        if (inlined)
            validation.value_list = pointers.data();
        else
            validation.value_formula = formula.data();
        if (!title.isEmpty())
            validation.error_title = title.data();
        if (!message.isEmpty())
            validation.error_message = message.data();
        check(worksheet_data_validation_range(
                  list.sheet, lxw_row_t(spec.firstRow - 1), lxw_col_t(spec.column - 1),
                  lxw_row_t(spec.lastRow - 1), lxw_col_t(spec.column - 1), &validation),
              spec.firstRow, spec.column);
    }
}

void XlsxWriter::save()
{
    ClassicNumbers classic;
    writeLists();
    // workbook_close frees the workbook whatever the outcome.
    const lxw_error error = workbook_close(std::exchange(m_workbook, nullptr));
    if (error != LXW_NO_ERROR) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": %2")
                                .arg(m_fileName, reason(error)));
    }
}
