/*
 * Writes imports to the journal, reads them back and undoes them, including a damaged one and one
 * kept in an older table layout. The calls nest: journal.begin() opens an import, a RecordGroups
 * spans its writes, inserted() and updated() note the rows of the current record, endRecord() or
 * undoRecord() settles it, and then the groups and the journal are finished in that order. Reading
 * goes through records(), undoing through ImportUndo, where load() comes before run().
 * JournalListing is tested by itself, without a store, on broken texts.
 */
#include "ImportJournal.h"

#include "ImportUndo.h"
#include "RecordGroups.h"
#include "StoreConnection.h"
#include "StoreStatement.h"
#include "TestStore.h"

#include <QRegularExpression>
#include <QTest>
#include <limits>

// The journal's own side: a record's rows come back from the store exactly as written, however
// long and whatever their texts hold; a listing that is not one is never misread; imports that
// older copies journaled one row per store row are listed and undone as well.
class ImportJournalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aRecordComesBackAsWritten()
    {
        TestStore store;
        StoreConnection& connection = store.connection();
        ImportJournal& journal = connection.journal();
        // Texts that look like the listing's own marks, and one that no compression shortens
        // below several rows.
        QString longText = QStringLiteral("12:x;s3:");
        // A fixed seed gives the same text on each run. The upper 16 bits pick the character
        // because the low bits of such a generator repeat quickly; the result lies between 0x20
        // and 0xFE. The first step yields 1103527590, whose upper part 16838 leaves 113 when
        // divided by 223, so the first character added is 0x91.
        quint32 seed = 1;
        while (longText.size() < 3000) {
            seed = seed * 1103515245u + 12345u;
            longText += QChar(0x20 + int((seed >> 16) % 0xDF));
        }
        // Covers where a text form could lose something: marks inside texts, a null string beside
        // a variant without a value, the largest integer, 0.1, which has no exact binary form,
        // 10.0, which must not turn into an integer, a leap day and milliseconds.
        const QVariantList values{
            QStringLiteral("a:b;c"),
            QStringLiteral("3:abc"),
            QString(),
            QStringLiteral("ñandú ÿ\nsegunda\tlínea"),
            longText,
            qlonglong(0),
            qlonglong(-5),
            std::numeric_limits<qlonglong>::max(),
            0.1,
            -1e300,
            10.0,
            QDate(2024, 2, 29),
            QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 123)),
            true,
            QVariant(),
        };
        journal.begin(QStringLiteral("costos"), QStringLiteral("Guardar"), QStringLiteral("x"));
        {
            RecordGroups groups(connection);
            // A group's journal rows go in with its writes.
            StoreStatement write(connection, QStringLiteral(R"(update "Zonas" set "Status" = )"
                                                            R"("Status" where "Zona" = 1)"));
            // Sets Status to itself, so the group has a real write to carry the journal rows while
            // no value changes.
            write.exec();
            journal.inserted("Zonas", {{"Zona", 1}, {"Nombre", longText}});
            QList<JournalChange> changes;
            // The same value goes in as before and after, so comparing the two on reading covers
            // both sides.
            for (const QVariant& value : values)
                changes.append({"Valor", value, value});
            journal.updated("Costos", {{"Costo", 7}}, changes);
            groups.endRecord();
            write.exec();
            journal.inserted("Marcas", {{"Marca", QStringLiteral("DESHECHA")}});
            groups.undoRecord(); // its rows go with it
            groups.finish();
        }
        {
            // Alone in its group: too short to deflate.
            RecordGroups groups(connection);
            StoreStatement write(connection, QStringLiteral(R"(update "Zonas" set "Status" = )"
                                                            R"("Status" where "Zona" = 1)"));
            write.exec();
            journal.inserted("Marcas", {{"Marca", QStringLiteral("")}});
            groups.endRecord();
            groups.finish();
        }
        const int id = journal.currentImport();
        journal.finish(2, 1, 0, QStringLiteral("terminada"), QString(), true);

        const QList<JournalRecord> records = journal.records(id, false);
        // Three records were journaled, but the undone one leaves no trace, so the two groups give
        // one each.
        QCOMPARE(records.size(), 2);
        const JournalRecord& first = records.at(0);
        QVERIFY(first.readable);
        QCOMPARE(first.entries.size(), 2);
        QCOMPARE(first.entries.at(0).table, QStringLiteral("Zonas"));
        QCOMPARE(first.entries.at(0).action, 'I');
        QCOMPARE(first.entries.at(0).key.size(), 2);
        QCOMPARE(first.entries.at(0).key.at(1).second, QVariant(longText));
        const JournalEntry& update = first.entries.at(1);
        QCOMPARE(update.action, 'U');
        // The key went in as an int and comes back as a qlonglong, so a comparison has to expect
        // the wider type.
        QCOMPARE(update.key.value(0).second, QVariant(qlonglong(7)));
        QCOMPARE(update.changes.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& expected = values.at(i);
            const QVariant& read = update.changes.at(i).before;
            // Texts may also match by content alone, which lets a null string come back as an
            // empty one; the type check after it still tells it from a variant without a value.
            QVERIFY2(read == expected || (expected.typeId() == QMetaType::QString &&
                                          read.toString() == expected.toString()),
                     qPrintable(QStringLiteral("%1: %2").arg(i).arg(read.toString())));
            QCOMPARE(read.typeId(), expected.typeId());
            QCOMPARE(update.changes.at(i).after, read);
        }
        QVERIFY(update.transaction > 0);
        // value(0) gives a default for a missing entry, so a lost key fails the comparison instead
        // of reading out of range.
        QCOMPARE(records.at(1).entries.value(0).key.value(0).second, QVariant(QString("")));
        QCOMPARE(journal.recordsLeft(id), 2);
    }

    // Texts broken in different ways. X is no action; "I9:Productos" has its nine letters but
    // nothing after them; in "I3:abc1;1:as9:ab" a length of 9 stands before two characters; the
    // run of nines overflows a 64-bit length; month 13 makes no date; and "I3:abc0;I" ends in an
    // entry that is cut off.
    void aListingThatIsNotOneIsNotRead_data()
    {
        QTest::addColumn<QString>("listing");
        for (const char* text :
             {"I", "X3:abc0;", "I9:Productos", "I3:abc1;", "I3:abc1;5:Marca", "I3:abc1;1:ai12",
              "I3:abc1;1:as9:ab", "I3:abc-1;", "I99999999999999999999:a", "U3:abc0;",
              "U3:abc0;1;1:an", "I3:abc1;1:ab2", "I3:abc1;1:aD2024-13-01;", "I3:abc0;I"})
            QTest::newRow(text) << QString::fromLatin1(text);
    }
    void aListingThatIsNotOneIsNotRead()
    {
        QFETCH(QString, listing);
        QVERIFY(!JournalListing::decode(listing).has_value());
        // Nor a group's records whose length runs past the end, nor a deflated text cut short or
        // garbled.
        const QString records = QStringLiteral("1;%1:").arg(listing.size() + 1) + listing;
        // For the listing "I" the text is "1;2:I": two characters are announced and one is there.
        QVERIFY(!JournalListing::splitRecords(records).has_value());
        // Twenty repeats make the text long enough to be worth deflating; packed() marks such a
        // text with a leading z, and the checks below need that form.
        const QString deflated = JournalListing::packed(records.repeated(20));
        QVERIFY(deflated.startsWith(QLatin1Char('z')));
        // Must be set before the call that raises the warning, and the test fails if no such
        // warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qUncompress")));
        QVERIFY(!JournalListing::unpacked(deflated.chopped(3)).has_value());
        QVERIFY(!JournalListing::unpacked(QStringLiteral("z!") + deflated.mid(1)).has_value());
    }

    // A group whose journal text was damaged is kept whole and named, never guessed at.
    void aDamagedGroupIsKeptAndNamed()
    {
        TestStore store;
        StoreConnection& connection = store.connection();
        ImportJournal& journal = connection.journal();
        journal.begin(QStringLiteral("clientes"), QStringLiteral("Verificar"), QStringLiteral("x"));
        {
            RecordGroups groups(connection);
            StoreStatement insert(connection, QStringLiteral(R"(insert into "Zonas" ("Zona", )"
                                                             R"("Nombre", "Status") values (7, )"
                                                             R"('DAÑADA', 1))"));
            insert.exec();
            journal.inserted("Zonas", {{"Zona", 7}});
            groups.endRecord();
            groups.finish();
        }
        const int id = journal.currentImport();
        journal.finish(1, 0, 0, QStringLiteral("terminada"), QString(), false);
        // The announced length 9 fits "I5:Zonas1" exactly, so the record can be cut out of the
        // group; the listing itself then ends after its key count of 1, with no key.
        store.exec(QStringLiteral("update TREVASOL_REGISTROS set FILAS = '1;9:I5:Zonas1' "
                                  "where IMPORTACION = %1")
                       .arg(id));

        ImportUndo undo(connection, id);
        QCOMPARE(undo.load(), ImportUndo::Status::Ready);
        undo.run();
        QCOMPARE(undo.recordsKept(), 1);
        QCOMPARE(undo.kept().size(), 1);
        // Names the journal's own table, as the damaged text cannot be relied on to say which row
        // it meant.
        QCOMPARE(undo.kept().first().table, ImportJournal::recordsTable);
        QVERIFY(undo.kept().first().reason.contains(QStringLiteral("historial")));
        QCOMPARE(store.scalar(R"(select count(*) from "Zonas" where "Zona" = 7)").toInt(), 1);
    }

    // An import of an older copy, one row per store row: listed, undone (an insert deleted, an
    // update restored) and marked; new imports go to the new table beside it.
    void anImportJournaledByAnOlderCopyIsUndone()
    {
        TestStore store;
        store.exec(QStringLiteral(
            "create table TREVASOL_IMPORTACIONES (ID integer generated by default as identity not "
            "null primary key, TIPO varchar(40) character set UTF8, PASO varchar(20) character "
            "set UTF8, ARCHIVO varchar(1000) character set UTF8, OPERADOR varchar(100) character "
            "set UTF8, EQUIPO varchar(100) character set UTF8, INICIO timestamp, FIN timestamp, "
            "GUARDADOS integer default 0, RECHAZADOS integer default 0, DESCARTADOS integer "
            "default 0, ESTADO varchar(30) character set UTF8, DESHACE integer, LIBRO_RECHAZADOS "
            "varchar(1000) character set UTF8)"));
        store.exec(QStringLiteral(
            "create table TREVASOL_FILAS (IMPORTACION integer not null, REGISTRO integer not "
            "null, ORDEN integer not null, TABLA varchar(31) character set ISO8859_1 not null, "
            "LLAVE varchar(500) character set ISO8859_1 not null, ACCION char(1) not null, "
            "CAMBIOS blob sub_type text character set ISO8859_1, TRANSACCION bigint not null, "
            "DESHECHO integer)"));
        // One block runs in one transaction, so current_transaction in the journal rows is the
        // number of the transaction that also wrote the zone and the cost. CAMBIOS holds the value
        // before and after, here 9.5 and 11.25, and the undo has to bring back the first.
        store.exec(QStringLiteral(
            R"(execute block as begin
                 insert into TREVASOL_IMPORTACIONES (ID, TIPO, PASO, ARCHIVO, INICIO, ESTADO)
                   values (5, 'clientes', 'Guardar', 'viejo.xlsx', current_timestamp,
                           'terminada');
                 insert into "Zonas" ("Zona", "Nombre", "Status") values (3, 'LEGADO', 1);
                 update "Costos" set "Costo_Actual" = 11.25 where "Costo" = 1;
                 insert into TREVASOL_FILAS values (5, 1, 1, 'Zonas', '{"Zona":3}', 'I', null,
                   current_transaction, null);
                 insert into TREVASOL_FILAS values (5, 2, 2, 'Costos', '{"Costo":1}', 'U',
                   '{"Costo_Actual":[9.5,11.25]}', current_transaction, null);
               end)"));
        StoreConnection& connection = store.connection();
        {
            ImportUndo undo(connection, 5);
            QCOMPARE(undo.load(), ImportUndo::Status::Ready);
            QCOMPARE(ImportUndo::describe(undo.countsPerTable()),
                     QStringLiteral("Costos: 1 se restauran; Zonas: 1 se borran"));
            undo.run();
            QCOMPARE(undo.recordsUndone(), 2);
            QVERIFY(undo.kept().isEmpty());
        }
        QCOMPARE(store.scalar(R"(select count(*) from "Zonas" where "Zona" = 3)").toInt(), 0);
        QCOMPARE(
            store.scalar(R"(select "Costo_Actual" from "Costos" where "Costo" = 1)").toDouble(),
            9.5);
        // A row with DESHECHO still null would count as not undone, so none may remain.
        QCOMPARE(store.scalar("select count(*) from TREVASOL_FILAS where DESHECHO is null").toInt(),
                 0);
        ImportJournal& journal = connection.journal();
        QCOMPARE(journal.find(5)->state, QStringLiteral("deshecha"));
        ImportUndo again(connection, 5);
        QCOMPARE(again.load(), ImportUndo::Status::NothingLeft);
        // The undo itself is journaled in the new table, made beside the old one.
        QCOMPARE(store
                     .scalar("select count(*) from rdb$relations where rdb$relation_name = "
                             "'TREVASOL_REGISTROS'")
                     .toInt(),
                 1);
        // Import 5 and its undo, which is listed as an import of its own.
        QCOMPARE(journal.list().size(), 2);
    }
};

QTEST_GUILESS_MAIN(ImportJournalTest)
#include "ImportJournalTest.moc"
