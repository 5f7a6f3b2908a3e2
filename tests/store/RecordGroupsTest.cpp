#include "RecordGroups.h"

#include "StopRequest.h"
#include "StopSignals.h"
#include "StoreConnection.h"
#include "StoreError.h"
#include "StoreStatement.h"
#include "TestStore.h"

#include <QElapsedTimer>
#include <QTest>
#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <unistd.h>

// Whole records committed together: what the store and the staging side see before and after a
// group commits, a refused statement in the middle of a group, an undone record, a run ended by
// an error, a simulation that leaves nothing behind, and a wait for another program that ends.
class RecordGroupsTest : public QObject
{
    Q_OBJECT

    static QString describe(const StoreError& e) { return e.message(); }

    static inline const QString kInsertZone =
        QStringLiteral(R"(insert into "Zonas" ("Nombre", "Status") values (:pNombre, 1))");

    // Another program whose turn on the store begins when made and lasts as long as it lives.
    struct HeldStore
    {
        explicit HeldStore(const QString& databasePath)
        {
            other.open(databasePath);
            turn.emplace(other);
            StoreStatement(other, QStringLiteral(R"(select count(*) from "Zonas")")).lookupInt();
        }
        StoreConnection other;
        std::optional<RecordGroups> turn;
    };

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
        StoreStatement insert(connection, kInsertZone);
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
        StoreStatement insert(connection, kInsertZone);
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
        StoreStatement insert(connection, kInsertZone);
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

    // A record is all or nothing: undoRecord takes back every row it wrote, the records
    // around it keep theirs, and only saved records are counted; in a simulation too.
    void anUndoneRecordLeavesNothing_data()
    {
        QTest::addColumn<bool>("simulation");
        QTest::newRow("real") << false;
        QTest::newRow("simulation") << true;
    }

    void anUndoneRecordLeavesNothing()
    {
        QFETCH(bool, simulation);
        TestStore store;
        StoreConnection& connection = store.connection();
        StoreStatement insert(connection, kInsertZone);
        StoreStatement count(
            connection,
            QStringLiteral(R"(select count(*) from "Zonas" z where z."Nombre" like 'U-%')"));
        if (simulation)
            connection.beginSimulation();
        QList<int> done;
        {
            RecordGroups groups(connection, GroupLimits{2, 3'600'000});
            for (int i = 1; i <= 3; ++i) {
                QVERIFY(insertZone(insert, QStringLiteral("U-%1a").arg(i)));
                QVERIFY(insertZone(insert, QStringLiteral("U-%1b").arg(i)));
                if (i == 2)
                    groups.undoRecord([&done, i] { done << -i; });
                else
                    groups.endRecord([&done, i] { done << i; });
            }
            groups.finish();
        }
        QCOMPARE(done, (QList<int>{1, -2, 3}));
        QCOMPARE(count.lookupInt(), 4);
        QCOMPARE(connection.recordsCommitted(), 2);
        if (simulation) {
            connection.endSimulation();
            QCOMPARE(count.lookupInt(), 0);
        } else {
            QCOMPARE(storedZones(store, QStringLiteral("U-2%")), 0);
            QCOMPARE(storedZones(store, QStringLiteral("U-%")), 4);
        }
    }

    // Another program holds the Sistema row (an import's turn, the point-of-sale system, a
    // session left open): the save waits no longer than the connection's limit, ends with the
    // reason, and the records committed before stay.
    void aHeldStoreEndsTheWaitAtTheLimit()
    {
        TestStore store;
        StoreConnection& connection = store.connection();
        StoreStatement insert(connection, kInsertZone);
        connection.setLockWaitLimit(1500);
        bool ended = false;
        QElapsedTimer waited;
        try {
            RecordGroups groups(connection, GroupLimits{1, 3'600'000});
            QVERIFY(insertZone(insert, QStringLiteral("W-1")));
            groups.endRecord();
            const HeldStore held(store.databasePath()); // its turn begins and does not end
            waited.start();
            insertZone(insert, QStringLiteral("W-2"));
        } catch (const StoreError& error) {
            ended = error.waitEnded();
            QVERIFY2(error.message().startsWith(
                         QStringLiteral("Otro programa tiene ocupada la base de datos desde hace")),
                     qPrintable(error.message()));
        }
        QVERIFY(ended);
        QVERIFY(waited.elapsed() >= 1000);
        QVERIFY2(waited.elapsed() < 30'000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(storedZones(store, QStringLiteral("W-%")), 1);
        QCOMPARE(connection.recordsCommitted(), 1);
    }

    // A stop asked during that wait (SIGTERM here) ends it at the next slice, whatever the limit.
    void aSignalEndsTheWait()
    {
        TestStore store;
        StoreConnection& connection = store.connection();
        StoreStatement insert(connection, kInsertZone);
        connection.setLockWaitLimit(600'000);
        const HeldStore held(store.databasePath());

        StopRequest::clear();
        StopSignals::install();
        bool ended = false;
        QElapsedTimer waited;
        {
            StopSignals::StoppableStep stoppable;
            std::thread signaller([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                ::kill(::getpid(), SIGTERM);
            });
            waited.start();
            try {
                RecordGroups groups(connection);
                insertZone(insert, QStringLiteral("T-1"));
            } catch (const StoreError& error) {
                ended = error.waitEnded();
            }
            signaller.join();
        }
        StopSignals::uninstall();
        QVERIFY(ended);
        QVERIFY(StopRequest::isRequested());
        QCOMPARE(StopRequest::signal(), SIGTERM);
        StopRequest::clear();
        QVERIFY2(waited.elapsed() < 30'000, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(storedZones(store, QStringLiteral("T-%")), 0);
    }
};

QTEST_GUILESS_MAIN(RecordGroupsTest)
#include "RecordGroupsTest.moc"
