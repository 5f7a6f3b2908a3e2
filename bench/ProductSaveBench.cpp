// Times Guardar of the products tab for 5,000 new products of the demo layout (each a product,
// 2 stock rows, a presentation, a cost and 2 cost-price rows: 7 committed inserts) on an
// embedded store with forced writes on, against a bare loop that executes and commits the same
// inserts (same tables, same rows, keys given instead of looked up) through the same driver.
// Both run in alternating rounds of the same size, so that a disk whose speed drifts during the
// run weighs on both alike. Also prints a bare loop of tiny inserts, for the disk's own cost.
// Usage: bench_product_save [products] [rounds]   (defaults 5000 5)

#include "Messages.h"
#include "ProductBenchStore.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// The save's inserts without its lookups: prepared once, each row committed alone.
class BareInserts
{
public:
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
        const QDate today = QDate::currentDate();
        const QString clave = QStringLiteral("B%1").arg(key);
        const QString descripcion = QStringLiteral("BASE %1").arg(key);
        run(m_product.bind(QStringLiteral(":pProducto"), key)
                .bind(QStringLiteral(":pClave"), clave)
                .bind(QStringLiteral(":pDescripcion"), descripcion)
                .bind(QStringLiteral(":pFecha"), today));
        for (int almacen : {1, 2})
            run(m_stock.bind(QStringLiteral(":pProducto"), key)
                    .bind(QStringLiteral(":pAlmacen"), almacen)
                    .bind(QStringLiteral(":pFecha"), today));
        run(m_presentation.bind(QStringLiteral(":pProducto"), key)
                .bind(QStringLiteral(":pClave"), clave)
                .bind(QStringLiteral(":pDescripcion"), descripcion));
        run(m_cost.bind(QStringLiteral(":pCosto"), key).bind(QStringLiteral(":pProducto"), key));
        for (int precio : {1, 2})
            run(m_costPrice.bind(QStringLiteral(":pPrecio"), precio)
                    .bind(QStringLiteral(":pCosto"), key));
        return 7;
    }

private:
    static void run(StoreStatement& statement)
    {
        statement.execCommitted([](const StoreError& e) { return e.message(); },
                                QStringLiteral("bench"), QStringLiteral("bench"));
    }

    StoreStatement m_product, m_stock, m_presentation, m_cost, m_costPrice;
};

int scalar(StoreConnection& connection, const char* sql)
{
    StoreStatement statement(connection, QString::fromLatin1(sql));
    return statement.lookupInt();
}

const char* rowCount = "select (select count(*) from \"Productos\") + "
                       "(select count(*) from \"Existencias\") + "
                       "(select count(*) from \"Presentaciones\") + "
                       "(select count(*) from \"Costos\") + "
                       "(select count(*) from \"Costo_Precio\") from rdb$database";

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 5'000;
    const int rounds = std::max(1, argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 5);
    StderrOperator quiet;
    setOperator(&quiet);

    ProductBenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    Importer& products = *session.importer(QStringLiteral("productos"));
    BareInserts bare(session.FDCConexion);

    double saveMs = 0, bareMs = 0;
    int saveInserts = 0, bareInserts = 0, refused = 0, incomplete = 0;
    int staged = 0;
    for (int round = 0; round < rounds; ++round) {
        const int size = count / rounds + (round < count % rounds ? 1 : 0);
        for (int i = 0; i < size; ++i, ++staged)
            ProductBenchStore::stage(session.FDMDatos, QStringLiteral("N%1").arg(staged),
                                     QStringLiteral("NUEVO %1").arg(staged),
                                     QStringLiteral("ACEITES"), QStringLiteral("ABARROTES"),
                                     QStringLiteral("PATRONA"), QStringLiteral("S/U"),
                                     QStringLiteral("01010101"));
        const int before = scalar(session.FDCConexion, rowCount);
        QElapsedTimer timer;
        timer.start();
        const SaveOutcome outcome = products.save();
        saveMs += double(timer.nsecsElapsed()) / 1e6;
        saveInserts += scalar(session.FDCConexion, rowCount) - before;
        refused += outcome.refused;
        incomplete += outcome.incomplete;

        timer.restart();
        for (int i = 0; i < size; ++i)
            bareInserts += bare.product(1'000'000 + round * size + i);
        bareMs += double(timer.nsecsElapsed()) / 1e6;
    }

    // The disk's own cost of a commit: the smallest insert there is.
    StoreStatement tiny(session.FDCConexion,
                        QStringLiteral("insert into \"Ubicaciones\" (\"Ubicacion\", "
                                       "\"Descripcion\") values (:pUbic, :pUbic)"));
    const int sample = 500;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < sample; ++i)
        tiny.bind(QStringLiteral(":pUbic"), QStringLiteral("U%1").arg(i)).exec();
    const double tinyMs = double(timer.nsecsElapsed()) / 1e6 / sample;

    std::printf("Guardar, %d products in %d rounds (%d inserts, %d refused, %d incomplete): "
                "%.1f s, %.0f us per insert\n",
                count, rounds, saveInserts, refused, incomplete, saveMs / 1000.0,
                saveMs * 1000.0 / saveInserts);
    std::printf("baseline, the same %d inserts bare (keys given, no lookups), each committed: "
                "%.1f s, %.0f us each\n",
                bareInserts, bareMs / 1000.0, bareMs * 1000.0 / bareInserts);
    std::printf("Guardar / baseline = %.2f (target <= 1.3)\n", saveMs / bareMs);
    std::printf("for scale: a tiny committed insert (a location) costs %.0f us on this disk\n",
                tinyMs * 1000.0);
    return 0;
}
