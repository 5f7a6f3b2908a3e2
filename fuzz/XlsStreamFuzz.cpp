// libFuzzer target for the BIFF records behind the .xls reader: the input is a Workbook
// stream, packed into a compound file here so that mutations reach the records rather than
// the container; its BOF says which version it is (Excel 2.x to 97-2003). Seeds: the streams
// of the .xls files in tests/data, the older formats' included.
#include "GsfSupport.h"
#include "WorkbookError.h"
#include "XlsReader.h"

#include <cstddef>
#include <cstdint>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    g_log_set_default_handler([](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
    GsfSupport::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GObjectPtr<GsfOutput> sink(gsf_output_memory_new());
    {
        GObjectPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        GObjectPtr<GsfOutput> stream(gsf_outfile_new_child(ole.get(), "Workbook", FALSE));
        gsf_output_write(stream.get(), size, data);
        gsf_output_close(stream.get());
        gsf_output_close(GSF_OUTPUT(ole.get()));
    }
    const auto* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    try {
        readXlsFirstSheet(QByteArrayView(bytes, qsizetype(gsf_output_size(sink.get()))),
                          QStringLiteral("fuzz.xls"));
    } catch (const WorkbookError&) {
    }
    return 0;
}
