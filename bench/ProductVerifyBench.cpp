// Times Verificar of the products tab (groups, divisions, brands, locations, SAT codes) for
// 50,000 staged products naming 2,000 new groups, divisions and brands and 50 new locations,
// on a demo store grown to 200,000 products; then Guardar's pass that drops staged products
// already in the store, for 50,000 staged products that all are.
// Usage: bench_product_verify [staged] [stored]   (defaults 50000 200000)

#include "BenchStore.h"
#include "BenchTiming.h"
#include "ImportSession.h"
#include "Importer.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

// Measures two passes of the products importer on one grown store, with wall time from a
// QElapsedTimer and process CPU time from cpuMs. Rows reach the importer through session.FDMDatos,
// the staging table that stageProduct fills and that verify and save work on. The order matters:
// the store is grown first, verify runs on rows with new catalogue names, and the table is then
// emptied and refilled with stored descriptions before save. Catalogue row counts taken around
// verify let its time be split into inserts and the rest.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, so a mistyped count stages nothing instead of
    // stopping the run.
    const int staged = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50'000;
    const int stored = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200'000;
    PrintingOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    QElapsedTimer timer;
    timer.start();
    // One insert-select grows the table, with numbers(stored) supplying the n.i values. Number 7
    // becomes id 1007, key S7 and description PRODUCTO EN TIENDA 7; the save pass below stages
    // these same descriptions.
    StoreStatement(session.FDCConexion,
                   QStringLiteral("insert into \"Productos\" (\"Producto\", \"Clave_Producto\", "
                                  "\"Descripcion\", \"Grupo\", \"Division\", \"Marca\", "
                                  "\"Medida\", \"Ubicacion\", \"Tipo_de_Producto\", \"Clasif1\", "
                                  "\"ClaveSAT\") select 1000 + n.i, 'S' || n.i, "
                                  "'PRODUCTO EN TIENDA ' || n.i, 1, 1, 'PATRONA', 'PZA', 'S/U', "
                                  "'INVENTARIO', 'VENTA', '01010101' from %1")
                       .arg(numbers(stored)))
        .exec();
    std::printf("store grown to %d more products in %.1f s\n", stored, timer.elapsed() / 1000.0);

    Importer& products = *session.importer(QStringLiteral("productos"));
    StagingTable& table = session.FDMDatos;
    const QStringList satCodes = {QStringLiteral("01010101"), QStringLiteral("50202306"),
                                  QStringLiteral("50151513"), QStringLiteral("50181900")};
    // Names repeat every 2,000 rows, so 50,000 rows use each group, division and brand 25 times:
    // row 2003 has k = 3 and names GRUPO NUEVO 3 again. Locations run from PASILLO 10 to PASILLO
    // 59. Rows 7, 107, 207 and so on carry 99999999 in place of one of the four listed codes.
    for (int i = 0; i < staged; ++i) {
        const int k = i % 2000;
        stageProduct(table, QStringLiteral("N%1").arg(i), QStringLiteral("NUEVO %1").arg(i),
                     QStringLiteral("GRUPO NUEVO %1").arg(k),
                     QStringLiteral("DIVISION NUEVA %1").arg(k), QStringLiteral("MARCA %1").arg(k),
                     QStringLiteral("PASILLO %1").arg(i % 50 + 10),
                     i % 100 == 7 ? QStringLiteral("99999999") : satCodes[i % 4]);
    }

    // rdb$database is Firebird's one-row system table, so the four counts come back as a single
    // sum. The difference around verify is the number of catalogue rows it added, at most 3 x
    // 2,000 + 50 = 6,050 with the defaults.
    const char* catalogueRows = "select (select count(*) from \"Grupos\") + "
                                "(select count(*) from \"Divisiones\") + "
                                "(select count(*) from \"Marcas\") + "
                                "(select count(*) from \"Ubicaciones\") from rdb$database";
    const int rowsBefore = scalar(session.FDCConexion, catalogueRows);
    timer.restart();
    // Holds the starting reading in seconds until the line after verify turns it into the CPU time
    // spent.
    double cpu = cpuMs(RUSAGE_SELF) / 1000;
    products.setOption(true);
    products.verify();
    // Both clocks are read before the second count, which keeps that query out of the figures.
    const double verifySeconds = timer.elapsed() / 1000.0;
    cpu = cpuMs(RUSAGE_SELF) / 1000 - cpu;
    const int created = scalar(session.FDCConexion, catalogueRows) - rowsBefore;

    // What one committed insert costs on this disk, in the same run.
    const int sample = 200;
    // Has to come after created is computed, because these sample rows go into Ubicaciones, one of
    // the counted tables.
    StoreStatement insert(session.FDCConexion,
                          QStringLiteral("insert into \"Ubicaciones\" (\"Ubicacion\", "
                                         "\"Descripcion\") values (:pUbic, :pUbic)"));
    timer.restart();
    for (int i = 0; i < sample; ++i)
        insert.bind(QStringLiteral(":pUbic"), QStringLiteral("MUESTRA %1").arg(i)).exec();
    // Seconds per insert: 400 ms for the 200 rows gives 0.002 s, and 6,050 created rows would then
    // account for 12.1 s of the verify time.
    const double commitSeconds = timer.elapsed() / 1000.0 / sample;

    std::printf("Verificar, %d staged products (2,000 new groups, divisions and brands, 50 new "
                "locations, 1%% bad SAT codes): %.1f s wall, %.1f s cpu, %d products left\n",
                staged, verifySeconds, cpu, table.rowCount());
    std::printf("  of which %d committed inserts at %.1f ms each (bare committed insert, same "
                "run): %.1f s; the rest: %.1f s\n",
                created, commitSeconds * 1000, created * commitSeconds,
                verifySeconds - created * commitSeconds);

    // Rows that verify left behind must go, or save would handle them along with the new ones.
    table.emptyDataSet();
    // Counts from 1 to line up with the grown store. The keys X1, X2 differ from the stored S1,
    // S2, so it is the description that matches. For the rows to be in the store already, staged
    // must not exceed stored.
    for (int i = 1; i <= staged; ++i)
        stageProduct(table, QStringLiteral("X%1").arg(i),
                     QStringLiteral("PRODUCTO EN TIENDA %1").arg(i), QStringLiteral("ACEITES"),
                     QStringLiteral("ABARROTES"), QStringLiteral("PATRONA"), QStringLiteral("S/U"),
                     QStringLiteral("01010101"));
    timer.restart();
    cpu = cpuMs(RUSAGE_SELF) / 1000;
    products.save();
    std::printf("Guardar, %d staged products all in a store of %d: dropped and logged in %.1f s "
                "wall, %.1f s cpu, %d left\n",
                staged, stored + 12, timer.elapsed() / 1000.0, cpuMs(RUSAGE_SELF) / 1000 - cpu,
                table.rowCount());
    return 0;
}
