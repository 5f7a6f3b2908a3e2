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

// Initialises libgsf once per process.
void init();
// A path as GLib takes file names: UTF-8 on Windows, the local 8-bit encoding elsewhere.
QByteArray fileName(const QString& path);

} // namespace GsfSupport
