/*
 * Takes product costs and prices through the whole trip: export from the store to a workbook,
 * header check, load into the staging table and save back into the store. Some tests call the
 * importer's steps directly; others click through an ImportWorkflow with RecordingControls, where
 * the operator's messages and the button states count too. Each test that needs a store builds its
 * own ProductFixture, whose session holds both the importer and the staging table FDMActuCosto, so
 * a save sees only what the same test loaded. Stored values are mostly compared as text made by
 * number(), costsAndPrices() and priceOf().
 */
#include "CostImporter.h"
#include "CostLayout.h"
#include "CostSaver.h"
#include "ProductFixture.h"
#include "RejectedRowsFile.h"
#include "RejectedRowsWorkbook.h"
#include "Sheet.h"
#include "StoreStatement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

namespace {

// The tests call this again for every step and rely on getting the session's same importer: the
// rejections() read through one call are those of the load or save made through another. The cast
// is unchecked, so the kind "costos" must stay a CostImporter.
CostImporter& costs(ProductFixture& f)
{
    return *static_cast<CostImporter*>(f.session.importer(QStringLiteral("costos")));
}

// A workbook row: column 1 is not read; cost, IVA, IEPS, then one price per list.
QStringList row(const QString& key, const QString& description, const QString& cost = "10",
                const QString& iva = "16", const QString& ieps = "0",
                const QStringList& prices = {"15", "14"})
{
    // The key lands in column 2, the description in 3, the cost in 5, IVA in 6, IEPS in 7 and the
    // prices from 8 on. The cell positions expected by conversionFailureNamesTheCell depend on
    // this order.
    return QStringList{"1", key, description, "ACEITES", cost, iva, ieps} + prices;
}

QString costWorkbook(ProductFixture& f, const QList<QStringList>& rows,
                     const QString& name = QStringLiteral("costos.xlsx"))
{
    const QString path = QDir(f.store.folder()).filePath(name);
    // The headings take sheet row 1, so rows[0] is sheet row 2; the row numbers expected in logs
    // and rejections count from there. They come from the session, so they follow the fixture's
    // price lists.
    writeWorkbook(path, QList<QStringList>{CostLayout::headers(f.session)} + rows);
    return path;
}

QString number(const QVariant& value)
{
    // Seventeen significant digits tell any two doubles apart, so comparing these texts is an
    // exact comparison, with no tolerance. A null gets a word of its own and cannot pass for a
    // price of 0.
    return value.isNull() ? QStringLiteral("null") : QString::number(value.toDouble(), 'g', 17);
}

// Every cost row with its cost-price rows: "description|cost|iva|ieps|list|price|factor".
QStringList costsAndPrices(ProductFixture& f, const QString& where = QString())
{
    // The left join keeps a cost row that has no prices, with "null" in its last three fields; a
    // product without a cost row is left out. The where text goes in just before the order by, so
    // it must bring its own "where" keyword. The fixed order lets two snapshots be compared as
    // lists.
    StoreStatement select(
        f.session.FDCConexion,
        QStringLiteral(R"(select a."Descripcion", c."Costo_Actual", c."Iva", c."Ieps", )"
                       R"(cp."Precio", cp."Precio_Venta", cp."Factor_utilidad" from "Productos" a )"
                       R"(join "Costos" c on c."Producto" = a."Producto" left join "Costo_Precio" )"
                       R"(cp on cp."Costo" = c."Costo" )") +
            where + QStringLiteral(R"( order by c."Costo", cp."Precio")"));
    select.exec();
    QStringList out;
    while (select.next()) {
        QStringList fields{select.text(0)};
        for (int column = 1; column < 7; ++column)
            fields << number(select.value(column));
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

QString priceOf(ProductFixture& f, int costo, int precio, const char* column = "Precio_Venta")
{
    return number(f.store.scalar(QStringLiteral(R"(select "%1" from "Costo_Precio" )"
                                                R"(where "Costo" = %2 and "Precio" = %3)")
                                     .arg(QLatin1String(column))
                                     .arg(costo)
                                     .arg(precio)));
}

} // namespace

class CostImportTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only active products with a cost row, ordered by group then description; keys with "´";
    // numbers as number cells; a missing price an empty cell; a product whose group is gone
    // still listed, with an empty group.
    void exportIsCheckedCellByCell()
    {
        // Each statement prepares one case: product 12 is inactive, product 11 has no cost row,
        // cost 10 has no price on list 2, and product 4 points to group 99, which does not exist.
        ProductFixture f({}, 2, 2,
                         {R"(update "Productos" set "Status" = 0 where "Producto" = 12)",
                          R"(delete from "Costos" where "Producto" = 11)",
                          R"(delete from "Costo_Precio" where "Costo" = 10 and "Precio" = 2)",
                          R"(update "Productos" set "Grupo" = 99 where "Producto" = 4)"});
        const QString path = costs(f).CrearPlantillaCostos();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Plantilla_ActualizaCostos.xlsx"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.read(2), QByteArray("PK")); // a genuine .xlsx package
        file.close();

        const auto sheet = WorkbookReader::readFirstSheet(path);
        QCOMPARE(sheet->lastColumn(), 9);
        // The untouched demo store exports 15 products, as the round trip below counts. Products
        // 11 and 12 drop out here, which leaves 13 under the heading row: 13 + 1 = 14.
        QCOMPARE(sheet->lastRow(), 14);
        QStringList header;
        for (int column = 1; column <= 9; ++column)
            header << sheet->text(1, column);
        QCOMPARE(header,
                 (QStringList{"Producto", "Clave_Producto", "Descripcion", "Grupo", "Costo_Actual",
                              "Iva", "Ieps", "PRECIO Publico", "PRECIO Mayoreo"}));
        QStringList descriptions;
        for (int r = 2; r <= sheet->lastRow(); ++r)
            descriptions << sheet->text(r, 3);
        QCOMPARE(descriptions, (QStringList{"LECHE ENTERA 1 LT", "ACEITE DE CANOLA 1 LT",
                                            "ACEITE SAN SEBASTIAN 20/12/40ML", "DESPENSA BÁSICA",
                                            "CAFÉ CON LECHE", "CAFÉ EXPRESSO", "VASO N. 4",
                                            "CHOCOLATE ÑANDÚ 40 GR", "AZÚCAR DE CAÑA 1 KG",
                                            "JABÓN DE TOCADOR 150 GR", "PAPEL HIGIÉNICO 4 ROLLOS",
                                            "QUESO FRESCO", "REFRESCO COLA 600 ML"}));

        const auto cells = [&](int r) {
            QStringList out;
            for (int column = 1; column <= 9; ++column)
                out << sheet->text(r, column);
            return out;
        };
        // Product 4 lost its group, so its group cell is empty and it sorts ahead of every named
        // group.
        QCOMPARE(cells(2), (QStringList{"4", "´LECHE1L", "LECHE ENTERA 1 LT", "", "21.3", "0", "0",
                                        "27.5", "26"}));
        // Column 9 is the second list, whose price for cost 10 was deleted: the cell is empty, not
        // 0.
        QCOMPARE(cells(8), (QStringList{"10", "´VASO4", "VASO N. 4", "DESECHABLES", "1.15", "16",
                                        "0", "2", ""}));
        QCOMPARE(cells(14), (QStringList{"1", "´REF600", "REFRESCO COLA 600 ML", "REFRESCOS", "9.5",
                                         "16", "8", "15", "13.5"}));
        // The texts compared above look the same for a number cell and a text cell, so the kinds
        // are checked apart.
        for (int column : {1, 5, 6, 7, 8, 9})
            QCOMPARE(sheet->kind(14, column), CellKind::Number);
        QCOMPARE(sheet->kind(14, 2), CellKind::Text);
        QCOMPARE(sheet->kind(8, 9), CellKind::Empty);
    }

    // export -> load -> save writes back the same costs and prices, and the demo's factors are
    // the ones the save computes: each round, the first included, leaves the store exactly as
    // it was. The inactive list is not touched.
    void roundTripLeavesTheStoreUnchanged()
    {
        ProductFixture f;
        CostImporter& importer = costs(f);
        const QStringList before = costsAndPrices(f);

        // The second round exports what the first one wrote. It also needs the staging table to be
        // empty again, which the save brings about by removing each row it has stored; otherwise
        // the count of 15 would not hold.
        for (int round = 0; round < 2; ++round) {
            const QString path = importer.CrearPlantillaCostos();
            QVERIFY(importer.ValidarColumnasCostos(path));
            QVERIFY(importer.CargarCostos(path));
            QCOMPARE(f.session.FDMActuCosto.rowCount(), 15);
            // Found without the "´" that the export put before the key, so the load has taken it
            // off.
            QVERIFY(f.session.FDMActuCosto.locate(QStringLiteral("Clave_Producto"),
                                                  QStringLiteral("REF600")));
            const SaveOutcome outcome = importer.ActualizaCostos();
            QVERIFY(!outcome.anyRefused());
            QVERIFY(f.session.FDMActuCosto.isEmpty());
            QCOMPARE(costsAndPrices(f), before);
        }

        // Every factor, of the inactive list too, is CalculaUtilidad's for the store's margin.
        for (const QString& line : before) {
            // The parts follow costsAndPrices(): 1 cost, 2 IVA, 3 IEPS, 4 list, 5 price, 6 factor.
            // A line with no list has no factor to check.
            const QStringList is = line.split('|');
            if (is[4] == QLatin1String("null"))
                continue;
            // The order differs from the line's: CalculaUtilidad takes IEPS before IVA, so index 3
            // goes before index 2. The last 0 is the margin type that gives a markup on the taxed
            // cost.
            const double expected = CostSaver::CalculaUtilidad(is[1].toDouble(), is[5].toDouble(),
                                                               is[3].toDouble(), is[2].toInt(), 0);
            QCOMPARE(is[6].toDouble(), expected);
        }
        QVERIFY(f.log().filter(QStringLiteral("Error")).isEmpty());
    }

    // A list name with a double quote, longer than an identifier may be in older stores,
    // exports and loads like any other: it travels as data, never as SQL.
    void listNamesAreDataNotSql()
    {
        // The cut at 30 characters drops the last "o x", so the name ends in "centr". With "PRECIO
        // " before it the heading and the staging field name have 37 characters.
        const QString name = QStringLiteral(R"(Lista "de" 'mayoreo' del centro x)").left(30);
        // The single quotes are doubled because the name goes into an SQL literal here; the double
        // quotes need no such care inside one.
        ProductFixture f(
            {}, 2, 2,
            {QStringLiteral(R"(update "Precios" set "Nombre" = '%1' where "Precio" = 2)")
                 .arg(QString(name).replace('\'', "''"))});
        CostImporter& importer = costs(f);
        const QString path = importer.CrearPlantillaCostos();
        QCOMPARE(WorkbookReader::readFirstSheet(path)->text(1, 9),
                 QStringLiteral("PRECIO ") + name);
        QVERIFY(importer.ValidarColumnasCostos(path));
        QVERIFY(importer.CargarCostos(path));
        // priceField() counts lists from 0, so 1 is the second list, the one that was renamed and
        // that the sheet shows in column 9.
        QCOMPARE(f.session.FDMActuCosto.fields().at(CostLayout::priceField(1)).name,
                 QStringLiteral("PRECIO ") + name);
        QVERIFY(!importer.ActualizaCostos().anyRefused());
        QCOMPARE(priceOf(f, 1, 2), QStringLiteral("13.5"));
    }

    void headerCheckWantsPriceListsPlusSeven_data()
    {
        QTest::addColumn<int>("priceLists");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("accepted");
        // Seven fixed columns plus one per list: two lists want exactly 9, so both 8 and 10 are
        // turned away.
        QTest::newRow("two lists, 9") << 2 << 9 << true;
        QTest::newRow("two lists, 8") << 2 << 8 << false;
        QTest::newRow("two lists, 10") << 2 << 10 << false;
        QTest::newRow("one list, 8") << 1 << 8 << true;
        QTest::newRow("no list, 7") << 0 << 7 << true;
    }
    void headerCheckWantsPriceListsPlusSeven()
    {
        QFETCH(int, priceLists);
        QFETCH(int, width);
        QFETCH(bool, accepted);
        ProductFixture f({}, priceLists);
        // Without prices row() gives 7 cells, the smallest width in the data, and the loop pads
        // the rest. This becomes sheet row 1 and holds none of the real headings, yet the right
        // width is accepted: the check counts columns and does not compare names.
        QStringList cells = row("K1", "D1", "10", "16", "0", {});
        while (cells.size() < width)
            cells << QStringLiteral("1");
        const QString path = QDir(f.store.folder()).filePath(QStringLiteral("ancho.xlsx"));
        writeWorkbook(path, {cells});
        QCOMPARE(costs(f).ValidarColumnasCostos(path), accepted);
    }

    // A cell that is not a number stops the load naming its row and column; the rows staged
    // before stay as they were.
    void conversionFailureNamesTheCell_data()
    {
        // The expected cell is [sheet row, column], both counted from 1 with the heading as row 1.
        // An empty cost is an error, unlike an empty price, which loadStagesWhatTheSaveNeeds
        // stages as NaN.
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("cell");
        QTest::newRow("cost") << QList<QStringList>{row("K1", "D1", "abc")} << "[2,5]";
        QTest::newRow("empty cost") << QList<QStringList>{row("K1", "D1", "")} << "[2,5]";
        QTest::newRow("IVA, second row")
            << QList<QStringList>{row("K1", "D1"), row("K2", "D2", "10", "x")} << "[3,6]";
        QTest::newRow("IEPS with the other separator")
            << QList<QStringList>{row("K1", "D1", "10", "16", "1,5")} << "[2,7]";
        QTest::newRow("second price")
            << QList<QStringList>{row("K1", "D1", "10", "16", "0", {"15", "12a"})} << "[2,9]";
        // With no data rows the load still fails at the cost cell of row 2, which is empty, so a
        // workbook without products does not pass as a successful load.
        QTest::newRow("only the heading") << QList<QStringList>{} << "[2,5]";
    }
    void conversionFailureNamesTheCell()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, cell);
        ProductFixture f;
        RecordingControls controls;
        ImportWorkflow workflow(costs(f), controls);
        // This good load comes first so that there is a staged row for the failing load to leave
        // alone. It has its own file name, apart from the failing workbook.
        controls.nextWorkbook = costWorkbook(f, {row("K0", "ANTES")}, "antes.xlsx");
        QCOMPARE(workflow.buscarClick(), HandlerResult::Succeeded);

        // Drops the messages of the first load, so that the headlines below are those of the
        // failing one alone.
        f.op.clear();
        controls.nextWorkbook = costWorkbook(f, rows);
        QCOMPARE(workflow.buscarClick(), HandlerResult::Failed);
        // The bad cells go back to the operator in a workbook of their own.
        const QString rejected = RejectedRowsWorkbook::pathBeside(controls.nextWorkbook);
        QCOMPARE(
            f.op.headlines(),
            (QStringList{"Advertencia: Error al convertir la celda: " + cell,
                         "Advertencia: Ocurrio un error al cargar los productos.",
                         "Información: Los renglones rechazados se escribieron en: " + rejected}));
        // This holds for "IVA, second row" as well: K1 in sheet row 2 was good, and only the
        // failing row 3 is written out under the heading.
        QCOMPARE(RejectedRowsFile::reasons(rejected).size(), 2); // the heading and the row
        // The failing load adds nothing, not even the good rows it had read before the bad cell:
        // in "IVA, second row" K1 is not kept, and the one row left is the one from the first
        // workbook.
        QCOMPARE(f.session.FDMActuCosto.rowCount(), 1);
        QCOMPARE(f.session.FDMActuCosto.textAt(0, CostLayout::Descripcion),
                 QStringLiteral("ANTES"));
        // The operator must be able to pick a corrected workbook straight away.
        QVERIFY(controls.isButtonEnabled(TabButton::Buscar));
    }

    // Keys lose their "´", Producto is the sheet row - 1, IVA is whole (halves to even), an
    // empty price is NaN, and a row repeating a staged description or key is dropped and logged.
    void loadStagesWhatTheSaveNeeds()
    {
        ProductFixture f;
        // Sheet rows 2 and 5 are kept. Row 3 repeats the description D1 under another key, and row
        // 4 repeats the key K1 under another description; either repeat alone is enough to drop a
        // row. The spaces and the "´" go before the comparison, or " ´K1 " and "´K1" would count
        // as different keys.
        const QString path = costWorkbook(f, {row(" ´K1 ", "D1", "10", "15.5"),
                                              row("K2", "D1", "11"), row("´K1", "D3", "12"),
                                              row("K4", "D4", "13", "16.5", "8", {"", "14"})});
        QVERIFY(costs(f).CargarCostos(path));
        StagingTable& staged = f.session.FDMActuCosto;
        QCOMPARE(staged.rowCount(), 2);
        using namespace CostLayout;
        QCOMPARE(staged.valueAt(0, Producto).toInt(), 1);
        QCOMPARE(staged.textAt(0, ClaveProducto), QStringLiteral("K1"));
        // 15.5 goes up to 16, while the 16.5 of the other staged row goes down to 16: a half goes
        // to the even neighbour.
        QCOMPARE(staged.valueAt(0, Iva).toInt(), 16);
        QCOMPARE(staged.sourceRowAt(1), 5);
        // Sheet row 5 gives 5 - 1 = 4. The number follows the sheet, not the staging position, so
        // dropped rows leave gaps.
        QCOMPARE(staged.valueAt(1, Producto).toInt(), 4);
        QCOMPARE(staged.valueAt(1, Iva).toInt(), 16);
        QCOMPARE(staged.valueAt(1, Ieps).toDouble(), 8.0);
        // NaN marks "no price given", which keeps it apart from a real price of 0. It is unequal
        // even to itself, so a plain comparison could not find it.
        QVERIFY(std::isnan(staged.valueAt(1, priceField(0)).toDouble()));
        QCOMPARE(staged.valueAt(1, priceField(1)).toDouble(), 14.0);
        QCOMPARE(
            f.log(QStringLiteral("CargarCostos")),
            (QStringList{"Se elimina el producto repetido: K2 D1 | FUPrincipal | CargarCostos",
                         "Se elimina el producto repetido: K1 D3 | FUPrincipal | CargarCostos"}));
        const QList<RejectedRow> rejected = costs(f).rejections().rows();
        QCOMPARE(rejected.size(), 2);
        QCOMPARE(rejected[1].sheetRow, 4);
        QCOMPARE(rejected[1].step, ImportStep::Buscar);
    }

    // Products are found by key and description: text the store cannot hold as written drops
    // the row; a key or description longer than its column would find another product.
    void textTheStoreCannotHoldDropsTheRow_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("logged");
        QTest::newRow("euro") << "K1"
                              << "ACEITE 1€"
                              << "Se elimina el renglon 2: la columna C (Descripcion) tiene el "
                                 "caracter U+20AC (€), que la base de datos no puede guardar.";
        QTest::newRow("long description") << "K1" << QString(101, QLatin1Char('D'))
                                          << "Se elimina el renglon 2: el campo Descripcion tiene "
                                             "101 caracteres y la base de datos guarda 100.";
    }
    void textTheStoreCannotHoldDropsTheRow()
    {
        QFETCH(QString, key);
        QFETCH(QString, description);
        QFETCH(QString, logged);
        ProductFixture f;
        // The load still returns true when it drops a row; only that row is lost. The second row
        // has curly quotes, which are replaced with straight ones instead of costing the row.
        QVERIFY(costs(f).CargarCostos(
            costWorkbook(f, {row(key, description), row("K2", "ACEITE ’CANOLA’")})));
        StagingTable& staged = f.session.FDMActuCosto;
        QCOMPARE(staged.rowCount(), 1);
        QCOMPARE(staged.textAt(0, CostLayout::Descripcion), QStringLiteral("ACEITE 'CANOLA'"));
        // The lines in sheet order: row 2's drop before row 3's note.
        const QStringList lines = f.log(QStringLiteral("CargarCostos"));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains(logged), qPrintable(lines[0]));
        QVERIFY2(lines[1].contains(QStringLiteral("Renglon 3: comillas")), qPrintable(lines[1]));
        const QList<RejectedRow> rejected = costs(f).rejections().rows();
        // The changed quotes of row 3 are logged but are no rejection, so only row 2 is listed.
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected[0].sheetRow, 2);
    }

    void calculaUtilidad_data()
    {
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("ieps");
        QTest::addColumn<int>("iva");
        QTest::addColumn<int>("marginType");
        QTest::addColumn<double>("factor");
        // The cost with tax is 100 x 1.16 = 116, and the price is 29 above it: 29 / 116 = 25 %.
        QTest::newRow("markup on the taxed cost") << 100.0 << 145.0 << 0.0 << 16 << 0 << 25.0;
        // The same 29 is taken over the price here: 29 / 145 = 20 %.
        QTest::newRow("margin on the price") << 100.0 << 145.0 << 0.0 << 16 << 1 << 20.0;
        // The taxes multiply, they do not add up: 100 x 1.08 x 1.16 = 125.28, so this price leaves
        // nothing over. Adding 8 and 16 would give 124 and a factor above 0.
        QTest::newRow("IEPS on top of IVA") << 100.0 << 125.28 << 8.0 << 16 << 0 << 0.0;
        // The cost is the divisor of the markup and the price that of the margin. When the divisor
        // is zero the factor is 0, not infinity or NaN.
        QTest::newRow("zero cost, markup") << 0.0 << 10.0 << 0.0 << 16 << 0 << 0.0;
        QTest::newRow("zero price, margin") << 10.0 << 0.0 << 0.0 << 16 << 1 << 0.0;
        // Here zero is not the divisor, so the result is a true one: (0 - 100) / 100 = -100 %.
        QTest::newRow("zero price, markup") << 100.0 << 0.0 << 0.0 << 0 << 0 << -100.0;
        QTest::newRow("other margin types count as markup")
            << 100.0 << 145.0 << 0.0 << 16 << 2 << 25.0;
    }
    void calculaUtilidad()
    {
        QFETCH(double, cost);
        QFETCH(double, price);
        QFETCH(double, ieps);
        QFETCH(int, iva);
        QFETCH(int, marginType);
        QFETCH(double, factor);
        // An absolute tolerance, because QCOMPARE on doubles is relative and would hardly forgive
        // a rounding error where the expected factor is 0.
        QVERIFY(std::fabs(CostSaver::CalculaUtilidad(cost, price, ieps, iva, marginType) - factor) <
                1e-9);
    }

    // The store's margin type reaches the save: type 1 writes the margin on the price.
    void saveUsesTheStoresMarginTypeAndRoundedIva()
    {
        ProductFixture f({}, 2, 2, {R"(update "Sistema" set "Tipo_Margen" = 1)"});
        // The IVA of 16.5 is staged as 16, so the cost with tax is 116. The first price gives 29 /
        // 145 = 20 as a margin, where a markup would give 25; the second equals the taxed cost and
        // gives 0. With the IVA unrounded neither factor would come out.
        QVERIFY(costs(f).CargarCostos(costWorkbook(
            f, {row("REF600", "REFRESCO COLA 600 ML", "100", "16.5", "0", {"145", "116"})})));
        QVERIFY(!costs(f).ActualizaCostos().anyRefused());
        QCOMPARE(number(f.store.scalar(R"(select "Iva" from "Costos" where "Costo" = 1)")),
                 QStringLiteral("16"));
        QCOMPARE(priceOf(f, 1, 1), QStringLiteral("145"));
        QCOMPARE(priceOf(f, 1, 1, "Factor_utilidad"), QStringLiteral("20"));
        QCOMPARE(priceOf(f, 1, 2, "Factor_utilidad"), QStringLiteral("0"));
    }

    // An empty price cell leaves that list's price and factor as they are.
    void emptyPriceLeavesThatPrice()
    {
        ProductFixture f;
        // Read before the save, since the test wants whatever the store held and not a computed
        // value.
        const QString factorBefore = priceOf(f, 1, 1, "Factor_utilidad");
        QVERIFY(costs(f).CargarCostos(costWorkbook(
            f, {row("REF600", "REFRESCO COLA 600 ML", "100", "16", "0", {"", "145"})})));
        QVERIFY(!costs(f).ActualizaCostos().anyRefused());
        QCOMPARE(priceOf(f, 1, 1), QStringLiteral("15"));
        // The cost has changed to 100, yet the factor is not worked out again: without a price in
        // the sheet the whole price row is left alone.
        QCOMPARE(priceOf(f, 1, 1, "Factor_utilidad"), factorBefore);
        QCOMPARE(priceOf(f, 1, 2), QStringLiteral("145"));
        QCOMPARE(priceOf(f, 1, 2, "Factor_utilidad"), QStringLiteral("25"));
    }

    // Rows that name no product, several products, or a product without a cost row change
    // nothing: each is logged, stays staged with its reason, and the tab warns with the count
    // after its success message.
    void rowsThatCannotBeMatchedAreSkippedWithATrace()
    {
        // Three traps: a second product with the description of the canola oil, a product whose
        // cost row is gone, and a price row under cost key 0. The last one would be changed by a
        // save that went on with 0 as the key of a product it had not found.
        ProductFixture f(
            {}, 2, 2,
            {R"(insert into "Productos" ("Producto", "Clave_Producto", "Descripcion", "Status")
                values (50, 'OTRO', 'ACEITE DE CANOLA 1 LT', 1))",
             R"(delete from "Costos" where "Producto" = 11)",
             R"(insert into "Costo_Precio" ("Partida", "Costo", "Precio", "Precio_Venta")
                values (90, 0, 1, 5))"});
        const QStringList before = costsAndPrices(f);
        RecordingControls controls;
        ImportWorkflow workflow(costs(f), controls);
        // Sheet rows 2, 3 and 4 fail, each for a different reason, and row 5 is the good one. The
        // canola row is skipped although its key is not the newcomer's "OTRO": the key does not
        // settle a shared description.
        controls.nextWorkbook =
            costWorkbook(f, {row("X", "NO EXISTE"), row("ACE1L", "ACEITE DE CANOLA 1 LT"),
                             row("TAPA4", "TAPA N.4"), row("LECHE1L", "LECHE ENTERA 1 LT", "20")});
        QCOMPARE(workflow.buscarClick(), HandlerResult::Succeeded);
        f.op.clear();
        QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);
        // Then where the rows that were not updated went back to the operator.
        QCOMPARE(f.op.lines().size(), 3);
        // Only the beginning is compared, because the path of the written file follows it.
        QVERIFY(f.op.lines().at(2).startsWith(
            QStringLiteral("Información: Los renglones rechazados se escribieron en: ")));
        QCOMPARE(f.op.lines().mid(0, 2),
                 (QStringList{"Información: Costos actualizados.",
                              "Advertencia: Se omitieron 3 productos. Revise la bitacora para mas "
                              "información."}));
        QCOMPARE(
            f.log(QStringLiteral("ActualizaCostos")),
            (QStringList{
                "No existe el producto con la descripcion: NO EXISTE | FUPrincipal | "
                "ActualizaCostos",
                "Hay varios productos con la descripcion: ACEITE DE CANOLA 1 LT | FUPrincipal | "
                "ActualizaCostos",
                "El producto no tiene costo: TAPA N.4 | FUPrincipal | ActualizaCostos"}));

        // Only the matched product changed; the price row of cost key 0 is untouched.
        QCOMPARE(priceOf(f, 0, 1), QStringLiteral("5"));
        QCOMPARE(number(f.store.scalar(R"(select "Costo_Actual" from "Costos" where "Costo" = 4)")),
                 QStringLiteral("20"));
        // The pattern drops the lines that begin with LECHE, which are those of cost 4; "CAFÉ CON
        // LECHE" stays in. This snapshot starts from the products, so it cannot show the price row
        // under cost key 0, which is why that one is checked by itself.
        QCOMPARE(costsAndPrices(f, R"(where c."Costo" <> 4)"),
                 before.filter(QRegularExpression("^(?!LECHE)")));

        StagingTable& staged = f.session.FDMActuCosto;
        // The updated row has left the staging table, and the three skipped ones remain for
        // another try.
        QCOMPARE(staged.rowCount(), 3);
        QCOMPARE(staged.reasonAt(0), QStringLiteral("No existe el producto con la descripcion: NO "
                                                    "EXISTE"));
        // With rows still staged the tab goes on showing the workbook they came from.
        QCOMPARE(controls.path(), controls.nextWorkbook);
        QList<int> rows;
        for (const RejectedRow& rejected : costs(f).rejections().rows()) {
            QCOMPARE(rejected.step, ImportStep::Guardar);
            rows << rejected.sheetRow;
        }
        // These are the sheet's row numbers, not staging positions, so the operator can find the
        // rows in the workbook.
        QCOMPARE(rows, (QList<int>{2, 3, 4}));
    }

    // A product's cost and prices are one record: a value the store refuses (too large for its
    // column, or turned away) undoes every update of that product, which stays staged with the
    // refused statement's reason; the other product is updated.
    void aRefusedUpdateUndoesItsProductAlone_data()
    {
        QTest::addColumn<QStringList>("refresco");
        QTest::addColumn<bool>("refuseSecondList");
        QTest::addColumn<QString>("reason");
        const QString cost = "Error al actualizar el costo del producto: REFRESCO COLA 600 ML";
        const QString price = "Error al actualizar el precio y la utilidad del producto: "
                              "REFRESCO COLA 600 ML";
        // 1E16 is a valid number, so the load accepts it and the refusal comes only at the save.
        // The expected reason tells which statement was refused, the cost's or a price's.
        QTest::newRow("cost too large")
            << row("REF600", "REFRESCO COLA 600 ML", "1E16", "16", "0", {"145", "140"}) << false
            << cost;
        QTest::newRow("tax too large")
            << row("REF600", "REFRESCO COLA 600 ML", "100", "1000000", "0", {"145", "140"}) << false
            << cost;
        QTest::newRow("first price too large")
            << row("REF600", "REFRESCO COLA 600 ML", "100", "16", "0", {"1E16", "140"}) << false
            << price;
        // The values here all fit; the store is told to turn away the second list. The new cost
        // and the 145 of the first list must then not remain either.
        QTest::newRow("second price refused")
            << row("REF600", "REFRESCO COLA 600 ML", "100", "16", "0", {"145", "140"}) << true
            << price;
    }

    void aRefusedUpdateUndoesItsProductAlone()
    {
        QFETCH(QStringList, refresco);
        QFETCH(bool, refuseSecondList);
        QFETCH(QString, reason);
        ProductFixture f;
        // The refusal applies to list 2 of any product, not just the one under test.
        if (refuseSecondList)
            f.store.refuseRows(QStringLiteral("Costo_Precio"), QStringLiteral("Precio"),
                               QStringLiteral("2"));
        const QString refrescoRows =
            QStringLiteral(R"(where a."Descripcion" = 'REFRESCO COLA 600 ML')");
        // Taken for the refused product alone, since the other one is meant to change.
        const QStringList before = costsAndPrices(f, refrescoRows);
        RecordingControls controls;
        ImportWorkflow workflow(costs(f), controls);
        // The sugar row leaves its second price empty so that nothing is written to list 2 for it;
        // with a price there, the "second price refused" case would refuse this product too. It
        // comes first, so its update must also survive the undoing of the one after it.
        controls.nextWorkbook = costWorkbook(
            f, {row("AZU1K", "AZÚCAR DE CAÑA 1 KG", "100", "16", "0", {"145", ""}), refresco});
        QCOMPARE(workflow.buscarClick(), HandlerResult::Succeeded);
        f.op.clear();
        QCOMPARE(workflow.guardarClick(), HandlerResult::SucceededWithRefusals);
        QCOMPARE(f.op.lines().mid(0, 2),
                 (QStringList{"Información: Costos actualizados.",
                              "Advertencia: Se omitieron 1 productos. Revise la bitacora para mas "
                              "información."}));
        // Nothing of the refused product changed, not its cost nor any price or factor.
        QCOMPARE(costsAndPrices(f, refrescoRows), before);
        QCOMPARE(
            number(f.store.scalar(R"(select "Costo_Actual" from "Costos" where "Producto" = 3)")),
            QStringLiteral("100"));

        const QStringList refused = f.log(QStringLiteral("ActualizaCostos"));
        QCOMPARE(refused.size(), 1);
        QVERIFY2(refused[0].startsWith(reason), qPrintable(refused[0]));
        StagingTable& staged = f.session.FDMActuCosto;
        QCOMPARE(staged.rowCount(), 1);
        // The log line goes on after the reason that the staged row keeps, so the reason is looked
        // for at its start.
        QVERIFY(refused[0].startsWith(staged.reasonAt(0)));
        const QList<RejectedRow> rejected = costs(f).rejections().rows();
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected[0].sheetRow, 3);
    }

    // Guardar with nothing staged says only that, and is a failure for the CLI.
    void emptyStagingSaysOnlyThat()
    {
        ProductFixture f;
        RecordingControls controls;
        // No load has run to enable the button, so it is done by hand; the last check then shows
        // that the failed save leaves it enabled.
        controls.setButtonEnabled(TabButton::Guardar, true);
        ImportWorkflow workflow(costs(f), controls);
        QCOMPARE(workflow.guardarClick(), HandlerResult::Failed);
        QCOMPARE(f.op.lines(),
                 QStringList{QStringLiteral("Advertencia: No hay informacion para actualizar.")});
        QVERIFY(controls.isButtonEnabled(TabButton::Guardar));
    }
};

// No test opens a window, so a main without the GUI application is enough. The .moc file must be
// included after the class, because a Q_OBJECT class declared in a .cpp has its meta-object code
// compiled there.
QTEST_GUILESS_MAIN(CostImportTest)
#include "CostImportTest.moc"
