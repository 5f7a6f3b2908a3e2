#include "RecordBatch.h"

#include "RecordGroups.h"
#include "StoreConnection.h"
#include "TestStore.h"

#include <QTest>

// Many records in one statement: a record the store refuses in the middle is undone alone, a
// value too long for its parameter keeps its record out of the statement, and a batch as large as
// the bounds allow is carried whole, at one execution and one fetch.
class RecordBatchTest : public QObject
{
    Q_OBJECT

    // A zone and its second unless one of that name is there: the key it got, or that it was
    // found. A refused second undoes the first.
    static RecordBatch::Shape zoneShape()
    {
        RecordBatch::Shape shape;
        shape.inputs = {{"NOMBRE", R"(TYPE OF COLUMN "Zonas"."Nombre")"}};
        shape.outputs = {{"ZONA", "INTEGER"}, {"HABIA", "SMALLINT"}};
        shape.body = R"({HABIA} = 0;
            IF (EXISTS(SELECT 1 FROM "Zonas" a WHERE a."Nombre" = :{NOMBRE})) THEN {HABIA} = 1;
            ELSE BEGIN
              INSERT INTO "Zonas" ("Nombre", "Status") VALUES (:{NOMBRE}, 1)
                RETURNING "Zona" INTO {ZONA};
              INSERT INTO "Zonas" ("Nombre", "Status") VALUES (:{NOMBRE} || ' 2', 1);
            END)";
        return shape;
    }

private Q_SLOTS:
    void aRefusedRecordIsUndoneAlone()
    {
        TestStore store;
        store.exec(R"(insert into "Zonas" ("Nombre", "Status") values ('YA ESTABA', 1))");
        store.refuseRows("Zonas", "Nombre", "MALA 2");
        StoreConnection& connection = store.connection();
        RecordGroups groups(connection);
        RecordBatch batch(connection, zoneShape());
        const QStringList names{"ZONA A", "MALA", "YA ESTABA", "UN NOMBRE DEMASIADO LARGO",
                                "ZONA C"};
        for (const QString& name : names)
            batch.add({name});
        batch.exec();

        const bool taken[] = {true, false, true, false, true};
        for (int k = 0; k < names.size(); ++k)
            QCOMPARE(batch.taken(k), taken[k]);
        QVERIFY(batch.output(0, 0).toInt() > 0);
        QCOMPARE(batch.output(0, 1).toInt(), 0);
        QCOMPARE(batch.output(2, 1).toInt(), 1);
        QVERIFY(batch.output(4, 0).toInt() > batch.output(0, 0).toInt());
        groups.finish();
        QCOMPARE(store
                     .scalar(R"(select list("Nombre", ',') from (select "Nombre" from "Zonas"
                                     where "Nombre" starting 'ZONA' or "Nombre" starting 'MALA' or "Nombre" = 'YA ESTABA'
                                     order by "Nombre"))")
                     .toString(),
                 QString("YA ESTABA,ZONA A,ZONA A 2,ZONA C,ZONA C 2"));

        // Once prepared, a batch costs the engine one execution and one fetch.
        RecordGroups again(connection);
        batch.clear();
        for (const char* name : {"ZONA D", "ZONA E", "ZONA F", "ZONA G", "ZONA H"})
            batch.add({QString::fromLatin1(name)});
        batch.exec(); // opens the group's transaction
        batch.clear();
        for (const char* name : {"ZONA I", "ZONA J", "ZONA K", "ZONA L", "ZONA M"})
            batch.add({QString::fromLatin1(name)});
        const qint64 before = connection.roundTrips();
        batch.exec();
        QCOMPARE(connection.roundTrips() - before, 2);
        again.finish();
        QCOMPARE(
            store.scalar(R"(select count(*) from "Zonas" where "Nombre" starting 'ZONA')").toInt(),
            24);
    }

    // Records that depend on those before them stop at a refused one, or one too long for its
    // parameter: the later ones are not run and say so, and nothing of them is stored.
    void anOrderedBatchStopsAtTheFirstRefusal_data()
    {
        QTest::addColumn<QString>("stopper");
        QTest::newRow("refused by the store") << "MALA";
        QTest::newRow("too long for its parameter") << "UN NOMBRE DEMASIADO LARGO";
    }

    void anOrderedBatchStopsAtTheFirstRefusal()
    {
        QFETCH(QString, stopper);
        TestStore store;
        store.refuseRows("Zonas", "Nombre", "MALA 2");
        StoreConnection& connection = store.connection();
        RecordGroups groups(connection);
        RecordBatch::Shape shape = zoneShape();
        shape.ordered = true;
        RecordBatch batch(connection, shape);
        const QStringList names{"ZONA A", "ZONA B", stopper, "ZONA C", "MALA"};
        for (const QString& name : names)
            batch.add({name});
        batch.exec();
        for (int k = 0; k < names.size(); ++k) {
            QCOMPARE(batch.taken(k), k < 2);
            QCOMPARE(batch.skipped(k), k > 2);
        }
        QVERIFY(batch.output(1, 0).toInt() > batch.output(0, 0).toInt());

        // Sent again, the skipped ones run.
        batch.clear();
        batch.add({QStringLiteral("ZONA C")});
        batch.add({QStringLiteral("ZONA D")});
        batch.exec();
        QVERIFY(batch.taken(0) && batch.taken(1));
        groups.finish();
        QCOMPARE(store
                     .scalar(R"(select list("Nombre", ',') from (select "Nombre" from "Zonas"
                                     where "Nombre" starting 'ZONA' or "Nombre" starting 'MALA' or "Nombre" starting 'UN '
                                     order by "Nombre"))")
                     .toString(),
                 QString("ZONA A,ZONA A 2,ZONA B,ZONA B 2,ZONA C,ZONA C 2,ZONA D,ZONA D 2"));
    }

    // Records as large as the message allows: as many as fit go in one statement, whole.
    void aBatchAtTheBoundIsCarriedWhole_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("padding"); // comment characters in each record's text
        QTest::newRow("message bound") << 2000 << 0;
        QTest::newRow("text bound") << 10 << 3000;
    }

    void aBatchAtTheBoundIsCarriedWhole()
    {
        QFETCH(int, length);
        QFETCH(int, padding);
        TestStore store;
        StoreConnection& connection = store.connection();
        RecordBatch::Shape shape;
        shape.inputs = {{"T", QStringLiteral("VARCHAR(%1)").arg(length)}};
        shape.outputs = {{"N", "INTEGER"}};
        shape.body = QStringLiteral("/*%1*/ {N} = CHAR_LENGTH(:{T});").arg(QString(padding, 'x'));
        RecordBatch batch(connection, shape);
        const int capacity = batch.capacity();
        QVERIFY(capacity > 1);
        QVERIFY(capacity < RecordBatch::kRecordBound);
        const int recordBytes = length + 4;
        QVERIFY(qint64(capacity) * recordBytes <= RecordBatch::kMessageBound);
        QVERIFY(qint64(capacity) * padding <= RecordBatch::kTextBound);

        for (int k = 0; k < capacity; ++k)
            batch.add({QString(length, QChar('a' + k % 26))});
        const qint64 before = connection.roundTrips();
        batch.exec();
        QCOMPARE(connection.roundTrips() - before, 3); // prepared, executed, fetched
        for (int k = 0; k < capacity; ++k) {
            QVERIFY(batch.taken(k));
            QCOMPARE(batch.output(k, 0).toInt(), length);
        }

        // One more goes in a second statement; one too long for its parameter stays out.
        batch.clear();
        for (int k = 0; k <= capacity; ++k)
            batch.add({QString(k == 3 ? length + 1 : length, 'z')});
        batch.exec();
        for (int k = 0; k <= capacity; ++k)
            QCOMPARE(batch.taken(k), k != 3);
        QCOMPARE(batch.output(capacity, 0).toInt(), length);
    }

    // A request naming more tables than the engine compiles (here ten a record, where only the
    // first is counted) is split until it compiles; its records are all carried.
    void aRequestTooLargeToCompileIsSplit()
    {
        TestStore store;
        RecordBatch::Shape shape;
        shape.inputs = {{"N", "INTEGER"}};
        shape.outputs = {{"C", "INTEGER"}};
        shape.body = R"(SELECT COUNT(*) FROM "Zonas" a, "Zonas" b, "Zonas" c, "Zonas" d,
            "Zonas" e, "Zonas" f, "Zonas" g, "Zonas" h, "Zonas" i, "Zonas" j
            WHERE a."Zona" = :{N} INTO {C};)";
        RecordBatch batch(store.connection(), shape);
        const int counted = batch.capacity();
        for (int k = 0; k < counted; ++k)
            batch.add({k});
        batch.exec();
        for (int k = 0; k < counted; ++k)
            QVERIFY(batch.taken(k));
        QVERIFY(batch.capacity() < counted);
        QVERIFY(batch.capacity() * 10 <= RecordBatch::kContextBound);
    }
};

QTEST_GUILESS_MAIN(RecordBatchTest)
#include "RecordBatchTest.moc"
