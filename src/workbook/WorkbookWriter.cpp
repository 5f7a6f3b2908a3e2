#include "WorkbookWriter.h"

#include "WorkbookError.h"
#include "WorkbookWriterBackend.h"
#include "XlsWriter.h"
#include "XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Excel's rules for a sheet name.
bool isValidSheetName(const QString& name)
{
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

// Creates an empty file beside path that no one else uses, so the workbook can be written
// aside and only renamed into place once it is complete.
QString createTemporaryFile(const QString& path)
{
    const QFileInfo target(path);
    QString error;
    for (int attempt = 0; attempt < 10; ++attempt) {
        const QString candidate = target.dir().filePath(
            QStringLiteral("~%1.%2.tmp")
                .arg(target.fileName())
                .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        QFile file(candidate);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return candidate;
        error = file.errorString();
        if (!file.exists())
            break; // the folder refuses; another name will not help
    }
    throw WorkbookError(
        QStringLiteral("No se puede escribir el libro \"%1\": %2").arg(nativePath(path), error));
}

std::filesystem::path filesystemPath(const QString& path)
{
    return std::filesystem::path(path.toStdU16String());
}

void checkSheetName(const QString& name)
{
    if (!isValidSheetName(name)) {
        throw WorkbookError(
            QStringLiteral("\"%1\" no sirve como nombre de hoja de Excel.").arg(name));
    }
}

} // namespace

void WorkbookWriter::Backend::addSheet(const QString& sheetName)
{
    throw WorkbookError(
        QStringLiteral("No se puede agregar la hoja \"%1\": este formato de libro tiene una sola "
                       "hoja; use .xlsx.")
            .arg(sheetName));
}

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
    checkSheetName(sheetName);
    m_temporaryPath = createTemporaryFile(m_path);
    try {
        if (xls)
            m_backend = std::make_unique<XlsWriter>(m_temporaryPath, nativePath(m_path), sheetName);
        else
            m_backend =
                std::make_unique<XlsxWriter>(m_temporaryPath, nativePath(m_path), sheetName);
    } catch (...) {
        QFile::remove(m_temporaryPath);
        throw;
    }
}

WorkbookWriter::~WorkbookWriter()
{
    if (m_temporaryPath.isEmpty())
        return;
    // Not saved, or saving failed: nothing of this workbook may stay behind.
    m_backend.reset();
    QFile::remove(m_temporaryPath);
}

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

void WorkbookWriter::Backend::setNumber(int row, int column, double)
{
    throw WorkbookError(QStringLiteral("No se puede escribir la celda [%1,%2]: este formato de "
                                       "libro solo lleva texto.")
                            .arg(row)
                            .arg(column));
}

void WorkbookWriter::addSheet(const QString& sheetName)
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    checkSheetName(sheetName);
    m_backend->addSheet(sheetName);
    m_lastRow = 1;
}

void WorkbookWriter::save()
{
    if (!m_backend)
        throw WorkbookError(
            QStringLiteral("El libro \"%1\" ya se guardó.").arg(nativePath(m_path)));
    std::unique_ptr<Backend> backend = std::move(m_backend);
    backend->save();
    backend.reset();

    // rename() replaces an older file in one step, on Windows as well.
    std::error_code error;
    std::filesystem::rename(filesystemPath(m_temporaryPath), filesystemPath(m_path), error);
    if (error) {
        throw WorkbookError(QStringLiteral("No se puede escribir el libro \"%1\": %2")
                                .arg(nativePath(m_path), QString::fromStdString(error.message())));
    }
    m_temporaryPath.clear();
}
