/*
 * Saves staged products and reads the result back from the store with SQL. A product spreads over
 * Productos, Existencias, Presentaciones, Costos and Costo_Precio, and the rule behind most cases
 * is that it ends up either whole in those tables or still staged with nothing stored. Some tests
 * call save() on the importer; others press Guardar through ImportWorkflow with controls held in
 * memory, which adds the messages, the path and the handler's result. Failures are provoked by
 * refused rows, by values too large for their columns and by cutting the connection in mid-save.
 */
#include "ProductFixture.h"
#include "ProductLayout.h"
#include "ProductLookups.h"
#include "RecordGroups.h"

#include <QDate>
#include <QTest>
#include <functional>

using namespace ProductLayout;

// Guardar of the products tab and the lookups it asks.
class ProductSaveTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void savesEveryTable();
    void rangesAndRoundedIva_data();
    void rangesAndRoundedIva();
    void presentationBarCodeFallsBackToKey_data();
    void presentationBarCodeFallsBackToKey();
    void warehouseZeroDependsOnTrigger_data();
    void warehouseZeroDependsOnTrigger();
    void storedProductsAreDropped_data();
    void storedProductsAreDropped();
    void nothingNewWarns();
    void existingRowsAreNotWrittenAgain();
    void refusalsAreLoggedAndReported();
    void aRefusedValueUndoesItsProductAlone_data();
    void aRefusedValueUndoesItsProductAlone();
    void retryAfterAnErrorWritesNothingTwice_data();
    void retryAfterAnErrorWritesNothingTwice();
    void groupsStoreWhatLoneRecordsStore();
    void aMissingGroupOrDivisionRefusesTheProduct_data();
    void aMissingGroupOrDivisionRefusesTheProduct();
    void quotedListAndWarehouseNames();
    void lookups();
};

namespace {

// Returns one value as text. The queries below glue columns together with ||, and in SQL one null
// makes the whole text null, so a filled result also shows that none of the joined columns was
// null.
QString text(ProductFixture& f, const QString& sql)
{
    return f.store.scalar(sql).toString();
}

// The ISO form is how the store writes a date when a query joins it to text.
QString today()
{
    return QDate::currentDate().toString(Qt::ISODate);
}

// Calls back on every pending-events pass of the routines, then records like its base.
class SteppingOperator : public RecordingOperator
{
public:
    void processEvents() override
    {
        RecordingOperator::processEvents();
        // The hook is empty until a test sets it and again once the test clears it, and calling an
        // empty std::function throws.
        if (onEvents)
            onEvents();
    }
    std::function<void()> onEvents;
};

} // namespace

void ProductSaveTest::savesEveryTable()
{
    ProductFixture f;
    f.stage(f.cells("NUEVO1", "PRODUCTO NUEVO"));

    const SaveOutcome outcome = f.importer().save();
    QCOMPARE(outcome.refused, 0);
    // A saved product leaves the staging table, so an empty table here means that nothing is
    // waiting for a second try.
    QVERIFY(f.staged().isEmpty());

    const int id = f.store
                       .scalar(R"(select "Producto" from "Productos"
                                      where "Descripcion" = 'PRODUCTO NUEVO')")
                       .toInt();
    QVERIFY(id > 12);
    // The bar code column is expected empty although the row has one: the code is stored with the
    // presentation. Rangos is S because two price lists are active. The group and division appear
    // as keys, not as the names in the cells.
    QCOMPARE(text(f, QStringLiteral(R"(select "Clasif1" || '|' || "Grupo" || '|' || "Clave_Producto"
        || '|' || "Codigo_Barra" || '|' || "Medida" || '|' || "Ubicacion" || '|' || "Tipo_de_Producto"
        || '|' || "Status" || '|' || "Clasif2" || '|' || "Clasif3" || '|' || "Comision" || '|'
        || "Rangos" || '|' || "MonedaCompra" || '|' || "PesoTeorico" || '|' || "PuntosCanje" || '|'
        || "FechaUltimamodificacion" || '|' || "Division" || '|' || "Descripcion1" || '|' || "Moneda"
        || '|' || "Marca" || '|' || "MedidaCompra" || '|' || "Permitir_Negativos" || '|' || "ClaveSAT"
        from "Productos" where "Producto" = %1)")
                         .arg(id)),
             "VENTA|1|NUEVO1||PZA|S/U|INVENTARIO|1|NORMAL||0.0000|S|1|0.0000|0|" + today() +
                 "|1|PRODUCTO NUEVO LARGA|1|PATRONA|CAJA|N|01010101");

    // Warehouse 0 belongs to the trigger; warehouse 3 was not active at start-up.
    QCOMPARE(text(f, QStringLiteral(R"(select list(s, ',') from (select "Almacen" || ':' || "Grupo"
        || ':' || "Existencia_Actual" || ':' || "Existencia_Inicial" || ':' || "Fecha_Inicio" || ':'
        || "Stock_Maximo" || ':' || "Stock_Minimo" || ':' || "PuntoReorden" || ':' || "Ubicacion"
        || ':' || "Mostrar" as s from "Existencias" where "Producto" = %1 order by "Almacen"))")
                         .arg(id)),
             QString("1:1:0.0000:0.0000:%1:10.0000:1.0000:3.0000:S/U:1,"
                     "2:1:0.0000:0.0000:%1:10.0000:1.0000:3.0000:S/U:0")
                 .arg(today()));
    // One presentation is written, in the sales unit PZA with a conversion factor of 1, and it
    // carries the bar code from the cells.
    QCOMPARE(text(f, QStringLiteral(R"(select list("Unidad" || ':' || "FactorConversion" || ':'
        || "Codigo_Barras" || ':' || "Porcentaje" || ':' || "Vender" || ':' || "Descripcion", ',')
        from "Presentaciones" where "Producto" = %1)")
                         .arg(id)),
             QString("PZA:1.000000:7501000000017:0.0000:S:PRODUCTO NUEVO"));
    // The single cost cell, 10.5, fills the current, the average and the last purchase cost alike.
    QCOMPARE(text(f, QStringLiteral(R"(select list("Costo_Actual" || ':' || "Costo_Promedio" || ':'
        || "Costo_Ultima_Compra" || ':' || "Iva" || ':' || "Ieps" || ':' || "Impuesto" || ':'
        || "PorcMinimo" || ':' || "AplicaCosto", ',') from "Costos" where "Producto" = %1)")
                         .arg(id)),
             QString("10.5000:10.5000:10.5000:16.0000:8.0000:0.0000:0.0000:0"));
    // No row for the inactive list "Especial".
    QCOMPARE(text(f, QStringLiteral(R"(select list(s, ',') from (select p."Precio" || ':'
        || p."Precio_Venta" || ':' || p."Factor_utilidad" || ':' || p."Rango_Menor" as s
        from "Costo_Precio" p join "Costos" c on c."Costo" = p."Costo"
        where c."Producto" = %1 order by p."Precio"))")
                         .arg(id)),
             QString("1:15.5000:0.000000000000000:1.0000,2:14.0000:0.000000000000000:6.0000"));

    // The store has a warehouse and a price list that were inactive at start-up, so the layout has
    // no columns for them. Each is skipped with a log line, not treated as an error.
    QCOMPARE(f.log("BuscaProducto"),
             (QStringList{"Se omite el almacen Sucursal Norte porque no tiene columna MOSTRAR en "
                          "la plantilla | FUPrincipal | BuscaProducto",
                          "Se omite la lista de precios Especial porque no tiene columnas de "
                          "precio en la plantilla | FUPrincipal | BuscaProducto"}));
    // This procedure logs rows that already existed for the product, as
    // existingRowsAreNotWrittenAgain shows; here the product is new and has none.
    QVERIFY(f.log("BuscaProductos").isEmpty());
}

void ProductSaveTest::rangesAndRoundedIva_data()
{
    QTest::addColumn<int>("lists");
    QTest::addColumn<QString>("iva");
    QTest::addColumn<QString>("rangos");
    QTest::addColumn<int>("storedIva");

    // Ranges need at least two lists to choose between, so with one list or none the product is
    // stored with N.
    QTest::newRow("one list") << 1 << "16"
                              << "N" << 16;
    QTest::newRow("no list") << 0 << "16"
                             << "N" << 16;
    QTest::newRow("two lists, 15.5 up to even") << 2 << "15.5"
                                                << "S" << 16;
    // Halves go to the even neighbour: 16.5 becomes 16, where rounding halves up would give 17.
    // The 15.5 and 17.5 cases give 16 and 18, which rules out simply dropping the decimals.
    QTest::newRow("16.5 down to even") << 2 << "16.5"
                                       << "S" << 16;
    QTest::newRow("17.5 up to even") << 2 << "17.5"
                                     << "S" << 18;
    QTest::newRow("16.4 to nearest") << 2 << "16.4"
                                     << "S" << 16;
}

void ProductSaveTest::rangesAndRoundedIva()
{
    QFETCH(int, lists);
    QFETCH(QString, iva);
    QFETCH(QString, rangos);
    QFETCH(int, storedIva);
    ProductFixture f({}, lists, 2);
    QStringList cells = f.cells("NUEVO1", "PRODUCTO NUEVO");
    // The layout's constants count from 0 and serve both as an index into the cells and as a field
    // number, because stage() matches the two by position.
    cells[IVA] = iva;
    f.stage(cells);

    f.importer().save();
    QCOMPARE(text(f, R"(select "Rangos" from "Productos" where "Clave_Producto" = 'NUEVO1')"),
             rangos);
    // The staging field keeps the decimals, so the rounding seen here belongs to the save.
    QCOMPARE(f.store
                 .scalar(R"(select c."Iva" from "Costos" c join "Productos" p
                               on p."Producto" = c."Producto" where p."Clave_Producto" = 'NUEVO1')")
                 .toDouble(),
             double(storedIva));
    // There is one price row for each active list. Without lists there is none, yet the cost row
    // checked above is still written.
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Costo_Precio" p join "Costos" c
                               on c."Costo" = p."Costo" join "Productos" r on r."Producto" = c."Producto"
                               where r."Clave_Producto" = 'NUEVO1')")
                 .toInt(),
             lists);
}

void ProductSaveTest::presentationBarCodeFallsBackToKey_data()
{
    QTest::addColumn<QString>("barCode");
    QTest::addColumn<QString>("presentation");

    QTest::newRow("bar code") << "7501000000017"
                              << "7501000000017";
    // The presentation takes the product key when there is no bar code, so its code is not left
    // empty.
    QTest::newRow("none: the key") << ""
                                   << "NUEVO1";
}

void ProductSaveTest::presentationBarCodeFallsBackToKey()
{
    QFETCH(QString, barCode);
    QFETCH(QString, presentation);
    ProductFixture f;
    QStringList cells = f.cells("NUEVO1", "PRODUCTO NUEVO");
    cells[CodigoBarras] = barCode;
    f.stage(cells);

    f.importer().save();
    QCOMPARE(text(f, R"(select s."Codigo_Barras" from "Presentaciones" s join "Productos" p
                        on p."Producto" = s."Producto" where p."Clave_Producto" = 'NUEVO1')"),
             presentation);
    // The product's own bar code column stays empty in both cases. The brackets tell an empty text
    // from a null or a missing row, which would both arrive here as an empty string.
    QCOMPARE(text(f, R"(select '[' || "Codigo_Barra" || ']' from "Productos"
                        where "Clave_Producto" = 'NUEVO1')"),
             QString("[]"));
}

void ProductSaveTest::warehouseZeroDependsOnTrigger_data()
{
    QTest::addColumn<bool>("trigger");
    QTest::addColumn<QString>("stock"); // Almacen:Mostrar in warehouse order

    // With the trigger in place the save leaves warehouse 0 alone. Without it the save adds that
    // row itself, with Mostrar 0, ahead of the two active warehouses.
    QTest::newRow("trigger present") << true << "1:0,2:1";
    QTest::newRow("trigger absent") << false << "0:0,1:0,2:1";
}

void ProductSaveTest::warehouseZeroDependsOnTrigger()
{
    QFETCH(bool, trigger);
    QFETCH(QString, stock);
    TestStore::Options options;
    // The choice has to be made before the fixture exists, because its constructor creates the
    // store from these options.
    options.groupTrigger = trigger;
    ProductFixture f(options);
    QStringList cells = f.cells("NUEVO1", "PRODUCTO NUEVO");
    // The arguments are the number of price lists and the warehouse's position from 0, so these
    // are cells 20 + 4 = 24 and 25. The flags are the reverse of what cells() gives, to show that
    // they come from the row.
    cells[warehouseField(2, 0)] = "0";
    cells[warehouseField(2, 1)] = "1";
    f.stage(cells);

    f.importer().save();
    QCOMPARE(text(f, R"(select list(s, ',') from (select e."Almacen" || ':' || e."Mostrar" as s
                        from "Existencias" e join "Productos" p on p."Producto" = e."Producto"
                        where p."Clave_Producto" = 'NUEVO1' order by e."Almacen"))"),
             stock);
}

void ProductSaveTest::storedProductsAreDropped_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("entry");

    // Matching either the description or the key of a stored product is enough to drop the staged
    // one, and the log tells which of the two it was.
    QTest::newRow("stored description, new key")
        << "NUEVA"
        << "REFRESCO COLA 600 ML"
        << "Se elimina el producto repetido por la descripcion REFRESCO COLA 600 ML";
    QTest::newRow("stored key, new description")
        << "REF600"
        << "REFRESCO NUEVO"
        << "Se elimina el producto repetido por la clave REF600";
}

void ProductSaveTest::storedProductsAreDropped()
{
    QFETCH(QString, key);
    QFETCH(QString, description);
    QFETCH(QString, entry);
    ProductFixture f;
    f.stage(f.cells(key, description));
    // A new product is staged beside the repeated one to show that dropping the first does not
    // stop the second.
    f.stage(f.cells("NUEVO1", "PRODUCTO NUEVO"));
    const int products = f.store.scalar(R"(select count(*) from "Productos")").toInt();

    // A repeated product is not a refusal. It is logged and taken out of staging, and no box is
    // shown.
    QCOMPARE(f.importer().save().refused, 0);
    QCOMPARE(f.store.scalar(R"(select count(*) from "Productos")").toInt(), products + 1);
    // Only the first entry is compared, since the lines on the skipped warehouse and price list
    // follow under the same procedure. The module of this entry differs from that of the others.
    QCOMPARE(f.log("BuscaProducto").mid(0, 1), QStringList{entry + " | Trevasol | BuscaProducto"});
    QVERIFY(f.staged().isEmpty());
    QVERIFY(f.op.boxes().isEmpty());
}

void ProductSaveTest::nothingNewWarns()
{
    ProductFixture f;
    f.stage(f.cells("REF600", "REFRESCO COLA 600 ML"));
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);
    controls.setPath("productos.xlsx");

    // Having nothing to insert counts as success: the warning comes first, then the usual message,
    // and the path is cleared as after any save without refusals.
    QCOMPARE(workflow.guardarClick(), HandlerResult::Succeeded);
    QCOMPARE(f.op.lines(), (QStringList{"Advertencia: No hay productos nuevos por insertar.",
                                        "Información: Productos guardados exitosamente."}));
    QVERIFY(f.staged().isEmpty());
    QVERIFY(controls.path().isEmpty());
}

// Rows that something else wrote for the new product first are logged, not written again.
void ProductSaveTest::existingRowsAreNotWrittenAgain()
{
    ProductFixture f;
    // The trigger runs inside the product's own insert, so its rows are there before the save gets
    // to the other tables. It fills warehouse 1, the PZA unit, the cost and list 1, and leaves
    // warehouse 2 and list 2 for the save to write.
    f.store.exec(R"(create trigger TEST_ALTA for "Productos" active after insert position 50 as
                    begin
                      insert into "Existencias" ("Producto", "Almacen") values (new."Producto", 1);
                      insert into "Presentaciones" ("Producto", "Unidad")
                        values (new."Producto", 'PZA');
                      insert into "Costos" ("Producto") values (new."Producto");
                      insert into "Costo_Precio" ("Costo", "Precio")
                        select c."Costo", 1 from "Costos" c where c."Producto" = new."Producto";
                    end)");
    f.stage(f.cells("NUEVO1", "PRODUCTO NUEVO"));

    QCOMPARE(f.importer().save().refused, 0);
    const QString id =
        text(f, R"(select "Producto" from "Productos" where "Clave_Producto" = 'NUEVO1')");
    // One entry is expected for each row found, in the order in which the save visits the tables:
    // stock, presentation, cost, price.
    QCOMPARE(
        f.log("BuscaProductos"),
        (QStringList{"Ya existe la existencia del producto: " + id +
                         " en el almacen 1 | FUPrincipal | BuscaProductos",
                     "Ya existe la presentacion del producto: " + id +
                         " con la unidad PZA | FUPrincipal | BuscaProductos",
                     "Ya existe el costo del producto: " + id + " | FUPrincipal | BuscaProductos",
                     "Ya existe el costo precio del producto: " + id +
                         " del precio: 1 | FUPrincipal | BuscaProductos"}));
    const QString where = " where \"Producto\" = " + id;
    // Two stock rows, one from the trigger and one from the save. A second row for warehouse 1
    // would make it three.
    QCOMPARE(f.store.scalar("select count(*) from \"Existencias\"" + where).toInt(), 2);
    QCOMPARE(f.store.scalar("select count(*) from \"Presentaciones\"" + where).toInt(), 1);
    QCOMPARE(f.store.scalar("select count(*) from \"Costos\"" + where).toInt(), 1);
    // There is a single cost row, the trigger's, so the price that the save adds for list 2 must
    // hang from it. This shows that the save looks up the existing cost's key instead of relying
    // on one of its own.
    QCOMPARE(f.store
                 .scalar("select count(*) from \"Costo_Precio\" p join \"Costos\" c on "
                         "c.\"Costo\" = p.\"Costo\" where c.\"Producto\" = " +
                         id)
                 .toInt(),
             2);
}

// The save goes on past refused statements, logs each, and tells the operator how many
// products were not saved; the refused ones stay staged, wholly absent from the store.
void ProductSaveTest::refusalsAreLoggedAndReported()
{
    ProductFixture f;
    // The two refusals strike at different depths. MALO fails on its first row, the product
    // itself, while SIN COSTO fails on its cost, when its product row has already been written and
    // has to be undone.
    f.store.refuseRows("Productos", "Descripcion", "MALO");
    f.store.refuseRows("Costos", "Costo_Actual", "99.5");
    QStringList withoutCost = f.cells("K2", "SIN COSTO");
    withoutCost[Costo] = "99.5";
    f.stage(f.cells("K3", "MALO"));
    f.stage(withoutCost);
    f.stage(f.cells("K1", "BUENO"));
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);
    controls.setPath("productos.xlsx");

    // Refusals have a result of their own, apart from both success and failure, because part of
    // the work was saved.
    QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);
    QCOMPARE(f.op.lines(), (QStringList{"Información: Productos guardados exitosamente.",
                                        "Advertencia: No se guardaron 2 productos. Revise la "
                                        "bitacora para mas información."}));
    QCOMPARE(f.stagedDescriptions(), (QStringList{"MALO", "SIN COSTO"}));
    // The path stays while refused products remain staged, unlike after a full success, where it
    // is cleared.
    QCOMPARE(controls.path(), QString("productos.xlsx"));
    // All three names are searched and one is found. A count of 2 would mean that the product row
    // of SIN COSTO had outlived its refused cost.
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Productos"
                               where "Descripcion" in ('BUENO', 'SIN COSTO', 'MALO'))")
                 .toInt(),
             1);

    // The filter leaves out the lines on the skipped warehouse and price list, which are logged
    // under the same procedure.
    const QStringList entries = f.log("BuscaProducto").filter("Error al insertar");
    QCOMPARE(entries.size(), 2);
    QVERIFY2(entries[0].startsWith("Error al insertar el producto: MALO. ERROR: StoreError--"),
             qPrintable(entries[0]));
    QVERIFY2(entries[1].startsWith("Error al insertar el costo del producto: SIN COSTO. "
                                   "ERROR: StoreError--") &&
                 entries[1].contains("Rechazado por la prueba") &&
                 entries[1].endsWith(" | FUPrincipal | BuscaProducto"),
             qPrintable(entries[1]));
    // The refused statement's reason travels with the row.
    QVERIFY(entries[1].startsWith(f.staged().reasonAt(1)));
}

// A value too large for its column in any of a product's rows undoes that product alone: it
// stays staged with the refused statement's reason and goes to the rejected rows, the products
// around it are saved whole, and Guardar again with the value fixed saves it whole.
void ProductSaveTest::aRefusedValueUndoesItsProductAlone_data()
{
    // The cell is an index from 0 here, unlike the sheet columns of the load tests, because it
    // also serves as the staging field number.
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("reason");
    // Two price lists and two warehouses: the second price, and the second MOSTRAR.
    QTest::newRow("cost") << int(Costo) << "Error al insertar el costo del producto: MALO.";
    QTest::newRow("tax") << int(IVA) << "Error al insertar el costo del producto: MALO.";
    // The price rows come after the cost, so this refusal has to undo more rows than a refused
    // cost.
    QTest::newRow("price") << priceField(1)
                           << "Error al insertar el costo precio del producto: MALO.";
    QTest::newRow("stock limit") << int(StockMax)
                                 << "Error al insertar la existencia del producto: MALO ERROR:";
    QTest::newRow("warehouse flag")
        << warehouseField(2, 1) << "Error al insertar la existencia del producto: MALO ERROR:";
}

void ProductSaveTest::aRefusedValueUndoesItsProductAlone()
{
    QFETCH(int, cell);
    QFETCH(QString, reason);
    ProductFixture f;
    const auto count = [&f](const char* table) {
        return f.store.scalar(QStringLiteral("select count(*) from \"%1\"").arg(table)).toInt();
    };
    // The demo store already has rows, so the test compares differences. Each saved product adds
    // two stock rows, one presentation, one cost and two prices, so the two good ones add 4, 2, 2
    // and 4.
    const int stockBefore = count("Existencias");
    const int presentationsBefore = count("Presentaciones");
    const int costsBefore = count("Costos");
    const int pricesBefore = count("Costo_Precio");
    const bool flag = cell == warehouseField(2, 1);
    QStringList bad = f.cells("K2", "MALO");
    // stage() reads the flag with toInt, which turns "1E16" into 0, a value the store would
    // accept. The flag therefore needs a plain integer that is too large.
    bad[cell] = flag ? "70000" : "1E16";
    // The refused product stands between two good ones, so the test sees both that the earlier one
    // is not undone with it and that the later one is still saved.
    f.stage(f.cells("K1", "BUENO 1"));
    f.stage(bad);
    f.stage(f.cells("K3", "BUENO 2"));
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);

    QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);
    QCOMPARE(f.stagedDescriptions(), QStringList{"MALO"});
    QCOMPARE(
        f.store.scalar(R"(select count(*) from "Productos" where "Descripcion" = 'MALO')").toInt(),
        0);
    // The two saved products whole, and nothing of the refused one.
    QCOMPARE(count("Existencias") - stockBefore, 4);
    QCOMPARE(count("Presentaciones") - presentationsBefore, 2);
    QCOMPARE(count("Costos") - costsBefore, 2);
    QCOMPARE(count("Costo_Precio") - pricesBefore, 4);
    const QList<RejectedRow> rejected = f.importer().rejections().rows();
    QCOMPARE(rejected.size(), 1);
    // The step marks the row as refused while saving, not while loading.
    QCOMPARE(rejected[0].step, ImportStep::Guardar);
    // Only the start is compared, because the store's own error text follows it.
    QVERIFY2(rejected[0].reason.startsWith(reason), qPrintable(rejected[0].reason));

    // Fixed, it is saved whole: nothing of the first try is in the way.
    StagingTable& staged = f.staged();
    // The refused product is the one row left, so the first row is the one to fix.
    staged.first();
    // The setter has to follow the field's type: the flag is an integer field, while the cost,
    // tax, price and stock limit are float fields.
    if (flag)
        staged.setInteger(cell, 1);
    else
        staged.setNumber(cell, 1);
    // The second save must find no trace of the first try. A leftover product row would make this
    // one a repeat, to be dropped instead of written.
    QCOMPARE(workflow.guardarClick(), HandlerResult::Succeeded);
    QVERIFY(staged.isEmpty());
    // Three whole products now: 3 * 2 stock rows, 3 presentations, 3 costs and 3 * 2 prices.
    QCOMPARE(count("Existencias") - stockBefore, 6);
    QCOMPARE(count("Presentaciones") - presentationsBefore, 3);
    QCOMPARE(count("Costos") - costsBefore, 3);
    QCOMPARE(count("Costo_Precio") - pricesBefore, 6);
}

// A save ended by an error leaves each product whole in the store or still staged, so Guardar
// again writes each product once.
void ProductSaveTest::retryAfterAnErrorWritesNothingTwice_data()
{
    QTest::addColumn<int>("groupSize");
    QTest::addColumn<QStringList>("stagedAfterError");
    QTest::addColumn<int>("savedBeforeError");
    // With groups of one, A and B are committed before the cut and have left staging, so C alone
    // remains.
    QTest::newRow("one record a group") << 1 << QStringList{"PRODUCTO C"} << 2;
    // Here A and B were written but their group was still open when the connection went. The store
    // loses both, so both must be staged again along with C.
    QTest::newRow("default groups")
        << GroupLimits{}.records << QStringList{"PRODUCTO A", "PRODUCTO B", "PRODUCTO C"} << 0;
}

void ProductSaveTest::retryAfterAnErrorWritesNothingTwice()
{
    QFETCH(int, groupSize);
    QFETCH(QStringList, stagedAfterError);
    QFETCH(int, savedBeforeError);
    ProductFixture f;
    // The first limit, the records in a group, is the one that differs between the two cases.
    f.session.FDCConexion.setGroupLimits(GroupLimits{groupSize, 3'600'000});
    for (const QString& name : QStringList{"A", "B", "C"})
        f.stage(f.cells("K" + name, "PRODUCTO " + name));
    SteppingOperator op;
    // Counts the event passes and is used in the case with larger groups, where no commit happens
    // early enough to serve as a signal.
    int passes = 0;
    // The connection is cut once. Without this flag the condition for groups of one would stay
    // true on later passes, as the committed count remains at 2.
    bool cut = false;
    StoreConnection& connection = f.session.FDCConexion;
    // The start value is subtracted, so records the connection committed earlier do not count
    // towards the two.
    const int committedBefore = connection.recordsCommitted();
    op.onEvents = [&] {
        // A and B are written (and committed when each is a group); the connection goes
        // before C.
        const bool due =
            groupSize == 1 ? connection.recordsCommitted() - committedBefore == 2 : ++passes == 3;
        if (!cut && due) {
            cut = true;
            connection.Desconectar();
        }
    };
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);

    QCOMPARE(workflow.guardarClick(), HandlerResult::Failed);
    // The staged rows must mirror the store at this moment. A product missing from both would be
    // lost, and one present in both would be met again as a repeat.
    QCOMPARE(f.stagedDescriptions(), stagedAfterError);
    QCOMPARE(f.log("BBGuardarClick").size(), 1);
    // The message counts committed products, not written ones: 2 with groups of one, and 0 when
    // the open group was lost.
    QVERIFY2(op.lines().last().contains(
                 QStringLiteral("Se guardaron %1 registros antes del error").arg(savedBeforeError)),
             qPrintable(op.lines().last()));
    // The store helper can still be queried although the session's connection is gone, so the
    // check sees what was really committed.
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Productos"
                               where "Descripcion" starting with 'PRODUCTO ')")
                 .toInt(),
             savedBeforeError);
    // Whatever is stored is whole: two stock rows, a presentation, a cost, two prices each.
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Costo_Precio" cp join "Costos" c
                               on c."Costo" = cp."Costo" join "Productos" p
                               on p."Producto" = c."Producto"
                               where p."Descripcion" starting with 'PRODUCTO ')")
                 .toInt(),
             2 * savedBeforeError);

    // The hook is removed before the second try so that it runs without interruption.
    op.onEvents = nullptr;
    QVERIFY(f.session.FDCConexion.Conectar("zentaflo.ini"));
    QCOMPARE(workflow.guardarClick(), HandlerResult::Succeeded);
    QVERIFY(f.staged().isEmpty());
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Productos"
                               where "Descripcion" starting with 'PRODUCTO ')")
                 .toInt(),
             3);
    // Three products in two active warehouses make 6 rows. Any product written twice or left half
    // done would change the figure.
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Existencias" e join "Productos" p
                               on p."Producto" = e."Producto"
                               where p."Descripcion" starting with 'PRODUCTO ')")
                 .toInt(),
             6);
    // Products saved before the error had left staging, so the second save does not meet them
    // again as repeats.
    QVERIFY(f.log("BuscaProducto").filter("repetido").isEmpty());
}

// Group commits change when rows are committed, not which: records undone in the middle of a
// group give the same tables, log, staged rows and outcome as one commit per record.
void ProductSaveTest::groupsStoreWhatLoneRecordsStore()
{
    QStringList tables[2], logs[2], staged[2], messages[2];
    // Run 0 commits each record alone and gives the reference; run 1 uses the default group size.
    const int groupSizes[2] = {1, GroupLimits{}.records};
    for (int run = 0; run < 2; ++run) {
        // A new fixture for each run gives both the same starting store, so the table contents can
        // be compared directly.
        ProductFixture f;
        f.session.FDCConexion.setGroupLimits(GroupLimits{groupSizes[run], 3'600'000});
        // The refusals hit the product row, the cost and the price. In the large group each one
        // must undo its own product without touching the good ones written before it in the same
        // group.
        f.store.refuseRows("Productos", "Descripcion", "MALO");
        f.store.refuseRows("Costos", "Costo_Actual", "99.5");
        f.store.refuseRows("Costo_Precio", "Precio_Venta", "77");
        QStringList noCost = f.cells("K3", "SIN COSTO");
        noCost[Costo] = "99.5";
        QStringList badPrice = f.cells("K4", "PRECIO MALO");
        // FixedCount is the number of fixed cells, 20, so as an index from 0 it is the first
        // price.
        badPrice[FixedCount] = "77";
        f.stage(f.cells("K1", "BUENO 1"));
        f.stage(f.cells("K2", "MALO"));
        f.stage(noCost);
        f.stage(badPrice);
        f.stage(f.cells("K5", "BUENO 5"));
        f.stage(f.cells("K6", "BUENO 6"));
        RecordingControls controls;
        ImportWorkflow workflow(f.importer(), controls);
        QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);

        // The table's name goes in before its rows, so a failed comparison shows which table it
        // concerns.
        for (const char* table :
             {"Productos", "Existencias", "Presentaciones", "Costos", "Costo_Precio", "Grupos"})
            tables[run] << QString::fromLatin1(table) << f.store.tableRows(table);
        logs[run] = f.log("BuscaProducto") + f.log("BuscaProductos");
        staged[run] = f.stagedDescriptions();
        messages[run] = f.op.lines();
    }
    QCOMPARE(tables[1], tables[0]);
    QCOMPARE(logs[1], logs[0]);
    QCOMPARE(staged[1], staged[0]);
    // PRECIO MALO was staged after SIN COSTO and comes out before it, because staging keeps its
    // rows in order of description.
    QCOMPARE(staged[0], (QStringList{"MALO", "PRECIO MALO", "SIN COSTO"}));
    QCOMPARE(messages[1], messages[0]);
    // The runs are compared with each other above; the fixed list and this count make sure that
    // they are not both wrong in the same way.
    QVERIFY2(messages[0].last().contains("No se guardaron 3 productos."),
             qPrintable(messages[0].last()));
}

// A product whose group or division is missing from the store is refused and stays staged,
// never saved pointing at key 0.
void ProductSaveTest::aMissingGroupOrDivisionRefusesTheProduct_data()
{
    QTest::addColumn<int>("cell");
    QTest::addColumn<QString>("reason");
    QTest::newRow("group") << int(Grupo) << "el grupo NO EXISTE no existe en la base de datos";
    QTest::newRow("division") << int(Division)
                              << "la division NO EXISTE no existe en la base de datos";
}

void ProductSaveTest::aMissingGroupOrDivisionRefusesTheProduct()
{
    QFETCH(int, cell);
    QFETCH(QString, reason);
    ProductFixture f;
    QStringList orphan = f.cells("K2", "HUERFANO");
    // Both cases use a name that the store does not have. The cell is not empty, so this is not
    // the loader's empty-group rule but a lookup made while saving.
    orphan[cell] = "NO EXISTE";
    f.stage(orphan);
    f.stage(f.cells("K1", "BUENO"));
    RecordingControls controls;
    ImportWorkflow workflow(f.importer(), controls);

    QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);
    QCOMPARE(f.stagedDescriptions(), QStringList{"HUERFANO"});
    // The search covers the whole table, so a product stored with a missing key would be found
    // whatever its description.
    QCOMPARE(f.store
                 .scalar(R"(select count(*) from "Productos"
                               where "Grupo" = 0 or "Division" = 0)")
                 .toInt(),
             0);
    QCOMPARE(
        f.store.scalar(R"(select count(*) from "Productos" where "Descripcion" = 'BUENO')").toInt(),
        1);
    const QString line = "Error al insertar el producto: HUERFANO. ERROR: " + reason;
    QCOMPARE(f.log("BuscaProducto").filter("HUERFANO"),
             QStringList{line + " | FUPrincipal | BuscaProducto"});
    // The log line and the rejection carry the same reason, so the operator reads the same text in
    // both places.
    QCOMPARE(f.importer().rejections().rows().size(), 1);
    QCOMPARE(f.importer().rejections().rows().first().reason, line);
}

// Names come from the store and may hold anything, a double quote included.
void ProductSaveTest::quotedListAndWarehouseNames()
{
    // The names are changed before start-up, since the session takes up its lists and warehouses
    // there. The warehouse name also has a comma and a trailing blank, characters that would break
    // a list kept as quoted, comma-separated text.
    ProductFixture f({}, 2, 2,
                     {R"(update "Precios" set "Nombre" = 'Publico "VIP"' where "Precio" = 1)",
                      R"(update "almacenes" set "Nombre" = 'Matriz "1", ' where "Almacen" = 1)"});
    const QString path = f.importer().writeTemplate();
    // The first 20 headers are fixed, so the names from the store begin at index 20.
    QCOMPARE(f.header().mid(20, 3),
             (QStringList{"Publico \"VIP\"", "RANGO Publico \"VIP\"", "Mayoreo"}));
    QVERIFY(f.importer().validateColumns(path));
    // The row goes in through a workbook, not stage(), so the odd names pass through the header
    // and the load as well.
    QVERIFY(f.importer().load(f.workbook({f.cells("NUEVO1", "PRODUCTO NUEVO")})));

    QCOMPARE(f.importer().save().refused, 0);
    // The flags 1 and 0 must reach warehouses 1 and 2 in that order; a name split at its comma
    // would shift them.
    QCOMPARE(text(f, R"(select list(s, ',') from (select e."Almacen" || ':' || e."Mostrar" as s
                        from "Existencias" e join "Productos" p on p."Producto" = e."Producto"
                        where p."Clave_Producto" = 'NUEVO1' order by e."Almacen"))"),
             QString("1:1,2:0"));
    QCOMPARE(text(f, R"(select list(s, ',') from (select p."Precio" || ':' || p."Precio_Venta"
                        || ':' || p."Rango_Menor" as s from "Costo_Precio" p
                        join "Costos" c on c."Costo" = p."Costo" join "Productos" r
                        on r."Producto" = c."Producto" where r."Clave_Producto" = 'NUEVO1'
                        order by p."Precio"))"),
             QString("1:15.5000:1.0000,2:14.0000:6.0000"));
}

void ProductSaveTest::lookups()
{
    ProductFixture f;
    // Leaves product 5 without a cost row, which gives the cost lookups a case where nothing is
    // found.
    f.store.exec(R"(delete from "Costos" where "Producto" = 5)");
    ProductLookups lookups(f.session.FDCConexion);

    QCOMPARE(lookups.DaIdProducto("REFRESCO COLA 600 ML"), 1);
    // Descriptions are matched by exact case, and 0 means not found.
    QCOMPARE(lookups.DaIdProducto("refresco cola 600 ml"), 0);
    QVERIFY(lookups.ExisteExistencia(1, 1));
    QVERIFY(!lookups.ExisteExistencia(1, 3)); // stocked elsewhere only
    QVERIFY(lookups.ExistePresentacion(1, "PZA"));
    // The unit is compared by exact case too, so "pza" would count as a presentation still to be
    // written.
    QVERIFY(!lookups.ExistePresentacion(1, "pza"));
    QVERIFY(lookups.ExisteCosto(1));
    QVERIFY(!lookups.ExisteCosto(5));
    QCOMPARE(lookups.DaIdCosto(1), 1);
    // A missing cost gives 0 as its key, so a caller has to check for 0 before hanging a price
    // from it.
    QCOMPARE(lookups.DaIdCosto(5), 0);
}

QTEST_GUILESS_MAIN(ProductSaveTest)
#include "ProductSaveTest.moc"
