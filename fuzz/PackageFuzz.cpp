// libFuzzer target for whole packages as they come from disk: the ZIP container (entries,
// sizes, deflate data, CRCs) and the choice between .xlsx and .ods. Seeds: the .xlsx and
// .ods files in tests/data.
#include "OdsReader.h"
#include "WorkbookError.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const ZipArchive package(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)),
                                 QStringLiteral("fuzz"));
        if (package.contains(QStringLiteral("content.xml")))
            OdsReader(package).readFirstSheet();
        else
            XlsxReader(package).readFirstSheet();
    } catch (const WorkbookError&) {
    }
    return 0;
}
