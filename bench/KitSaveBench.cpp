// Times Guardar of the kits tab for 10,000 kit rows (100 kits of 100 components, each priced
// from list 1) on the demo store (forced writes on, as Firebird creates it), against a bare loop
// that executes and commits the same number of Kits inserts (keys given, no lookups) through the
// same driver, in alternating rounds so that a disk whose speed drifts weighs on both alike.
// Usage: bench_kit_save [rows] [rounds]   (defaults 10000 5)

#include "BenchStore.h"
#include "ImportSession.h"
#include "Importer.h"
#include "Messages.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10'000;
    const int rounds = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5);
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;

    ImportSession session;
    if (!session.FormCreate())
        return 1;
    StoreConnection& connection = session.FDCConexion;
    // Products 1000 + n, "PRODUCTO EN TIENDA n", each with a cost and a price in list 1.
    const int products = count + 300;
    execAndCommit(connection,
                  QStringLiteral("insert into \"Productos\" (\"Producto\", \"Clave_Producto\", "
                                 "\"Descripcion\", \"Medida\") select 1000 + n.i, 'S' || n.i, "
                                 "'PRODUCTO EN TIENDA ' || n.i, 'PZA' from ") +
                      numbers(products));
    execAndCommit(connection,
                  QStringLiteral("insert into \"Costos\" (\"Costo\", \"Producto\") select "
                                 "1000 + n.i, 1000 + n.i from ") +
                      numbers(products));
    execAndCommit(connection,
                  QStringLiteral("insert into \"Costo_Precio\" (\"Partida\", \"Costo\", "
                                 "\"Precio\", \"Precio_Venta\") select 1000 + n.i, 1000 + n.i, "
                                 "1, 10.5 from ") +
                      numbers(products));

    Importer& kits = *session.importer(QStringLiteral("kits"));
    StagingTable& table = kits.staging();
    StoreStatement bare(connection,
                        QStringLiteral("insert into \"Kits\" (\"Kit\", \"Producto\", "
                                       "\"Cantidad\", \"Importe\", \"CalculoAutomatico\", "
                                       "\"Precio\", \"Unidad\") values (:pKit, :pProducto, 2, "
                                       "21, 1, 10.5, 'PZA')"));
    const char* kitRows = "select count(*) from \"Kits\"";
    double saveMs = 0, bareMs = 0;
    int saved = 0, refused = 0, row = 0;
    for (int round = 0; round < rounds; ++round) {
        const int size = count / rounds + (round < count % rounds ? 1 : 0);
        // Row r: kit 1 + r / 100 (of the first 100 products), component 301 + r.
        for (int i = 0; i < size; ++i, ++row) {
            table.append();
            table.setText(0, QStringLiteral("PRODUCTO EN TIENDA %1").arg(1 + row / 100));
            table.setText(1, QStringLiteral("PRODUCTO EN TIENDA %1").arg(301 + row));
            table.setNumber(2, 2);
            table.post();
        }
        const int before = scalar(connection, kitRows);
        QElapsedTimer timer;
        timer.start();
        refused += kits.save().refused;
        saveMs += double(timer.nsecsElapsed()) / 1e6;
        saved += scalar(connection, kitRows) - before;

        // The same inserts for kits 101..200, keys given.
        const int first = row - size;
        timer.restart();
        for (int r = first; r < row; ++r)
            bare.bind(QStringLiteral(":pKit"), 1000 + 101 + r / 100)
                .bind(QStringLiteral(":pProducto"), 1000 + 301 + r)
                .execCommitted([](const StoreError& e) { return e.message(); },
                               QStringLiteral("bench"), QStringLiteral("bench"));
        bareMs += double(timer.nsecsElapsed()) / 1e6;
    }
    std::printf("Guardar, %d kit rows in %d rounds (%d saved, %d refused): %.1f s, %.0f us per "
                "row\n",
                count, rounds, saved, refused, saveMs / 1000.0, saveMs * 1000.0 / count);
    std::printf("baseline, the same number of Kits inserts bare (keys given, no lookups), each "
                "committed: %.1f s, %.0f us each\n",
                bareMs / 1000.0, bareMs * 1000.0 / count);
    std::printf("Guardar / baseline = %.2f\n", saveMs / bareMs);
    return 0;
}
