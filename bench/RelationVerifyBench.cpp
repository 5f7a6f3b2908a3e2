// Times Verificar of the presentations tab for 50,000 staged presentations on a demo store grown
// to 200,000 more products and 200,000 more presentations; then Verificar and Guardar of the
// characteristics tab for 10,000 staged rows naming 2,000 new groups, types and
// characteristics.
// Usage: bench_relation_verify [staged] [stored] [characteristics]
//        (defaults 50000 200000 10000)

#include "BenchStore.h"
#include "ImportSession.h"
#include "Importer.h"
#include "StagingTable.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

namespace {

// Adds one complete row to the staging table. The factor 12 and the S for Vender equal those of
// the grown presentations, so callers vary just product, unit and barcode; the description follows
// from the barcode, as in PRESENTACION B3.
void stagePresentation(StagingTable& table, const QString& producto, const QString& unidad,
                       const QString& codigo)
{
    // The setters fill the row opened here, and post completes it, so they have to stay between
    // the two calls.
    table.append();
    table.setText(QStringLiteral("Producto"), producto);
    table.setText(QStringLiteral("Unidad"), unidad);
    table.setNumber(QStringLiteral("Factor"), 12);
    table.setText(QStringLiteral("CodigoBarras"), codigo);
    table.setText(QStringLiteral("Vender"), QStringLiteral("S"));
    table.setText(QStringLiteral("Descripcion"), QStringLiteral("PRESENTACION ") + codigo);
    table.post();
}

} // namespace

// Runs two importers in turn on one session and one grown store, each with its own staging table:
// FDMPresentacion for presentations, FDMCaracteristica for characteristics. The store must be
// grown before the presentations are staged, since their product keys and barcodes are built to
// hit or miss the grown rows. The characteristics are verified before they are saved, and counting
// catalogue rows on both sides of verify shows what it created.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int staged = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50'000;
    const int stored = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200'000;
    const int characteristics = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 10'000;
    PrintingOperator quiet;
    setOperator(&quiet);

    BenchStore store;
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    QElapsedTimer timer;
    timer.start();
    // Product i gets id 1000 + i and key Si. The presentations inserted next refer to the same
    // ids, so the two statements need the same range of numbers and this order.
    StoreStatement(session.FDCConexion,
                   QStringLiteral("insert into \"Productos\" (\"Producto\", \"Clave_Producto\", "
                                  "\"Descripcion\") select 1000 + n.i, 'S' || n.i, "
                                  "'PRODUCTO EN TIENDA ' || n.i from %1")
                       .arg(numbers(stored)))
        .exec();
    // Presentation i belongs to product i, with unit CAJA and barcode Bi. The staged cases below
    // depend on that pattern.
    StoreStatement(session.FDCConexion,
                   QStringLiteral("insert into \"Presentaciones\" (\"Presentacion\", "
                                  "\"Producto\", \"Unidad\", \"FactorConversion\", "
                                  "\"Codigo_Barras\", \"Vender\", \"Descripcion\") select "
                                  "1000 + n.i, 1000 + n.i, 'CAJA', 12, 'B' || n.i, 'S', "
                                  "'CAJA ' || n.i from %1")
                       .arg(numbers(stored)))
        .exec();
    std::printf("store grown to %d more products and presentations in %.1f s\n", stored,
                timer.elapsed() / 1000.0);

    // A fifth of the staged rows each: unknown product, unknown unit, stored presentation,
    // stored product and unit with another barcode, new.
    Importer& presentations = *session.importer(QStringLiteral("presentaciones"));
    StagingTable& table = session.FDMPresentacion;
    for (int i = 0; i < staged; ++i) {
        // Wraps around the grown products: with 200,000 stored, row 0 gives S1, row 199,999 gives
        // S200000 and row 200,000 gives S1 again. stored is the divisor here, so it must be above
        // zero.
        const QString product = QStringLiteral("S%1").arg(i % stored + 1);
        switch (i % 5) {
        case 0:
            // The keys of the grown products start with S, so a key such as NO5 matches none of
            // them.
            stagePresentation(table, QStringLiteral("NO%1").arg(i), QStringLiteral("CAJA"),
                              QStringLiteral("X%1").arg(i));
            break;
        case 1:
            stagePresentation(table, product, QStringLiteral("BARRIL"),
                              QStringLiteral("X%1").arg(i));
            break;
        case 2:
            // The same remainder builds product and barcode, so the row repeats a grown one: row 2
            // is S3, CAJA, B3, just as presentation 3 was inserted.
            stagePresentation(table, product, QStringLiteral("CAJA"),
                              QStringLiteral("B%1").arg(i % stored + 1));
            break;
        case 3:
            // Row 3 is S4 and CAJA with barcode OTRO3, where the store holds B4 for that pair.
            stagePresentation(table, product, QStringLiteral("CAJA"),
                              QStringLiteral("OTRO%1").arg(i));
            break;
        default:
            // Row 4 is S5 with unit PAQ; the grown presentations all use CAJA, so this pair is not
            // among them.
            stagePresentation(table, product, QStringLiteral("PAQ"), QStringLiteral("N%1").arg(i));
        }
    }
    timer.restart();
    presentations.verify();
    std::printf("presentations Verificar, %d staged against %d products and %d presentations: "
                "%.2f s, %d left (target: seconds)\n",
                staged, stored + 12, stored + 10, timer.elapsed() / 1000.0, table.rowCount());

    // Characteristics: 2,000 of each new, every row its own (group, characteristic) pair.
    Importer& caracteristicas = *session.importer(QStringLiteral("caracteristicas"));
    StagingTable& rows = session.FDMCaracteristica;
    // Five consecutive rows share a group while the characteristic advances by one. C3 turns up in
    // rows 3, 2003, 4003, 6003 and 8003, under groups 0, 400, 800, 1200 and 1600. The pairs stay
    // distinct for up to 10,000 rows; row 10,000 would repeat the pair of row 0.
    for (int i = 0; i < characteristics; ++i) {
        const int k = i % 2000;
        rows.append();
        rows.setText(QStringLiteral("Grupo"), QStringLiteral("GRUPO NUEVO %1").arg(i / 5 % 2000));
        // Key, description and type all come from k, so a characteristic that recurs under another
        // group carries the same details.
        rows.setText(QStringLiteral("Clave_Caracteristica"), QStringLiteral("C%1").arg(k));
        rows.setText(QStringLiteral("Descripcion"), QStringLiteral("CARACTERISTICA %1").arg(k));
        rows.setText(QStringLiteral("Tipo_Caracteristica"), QStringLiteral("TIPO %1").arg(k));
        rows.post();
    }
    // Sums three tables into one number, so the difference around verify is the groups, types and
    // characteristics it added: 6,000 with the defaults if each staged name is new.
    const char* created = "select (select count(*) from \"Grupos\") + "
                          "(select count(*) from \"Tipo_Caracteristicas\") + "
                          "(select count(*) from \"Caracteristicas\") from rdb$database";
    const int before = scalar(session.FDCConexion, created);
    timer.restart();
    caracteristicas.verify();
    // Read before the second count, so that query is not part of the verify time.
    const double verifySeconds = timer.elapsed() / 1000.0;
    const int inserted = scalar(session.FDCConexion, created) - before;
    timer.restart();
    const SaveOutcome outcome = caracteristicas.save();
    // What one committed insert costs on this disk, in the same run.
    const int sample = 200;
    // Writes to Unidades, which is not one of the three counted tables, so the sample does not
    // touch the created figure.
    StoreStatement insert(
        session.FDCConexion,
        QStringLiteral("insert into \"Unidades\" (\"Unidad\") values (:pUnidad)"));
    QElapsedTimer bare;
    bare.start();
    for (int i = 0; i < sample; ++i)
        insert.bind(QStringLiteral(":pUnidad"), QStringLiteral("M%1").arg(i)).exec();
    // The conversion to double comes before the division and keeps the fraction: 300 ms over 200
    // inserts is 1.5 ms, not 1.
    const double commitMs = double(bare.elapsed()) / sample;
    std::printf("bare committed insert, same run: %.1f ms each\n", commitMs);
    std::printf("characteristics Verificar, %d rows: %.2f s, %d groups, types and "
                "characteristics created\n",
                characteristics, verifySeconds, inserted);
    std::printf("characteristics Guardar: %.2f s, %d links written (in record groups), "
                "%d not saved\n",
                timer.elapsed() / 1000.0,
                scalar(session.FDCConexion, "select count(*) from \"Caracteristicas_Grupo\"") - 2,
                outcome.refused);
    return 0;
}
