#pragma once

#include <QByteArray>
#include <QString>
#include <glib-object.h>
#include <memory>

// Owns one reference to a GObject (libgsf's inputs and outputs) and drops it on scope exit.
struct GObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            g_object_unref(object);
    }
};

template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

namespace GsfSupport {

// Initialises libgsf once per process, and takes its log messages off standard error.
void init();

// While one lives, what libgsf logs on this thread (warnings about a damaged compound file,
// failed checks) is kept here instead of reaching the terminal; outside one it goes to GLib's
// default handler as before.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The first message (the most specific: later ones tend to report its consequences), or
    // the given fallback when there was none.
    QString firstMessage(const QString& fallback = {}) const;

private:
    LogCapture* m_outer;
    friend struct LogCaptureAccess;
    QString m_first;
};
// A path as GLib takes file names: UTF-8 on Windows, the local 8-bit encoding elsewhere.
QByteArray fileName(const QString& path);

} // namespace GsfSupport
