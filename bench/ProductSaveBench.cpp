// Times Guardar of the products tab for new products of the demo layout (each a product, 2
// stock rows, a presentation, a cost and 2 cost-price rows: 7 inserts and their lookups) on an
// embedded store with forced writes on, three ways in the same run:
//   - with the default record groups (a commit every 250 ms or 1000 products);
//   - with groups of one record (each product committed alone), on a share of the products;
//   - against a bare loop that runs the same inserts (keys given, no lookups) in a single
//     transaction through the same client library.
// Usage: bench_product_save [products] [products with groups of one]   (defaults 5000 1000)

#include "BenchStore.h"
#include "ImportSession.h"
#include "Importer.h"
#include "RecordGroups.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The save's inserts without its lookups, prepared once; the caller says where they commit.
class BareInserts
{
public:
    // Builds the five statements with constants wherever the value need not vary, leaving only
    // keys, texts, dates and the warehouse or price number to bind. :pDescripcion stands twice in
    // the product insert, and one bind covers both columns.
    explicit BareInserts(StoreConnection& connection)
        : m_product(
              connection,
              QStringLiteral(
                  "insert into \"Productos\" (\"Producto\", \"Clasif1\", \"Grupo\", "
                  "\"Clave_Producto\", \"Descripcion\", \"Codigo_Barra\", \"Medida\", "
                  "\"Ubicacion\", \"Tipo_de_Producto\", \"Status\", \"Clasif2\", \"Clasif3\", "
                  "\"Comision\", \"Rangos\", \"MonedaCompra\", \"PesoTeorico\", "
                  "\"PuntosCanje\", \"FechaUltimamodificacion\", \"Division\", "
                  "\"Descripcion1\", \"Moneda\", \"Marca\", \"MedidaCompra\", "
                  "\"Permitir_Negativos\", \"ClaveSAT\") values (:pProducto, 'VENTA', 1, "
                  ":pClave, :pDescripcion, '', 'PZA', 'S/U', 'INVENTARIO', 1, 'NORMAL', '', "
                  "0, 'S', 1, 0, 0, :pFecha, 1, :pDescripcion, '1', 'PATRONA', 'PZA', 'S', "
                  "'01010101')")),
          m_stock(connection,
                  QStringLiteral("insert into \"Existencias\" (\"Producto\", \"Almacen\", "
                                 "\"Grupo\", \"Existencia_Actual\", \"Existencia_Inicial\", "
                                 "\"Fecha_Inicio\", \"Stock_Maximo\", \"Stock_Minimo\", "
                                 "\"Ubicacion\", \"PuntoReorden\", \"Mostrar\") values "
                                 "(:pProducto, :pAlmacen, 1, 0, 0, :pFecha, 10, 0, 'S/U', 0, 1)")),
          m_presentation(connection,
                         QStringLiteral("insert into \"Presentaciones\" (\"Producto\", "
                                        "\"Unidad\", \"FactorConversion\", \"Codigo_Barras\", "
                                        "\"Porcentaje\", \"Vender\", \"Descripcion\") values "
                                        "(:pProducto, 'PZA', 1, :pClave, 0, 'S', :pDescripcion)")),
          m_cost(connection,
                 QStringLiteral("insert into \"Costos\" (\"Costo\", \"Producto\", "
                                "\"Costo_Actual\", \"Costo_Promedio\", \"Costo_Ultima_Compra\", "
                                "\"Iva\", \"Ieps\", \"Impuesto\", \"PorcMinimo\", \"AplicaCosto\") "
                                "values (:pCosto, :pProducto, 10.5, 10.5, 10.5, 16, 0, 0, 0, 0)")),
          m_costPrice(connection,
                      QStringLiteral("insert into \"Costo_Precio\" (\"Precio\", \"Costo\", "
                                     "\"Precio_Venta\", \"Factor_utilidad\", \"Rango_Menor\") "
                                     "values (:pPrecio, :pCosto, 15.5, 0, 15.5)"))
    {
    }

    // Returns how many statements ran.
    int product(int key)
    {
        // Inserts one product with its dependent rows, the product first and the cost before the
        // prices that name it. The caller's key must be new: it is used as the product key and
        // again as the cost key, so no lookup is needed to link the rows.
        const QDate today = QDate::currentDate();
        const QString clave = QStringLiteral("B%1").arg(key);
        const QString descripcion = QStringLiteral("BASE %1").arg(key);
        run(m_product.bind(QStringLiteral(":pProducto"), key)
                .bind(QStringLiteral(":pClave"), clave)
                .bind(QStringLiteral(":pDescripcion"), descripcion)
                .bind(QStringLiteral(":pFecha"), today));
        // One stock row for each of the warehouses 1 and 2.
        for (int almacen : {1, 2})
            run(m_stock.bind(QStringLiteral(":pProducto"), key)
                    .bind(QStringLiteral(":pAlmacen"), almacen)
                    .bind(QStringLiteral(":pFecha"), today));
        run(m_presentation.bind(QStringLiteral(":pProducto"), key)
                .bind(QStringLiteral(":pClave"), clave)
                .bind(QStringLiteral(":pDescripcion"), descripcion));
        run(m_cost.bind(QStringLiteral(":pCosto"), key).bind(QStringLiteral(":pProducto"), key));
        // One row for each of the price lists 1 and 2, tied to the cost just inserted through the
        // same key.
        for (int precio : {1, 2})
            run(m_costPrice.bind(QStringLiteral(":pPrecio"), precio)
                    .bind(QStringLiteral(":pCosto"), key));
        // 1 product + 2 stock + 1 presentation + 1 cost + 2 cost-price rows. The figure is fixed,
        // so it has to follow any change to the loops above.
        return 7;
    }

private:
    static void run(StoreStatement& statement) { statement.exec(); }

    // One statement for each table, bound again for every row, so a product costs executions and
    // not new statements.
    StoreStatement m_product, m_stock, m_presentation, m_cost, m_costPrice;
};

// Adds up the rows of the five tables that a saved product reaches. rdb$database is Firebird's
// one-row system table, so the sums come back as a single value.
const char* rowCount = "select (select count(*) from \"Productos\") + "
                       "(select count(*) from \"Existencias\") + "
                       "(select count(*) from \"Presentaciones\") + "
                       "(select count(*) from \"Costos\") + "
                       "(select count(*) from \"Costo_Precio\") from rdb$database";

// Stages count new products and times Guardar on them; returns milliseconds.
double timeSave(ImportSession& session, Importer& products, int count, int& staged, int& inserts,
                int& refused)
{
    // staged belongs to the caller and runs on from call to call, so keys do not repeat: after
    // 5000 products in the first call, the second starts at N5000.
    for (int i = 0; i < count; ++i, ++staged)
        stageProduct(session.FDMDatos, QStringLiteral("N%1").arg(staged),
                     QStringLiteral("NUEVO %1").arg(staged), QStringLiteral("ACEITES"),
                     QStringLiteral("ABARROTES"), QStringLiteral("PATRONA"), QStringLiteral("S/U"),
                     QStringLiteral("01010101"));
    // Counting reads whole tables, so it is done before the timer starts and again after the time
    // is taken.
    const int before = scalar(session.FDCConexion, rowCount);
    QElapsedTimer timer;
    timer.start();
    const SaveOutcome outcome = products.save();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // The inserts are measured as growth of the tables, not taken from the save's own report. At
    // seven rows a product, 5000 saved products add 35,000. Both this and refused are added to the
    // caller's totals.
    inserts += scalar(session.FDCConexion, rowCount) - before;
    refused += outcome.refused;
    return ms;
}

} // namespace

// Runs the three ways one after the other on the same connection and store, so each later run
// meets tables already grown by the earlier ones. The keys of the saves start with N and those of
// the bare loop with B, which keeps them apart.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000;
    const int lone = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1'000;
    StderrOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    StoreConnection& connection = session.FDCConexion;
    Importer& products = *session.importer(QStringLiteral("productos"));
    // Constructed ahead of the timers, and after the session, so that it is destroyed before the
    // connection its statements use.
    BareInserts bare(connection);

    int staged = 0, groupedInserts = 0, loneInserts = 0, refused = 0;
    connection.setGroupLimits(GroupLimits{});
    const double groupedMs = timeSave(session, products, count, staged, groupedInserts, refused);
    // One record closes a group; the time limit of 3,600,000 ms, an hour, is set high so that it
    // does not come into play.
    connection.setGroupLimits(GroupLimits{1, 3'600'000});
    const double loneMs = timeSave(session, products, lone, staged, loneInserts, refused);

    QElapsedTimer timer;
    timer.start();
    int bareInserts = 0;
    {
        // 1 << 30 is about 1.07 billion records, or some 12 days in milliseconds, so neither limit
        // is reached and the whole loop stays in one transaction.
        RecordGroups one(connection, GroupLimits{1 << 30, 1 << 30});
        for (int i = 0; i < count; ++i)
            bareInserts += bare.product(1'000'000 + i);
        // Called inside the timed span, so the bare figure includes its commit, as the saves'
        // figures include theirs.
        one.finish();
    }
    const double bareMs = double(timer.nsecsElapsed()) / 1e6;

    // The two saves handle different numbers of products, so they are compared per product: 10 s
    // for 5000 is 2 ms each, 50 s for 1000 is 50 ms each, which prints as 25.0x.
    const double groupedPer = groupedMs / count, lonePer = loneMs / lone;
    std::printf("Guardar, %d products, default groups (%d inserts, %d refused): "
                "%.2f s, %.0f products/s\n",
                count, groupedInserts, refused, groupedMs / 1000.0, 1000.0 / groupedPer);
    std::printf("Guardar, %d products, groups of one product (%d inserts): %.2f s, "
                "%.0f products/s\n",
                lone, loneInserts, loneMs / 1000.0, 1000.0 / lonePer);
    std::printf("bare, the same %d inserts for %d products in one transaction: %.2f s\n",
                bareInserts, count, bareMs / 1000.0);
    std::printf("default groups vs groups of one: %.1fx faster per product (target >= 20)\n",
                lonePer / groupedPer);
    // Both totals cover the same count of products, so they can be divided directly; the result is
    // what lookups, checks and extra commits add to the plain inserts.
    std::printf("default groups / bare single transaction = %.2f (target <= 3)\n",
                groupedMs / bareMs);
    return 0;
}
