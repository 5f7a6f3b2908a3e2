// Times Guardar of the products tab for 5,000 new products of the demo layout (each a product,
// 2 stock rows, a presentation, a cost and 2 cost-price rows: 7 committed inserts) on an
// embedded store with forced writes on, against a bare loop that executes and commits as many
// single-statement inserts through the same driver, in the same run.
// Usage: bench_product_save [products]   (default 5000)

#include "Messages.h"
#include "ProductBenchStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000;
    StderrOperator quiet;
    setOperator(&quiet);

    ProductBenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    auto scalar = [&](const char* sql) {
        StoreStatement statement(session.FDCConexion, QString::fromLatin1(sql));
        return statement.lookupInt();
    };
    const int before = scalar("select (select count(*) from \"Productos\") + "
                              "(select count(*) from \"Existencias\") + "
                              "(select count(*) from \"Presentaciones\") + "
                              "(select count(*) from \"Costos\") + "
                              "(select count(*) from \"Costo_Precio\") from rdb$database");

    Importer& products = *session.importer(QStringLiteral("productos"));
    for (int i = 0; i < count; ++i)
        ProductBenchStore::stage(session.FDMDatos, QStringLiteral("N%1").arg(i),
                                 QStringLiteral("NUEVO %1").arg(i), QStringLiteral("ACEITES"),
                                 QStringLiteral("ABARROTES"), QStringLiteral("PATRONA"),
                                 QStringLiteral("S/U"), QStringLiteral("01010101"));
    QElapsedTimer timer;
    timer.start();
    const SaveOutcome outcome = products.save();
    const double saveMs = double(timer.nsecsElapsed()) / 1e6;
    const int inserts = scalar("select (select count(*) from \"Productos\") + "
                               "(select count(*) from \"Existencias\") + "
                               "(select count(*) from \"Presentaciones\") + "
                               "(select count(*) from \"Costos\") + "
                               "(select count(*) from \"Costo_Precio\") from rdb$database") -
                        before;

    StoreStatement insert(session.FDCConexion,
                          QStringLiteral("insert into \"Ubicaciones\" (\"Ubicacion\", "
                                         "\"Descripcion\") values (:pUbic, :pUbic)"));
    const auto describe = [](const StoreError& e) { return e.message(); };
    timer.restart();
    for (int i = 0; i < inserts; ++i)
        insert.bind(QStringLiteral(":pUbic"), QStringLiteral("U%1").arg(i))
            .execCommitted(describe, QStringLiteral("bench"), QStringLiteral("bench"));
    const double bareMs = double(timer.nsecsElapsed()) / 1e6;

    std::printf("Guardar, %d products (%d inserts, %d refused, %d incomplete): %.1f s, "
                "%.0f us per insert\n",
                count, inserts, outcome.refused, outcome.incomplete, saveMs / 1000.0,
                saveMs * 1000.0 / inserts);
    std::printf("baseline, %d bare committed inserts: %.1f s, %.0f us each\n", inserts,
                bareMs / 1000.0, bareMs * 1000.0 / inserts);
    std::printf("Guardar / baseline = %.2f (target <= 1.3)\n", saveMs / bareMs);
    return 0;
}
