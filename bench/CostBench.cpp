// Times the costs tab on an embedded store of 200,000 active products with three price lists:
//  - Plantilla (the export) against reading the same select to the end, in alternating rounds
//    of the same run, with the resident memory sampled while the export streams its rows;
//  - Buscar of the exported workbook (header check and load) against `unzip -p` of its sheet;
//  - Guardar of 50,000 updated products (a cost and three prices each) against the same
//    updates run bare, each committed, through the same driver.
// Usage: bench_costs [products] [saved]   (defaults 200000 50000)

#include "BenchStore.h"
#include "CostExporter.h"
#include "CostImporter.h"
#include "CostLayout.h"
#include "ImportSession.h"
#include "Messages.h"
#include "SheetLoader.h"
#include "StoreError.h"
#include "StoreStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

long residentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// Quiet, and samples the resident memory each time a long loop lets events through.
class SamplingOperator : public StderrOperator
{
public:
    bool showMessage(const QString&, const QString&, MessageIcon, bool) override { return false; }
    void processEvents() override
    {
        if (sampling)
            samples.push_back(residentKb());
    }

    bool sampling = false;
    std::vector<long> samples;
};

double msSince(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void fill(StoreConnection& connection, int products)
{
    StoreStatement(connection, QStringLiteral(R"(update "Precios" set "Status" = 1)"))
        .execCommitted([](const StoreError& e) { return e.message(); }, "bench", "bench");
    // Keys from 100 on, past the demo's (the loop variable quoted, so the driver does not take
    // it for a parameter); prices a little different for each product.
    StoreStatement block(connection, QStringLiteral(R"(execute block as
            declare variable i integer = 100;
            begin
              while (i < %1) do
              begin
                insert into "Productos" ("Producto", "Clave_Producto", "Descripcion", "Grupo",
                    "Status") values (:"I", 'B' || :"I", 'PRODUCTO DE PRUEBA ' || :"I", mod(:"I", 8) + 1, 1);
                insert into "Costos" ("Costo", "Producto", "Costo_Actual", "Iva", "Ieps")
                    values (:"I", :"I", 10.25 + mod(:"I", 100), 16, 0);
                insert into "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta")
                    values (:"I" * 3, :"I", 1, 15.5 + mod(:"I", 7));
                insert into "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta")
                    values (:"I" * 3 + 1, :"I", 2, 14.75 + mod(:"I", 5));
                insert into "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta")
                    values (:"I" * 3 + 2, :"I", 3, 13.125);
                i = i + 1;
              end
            end)")
                                         .arg(100 + products - 12));
    if (!block.execCommitted([](const StoreError& e) { return e.message(); }, "bench", "bench"))
        std::fprintf(stderr, "fill: %s\n", qPrintable(block.refusalText()));
}

// The export's select read to the end, every value taken, nothing written.
double readSelect(ImportSession& session, qint64& rows)
{
    QElapsedTimer timer;
    timer.start();
    StoreStatement select(session.FDCConexion,
                          CostExporter::selectSql(int(session.FDQPrecios.size())));
    for (int k = 0; k < session.FDQPrecios.size(); ++k)
        select.bind(QStringLiteral(":pPrecio%1").arg(k + 1), session.FDQPrecios.at(k).precio);
    select.exec();
    rows = 0;
    const int columns = 7 + int(session.FDQPrecios.size());
    while (select.next()) {
        for (int column = 0; column < columns; ++column)
            (void)select.value(column);
        ++rows;
    }
    return msSince(timer);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int products = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200'000;
    const int saved = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 50'000;
    SamplingOperator op;
    setOperator(&op);

    BenchStore store;
    {
        ImportSession setup;
        if (!setup.FormCreate())
            return 1;
        QElapsedTimer timer;
        timer.start();
        fill(setup.FDCConexion, products);
        std::printf("store: %d products, 3 price lists, built in %.1f s\n", products,
                    msSince(timer) / 1000.0);
        setup.FormClose();
    }
    ImportSession session;
    if (!session.FormCreate())
        return 1;
    auto& costs = *static_cast<CostImporter*>(session.importer(QStringLiteral("costos")));

    // Plantilla against the bare select, alternating.
    const int rounds = 3;
    double exportMs = 0, selectMs = 0;
    qint64 selectRows = 0;
    QString path;
    long before = 0, peak = 0;
    std::vector<long> firstSamples;
    for (int round = 0; round < rounds; ++round) {
        selectMs += readSelect(session, selectRows);
        op.samples.clear();
        op.sampling = true;
        before = residentKb();
        QElapsedTimer timer;
        timer.start();
        path = costs.CrearPlantillaCostos();
        exportMs += msSince(timer);
        op.sampling = false;
        if (round == 0)
            firstSamples = op.samples;
        for (long kb : op.samples)
            peak = std::max(peak, kb);
    }
    std::printf("Plantilla, %lld products: %.2f s per export (%.1f MB .xlsx); the same select "
                "read to the end: %.2f s; ratio %.2f (target <= 2)\n",
                selectRows, exportMs / rounds / 1000.0, double(QFileInfo(path).size()) / (1 << 20),
                selectMs / rounds / 1000.0, exportMs / selectMs);
    if (!firstSamples.empty()) {
        const size_t n = firstSamples.size();
        std::printf("resident memory during the first export (MB): before %.1f, at 10%% %.1f, "
                    "25%% %.1f, 50%% %.1f, 75%% %.1f, end %.1f; peak over all exports %.1f\n",
                    before / 1024.0, firstSamples[n / 10] / 1024.0, firstSamples[n / 4] / 1024.0,
                    firstSamples[n / 2] / 1024.0, firstSamples[3 * n / 4] / 1024.0,
                    firstSamples[n - 1] / 1024.0, peak / 1024.0);
    }

    // Buscar against unzip -p of the sheet, alternating, the best of three each. The header
    // check reads the sheet (and keeps it for the load); the load converts and stages the rows.
    // Each round reads a fresh copy, so that no round finds the sheet the one before kept.
    double loadMs = 1e300, checkMs = 0, unzipMs = 1e300;
    bool loaded = true, unzipped = true;
    for (int round = 0; round < 3; ++round) {
        const QString copy = path + QStringLiteral(".%1.xlsx").arg(round);
        QFile::copy(path, copy);
        QElapsedTimer timer;
        timer.start();
        bool ok = costs.ValidarColumnasCostos(copy);
        const double check = msSince(timer);
        ok = ok && costs.CargarCostos(copy);
        const double load = msSince(timer);
        loaded = loaded && ok;
        if (load < loadMs) {
            loadMs = load;
            checkMs = check;
        }
        timer.restart();
        QProcess unzip;
        unzip.setStandardOutputFile(QProcess::nullDevice());
        unzip.start(QStringLiteral("unzip"),
                    {QStringLiteral("-p"), copy, QStringLiteral("xl/worksheets/sheet1.xml")});
        unzipped = unzipped && unzip.waitForFinished(600'000) && unzip.exitCode() == 0;
        unzipMs = std::min(unzipMs, msSince(timer));
    }
    std::printf("Buscar of the export (%s, %d rows staged): %.2f s (reading the sheet %.2f s); "
                "unzip -p of its sheet: %s %.2f s; ratio %.2f (target <= 3)\n",
                loaded ? "loaded" : "NOT LOADED", session.FDMActuCosto.rowCount(), loadMs / 1000.0,
                checkMs / 1000.0, unzipped ? "" : "(unzip failed)", unzipMs / 1000.0,
                loadMs / unzipMs);

    // Guardar of the first `saved` rows, each with a new cost and prices.
    StagingTable& staged = session.FDMActuCosto;
    {
        staged.first();
        for (int i = 0; i < saved && !staged.eof(); ++i)
            staged.next();
        while (!staged.eof())
            staged.deleteRow();
        // New numbers: every row's cost and prices up by one.
        StagingTable copy(staged.name());
        SheetLoader::copyFields(staged, copy);
        for (staged.first(); !staged.eof(); staged.next()) {
            copy.append();
            for (int f = 0; f < staged.fieldCount(); ++f) {
                if (staged.fields().at(f).type == FieldType::Text)
                    copy.setText(f, staged.text(f));
                else if (staged.fields().at(f).type == FieldType::Integer)
                    copy.setInteger(f, staged.integer(f));
                else
                    copy.setNumber(f, staged.number(f) + (f == CostLayout::Ieps ? 0 : 1));
            }
            copy.post();
        }
        staged.takeRowsFrom(copy);
    }
    const int toSave = staged.rowCount();
    QElapsedTimer timer;
    timer.start();
    const SaveOutcome outcome = costs.ActualizaCostos();
    const double saveMs = msSince(timer);

    // The same updates bare: keys given, no lookups, each committed.
    StoreStatement cost(
        session.FDCConexion,
        QStringLiteral(R"(update "Costos" c set c."Costo_Actual" = :pCosto, )"
                       R"(c."Iva" = 16, c."Ieps" = 0 where c."Producto" = :pProducto)"));
    StoreStatement price(session.FDCConexion,
                         QStringLiteral(R"(update "Costo_Precio" cp set cp."Precio_Venta" = :pV, )"
                                        R"(cp."Factor_utilidad" = 1 where cp."Precio" = :pPrecio )"
                                        R"(and cp."Costo" = :pCosto)"));
    auto run = [](StoreStatement& statement) {
        statement.execCommitted([](const StoreError& e) { return e.message(); }, "bench", "bench");
    };
    timer.restart();
    for (int i = 0; i < toSave; ++i) {
        const int key = 100 + i;
        run(cost.bind(QStringLiteral(":pCosto"), 12.5).bind(QStringLiteral(":pProducto"), key));
        for (int list = 1; list <= 3; ++list)
            run(price.bind(QStringLiteral(":pV"), 20.5)
                    .bind(QStringLiteral(":pPrecio"), list)
                    .bind(QStringLiteral(":pCosto"), key));
    }
    const double bareMs = msSince(timer);
    std::printf("Guardar, %d products (%d skipped or refused, %d left staged): %.1f s, "
                "%.0f us per product\n",
                toSave, outcome.refused, staged.rowCount(), saveMs / 1000.0,
                saveMs * 1000.0 / std::max(1, toSave));
    std::printf("baseline, the same %d updates bare (keys given), each committed: %.1f s; "
                "Guardar / baseline = %.2f\n",
                toSave * 4, bareMs / 1000.0, saveMs / bareMs);
    session.FormClose();
    return 0;
}
