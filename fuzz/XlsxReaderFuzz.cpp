// libFuzzer target for the .xlsx reader. The input holds the parts of a package separated by
// "\n=====\n": worksheet, shared strings, styles, workbook; they are packed into a stored ZIP
// with fixed relationships. Any input must end in a sheet or a WorkbookError.
#include "RegionalFormat.h"
#include "StoredZip.h"
#include "WorkbookError.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QList<QByteArray> parts = StoredZip::parts(data, size);
    const QByteArray relationships =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QList<QPair<QByteArray, QByteArray>> entries{
        {"[Content_Types].xml", "<Types/>"},
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationships +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + relationships +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
             relationships +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/>"
             "<Relationship Id=\"rId3\" Type=\"" +
             relationships + "/styles\" Target=\"styles.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml", parts.value(0)},
        {"xl/sharedStrings.xml", parts.size() > 1 ? parts[1] : QByteArray("<sst/>")},
        {"xl/styles.xml", parts.size() > 2 ? parts[2] : QByteArray("<styleSheet/>")},
        {"xl/workbook.xml", parts.size() > 3
                                ? parts[3]
                                : "<workbook xmlns:r=\"" + relationships +
                                      "\"><sheets><sheet r:id=\"rId1\"/></sheets></workbook>"}};
    try {
        const ZipArchive package(StoredZip::build(entries), QStringLiteral("fuzz.xlsx"));
        const auto sheet = XlsxReader(package).readFirstSheet();
        if (sheet->lastRow() > 0)
            (void)sheet->text(sheet->lastRow(), sheet->lastColumn());
    } catch (const WorkbookError&) {
    }
    return 0;
}
