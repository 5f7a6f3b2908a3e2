/*
 * Takes kit workbooks through CargarKits, ValidarKits and GuardarKits and checks the staged rows,
 * the table Kits, the log and the operator's warnings. A load replaces the contents of FDMKits, or
 * fails and leaves it alone. ValidarKits removes rows whose products are unknown or whose
 * composition is stored, and GuardarKits writes lines and keeps staged what it could not write.
 * GuardarKits makes its own checks, so some tests call it straight after a load.
 */
#include "KitImporter.h"
#include "PartyFixture.h"
#include "SheetLoadError.h"
#include "StagingTable.h"

#include <QTest>

namespace {

// Demo products: DESPENSA BÁSICA (14) already holds ACEITE DE CANOLA 1 LT (2), AZÚCAR DE CAÑA
// 1 KG (3, unit KG) and LECHE ENTERA 1 LT (4); CAFÉ EXPRESSO (9) holds nothing yet; VASO N. 4
// (10) sells at 2.00 in list 1.
const QString kCafe = QStringLiteral("CAFÉ EXPRESSO");
const QString kDespensa = QStringLiteral("DESPENSA BÁSICA");
const QString kVaso = QStringLiteral("VASO N. 4");
// Written without a blank after the N., unlike kVaso. Names are compared exactly, which is why
// VASO N.4 counts as missing in the Verificar cases.
const QString kTapa = QStringLiteral("TAPA N.4");
const QString kAceite = QStringLiteral("ACEITE DE CANOLA 1 LT");
const QString kAzucar = QStringLiteral("AZÚCAR DE CAÑA 1 KG");

using Rows = QList<QStringList>;

// "kit/component/quantity" of every staged row, in order.
QStringList staged(StagingTable& table)
{
    // QString::number gives six significant digits: 1.0 reads 1, 0.014 stays 0.014 and
    // 10000000000000 reads 1e+13. The walk moves the table's cursor and ends on the first row.
    QStringList out;
    for (table.first(); !table.eof(); table.next())
        out << table.text(QStringLiteral("Kit-Receta")) + QLatin1Char('/') +
                   table.text(QStringLiteral("Producto")) + QLatin1Char('/') +
                   QString::number(table.number(QStringLiteral("Cantidad")));
    table.first();
    return out;
}

} // namespace

// Kits and recipes: the quantity rule, Verificar's two passes and the save with its mends.
class KitImportTest : public QObject
{
    Q_OBJECT

    static KitImporter& kits(PartyFixture& f) { return f.importer<KitImporter>("kits"); }

    static void load(PartyFixture& f, const Rows& rows)
    {
        QVERIFY(kits(f).CargarKits(
            f.workbook(QStringLiteral("kits"), PartyFixture::withHeader(3, rows))));
    }

private Q_SLOTS:
    void quantities_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<double>("quantity");
        QTest::newRow("decimal") << "0.014" << true << 0.014;
        QTest::newRow("blanks around") << " 2 " << true << 2.0;
        // An empty cell is accepted as 0, while text that is not a plain number is refused.
        QTest::newRow("empty is 0") << "" << true << 0.0;
        QTest::newRow("word") << "uno" << false << 0.0;
        // Refused rather than read as 1 or 1000.
        QTest::newRow("thousands separator") << "1,000" << false << 0.0;
    }

    // A quantity that is not a number stops the load with its row and column, and the staged
    // rows and the log stay as they were.
    void quantities()
    {
        QFETCH(QString, cell);
        QFETCH(bool, loads);
        QFETCH(double, quantity);
        PartyFixture f;
        // The row PREVIO marks the state before: a good load must replace it, and a failed one
        // must leave it there.
        load(f, {{QStringLiteral("PREVIO"), kVaso, QStringLiteral("1")}});
        // The cell under test is in the second data row. With the header in row 1 that is sheet
        // row 3, the row the error must name.
        const QString path = f.workbook(
            QStringLiteral("cantidad"),
            {PartyFixture::header(3), {kCafe, kVaso, QStringLiteral("1")}, {kCafe, kTapa, cell}});
        if (loads) {
            QVERIFY(kits(f).CargarKits(path));
            QCOMPARE(staged(f.session.FDMKits),
                     (QStringList{kCafe + "/" + kVaso + "/1",
                                  kCafe + "/" + kTapa + "/" + QString::number(quantity)}));
            return;
        }
        // The message has to be read, so the exception is caught here; reaching QFAIL means that
        // none was thrown.
        try {
            kits(f).CargarKits(path);
            QFAIL("the load went through");
        } catch (const SheetLoadError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("columna C (CANTIDAD), renglon 3")),
                     qPrintable(e.message()));
        }
        // The first row of the bad workbook was valid and must not be staged either: a load takes
        // the whole sheet or nothing.
        QCOMPARE(staged(f.session.FDMKits), QStringList{"PREVIO/" + kVaso + "/1"});
    }

    void aHeaderOnlyWorkbookChangesNothing()
    {
        PartyFixture f;
        load(f, {{QStringLiteral("PREVIO"), kVaso, QStringLiteral("1")}});
        const QString path = f.workbook(QStringLiteral("vacio"), {PartyFixture::header(3)});
        // A sheet without data rows is an error, not an empty load, so the staged row survives.
        QVERIFY_THROWS_EXCEPTION(SheetLoadError, kits(f).CargarKits(path));
        QCOMPARE(f.session.FDMKits.rowCount(), 1);
    }

    void verificar_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("lines");

        // The rows are walked by kit, and CAFE sorts before CAFÉ, so the line for the missing kit
        // comes first although its row was loaded second.
        QTest::newRow("component missing, kit named in the line for a missing kit")
            << Rows{{kCafe, "VASO N.4", "1"}, {"CAFE EXPRESSO", kVaso, "1"}, {kCafe, kVaso, "1"}}
            << QStringList{kCafe + "/" + kVaso + "/1"}
            << QStringList{"Se elimina el producto CAFE EXPRESSO porque no existe en el catalogo.",
                           "Se elimina el producto VASO N.4 porque no existe en el catalogo."};
        // A row is removed once and gives one line. The component is looked up first, so NADA is
        // not reported.
        QTest::newRow("both missing: the component goes first")
            << Rows{{"NADA", "NINGUNO", "1"}} << QStringList{}
            << QStringList{"Se elimina el producto NINGUNO porque no existe en el catalogo."};
        // Removing a row brings the next one into its place. A walk that also moved on at that
        // point would skip the second FALTA.
        QTest::newRow("consecutive missing rows")
            << Rows{{kCafe, "FALTA", "1"}, {kCafe, "FALTA", "2"}, {kCafe, kTapa, "1"}}
            << QStringList{kCafe + "/" + kTapa + "/1"}
            << QStringList{"Se elimina el producto FALTA porque no existe en el catalogo.",
                           "Se elimina el producto FALTA porque no existe en el catalogo."};
        QTest::newRow("case differs") << Rows{{kCafe, "vaso n. 4", "1"}} << QStringList{}
                                      << QStringList{"Se elimina el producto vaso n. 4 porque no "
                                                     "existe en el catalogo."};
        // Verificar lets empty names pass; an empty component is refused later, by the save.
        QTest::newRow("empty names stay")
            << Rows{{"", kVaso, "1"}, {kCafe, "", "1"}}
            << QStringList{"/" + kVaso + "/1", kCafe + "//1"} << QStringList{};
        // Rows are compared with the store and not with each other, so the two equal rows for the
        // coffee both stay. It is the save that writes the first such row and refuses the next.
        QTest::newRow("stored compositions go, repeats inside the workbook stay")
            << Rows{{kDespensa, kAceite, "3"},
                    {kCafe, kVaso, "1"},
                    {kCafe, kVaso, "1"},
                    {kDespensa, kAzucar, "1"}}
            << QStringList{kCafe + "/" + kVaso + "/1", kCafe + "/" + kVaso + "/1"}
            << QStringList{"Se elimina el producto " + kAceite + " porque ya existe en los kits.",
                           "Se elimina el producto " + kAzucar + " porque ya existe en los kits."};
    }

    void verificar()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, lines);
        PartyFixture f;
        load(f, rows);
        // True does not mean that rows are left: two of the cases end with an empty table.
        QVERIFY(kits(f).ValidarKits());
        QCOMPARE(staged(f.session.FDMKits), kept);
        QCOMPARE(f.loggedTexts(QStringLiteral("ValidarKits")), lines);
        QCOMPARE(kits(f).rejections().rows().size(), lines.size());
        // Verificar changes no stored kit: the fixture's 7 compositions are still there.
        QCOMPARE(f.store.scalar(R"(select count(*) from "Kits")").toInt(), 7);
    }

    // Unit of the component always, price of list 1 or 0, amount = price x quantity.
    void guardarPricesEachLineWithItsComponent()
    {
        PartyFixture f;
        // Two ways of having no price: a cost loses its price in list 1, and product 12 loses its
        // costs. Products 11 and 12 must then be saved at 0 and not refused.
        f.store.exec(R"(delete from "Costo_Precio" where "Costo" = 11 and "Precio" = 1)");
        f.store.exec(R"(delete from "Costos" where "Producto" = 12)");
        load(f, {{kCafe, kVaso, "2"},
                 {kCafe, kTapa, "1"},
                 {kCafe, "PODS (CAPSULA)", "0.014"},
                 {kCafe, kAzucar, "0.5"}});
        const SaveOutcome outcome = kits(f).GuardarKits();
        QCOMPARE(outcome.refused, 0);
        QVERIFY(f.session.FDMKits.isEmpty());
        // Joins the lines of kit 9 into one string, ordered by product. The sugar gives 31 x 0.5 =
        // 15.5 and the cup 2 x 2 = 4. The kit held nothing before, so an extra line would show.
        QCOMPARE(f.store
                     .scalar(R"(select list(s, ';') from (select k."Producto" || ':' ||
                         k."Cantidad" || ':' || k."Precio" || ':' || k."Importe" || ':' ||
                         k."Unidad" || ':' || k."CalculoAutomatico" as s from "Kits" k
                         where k."Kit" = 9 order by k."Producto"))")
                     .toString(),
                 QStringLiteral("3:0.500000:31.0000:15.5000:KG:1;10:2.000000:2.0000:4.0000:PZA:1;"
                                "11:1.000000:0.0000:0.0000:PZA:1;"
                                "12:0.014000:0.0000:0.0000:PZA:1"));
    }

    // A quantity too large for its column refuses that line alone: it stays staged with the
    // store's reason and goes to the rejected rows; the other line of the kit is saved.
    void aQuantityTooLargeRefusesItsLineAlone()
    {
        PartyFixture f;
        // The value is a valid number, so the load accepts it; the refusal comes from the store at
        // the insert.
        load(f, {{kCafe, kVaso, "10000000000000"}, {kCafe, kAzucar, "1"}});
        QCOMPARE(kits(f).GuardarKits().refused, 1);
        QCOMPARE(staged(f.session.FDMKits), QStringList{kCafe + "/" + kVaso + "/1e+13"});
        QCOMPARE(f.store.scalar(R"(select count(*) from "Kits" where "Kit" = 9)").toInt(), 1);
        const QList<RejectedRow> rejected = kits(f).rejections().rows();
        QCOMPARE(rejected.size(), 1);
        QVERIFY2(rejected[0].reason.startsWith("Error al insertar el kit: " + kVaso +
                                               ". ERROR: StoreError--"),
                 qPrintable(rejected[0].reason));
    }

    // Rows that cannot be saved are told, logged, counted and kept staged; a second Guardar
    // writes only what is left.
    void guardarSkipsAndCountsWhatItCannotWrite()
    {
        PartyFixture f;
        // Strikes the sugar line, whose unit is KG.
        f.store.refuseRows(QStringLiteral("Kits"), QStringLiteral("Unidad"), QStringLiteral("KG"));
        load(f, {{kCafe, "", "1"},          // empty component
                 {"SIN KIT", kVaso, "1"},   // unknown kit
                 {kCafe, kVaso, "1"},       // saved
                 {kCafe, kVaso, "3"},       // the same composition again
                 {kDespensa, kAceite, "1"}, // stored already, Verificar not run
                 {kCafe, kAzucar, "1"}});   // refused by the store
        const SaveOutcome outcome = kits(f).GuardarKits();
        QCOMPARE(outcome.refused, 5);
        // The operator is warned of unknown names alone. Existing compositions and store refusals
        // go to the log, which has five lines against two warnings here.
        QCOMPARE(f.op.lines(),
                 (QStringList{"Advertencia: El producto:  no se encuentra dado de alta en el "
                              "sistema.",
                              "Advertencia: El kit: SIN KIT no se encuentra dado de alta en el "
                              "sistema."}));
        // In staging order: by kit, then as loaded.
        const QStringList lines = f.loggedTexts(QStringLiteral("GuardarKits"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], "El producto:  no se encuentra dado de alta en el sistema.");
        // This is the row with quantity 3: the same save has just written the cup with 1, and the
        // check for existing compositions already sees it.
        QCOMPARE(lines[1], "Se elimina el producto " + kVaso + " porque ya existe en los kits.");
        QVERIFY2(
            lines[2].startsWith("Error al insertar el kit: " + kAzucar + ". ERROR: StoreError--"),
            qPrintable(lines[2]));
        QCOMPARE(lines[3], "Se elimina el producto " + kAceite + " porque ya existe en los kits.");
        QCOMPARE(lines[4], "El kit: SIN KIT no se encuentra dado de alta en el sistema.");
        QCOMPARE(
            staged(f.session.FDMKits),
            (QStringList{kCafe + "//1", kCafe + "/" + kVaso + "/3", kCafe + "/" + kAzucar + "/1",
                         kDespensa + "/" + kAceite + "/1", "SIN KIT/" + kVaso + "/1"}));
        // Each kept row carries its reason, and the store holds one composition for the cup.
        StagingTable& table = f.session.FDMKits;
        for (table.first(); !table.eof(); table.next())
            QVERIFY(!table.reason().isEmpty());
        // The quantity stays 1: the later row neither replaces it with 3 nor adds up to 4.
        QCOMPARE(
            f.store.scalar(R"(select "Cantidad" from "Kits" where "Kit" = 9 and "Producto" = 10)")
                .toDouble(),
            1.0);
        QCOMPARE(kits(f).rejections().rows().size(), 5);

        // Nothing new is written by a second Guardar.
        const int before = f.store.scalar(R"(select count(*) from "Kits")").toInt();
        // The five kept rows are tried again and refused again, so the number of stored lines must
        // not move.
        QCOMPARE(kits(f).GuardarKits().refused, 5);
        QCOMPARE(f.store.scalar(R"(select count(*) from "Kits")").toInt(), before);
    }
};

QTEST_GUILESS_MAIN(KitImportTest)
#include "KitImportTest.moc"
