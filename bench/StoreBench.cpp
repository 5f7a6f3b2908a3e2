// Baselines of the store layer on an embedded database: what a store costs to build, and what
// a bare committed insert and a lookup cost, against which the imports' saves can be read.
// Usage: bench_store [rows]   (default 2000)

#include "DemoStore.h"
#include "StoreConnection.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Turns a total into a cost per operation and a rate. For 2,000 operations in 4,000,000,000 ns it
// prints 2000.0 us each and 500 per second. Both arguments must be above zero, as each is a
// divisor.
void report(const char* what, qint64 nanoseconds, int count)
{
    std::printf("%-44s %9.1f us each  %9.0f per second\n", what, nanoseconds / 1000.0 / count,
                count * 1e9 / double(nanoseconds));
}

// Runs three measurements on one connection to an existing store: committed inserts, lookups of
// the rows just inserted, and lookups that each follow a fresh insert. The U and V rows stay in
// the file, so a repeat needs another copy.
void insertsAndLookups(const QString& path, int rows, const char* label)
{
    StoreConnection connection;
    connection.open(path);
    StoreStatement insert(
        connection,
        QStringLiteral(
            R"(insert into "Ubicaciones" ("Ubicacion", "Descripcion") values (:pUbic, :pUbic))"));
    StoreStatement lookup(
        connection,
        QStringLiteral(
            R"(select u."Ubicacion" from "Ubicaciones" u where u."Ubicacion" = :pNombre)"));
    const auto describe = [](const StoreError& e) -> QString { return e.message(); };

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i)
        insert.bind(QStringLiteral(":pUbic"), QStringLiteral("U%1").arg(i))
            .execCommitted(describe, QStringLiteral("bench"), QStringLiteral("bench"));
    report(qPrintable(QStringLiteral("insert + commit (%1)").arg(QLatin1String(label))),
           timer.nsecsElapsed(), rows);

    // Asks for the names the first loop inserted, so these lookups find their row.
    timer.restart();
    for (int i = 0; i < rows; ++i)
        lookup.bind(QStringLiteral(":pNombre"), QStringLiteral("U%1").arg(i)).exists();
    report("lookup, nothing committed in between", timer.nsecsElapsed(), rows);

    // After a commit a select is prepared again so that it sees the new row.
    qint64 lookups = 0;
    // A quarter as many rounds, 500 for the default 2,000. The V prefix keeps these names apart
    // from the U rows already there.
    for (int i = 0; i < rows / 4; ++i) {
        insert.bind(QStringLiteral(":pUbic"), QStringLiteral("V%1").arg(i)).exec();
        // Restarting after the insert leaves its cost out; just the lookup is added to the sum.
        timer.restart();
        lookup.bind(QStringLiteral(":pNombre"), QStringLiteral("V%1").arg(i)).exists();
        lookups += timer.nsecsElapsed();
    }
    report("lookup right after a commit", lookups, rows / 4);
}

} // namespace

// Creates one demo store, times twenty copies of it, then runs the insert and lookup figures on
// the first copy, which leaves demo.fdb without the test rows.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 2000;
    QTemporaryDir dir;

    QElapsedTimer timer;
    timer.start();
    const QString demo = dir.filePath(QStringLiteral("demo.fdb"));
    DemoStore::create(demo, true, true);
    report("create demo store (schema, trigger, data)", timer.nsecsElapsed(), 1);

    timer.restart();
    const int copies = 20;
    for (int i = 0; i < copies; ++i) {
        const QString copy = dir.filePath(QStringLiteral("copy%1.fdb").arg(i));
        QFile::copy(demo, copy);
        // Goes out of scope on each turn, so its destruction is part of the measured time and
        // copy0 is released before it is opened again below.
        StoreConnection connection;
        connection.open(copy);
    }
    report("copy a store and open it", timer.nsecsElapsed(), copies);

    insertsAndLookups(dir.filePath(QStringLiteral("copy0.fdb")), rows, "forced writes on");
    return 0;
}
