/*
 * Reads entries of a zip package through libzip, from a file or from bytes in memory, and reports
 * failures as WorkbookError. Both ways of reading open an Entry, which finds the entry by name,
 * refuses an encrypted one and counts the inflated bytes against the caller's limit. read()
 * gathers the entry into one array. stream() inflates on a second thread and hands the chunks to
 * the consumer on the calling thread, with a ChunkQueue of four reused buffers between the two.
 */
#include "ZipArchive.h"

#include "MemoryBlock.h"
#include "NativePath.h"
#include "WorkbookError.h"

#include <QFile>
#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <zip.h>

namespace {

QString zipErrorText(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // The text belongs to the error object, so it is copied before zip_error_fini() releases it.
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

} // namespace

// Keeps the open archive together with the bytes it may be reading from. The destructor body runs
// before the members are destroyed, so the archive is closed while contents still exists.
class ZipArchive::Handle
{
public:
    zip_t* archive = nullptr;
    QByteArray contents;
    QString fileName;

    ~Handle()
    {
        // Closes the archive without writing anything back.
        if (archive)
            zip_discard(archive);
    }
};

// One opened entry, counting what it inflates against the caller's limit.
class ZipArchive::Entry
{
public:
    Entry(const ZipArchive& package, const QString& name, qint64 maxSize)
        : m_package(package), m_name(name), m_maxSize(maxSize)
    {
        zip_t* archive = package.m_handle->archive;
        const zip_int64_t index =
            zip_name_locate(archive, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            throw WorkbookError(package.damagedMessage(QStringLiteral("falta %1").arg(name)));
        zip_stat_t stat;
        zip_stat_init(&stat);
        // libzip marks in stat.valid which fields it could fill in, so each field is tested there
        // before it is used.
        if (zip_stat_index(archive, zip_uint64_t(index), 0, &stat) != 0)
            throw WorkbookError(package.damagedMessage(name));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE) {
            throw WorkbookError(QStringLiteral("El libro \"%1\" está protegido con contraseña; "
                                               "quite la contraseña y vuelva a intentarlo.")
                                    .arg(package.fileName()));
        }
        // Refuses an entry that admits to being too large before inflating a byte of it; read()
        // still counts what really comes out.
        if ((stat.valid & ZIP_STAT_SIZE) && stat.size > zip_uint64_t(maxSize))
            throw tooLarge();
        if (stat.valid & ZIP_STAT_SIZE)
            m_declaredSize = qint64(stat.size);
        m_file = zip_fopen_index(archive, zip_uint64_t(index), 0);
        if (!m_file) {
            throw WorkbookError(package.damagedMessage(name + QStringLiteral(": ") +
                                                       QString::fromUtf8(zip_strerror(archive))));
        }
    }

    ~Entry()
    {
        if (m_file)
            zip_fclose(m_file);
    }

    // What the entry says it inflates to (a hint only), or the most it may.
    qint64 declaredSize() const { return m_declaredSize; }

    // Fills data with up to size bytes; 0 at the end of the entry.
    qint64 read(char* data, qint64 size)
    {
        const zip_int64_t got = zip_fread(m_file, data, zip_uint64_t(size));
        if (got < 0)
            throw WorkbookError(m_package.damagedMessage(
                m_name + QStringLiteral(": ") + QString::fromUtf8(zip_file_strerror(m_file))));
        // Counted after each read, so an entry of exactly m_maxSize bytes passes and one more byte
        // raises the error.
        m_total += got;
        if (m_total > m_maxSize)
            throw tooLarge();
        return got;
    }

private:
    WorkbookError tooLarge() const
    {
        return WorkbookError(QStringLiteral("El libro \"%1\" es demasiado grande para leerlo (%2).")
                                 .arg(m_package.fileName(), m_name));
    }

    // A reference, so the Entry has to be gone before its ZipArchive is.
    const ZipArchive& m_package;
    QString m_name;
    qint64 m_maxSize;
    qint64 m_total = 0;
    // Starts from m_maxSize, which therefore has to be declared, and so initialised, before it.
    qint64 m_declaredSize = m_maxSize;
    zip_file_t* m_file = nullptr;
};

ZipArchive::ZipArchive(const QString& path) : m_handle(std::make_unique<Handle>())
{
    // Set before opening, because damagedMessage() and the messages below read it.
    m_handle->fileName = WorkbookError::fileLabel(path);
    int code = 0;
    m_handle->archive = zip_open(NativePath::encode(path).constData(), ZIP_RDONLY, &code);
    if (!m_handle->archive) {
        if (code == ZIP_ER_NOENT)
            throw WorkbookError(
                QStringLiteral("No se encontró el archivo \"%1\".").arg(m_handle->fileName));
        if (code == ZIP_ER_OPEN || code == ZIP_ER_READ) {
            throw WorkbookError(
                QStringLiteral("No se pudo abrir el archivo \"%1\".").arg(m_handle->fileName));
        }
        throw WorkbookError(damagedMessage(zipErrorText(code)));
    }
}

ZipArchive::ZipArchive(QByteArray contents, const QString& fileName)
    : m_handle(std::make_unique<Handle>())
{
    m_handle->fileName = fileName;
    // Stored before the source is made: with 0 as its third argument libzip neither copies nor
    // frees the buffer, so the pointer has to be to the bytes the handle keeps.
    m_handle->contents = std::move(contents);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(
        m_handle->contents.constData(), zip_uint64_t(m_handle->contents.size()), 0, &error);
    if (source)
        m_handle->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!m_handle->archive) {
        // libzip takes over the source only when opening succeeds; after a failure it is still
        // ours to free.
        if (source)
            zip_source_free(source);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        throw WorkbookError(damagedMessage(text));
    }
    zip_error_fini(&error);
}

// Defined here, where Handle is a complete type that can be deleted.
ZipArchive::~ZipArchive() = default;

const QString& ZipArchive::fileName() const
{
    return m_handle->fileName;
}

QString ZipArchive::damagedMessage(const QString& detail) const
{
    return QStringLiteral("El archivo \"%1\" está dañado o no es un libro válido (%2).")
        .arg(m_handle->fileName, detail);
}

bool ZipArchive::contains(const QString& name) const
{
    // Ignores case just as Entry does, so a name found here is also found when it is read.
    return zip_name_locate(m_handle->archive, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
}

QByteArray ZipArchive::read(const QString& name, qint64 maxSize) const
{
    Entry entry(*this, name, maxSize);
    QByteArray result;
    constexpr qint64 step = 64 * 1024;
    for (;;) {
        const qint64 used = result.size();
        // Grows by one step, then is cut back to what arrived. An entry of 100000 bytes takes
        // reads of 65536, 34464 and 0 bytes, and the last one ends the loop.
        result.resize(used + step);
        const qint64 got = entry.read(result.data() + used, step);
        result.resize(used + got);
        if (got == 0)
            return result;
    }
}

namespace {

// Buffers travelling between the inflating thread and the consumer: a fixed set in one block
// (huge pages for a large entry), so memory stays bounded and no buffer is freshly allocated
// (and page-faulted) per chunk.
class ChunkQueue
{
public:
    static constexpr qint64 maxChunkSize = 512 * 1024;

    struct Chunk
    {
        char* data = nullptr;
        qint64 size = 0;
    };

    // A small entry gets buffers no larger than itself.
    ChunkQueue(int buffers, qint64 expectedSize)
        : m_chunkSize(std::clamp<qint64>(expectedSize + 1, 4096, maxChunkSize)),
          m_buffers(MemoryBlock::allocate<char>(buffers * m_chunkSize, true))
    {
        for (int i = 0; i < buffers; ++i)
            m_free.push_back(m_buffers.get() + i * m_chunkSize);
    }
    qint64 chunkSize() const { return m_chunkSize; }

    // Producer side.
    char* takeFree()
    {
        std::unique_lock lock(m_mutex);
        // Waiting here is what holds the inflater back when the consumer is slower.
        m_changed.wait(lock, [&] { return m_cancelled || !m_free.empty(); });
        // Cancelling wins even if a buffer is free, so the producer stops at its next request.
        if (m_cancelled)
            return nullptr;
        char* buffer = m_free.back();
        m_free.pop_back();
        return buffer;
    }
    void pushFull(Chunk chunk)
    {
        std::lock_guard lock(m_mutex);
        m_full.push_back(std::move(chunk));
        m_changed.notify_all();
    }
    void finish(std::optional<WorkbookError> error)
    {
        std::lock_guard lock(m_mutex);
        m_finished = true;
        m_error = std::move(error);
        m_changed.notify_all();
    }

    // Consumer side: the next chunk, or nothing at the end; rethrows the producer's error.
    std::optional<Chunk> takeFull()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_full.empty() || m_finished; });
        // Full chunks go out before the end or an error is looked at, so the consumer gets all
        // that was inflated ahead of a failure.
        if (!m_full.empty()) {
            Chunk chunk = std::move(m_full.front());
            m_full.pop_front();
            return chunk;
        }
        if (m_error)
            throw *m_error;
        return std::nullopt;
    }
    void giveBack(char* buffer)
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(buffer);
        m_changed.notify_all();
    }
    void cancel()
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_changed.notify_all();
    }

private:
    // Has to stay declared before m_buffers, whose size is computed from it.
    const qint64 m_chunkSize;
    const MemoryBlock::Block<char> m_buffers;
    std::mutex m_mutex;
    // Both sides wait on this one condition, each for its own state, so changes wake all waiters.
    std::condition_variable m_changed;
    std::vector<char*> m_free;
    std::deque<Chunk> m_full;
    bool m_finished = false;
    bool m_cancelled = false;
    std::optional<WorkbookError> m_error;
};

} // namespace

void ZipArchive::stream(const QString& name, qint64 maxSize, const Consumer& consume) const
{
    // Opened before the thread starts, so a missing, encrypted or oversized entry raises its error
    // directly in the caller.
    Entry entry(*this, name, maxSize);
    ChunkQueue queue(4, entry.declaredSize());
    // An exception leaving a thread function ends the program, so failures are handed to the queue
    // and thrown again by takeFull() on the calling thread.
    std::thread inflater([&] {
        try {
            for (;;) {
                char* buffer = queue.takeFree();
                if (!buffer)
                    return queue.finish(std::nullopt);
                const qint64 got = entry.read(buffer, queue.chunkSize());
                if (got == 0)
                    return queue.finish(std::nullopt);
                queue.pushFull({buffer, got});
            }
        } catch (const WorkbookError& error) {
            queue.finish(error);
        } catch (const std::bad_alloc&) {
            queue.finish(WorkbookError::outOfMemory(fileName()));
        } catch (const std::exception& error) {
            queue.finish(WorkbookError(damagedMessage(QString::fromUtf8(error.what()))));
        }
    });
    // The inflater must be stopped and joined whatever way the consumer leaves.
    struct Joiner
    {
        ChunkQueue& queue;
        std::thread& thread;
        ~Joiner()
        {
            // Cancels before joining, as the inflater may be waiting for a buffer that nobody will
            // give back. The joiner is declared last and so destroyed first, while the queue and
            // the thread still exist.
            queue.cancel();
            thread.join();
        }
    } joiner{queue, inflater};

    while (std::optional<ChunkQueue::Chunk> chunk = queue.takeFull()) {
        const bool more = consume(chunk->data, chunk->size);
        // From here on the inflater may overwrite the buffer, so the consumer must not keep the
        // pointer after it returns.
        queue.giveBack(chunk->data);
        if (!more)
            return;
    }
}
