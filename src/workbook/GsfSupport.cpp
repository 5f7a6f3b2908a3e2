/*
 * Loads libgsf at run time when it is first needed and keeps its log messages off the terminal
 * while a LogCapture is alive. gsf() hands out one table of function pointers that load() fills
 * once per process; load() also installs the log handler. The handler and the LogCapture objects
 * meet in a thread-local pointer, so a capture sees what is logged on its own thread.
 */
#include "GsfSupport.h"

#include "NativePath.h"
#include "WorkbookError.h"

#include <QLibrary>
#include <optional>
#include <type_traits>

namespace GsfSupport {

namespace {
// Innermost live capture of this thread, or null.
thread_local LogCapture* currentCapture = nullptr;
} // namespace

struct LogCaptureAccess
{
    static void log(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer data)
    {
        if (!currentCapture) {
            g_log_default_handler(domain, level, message, data);
            return;
        }
        // Once a message with text is kept, later ones are dropped; an empty one leaves the place
        // free.
        if (currentCapture->m_first.isEmpty())
            currentCapture->m_first = QString::fromUtf8(message);
    }
};

namespace {

// The library's functions, or none when it or one of them is missing.
std::optional<Library> load()
{
    static QLibrary library(QStringLiteral("gsf-1"), 114);
    if (!library.load())
        return std::nullopt;
    Library functions;
    bool found = true;
    // The cast takes its type from the field being filled. One missing symbol leaves found false,
    // whatever resolves afterwards.
    const auto resolve = [&](auto& function, const char* name) {
        function =
            reinterpret_cast<std::remove_reference_t<decltype(function)>>(library.resolve(name));
        found = found && function;
    };
    resolve(functions.init, "gsf_init");
    resolve(functions.input_size, "gsf_input_size");
    resolve(functions.input_seek, "gsf_input_seek");
    resolve(functions.input_read, "gsf_input_read");
    resolve(functions.input_memory_new, "gsf_input_memory_new");
    resolve(functions.input_stdio_new, "gsf_input_stdio_new");
    resolve(functions.infile_msole_new, "gsf_infile_msole_new");
    resolve(functions.infile_num_children, "gsf_infile_num_children");
    resolve(functions.infile_name_by_index, "gsf_infile_name_by_index");
    resolve(functions.infile_child_by_index, "gsf_infile_child_by_index");
    resolve(functions.output_write, "gsf_output_write");
    resolve(functions.output_is_closed, "gsf_output_is_closed");
    resolve(functions.output_close, "gsf_output_close");
    resolve(functions.output_error, "gsf_output_error");
    resolve(functions.output_stdio_new, "gsf_output_stdio_new");
    resolve(functions.outfile_msole_new, "gsf_outfile_msole_new");
    resolve(functions.outfile_new_child, "gsf_outfile_new_child");
    resolve(functions.object_unref, "g_object_unref");
    if (!found)
        return std::nullopt;
    functions.init();
    // GLib passes fatal and recursive messages to a handler only when these two flags are in its
    // mask.
    const auto levels = GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
    // libgsf logs under its own domains, and some of its messages under none.
    for (const char* domain : {"libgsf", "libgsf:msole", static_cast<const char*>(nullptr)})
        g_log_set_handler(domain, levels, &LogCaptureAccess::log, nullptr);
    return functions;
}

} // namespace

const Library& gsf()
{
    // A failed load is remembered too: the static holds nullopt and later calls throw again
    // without another try.
    static const std::optional<Library> functions = load();
    if (!functions)
        throw WorkbookError(QStringLiteral("No se pudo cargar la biblioteca libgsf, que lee y "
                                           "escribe los libros .xls."));
    return *functions;
}

LogCapture::LogCapture() : m_outer(currentCapture)
{
    currentCapture = this;
}

LogCapture::~LogCapture()
{
    // Puts back the enclosing capture, so captures on a thread must end in the reverse order of
    // their creation.
    currentCapture = m_outer;
}

QString LogCapture::firstMessage(const QString& fallback) const
{
    return m_first.isEmpty() ? fallback : m_first;
}

QByteArray fileName(const QString& path)
{
#ifdef Q_OS_WIN
    return path.toUtf8();
#else
    return NativePath::encode(path);
#endif
}

} // namespace GsfSupport
