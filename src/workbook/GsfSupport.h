#pragma once

#include <QByteArray>
#include <QString>
#include <glib-object.h>
#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-input.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-output.h>
#include <gsf/gsf-utils.h>
#include <memory>

namespace GsfSupport {

// The functions of libgsf (and of GObject, which comes with it) this program calls. The
// library is loaded when a compound file (.xls) is first read or written: most runs never
// touch one, and loading libgsf with GIO and libxml2 at start cost every command some
// milliseconds.
struct Library
{
    decltype(&::gsf_init) init;
    decltype(&::gsf_input_size) input_size;
    decltype(&::gsf_input_seek) input_seek;
    decltype(&::gsf_input_read) input_read;
    decltype(&::gsf_input_memory_new) input_memory_new;
    decltype(&::gsf_input_stdio_new) input_stdio_new;
    decltype(&::gsf_infile_msole_new) infile_msole_new;
    decltype(&::gsf_infile_num_children) infile_num_children;
    decltype(&::gsf_infile_name_by_index) infile_name_by_index;
    decltype(&::gsf_infile_child_by_index) infile_child_by_index;
    decltype(&::gsf_output_write) output_write;
    decltype(&::gsf_output_is_closed) output_is_closed;
    decltype(&::gsf_output_close) output_close;
    decltype(&::gsf_output_error) output_error;
    decltype(&::gsf_output_stdio_new) output_stdio_new;
    decltype(&::gsf_outfile_msole_new) outfile_msole_new;
    decltype(&::gsf_outfile_new_child) outfile_new_child;
    decltype(&::g_object_unref) object_unref;
};

// libgsf, initialised once per process with its log messages taken off standard error.
// Raises WorkbookError when the library cannot be loaded.
const Library& gsf();
// Loads and initialises libgsf, for code that calls it directly (tests, tools).
inline void init()
{
    gsf();
}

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

// Owns one reference to a GObject (libgsf's inputs and outputs) and drops it on scope exit.
struct GObjectUnref
{
    void operator()(gpointer object) const
    {
        if (object)
            GsfSupport::gsf().object_unref(object);
    }
};

template <typename T> using GObjectPtr = std::unique_ptr<T, GObjectUnref>;
