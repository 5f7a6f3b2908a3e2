#include "GsfSupport.h"

#include "NativePath.h"

#include <gsf/gsf-utils.h>

namespace GsfSupport {

namespace {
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
        if (currentCapture->m_first.isEmpty())
            currentCapture->m_first = QString::fromUtf8(message);
    }
};

void init()
{
    static const bool done = [] {
        gsf_init();
        const auto levels =
            GLogLevelFlags(G_LOG_LEVEL_MASK | G_LOG_FLAG_FATAL | G_LOG_FLAG_RECURSION);
        // libgsf logs under its own domains, and some of its messages under none.
        for (const char* domain : {"libgsf", "libgsf:msole", static_cast<const char*>(nullptr)})
            g_log_set_handler(domain, levels, &LogCaptureAccess::log, nullptr);
        return true;
    }();
    Q_UNUSED(done);
}

LogCapture::LogCapture() : m_outer(currentCapture)
{
    currentCapture = this;
}

LogCapture::~LogCapture()
{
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
