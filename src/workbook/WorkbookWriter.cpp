/*
 * Writes a workbook into a locked temporary file beside the target and renames it over the target
 * once the backend has saved it. The constructor picks the .xls or .xlsx backend from the path's
 * ending; the setters check their arguments and pass the cell on to it. m_backend also tells
 * whether the workbook is still open: save() moves it out, and later writes raise WorkbookError.
 * While m_temporaryPath is set, the destructor has a temporary file to remove.
 */
#include "WorkbookWriter.h"

#include "NativePath.h"
#include "WorkbookError.h"
#include "WorkbookWriterBackend.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Excel's rules for a sheet name.
bool isValidSheetName(const QString& name)
{
    // The length is counted in UTF-16 units, so a character outside the basic plane uses up two of
    // the 31.
    if (name.isEmpty() || name.size() > 31 || name.startsWith(QLatin1Char('\'')) ||
        name.endsWith(QLatin1Char('\''))) {
        return false;
    }
    for (QChar c : name) {
        if (QStringView(u"[]:*?/\\").contains(c))
            return false;
    }
    return true;
}

// Files by the bytes of their names (NativePath), so that a folder or a name that is not UTF-8
// works as any other.
int createNewFile(const QString& path)
{
    // O_EXCL makes a taken name fail with EEXIST, which createTemporaryFile answers with another
    // name. O_CLOEXEC keeps a program started meanwhile from inheriting the descriptor and, with
    // it, the lock.
    return ::open(NativePath::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  0666);
}

void removeFile(const QString& path)
{
    ::unlink(NativePath::encode(path).constData());
}

// Whether name is one of the files written aside for target: "~<name>.<8 hex digits>.tmp".
bool isTemporaryFileOf(const QString& name, const QString& targetName)
{
    // For "a.xls" the prefix is "~a.xls."; the 12 characters after it are the 8 digits and ".tmp".
    const QString prefix = QLatin1Char('~') + targetName + QLatin1Char('.');
    if (!name.startsWith(prefix) || !name.endsWith(QLatin1String(".tmp")) ||
        name.size() != prefix.size() + 12)
        return false;
    const QStringView random = QStringView(name).mid(prefix.size(), 8);
    return std::all_of(random.begin(), random.end(),
                       [](QChar c) { return std::isxdigit(c.unicode()) != 0; });
}

// Removes the files an earlier writer of path left behind when it was killed mid-write: those
// no process holds locked. One that is being written right now stays.
void removeStaleTemporaryFiles(const QFileInfo& target)
{
    const QString folder = target.absolutePath();
    // Cleaning up is optional: a folder that cannot be listed, or a file that cannot be opened, is
    // passed over without an error.
    DIR* listing = ::opendir(NativePath::encode(folder).constData());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing)) {
        const QString name = NativePath::decode(QByteArray(entry->d_name));
        if (!isTemporaryFileOf(name, target.fileName()))
            continue;
        const QString stale = folder + QLatin1Char('/') + name;
        const int fd = ::open(NativePath::encode(stale).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // The system drops a lock when the process holding it dies, so getting it here means that
        // no living writer has the file. LOCK_NB returns at once instead of waiting for a writer
        // at work.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            removeFile(stale);
        ::close(fd);
    }
    ::closedir(listing);
}

// Creates an empty file beside path that no one else uses, open and locked in handle, so the
// workbook can be written aside and only renamed into place once it is complete.
QString createTemporaryFile(const QString& path, int& handle)
{
    const QFileInfo target(path);
    removeStaleTemporaryFiles(target);
    int error = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
        // The random number is padded to eight hex digits, 0x2A becoming "0000002a", because
        // isTemporaryFileOf recognises only names of that length.
        const QString candidate = target.dir().filePath(
            QStringLiteral("~%1.%2.tmp")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        handle = createNewFile(candidate);
        // The lock lasts as long as the handle stays open; it is what removeStaleTemporaryFiles
        // tests in another writer of the same target.
        if (handle >= 0) {
            ::flock(handle, LOCK_EX | LOCK_NB);
            return candidate;
        }
        // Copied at once, since a later call may overwrite errno before the message is built.
        error = errno;
        if (error != EEXIST)
            break; // the folder refuses; another name will not help
    }
    throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": %2")
                            .arg(nativePath(path), QString::fromLocal8Bit(std::strerror(error))));
}

std::filesystem::path filesystemPath(const QString& path)
{
    // Built from the same bytes that open() received, so that rename finds the file even when its
    // name is not UTF-8.
    return std::filesystem::path(NativePath::encode(path).toStdString());
}

void checkSheetName(const QString& name)
{
    if (!isValidSheetName(name)) {
        throw WorkbookError(
            QStringLiteral("\"%1\" no sirve como nombre de hoja de Excel.").arg(name));
    }
}

// A name the workbook accepts for a list, and that no cell reference can be mistaken for.
QString listName(const QString& label, int column)
{
    // The label "A-1" gives "Lista_A_1"; an empty label in column 3 gives "Lista_3". Different
    // labels can end up with the same name, which addList sorts out.
    QString name = QStringLiteral("Lista_");
    for (QChar c : label.isEmpty() ? QString::number(column) : label) {
        const bool plain = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                           (c >= u'0' && c <= u'9') || c == u'_';
        name += plain ? c : QLatin1Char('_');
    }
    // Excel allows 255 characters in a name; stopping at 200 leaves room for the number addList
    // may append.
    return name.left(200);
}

} // namespace

bool CellListRules::fitsInline(const QStringList& values)
{
    // Counts the commas between the values: "Si" and "No" take 1 + 2 + 2 = 5 characters, as in
    // "Si,No".
    qsizetype length = values.size() - 1;
    for (const QString& value : values) {
        // A comma would split the value into two entries, and a quote would clash with those
        // around the inline list.
        if (value.contains(QLatin1Char(',')) || value.contains(QLatin1Char('"')))
            return false;
        length += value.size();
    }
    return length <= maxInlineLength;
}

QString CellListRules::listSheetName(const QString& dataSheetName)
{
    const QString name = QStringLiteral("Listas");
    // Keeps the sheet of lists from taking the name of a data sheet that is itself called
    // "Listas".
    return dataSheetName == name ? name + QLatin1Char('_') : name;
}

// Default for a backend that does not override it, that is, a format with a single sheet.
void WorkbookWriter::Backend::addSheet(const QString& sheetName)
{
    throw WorkbookError(
        QStringLiteral("No se puede agregar la hoja \"%1\": este formato de libro tiene una sola "
                       "hoja; use .xlsx.")
            .arg(sheetName));
}

// The path is made absolute here, so a later change of the current directory cannot move the place
// where save() puts the workbook.
WorkbookWriter::WorkbookWriter(const QString& path, const QString& sheetName)
    : m_path(QFileInfo(path).absoluteFilePath())
{
    const bool xls = path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive);
    const bool xlsx = path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive);
    if (!xls && !xlsx) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": solo se "
                                           "escriben libros .xls y .xlsx.")
                                .arg(nativePath(path)));
    }
    // The ending and the sheet name are checked before the temporary file is created, so a refusal
    // leaves nothing on disk.
    checkSheetName(sheetName);
    m_temporaryPath = createTemporaryFile(m_path, m_temporaryHandle);
    try {
        if (xls)
            m_backend = std::make_unique<XlsWriter>(m_temporaryPath, nativePath(m_path), sheetName);
        else
            m_backend =
                std::make_unique<XlsxWriter>(m_temporaryPath, nativePath(m_path), sheetName);
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the file has to
        // be removed here.
        giveUpTemporaryFile();
        throw;
    }
}

WorkbookWriter::~WorkbookWriter()
{
    if (m_temporaryPath.isEmpty())
        return;
    // Not saved, or saving failed: nothing of this workbook may stay behind.
    m_backend.reset();
    // The backend is destroyed first, so that nothing it does on its way out can come after the
    // file's removal.
    giveUpTemporaryFile();
}

// Rows may repeat but not go back; the order of columns within a row is not checked here.
void WorkbookWriter::checkCell(int row, int column)
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    if (row < m_lastRow || column < 1) {
        throw WorkbookError(QStringLiteral("No se puede escribir la celda [%1,%2] del libro "
                                           "\"%3\": las filas se escriben en orden.")
                                .arg(row)
                                .arg(column)
                                .arg(nativePath(m_path)));
    }
    // Advances even if the cell ends up empty or its value is refused: after an empty text in row
    // 5, row 4 raises an error.
    m_lastRow = row;
}

void WorkbookWriter::setText(int row, int column, const QString& text)
{
    checkCell(row, column);
    // As in Excel, an empty text leaves the cell empty.
    if (!text.isEmpty())
        m_backend->setText(row, column, text);
}

void WorkbookWriter::setNumber(int row, int column, double value)
{
    checkCell(row, column);
    // NaN and the infinities have no representation as a number in a cell.
    if (!std::isfinite(value)) {
        throw WorkbookError(QStringLiteral("La celda [%1,%2] del libro \"%3\" no admite el valor "
                                           "%4.")
                                .arg(row)
                                .arg(column)
                                .arg(nativePath(m_path))
                                .arg(value));
    }
    m_backend->setNumber(row, column, value);
}

// Default for a backend without numbers. The defaults of setBoolean and setDate end here too, with
// the cell's position for the message.
void WorkbookWriter::Backend::setNumber(int row, int column, double)
{
    throw WorkbookError(QStringLiteral("No se puede escribir la celda [%1,%2]: este formato de "
                                       "libro solo lleva texto.")
                            .arg(row)
                            .arg(column));
}

void WorkbookWriter::setBoolean(int row, int column, bool value)
{
    checkCell(row, column);
    m_backend->setBoolean(row, column, value);
}

void WorkbookWriter::setDate(int row, int column, const QDate& date)
{
    checkCell(row, column);
    if (!date.isValid() || date < QDate(1900, 3, 1)) {
        // Before March 1900 the spreadsheet's day numbers are off by its phantom 29 February.
        throw WorkbookError(QStringLiteral("La celda [%1,%2] del libro \"%3\" no admite la fecha "
                                           "%4.")
                                .arg(row)
                                .arg(column)
                                .arg(nativePath(m_path), date.toString(Qt::ISODate)));
    }
    // Days counted from 30 December 1899 match Excel's from 1 March 1900 on: that day gives 61,
    // while 28 February would give 60, Excel's 29 February.
    m_backend->setDate(row, column, double(QDate(1899, 12, 30).daysTo(date)));
}

void WorkbookWriter::Backend::setBoolean(int row, int column, bool)
{
    // The qualified call skips virtual dispatch: a backend that overrides setNumber but not
    // setBoolean raises the error instead of writing a 0.
    Backend::setNumber(row, column, 0);
}

void WorkbookWriter::Backend::setDate(int row, int column, double)
{
    Backend::setNumber(row, column, 0);
}

void WorkbookWriter::addSheet(const QString& sheetName)
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    checkSheetName(sheetName);
    m_backend->addSheet(sheetName);
    // The new sheet starts its own row order, and only once the backend has accepted it.
    m_lastRow = 1;
}

// Does not go through checkCell, so a note may belong to a row already passed and leaves the row
// order untouched.
void WorkbookWriter::setNote(int row, int column, const QString& text)
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    if (row < 1 || column < 1) {
        throw WorkbookError(
            QStringLiteral("No se puede poner una nota en la celda [%1,%2].").arg(row).arg(column));
    }
    if (!text.isEmpty())
        m_backend->setNote(row, column, text);
}

void WorkbookWriter::addList(const CellList& list)
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    if (list.column < 1 || list.firstRow < 1 || list.lastRow < list.firstRow) {
        throw WorkbookError(QStringLiteral("No se puede poner una lista en la columna %1, filas "
                                           "%2 a %3.")
                                .arg(list.column)
                                .arg(list.firstRow)
                                .arg(list.lastRow));
    }
    CellList clean = list;
    clean.values.clear();
    QSet<QString> seen;
    // Drops blank values and exact repeats, keeping the order of first appearance; "A" and "a"
    // count as different.
    for (const QString& value : list.values) {
        if (!value.trimmed().isEmpty() && !seen.contains(value)) {
            seen.insert(value);
            clean.values.append(value);
        }
    }
    // Nothing to choose from means no list, and no name is used up.
    if (clean.values.isEmpty())
        return;
    clean.name = listName(list.name, list.column);
    // Excel ignores case in names, so the comparison does too. Labels "A-1" and "A 1" both give
    // "Lista_A_1"; the second becomes "Lista_A_1_2".
    for (int n = 2; m_listNames.contains(clean.name, Qt::CaseInsensitive); ++n)
        clean.name = listName(list.name, list.column) + QStringLiteral("_%1").arg(n);
    m_listNames.append(clean.name);
    m_backend->addList(clean);
}

void WorkbookWriter::save()
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    // Moved out before saving, so the writer is closed even if the backend throws; m_temporaryPath
    // is then still set and the destructor removes the file.
    std::unique_ptr<Backend> backend = std::move(m_backend);
    backend->save();
    // The backend must be finished with the file before it takes its final name.
    backend.reset();

    // rename() replaces an older file in one step, on Windows as well.
    std::error_code error;
    // Both names are in the same folder, so this is a plain rename and not a move between file
    // systems.
    std::filesystem::rename(filesystemPath(m_temporaryPath), filesystemPath(m_path), error);
    if (error) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": %2")
                                .arg(nativePath(m_path), QString::fromStdString(error.message())));
    }
    // Tells the destructor that there is nothing left to remove. The handle is closed only after
    // the rename, so the lock covers the file for as long as it has its temporary name.
    m_temporaryPath.clear();
    ::close(std::exchange(m_temporaryHandle, -1));
}

// Shared by the destructor and the constructor's error path. The file is unlinked while still
// locked, and the handle is set to -1 so that it cannot be closed twice.
void WorkbookWriter::giveUpTemporaryFile()
{
    removeFile(m_temporaryPath);
    if (m_temporaryHandle >= 0)
        ::close(std::exchange(m_temporaryHandle, -1));
}
