#include "RecordGroups.h"

#include "StoreConnection.h"
#include "StoreError.h"
#include "StoreStatement.h"
#include "TestStore.h"

#include <QTest>

// Whole records committed together: what the store and the staging side see before and after a
// group commits, a refused statement in the middle of a group, a run ended by an error, and a
// simulation that leaves nothing behind.
class RecordGroupsTest : public QObject
{
    Q_OBJECT

    static QString describe(const StoreError& e) { return e.message(); }

    // One record: a zone; the refused ones carry a name the store turns away.
    static bool insertZone(StoreStatement& insert, const QString& name)
    {
        return insert.bind(QStringLiteral(":pNombre"), name)
            .execCommitted(describe, QStringLiteral("Trevasol"), QStringLiteral("BuscaZona"));
    }

    static int storedZones(TestStore& store, const QString& like)
    {
        return store
            .scalar(QStringLiteral(R"(select count(*) from "Zonas" where "Nombre" like '%1')")
                        .arg(like))
            .toInt();
    }

private Q_SLOTS:
    void aGroupCommitsWholeRecordsAtItsLimit()
    {
        TestStore store;
        store.refuseRows(QStringLiteral("Zonas"), QStringLiteral("Nombre"),
                         QStringLiteral("G-MALA"));
        StoreConnection& connection = store.connection();
        StoreStatement insert(
            connection,
            QStringLiteral(R"(insert into "Zonas" ("Nombre", "Status") values (:pNombre, 1))"));
        StoreStatement count(
            connection,
            QStringLiteral(R"(select count(*) from "Zonas" z where z."Nombre" like 'G-%')"));
        QList<int> committed;
        {
            RecordGroups groups(connection, GroupLimits{3, 3'600'000});
            for (int i = 1; i <= 4; ++i) {
                QVERIFY(insertZone(insert, QStringLiteral("G-%1").arg(i)));
                if (i == 2) // refused alone: the record's other row and the group go on
                    QVERIFY(!insertZone(insert, QStringLiteral("G-MALA")));
                // The group's own lookups see its uncommitted rows; nobody else does.
                QCOMPARE(count.lookupInt(), i);
                QCOMPARE(storedZones(store, QStringLiteral("G-%")), i <= 3 ? 0 : 3);
                groups.endRecord([&committed, i] { committed << i; });
                QCOMPARE(committed.size(), i < 3 ? 0 : 3);
            }
            groups.finish();
        }
        QCOMPARE(committed, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(storedZones(store, QStringLiteral("G-%")), 4);
        QVERIFY(store.logText().contains(QStringLiteral(" ==> Trevasol ==>BuscaZona")));
        QCOMPARE(connection.recordsCommitted(), 4);
    }

    void anErrorRollsTheOpenGroupBack()
    {
        TestStore store;
        StoreConnection& connection = store.connection();
        StoreStatement insert(
            connection,
            QStringLiteral(R"(insert into "Zonas" ("Nombre", "Status") values (:pNombre, 1))"));
        QList<int> committed;
        try {
            RecordGroups groups(connection, GroupLimits{2, 3'600'000});
            for (int i = 1; i <= 3; ++i) {
                QVERIFY(insertZone(insert, QStringLiteral("E-%1").arg(i)));
                groups.endRecord([&committed, i] { committed << i; });
            }
            throw StoreError(QStringLiteral("se perdio la conexion"));
        } catch (const StoreError&) {
        }
        // Records 1 and 2 were committed; record 3 is wholly absent and its row still staged.
        QCOMPARE(committed, (QList<int>{1, 2}));
        QCOMPARE(storedZones(store, QStringLiteral("E-%")), 2);
        QCOMPARE(storedZones(store, QStringLiteral("E-3")), 0);

        // The connection goes on as before: a lone change commits at once.
        QVERIFY(insertZone(insert, QStringLiteral("E-suelta")));
        QCOMPARE(storedZones(store, QStringLiteral("E-suelta")), 1);
    }

    void aSimulationLeavesNothing()
    {
        TestStore store;
        StoreConnection& connection = store.connection();
        StoreStatement insert(
            connection,
            QStringLiteral(R"(insert into "Zonas" ("Nombre", "Status") values (:pNombre, 1))"));
        StoreStatement count(
            connection,
            QStringLiteral(R"(select count(*) from "Zonas" z where z."Nombre" like 'S-%')"));
        const int zonesBefore =
            store.scalar(QStringLiteral(R"(select count(*) from "Zonas")")).toInt();
        connection.beginSimulation();
        QVERIFY(insertZone(insert, QStringLiteral("S-fuera"))); // outside a group too
        int committed = 0;
        {
            RecordGroups groups(connection, GroupLimits{1, 3'600'000});
            for (int i = 1; i <= 3; ++i) {
                QVERIFY(insertZone(insert, QStringLiteral("S-%1").arg(i)));
                groups.endRecord([&committed] { ++committed; });
            }
            groups.finish();
        }
        try {
            RecordGroups groups(connection);
            QVERIFY(insertZone(insert, QStringLiteral("S-deshecha")));
            throw StoreError(QStringLiteral("fin"));
        } catch (const StoreError&) {
        }
        // Within the simulation the work is seen, and an ended group is undone alone.
        QCOMPARE(count.lookupInt(), 4);
        QCOMPARE(committed, 3);
        connection.endSimulation();
        QCOMPARE(count.lookupInt(), 0);
        QCOMPARE(store.scalar(QStringLiteral(R"(select count(*) from "Zonas")")).toInt(),
                 zonesBefore);
    }
};

QTEST_GUILESS_MAIN(RecordGroupsTest)
#include "RecordGroupsTest.moc"
