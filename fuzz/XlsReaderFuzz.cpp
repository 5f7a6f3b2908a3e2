// libFuzzer target for the .xls reader: any input must end in a sheet or a WorkbookError.
// libgsf leaks a directory entry on some damaged compound files: see fuzz/CMakeLists.txt for
// the options that suppress that leak and keep detecting ours.
#include "WorkbookError.h"
#include "XlsReader.h"

#include <cstddef>
#include <cstdint>
#include <glib.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // libgsf warns on stderr about every damaged compound file it meets.
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        readXlsFirstSheet(QByteArrayView(data, qsizetype(size)), QStringLiteral("fuzz.xls"));
    } catch (const WorkbookError&) {
    }
    return 0;
}
