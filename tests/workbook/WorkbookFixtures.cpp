/*
 * Builds the input files of the workbook tests and turns a sheet read back into text they can
 * compare. Xlsx::entries assembles the parts of a one-sheet workbook from the pieces a test sets,
 * and writeZip stores that list, or another one, as an archive on disk. listing and dataFile serve
 * the checking side: the expected form of a sheet and the path of a ready-made file.
 */
#include "WorkbookFixtures.h"

#include "SheetListing.h"

#include <QFile>
#include <QTest>
#include <zip.h>

void WorkbookFixtures::writeZip(const QString& path, const Entries& entries,
                                const QByteArray& password)
{
    QFile::remove(path);
    int error = 0;
    zip_t* archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    QVERIFY2(archive, "cannot create the zip");
    for (const auto& [name, contents] : entries) {
        // libzip reads the buffer at close time, so it needs its own copy.
        void* copy = malloc(size_t(std::max<qsizetype>(contents.size(), 1)));
        // An entry without contents still gets a one-byte buffer, since malloc(0) may return null;
        // zero bytes are copied and the stored length stays 0.
        memcpy(copy, contents.constData(), size_t(contents.size()));
        // The final 1 hands the buffer over to libzip, which releases it with free(), so it has to
        // come from malloc.
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(contents.size()), 1);
        QVERIFY(source);
        const zip_int64_t index =
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
        QVERIFY(index >= 0);
        if (!password.isEmpty()) {
            QCOMPARE(zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_AES_256,
                                             password.constData()),
                     0);
        }
    }
    // The archive is only written out here, so a failure to compress, encrypt or store an entry
    // can first show at this call.
    QCOMPARE(zip_close(archive), 0);
}

WorkbookFixtures::Entries WorkbookFixtures::Xlsx::entries() const
{
    const QByteArray main = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray relationships =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    Entries result;
    result.append({QStringLiteral("[Content_Types].xml"),
                   "<?xml version=\"1.0\"?><Types "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>"});
    result.append({QStringLiteral("_rels/.rels"),
                   "<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                   "<Relationship Id=\"rId1\" Type=\"" +
                       relationships +
                       "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    // A workbook set by the test replaces this whole part, and its r:id values must then match the
    // relationships below.
    result.append({QStringLiteral("xl/workbook.xml"),
                   workbook.isEmpty() ? "<?xml version=\"1.0\"?><workbook xmlns=\"" + main +
                                            "\" xmlns:r=\"" + relationships +
                                            "\"><sheets><sheet name=\"Hoja1\" sheetId=\"1\" "
                                            "r:id=\"rId1\"/></sheets></workbook>"
                                      : workbook});
    // Custom relationships replace all the default ones, so they must also link shared strings and
    // styles when those are set. They hold only the elements; the root is added below.
    QByteArray rels = workbookRelationships;
    if (rels.isEmpty()) {
        rels = "<Relationship Id=\"rId1\" Type=\"" + relationships +
               "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
        if (!sharedStrings.isEmpty())
            rels += "<Relationship Id=\"rId2\" Type=\"" + relationships +
                    "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        if (!styles.isEmpty())
            rels += "<Relationship Id=\"rId3\" Type=\"" + relationships +
                    "/styles\" Target=\"styles.xml\"/>";
    }
    result.append({QStringLiteral("xl/_rels/workbook.xml.rels"),
                   "<?xml version=\"1.0\"?><Relationships "
                   "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">" +
                       rels + "</Relationships>"});
    if (!sharedStrings.isEmpty())
        result.append(
            {QStringLiteral("xl/sharedStrings.xml"),
             "<?xml version=\"1.0\"?><sst xmlns=\"" + main + "\">" + sharedStrings + "</sst>"});
    if (!styles.isEmpty())
        result.append(
            {QStringLiteral("xl/styles.xml"), "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + main +
                                                  "\">" + styles + "</styleSheet>"});
    // The dimension says A1 whatever sheetData holds, so a reader that took the sheet's size from
    // it would lose cells.
    result.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<worksheet xmlns=\"" + main +
                       "\"><dimension ref=\"A1\"/><sheetData>" + sheetData +
                       "</sheetData></worksheet>"});
    // These come last and cannot replace a part above: zip_file_add refuses a name the archive
    // already holds.
    result.append(extraParts);
    return result;
}

QByteArray WorkbookFixtures::listing(const Sheet& sheet)
{
    QByteArray text = SheetListing::extentLine(sheet);
    for (int row = 1; row <= sheet.lastRow(); ++row)
        text += SheetListing::rowLine(sheet, row);
    return text;
}

// TREVASOL_TEST_DATA must name the data folder; when it is unset the result is just "/" and the
// name.
QString WorkbookFixtures::dataFile(const QString& name)
{
    return qEnvironmentVariable("TREVASOL_TEST_DATA") + QLatin1Char('/') + name;
}
