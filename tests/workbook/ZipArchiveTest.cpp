/*
 * Writes small zip files to a temporary folder and checks how ZipArchive finds, streams, limits
 * and refuses their entries. Each test writes its own file and opens it only once its bytes are
 * final; the size test patches the headers in between. Refusals are expected as WorkbookError.
 */
#include "ZipArchive.h"

#include "WorkbookError.h"
#include "WorkbookFixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace WorkbookFixtures;

namespace {

// Rewrites every size field that declares how large the entries inflate, as a zip bomb does.
QByteArray withDeclaredSize(QByteArray zip, quint32 size)
{
    // Stores the size as four little-endian bytes, as zip headers do: 100 becomes 64 00 00 00 in
    // hexadecimal.
    auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            zip[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    // The uncompressed size is at offset 22 in a local file header and at offset 24 in a central
    // directory record, so both copies are changed and agree. The search goes by signature alone
    // and assumes those four bytes do not turn up inside the compressed data.
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        put(at + 22);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        put(at + 24);
    return zip;
}

} // namespace

class ZipArchiveTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // One mebibyte of the character "0", which compresses to very little but is large enough to
    // arrive in several pieces.
    const QByteArray m_zeros = QByteArray(1 << 20, '0');

private Q_SLOTS:
    void streamsAnEntryInPiecesAndMayStopEarly()
    {
        const QString path = m_dir.filePath(QStringLiteral("grande.zip"));
        writeZip(path, {{QStringLiteral("xl/Hoja.xml"), m_zeros}});
        const ZipArchive package(path);
        // The entry was stored as xl/Hoja.xml, so lookups ignore case, here and in the stream
        // calls.
        QVERIFY(package.contains(QStringLiteral("XL/hoja.XML")));
        QByteArray streamed;
        package.stream(QStringLiteral("xl/hoja.xml"), m_zeros.size(),
                       [&](const char* data, qsizetype size) {
                           streamed.append(data, size);
                           return true;
                       });
        // The limit passed was exactly the size of the entry, so an entry that just reaches the
        // limit is accepted.
        QCOMPARE(streamed, m_zeros);
        // The callback returns true for the first piece and false for the second, which must end
        // the streaming there without an error.
        int pieces = 0;
        package.stream(QStringLiteral("xl/hoja.xml"), m_zeros.size(),
                       [&](const char*, qsizetype) { return ++pieces < 2; });
        QCOMPARE(pieces, 2);
    }

    // The limit holds for what an entry really inflates to, whatever its headers declare.
    void refusesEntriesLargerThanTheLimit_data()
    {
        QTest::addColumn<quint32>("declared");
        QTest::newRow("declared") << quint32(1 << 20);
        QTest::newRow("declared small, inflating large") << quint32(100);
    }
    void refusesEntriesLargerThanTheLimit()
    {
        QFETCH(quint32, declared);
        const QString path = m_dir.filePath(QStringLiteral("bomba.zip"));
        writeZip(path, {{QStringLiteral("content.xml"), m_zeros}});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The patch keeps the length, so writing from position 0 replaces the whole file. Closing
        // it flushes the bytes before ZipArchive opens the path.
        const QByteArray patched = withDeclaredSize(file.readAll(), declared);
        file.seek(0);
        file.write(patched);
        file.close();

        const ZipArchive package(path);
        // 65536 bytes, a sixteenth of the real content but far above the declared 100, so in that
        // row the header alone would let the entry through.
        const qint64 limit = 64 * 1024;
        QVERIFY_THROWS_EXCEPTION(WorkbookError, package.read(QStringLiteral("content.xml"), limit));
        QVERIFY_THROWS_EXCEPTION(WorkbookError,
                                 package.stream(QStringLiteral("content.xml"), limit,
                                                [](const char*, qsizetype) { return true; }));
    }

    void refusesMissingAndEncryptedEntries()
    {
        const QString path = m_dir.filePath(QStringLiteral("cifrado.zip"));
        writeZip(path, {{QStringLiteral("content.xml"), "<x/>"}}, "secreto");
        // Opening an encrypted package succeeds; the refusal comes when the entry is read, and its
        // message must mention the password.
        const ZipArchive package(path);
        try {
            package.read(QStringLiteral("content.xml"), 1024);
            QFAIL("no error");
        } catch (const WorkbookError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("contraseña")),
                     qPrintable(error.message()));
        }
        // No entry has this name, and asking for it is an error, not an empty result.
        QVERIFY_THROWS_EXCEPTION(WorkbookError, package.read(QStringLiteral("styles.xml"), 1024));
    }
};

QTEST_GUILESS_MAIN(ZipArchiveTest)
#include "ZipArchiveTest.moc"
