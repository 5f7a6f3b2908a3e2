/*
 * Takes supplier-product rows through the importer's load, check and save steps and compares what
 * is staged, logged, rejected and stored. Every test builds its own PartyFixture, so nothing
 * carries over from one to the next. load() writes the rows under a header into a workbook and
 * hands it to CargarProvProd, which fills session.FDMProvProd; ValidarProvProd and GuardarProvProd
 * then work on that staging table, so a test loads before it calls either. staged() flattens the
 * table to short strings, which lets a test compare content and order at once.
 */
#include "PartyFixture.h"
#include "StagingTable.h"
#include "SupplierProductImporter.h"

#include <QTest>

namespace {

// Demo links: DISTRIBUIDORA DEL GOLFO SA DE CV (1) sells ACEITE DE CANOLA 1 LT (2) and LECHE
// ENTERA 1 LT (4); DISTRIBUIDORES PEREZ (2) sells AZÚCAR DE CAÑA 1 KG (3) and CHOCOLATE ÑANDÚ
// 40 GR (6).
const QString kGolfo = QStringLiteral("DISTRIBUIDORA DEL GOLFO SA DE CV");
const QString kPerez = QStringLiteral("DISTRIBUIDORES PEREZ");
const QString kAceite = QStringLiteral("ACEITE DE CANOLA 1 LT");
const QString kLeche = QStringLiteral("LECHE ENTERA 1 LT");
const QString kAzucar = QStringLiteral("AZÚCAR DE CAÑA 1 KG");
// Not in the demo links above; the queries below look it up as product 1, so saving it for either
// supplier inserts a new pair.
const QString kRefresco = QStringLiteral("REFRESCO COLA 600 ML");

using Rows = QList<QStringList>;

// Builds the eight cells in the importer's column order: supplier, product, code, then five
// discounts. guardarWritesTheLink() shows where the discounts end up: cell 3 in Desc_ProvProd and
// cells 4 to 7 in Desc_ProvProd1 to Desc_ProvProd4.
QStringList linkRow(const QString& proveedor, const QString& producto,
                    const QString& clave = QStringLiteral("C1"),
                    const QString& descuento = QStringLiteral("0"))
{
    return {proveedor, producto, clave, descuento, "0", "0", "0", "0"};
}

// "supplier/product/code" of every staged row, in order.
QStringList staged(StagingTable& table)
{
    QStringList out;
    for (table.first(); !table.eof(); table.next())
        out << table.text(QStringLiteral("Proveedor")) + QLatin1Char('/') +
                   table.text(QStringLiteral("Producto")) + QLatin1Char('/') +
                   table.text(QStringLiteral("Clave"));
    table.first();
    return out;
}

} // namespace

// Supplier-product links: repeats and discounts at load, Verificar, and the save with its mends.
class SupplierProductImportTest : public QObject
{
    Q_OBJECT

    static SupplierProductImporter& links(PartyFixture& f)
    {
        return f.importer<SupplierProductImporter>("proveedores-producto");
    }

    static void load(PartyFixture& f, const Rows& rows)
    {
        QVERIFY(links(f).CargarProvProd(
            f.workbook(QStringLiteral("provprod"), PartyFixture::withHeader(8, rows))));
    }

private Q_SLOTS:
    void repeatedPairsAreDroppedAndLogged_data()
    {
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("lines");
        // Supplier and product alone make the key: the second row differs in its code, yet it is
        // dropped and the first one loaded stays.
        QTest::newRow("same pair, other code")
            << Rows{linkRow("P", "A", "1"), linkRow("P", "A", "2")} << QStringList{"P/A/1"}
            << QStringList{"Se elimina el proveedor-producto repetido: P - A"};
        // Loaded Q then P, expected P then Q: staging is ordered by supplier, not by position in
        // the workbook.
        QTest::newRow("same product, two suppliers")
            << Rows{linkRow("Q", "A"), linkRow("P", "A")} << QStringList{"P/A/C1", "Q/A/C1"}
            << QStringList{};
        QTest::newRow("case differs") << Rows{linkRow("P", "A"), linkRow("p", "A")}
                                      << QStringList{"P/A/C1", "p/A/C1"} << QStringList{};
        // Trimming has to come before the comparison, or " P " and "P" would count as two
        // suppliers; the log line shows the trimmed names too.
        QTest::newRow("blanks around are trimmed")
            << Rows{linkRow("P", "A"), linkRow(" P ", "A ")} << QStringList{"P/A/C1"}
            << QStringList{"Se elimina el proveedor-producto repetido: P - A"};
    }

    void repeatedPairsAreDroppedAndLogged()
    {
        QFETCH(Rows, rows);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, lines);
        PartyFixture f;
        load(f, rows);
        QCOMPARE(staged(f.session.FDMProvProd), kept);
        QCOMPARE(f.loggedTexts(QStringLiteral("CargarProvProd")), lines);
        // Each dropped repeat must also leave one rejection row, so the number of log lines
        // doubles as the expected count, 0 when nothing repeats.
        QCOMPARE(links(f).rejections().rows().size(), lines.size());
    }

    void discounts_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("logged");
        QTest::newRow("number") << "12.5" << 12.5 << false;
        QTest::newRow("empty") << "" << 0.0 << false;
        QTest::newRow("word") << "diez" << 0.0 << true;
        QTest::newRow("thousands separator") << "1,000" << 0.0 << true;
    }

    // An unreadable discount loads as 0 and is saved so, with a line naming its row and column.
    void discounts()
    {
        QFETCH(QString, cell);
        QFETCH(double, value);
        QFETCH(bool, logged);
        PartyFixture f;
        QStringList row = linkRow(kPerez, kRefresco);
        row[5] = cell; // DESCUENTO2, column F
        // The header takes row 1 and the milk link row 2, so the tested cell is in row 3, the
        // number the log line must give.
        load(f, {linkRow(kPerez, kLeche), row});
        const QStringList lines = f.loggedTexts(QStringLiteral("CargarProvProd"));
        if (logged)
            QCOMPARE(lines, QStringList{"El valor \"" + cell +
                                        "\" de la columna F (DESCUENTO2), renglon 3, no es un "
                                        "numero; se toma como 0."});
        else
            QVERIFY(lines.isEmpty());
        QVERIFY(links(f).rejections().rows().isEmpty());
        QCOMPARE(links(f).GuardarProvProd().refused, 0);
        QCOMPARE(f.store
                     .scalar(R"(select "Desc_ProvProd2" from "Proveedores_Productos"
                                where "Proveedor" = 2 and "Producto" = 1)")
                     .toDouble(),
                 value);
    }

    void verificarRemovesOnlyStoredLinks()
    {
        PartyFixture f;
        // Only the first row is a stored pair. The second joins a known supplier and product that
        // are not linked, the third has no supplier, and the fourth differs from a stored link by
        // letter case, so these three have to survive.
        load(f, {linkRow(kGolfo, kAceite), linkRow(kPerez, kAceite), linkRow("", kLeche),
                 linkRow(kGolfo, kLeche.toLower())});
        links(f).ValidarProvProd();
        QCOMPARE(staged(f.session.FDMProvProd),
                 (QStringList{"/" + kLeche + "/C1", kGolfo + "/" + kLeche.toLower() + "/C1",
                              kPerez + "/" + kAceite + "/C1"}));
        QCOMPARE(f.loggedTexts(QStringLiteral("ValidarProvProd")),
                 QStringList{"Se elimina el proveedor-producto " + kGolfo + " - " + kAceite +
                             " porque ya existe en los proveedores-producto."});
    }

    void guardarWritesTheLink()
    {
        PartyFixture f;
        // The discounts all differ, so two swapped columns would show up in the joined string
        // below.
        load(f, {{kPerez, kRefresco, "R-600", "10", "1.5", "2", "3", "4"}});
        QCOMPARE(links(f).GuardarProvProd().refused, 0);
        QVERIFY(f.session.FDMProvProd.isEmpty());
        // Ultimo_costo comes from no cell and is expected as 0, and the purchase date as the
        // database's current day. The trim is needed because iif pads 'hoy' with blanks to the
        // length of 'otro dia'.
        QCOMPARE(f.store
                     .scalar(R"(select "Clav_Prod_Prov" || ':' || "Ultimo_costo" || ':' ||
                         "Desc_ProvProd" || ':' || "Desc_ProvProd1" || ':' || "Desc_ProvProd2"
                         || ':' || "Desc_ProvProd3" || ':' || "Desc_ProvProd4" || ':' ||
                         trim(iif("Fecha_Ultima_Compra" = current_date, 'hoy', 'otro dia'))
                         from "Proveedores_Productos" where "Proveedor" = 2 and "Producto" = 1)")
                     .toString(),
                 QStringLiteral("R-600:0.0000:10.0000:1.5000:2.0000:3.0000:4.0000:hoy"));
    }

    // Rows that cannot be saved are logged naming supplier and product, counted and kept staged.
    void guardarSkipsAndCountsWhatItCannotWrite()
    {
        PartyFixture f;
        // Makes the store itself refuse code MAL, so that row passes the importer's lookups and
        // fails only at the insert.
        f.store.refuseRows(QStringLiteral("Proveedores_Productos"),
                           QStringLiteral("Clav_Prod_Prov"), QStringLiteral("MAL"));
        // Six rows, one per outcome: unknown supplier, unknown product, both unknown, pair already
        // stored, refused by the store, and one good link.
        load(f, {linkRow("NADIE", kRefresco), linkRow(kPerez, "NADA"), linkRow("NADIE", "NADA"),
                 linkRow(kPerez, kAzucar), linkRow(kPerez, kRefresco, "MAL"),
                 linkRow(kGolfo, kRefresco)});
        QCOMPARE(links(f).GuardarProvProd().refused, 5);
        QVERIFY(f.op.boxes().isEmpty());
        // In staging order: by supplier, then as loaded.
        const QStringList lines = f.loggedTexts(QStringLiteral("GuardarProvProd"));
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.mid(0, 2),
                 (QStringList{"No se guarda el proveedor-producto " + kPerez +
                                  " - NADA porque el producto no existe en el sistema.",
                              "Se elimina el proveedor-producto " + kPerez + " - " + kAzucar +
                                  " porque ya existe en los proveedores-producto."}));
        QVERIFY2(lines[2].startsWith("Error al insertar el proveedor-producto: " + kPerez +
                                     ". ERROR: StoreError--"),
                 qPrintable(lines[2]));
        QCOMPARE(lines.mid(3),
                 (QStringList{"No se guarda el proveedor-producto NADIE - " + kRefresco +
                                  " porque el proveedor no existe en el sistema.",
                              "No se guarda el proveedor-producto NADIE - NADA porque ni el "
                              "proveedor ni el producto existen en el sistema."}));
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Proveedores_Productos"
                                where "Proveedor" = 1 and "Producto" = 1)")
                     .toInt(),
                 1);
        // Only the written link leaves the staging table; the pair that was already stored stays
        // with the other refused rows.
        QCOMPARE(staged(f.session.FDMProvProd).size(), 5);
        QCOMPARE(links(f).rejections().rows().size(), 5);
    }
};

QTEST_GUILESS_MAIN(SupplierProductImportTest)
#include "SupplierProductImportTest.moc"
