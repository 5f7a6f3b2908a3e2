// Times the grid of a tab on 100,000 staged product rows: the model and view taking a load
// (the table's reset, the columns sized to their content) and searches in it, a name and a
// number. Target: each under 0.2 s.
// Usage: bench_grid [rows]   (default 100000)

#include "StagingTable.h"
#include "StagingTableModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <cstdio>
#include <ctime>

namespace {

// The product staging table's shape: 20 fixed fields, 2 lists of price and range, 2 warehouses.
void addProductFields(StagingTable& table)
{
    // The order matters to fill, which writes by position: field 1, Descripcion, gets the long
    // text that the name search looks for.
    const QList<std::pair<QString, FieldType>> fields{{"ClaveProducto", FieldType::Text},
                                                      {"Descripcion", FieldType::Text},
                                                      {"DescripcionCorta", FieldType::Text},
                                                      {"Grupo", FieldType::Text},
                                                      {"Unidad", FieldType::Text},
                                                      {"CodigoBarras", FieldType::Text},
                                                      {"Ubicacion", FieldType::Text},
                                                      {"UsoProducto", FieldType::Text},
                                                      {"Division", FieldType::Text},
                                                      {"Marca", FieldType::Text},
                                                      {"UnidadCompra", FieldType::Text},
                                                      {"Costo", FieldType::Float},
                                                      {"Iva", FieldType::Float},
                                                      {"Ieps", FieldType::Float},
                                                      {"Minimo", FieldType::Float},
                                                      {"Maximo", FieldType::Float},
                                                      {"PuntoReorden", FieldType::Float},
                                                      {"Granel", FieldType::Text},
                                                      {"TipoProducto", FieldType::Text},
                                                      {"ClaveSAT", FieldType::Text},
                                                      {"Precio1", FieldType::Float},
                                                      {"Rango1", FieldType::Float},
                                                      {"Precio2", FieldType::Float},
                                                      {"Rango2", FieldType::Float},
                                                      {"Mostrar1", FieldType::Integer},
                                                      {"Mostrar2", FieldType::Integer}};
    // Text fields are declared with size 60, the numeric ones with 0.
    for (const auto& [name, type] : fields)
        table.addField(name, type, type == FieldType::Text ? 60 : 0);
    table.setIndexFieldName(QStringLiteral("ClaveProducto"));
}

// Values follow from the row number, so runs are repeatable. Row 5 gets T0-5 as its key, PRODUCTO
// DE PRUEBA NUMERO 5 as its description, 15.5 in its float fields and 1 in its integer ones. The
// short texts repeat after 977 rows and the floats after 1000, so row 982 has key T0-5 again.
void fill(StagingTable& table, int rows)
{
    for (int row = 0; row < rows; ++row) {
        table.append();
        // Source rows start at 2, so with 100,000 rows the last one is 100,001.
        table.setSourceRow(row + 2);
        for (int field = 0; field < table.fieldCount(); ++field) {
            switch (table.fields().at(field).type) {
            case FieldType::Text:
                table.setText(field, field == 1
                                         ? QStringLiteral("PRODUCTO DE PRUEBA NUMERO %1").arg(row)
                                         : QStringLiteral("T%1-%2").arg(field).arg(row % 977));
                break;
            case FieldType::Float:
                table.setNumber(field, 10.5 + row % 1000);
                break;
            case FieldType::Integer:
                table.setInteger(field, row % 2);
                break;
            }
        }
        table.post();
    }
}

// Read from nanoseconds because the timer's own millisecond count would drop the fraction.
double msSince(const QElapsedTimer& clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

// CPU time of this thread: on a machine others share, the figure the wall clock blurs.
double threadCpuMs()
{
    // The reading is a running total for the calling thread, so callers subtract an earlier one;
    // work done on other threads is not in it.
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    // Has to come before the QApplication, which picks its platform plugin when constructed;
    // offscreen lets the run do without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Text that is not a number gives 0 from toInt, and the run then goes on with an empty grid.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;

    StagingTable table(QStringLiteral("FDMDatos"));
    addProductFields(table);
    QTableView view;
    // The view is the model's parent and deletes it. The table is declared before the view, so it
    // is destroyed after both.
    auto* model = new StagingTableModel(table, &view);
    view.setModel(model);
    // Sizing to content measures a limited number of rows rather than the whole column, which
    // keeps its cost from growing with the row count.
    view.horizontalHeader()->setResizeContentsPrecision(200);
    view.verticalHeader()->setResizeContentsPrecision(200);
    view.resize(934, 400);
    // Shown before the load, so that the timed step includes the painting of a visible grid.
    view.show();

    // The rows are built in a second table with the same fields, before the clock starts, so
    // generating them is not part of the load's time.
    StagingTable loaded(QStringLiteral("FDMDatos"));
    addProductFields(loaded);
    fill(loaded, rows);

    // The load's last act: the staging table takes the rows over and the grid resets; then
    // the tab sizes the columns and the grid paints.
    QElapsedTimer clock;
    clock.start();
    double cpu = threadCpuMs();
    table.takeRowsFrom(loaded);
    // Both figures are read before the clock restarts, so the takeover and the sizing and painting
    // are reported apart.
    const double moved = msSince(clock);
    const double movedCpu = threadCpuMs() - cpu;
    clock.restart();
    cpu = threadCpuMs();
    view.resizeColumnsToContents();
    // Painting is queued as an event; without running the event loop here the figure would leave
    // it out.
    QApplication::processEvents();
    std::printf("grid: %d rows: staging table takes them %.1f ms (cpu %.1f), grid resets, sizes "
                "and paints %.1f ms (cpu %.1f)\n",
                model->rowCount(), moved, movedCpu, msSince(clock), threadCpuMs() - cpu);

    // The name is in lower case while the rows hold capitals, and 99999 is the last row of the
    // default run; with fewer rows no description contains it. The number is written with a
    // decimal comma: 15.5 is what row 5 and each thousandth row after it hold.
    const QList<std::pair<const char*, QString>> searches{
        {"a name", QStringLiteral("numero 99999")},
        {"a number", QStringLiteral("15,5")},
        {"nothing found", QStringLiteral("ZZZZ")},
        {"cleared", QString()}};
    for (const auto& [what, text] : searches) {
        // Wall clock and CPU reading both start afresh, so one search's time does not run into the
        // next.
        clock.restart();
        cpu = threadCpuMs();
        model->setFilterText(text);
        // Events run inside the timed part, so a search's figure covers the repaint as well as the
        // filtering.
        QApplication::processEvents();
        std::printf("grid: search for %s (\"%s\"): %d rows shown, %.1f ms (cpu %.1f)\n", what,
                    qPrintable(text), model->rowCount(), msSince(clock), threadCpuMs() - cpu);
    }
    // The exit code does not depend on the timings; the target is to be compared with the printed
    // figures.
    return 0;
}
