#include "NativePath.h"
#include "OdsReader.h"
#include "RegionalFormat.h"
#include "Sheet.h"
#include "WorkbookError.h"
#include "XlsReader.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <mutex>
#include <new>
#include <stdexcept>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

enum class Container
{
    Zip,
    Xls, // an OLE2 file, or the bare BIFF stream of Excel 2.x to 4.0
    Other
};

Container containerOf(const QString& path, const QString& fileName)
{
#ifdef Q_OS_WIN
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw WorkbookError(QStringLiteral("No se pudo abrir el archivo \"%1\".").arg(fileName));
#else
    QFile file;
    const int fd = ::open(NativePath::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        throw WorkbookError(QStringLiteral("No se pudo abrir el archivo \"%1\".").arg(fileName));
    }
#endif
    const QByteArray head = file.read(8);
    if (head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06"))
        return Container::Zip;
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return Container::Xls;
    // Excel 2.x to 4.0 wrote the BIFF records bare: a BOF record first.
    if (head.size() >= 4 && head.at(0) == '\x09' &&
        (head.at(1) == '\x00' || head.at(1) == '\x02' || head.at(1) == '\x04' ||
         head.at(1) == '\x08'))
        return Container::Xls;
    return Container::Other;
}

std::shared_ptr<const Sheet> readZipPackage(const QString& path, const QString& fileName)
{
    const ZipArchive package(path);
    if (package.contains(QStringLiteral("content.xml")) ||
        package.contains(QStringLiteral("mimetype"))) {
        return OdsReader(package).readFirstSheet();
    }
    if (package.contains(QStringLiteral("[Content_Types].xml")))
        return XlsxReader(package).readFirstSheet();
    throw WorkbookError(
        QStringLiteral("El archivo \"%1\" no es un libro de Excel ni una hoja de OpenDocument.")
            .arg(fileName));
}

// The header check and the loader that follows it open the same file; what identifies a
// read is the file as it was then and the regional format its texts were written in.
struct CacheKey
{
    QString path;
    qint64 size = -1;
    std::filesystem::file_time_type modified;
    QChar decimalSeparator;
    QString dateFormat;

    bool operator==(const CacheKey&) const = default;
};

struct Cache
{
    std::mutex mutex;
    CacheKey key;
    std::shared_ptr<const Sheet> sheet;
};

Cache& cache()
{
    static Cache instance;
    return instance;
}

} // namespace

std::shared_ptr<const Sheet> WorkbookReader::readFirstSheet(const QString& path)
{
    const QFileInfo info(path);
    const QString fileName = WorkbookError::fileLabel(path);
    // By the name's bytes, so that a name that is not UTF-8 opens too.
    if (!NativePath::exists(path))
        throw WorkbookError(QStringLiteral("No se encontró el archivo \"%1\".").arg(fileName));
    if (!NativePath::isFile(path))
        throw WorkbookError(QStringLiteral("\"%1\" no es un archivo.").arg(fileName));

    CacheKey key;
    key.path = info.absoluteFilePath();
    const std::filesystem::path native(NativePath::encode(key.path).toStdString());
    std::error_code sizeError, error;
    key.size = qint64(std::filesystem::file_size(native, sizeError));
    key.modified = std::filesystem::last_write_time(native, error);
    if (sizeError)
        error = sizeError;
    const RegionalFormat& format = RegionalFormat::current();
    key.decimalSeparator = format.decimalSeparator();
    key.dateFormat = format.shortDateFormat();
    {
        std::lock_guard lock(cache().mutex);
        if (!error && cache().sheet && cache().key == key)
            return cache().sheet;
    }

    std::shared_ptr<const Sheet> sheet;
    try {
        switch (containerOf(path, fileName)) {
        case Container::Zip:
            sheet = readZipPackage(path, fileName);
            break;
        case Container::Xls:
            sheet = readXlsFirstSheet(path);
            break;
        case Container::Other:
            throw WorkbookError(QStringLiteral("El archivo \"%1\" no es un libro de Excel "
                                               "(.xlsx, .xls) ni una hoja de OpenDocument (.ods).")
                                    .arg(fileName));
        }
    } catch (const std::bad_alloc&) {
        // The limits bound what a file may ask for; a machine short of memory can still fail
        // below them, and that is the workbook's error, not a crash.
        throw WorkbookError::outOfMemory(fileName);
    } catch (const std::length_error&) {
        throw WorkbookError::outOfMemory(fileName);
    }

    std::lock_guard lock(cache().mutex);
    if (!error) {
        cache().key = key;
        cache().sheet = sheet;
    }
    return sheet;
}
