// libFuzzer target for the .ods reader. The input is content.xml, optionally followed by
// "\n=====\n" and META-INF/manifest.xml; both go into a stored ZIP. Any input must end in a
// sheet or a WorkbookError.
#include "OdsReader.h"
#include "StoredZip.h"
#include "WorkbookError.h"
#include "ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts = StoredZip::parts(data, size);
    QList<QPair<QByteArray, QByteArray>> entries{
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
        {"content.xml", parts.value(0)}};
    if (parts.size() > 1)
        entries.append({"META-INF/manifest.xml", parts[1]});
    try {
        const ZipArchive package(StoredZip::build(entries), QStringLiteral("fuzz.ods"));
        const auto sheet = OdsReader(package).readFirstSheet();
        if (sheet->lastRow() > 0)
            (void)sheet->text(sheet->lastRow(), sheet->lastColumn());
    } catch (const WorkbookError&) {
    }
    return 0;
}
