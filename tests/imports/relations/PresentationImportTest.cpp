/*
 * Checks the presentations importer directly, without a window: rows are written to a workbook,
 * loaded into the staging table FDMPresentacion, and then verified or saved. Each test owns a
 * PartyFixture, which brings the session, the store, the recorded operator and the log. The
 * helpers build rows of the right width and turn the staging table into short strings, so a test
 * states its expected rows, log lines and rejections as plain lists. The number format is shared
 * by the whole process, so it is reset before each test.
 */
#include "PartyFixture.h"
#include "PresentationImporter.h"
#include "RegionalFormat.h"
#include "SheetLoadError.h"
#include "StagingTable.h"

#include <QFileInfo>
#include <QTest>

namespace {

// The header written by load() must have as many columns as presentation() returns cells; another
// width would not match the layout the importer expects.
constexpr int kWidth = 6;

// A presentation row: product code, unit, factor, barcode, flag, description.
QStringList presentation(const QString& producto, const QString& unidad, const QString& codigo,
                         const QString& vender = QStringLiteral("S"),
                         const QString& factor = QStringLiteral("12"))
{
    // The cells follow the sheet's order, not the argument order: factor is the last argument but
    // the third cell. That is why a bad factor is reported in column 3.
    return {producto, unidad, factor, codigo, vender, QStringLiteral("DESC ") + producto};
}

// "product/unit/barcode/flag" of every staged presentation, in order.
QStringList staged(StagingTable& table)
{
    // Walking the table moves its cursor, so the walk starts at the first row and goes back there
    // at the end. Callers rely on that when they read a field of the first row straight after
    // calling this.
    QStringList out;
    for (table.first(); !table.eof(); table.next())
        out << QStringList{table.text(QStringLiteral("Producto")),
                           table.text(QStringLiteral("Unidad")),
                           table.text(QStringLiteral("CodigoBarras")),
                           table.text(QStringLiteral("Vender"))}
                   .join(QLatin1Char('/'));
    table.first();
    return out;
}

} // namespace

// Presentations: the template, the load's repeat and flag rules, the factor, Verificar's three
// passes and the save's skips.
class PresentationImportTest : public QObject
{
    Q_OBJECT

    static PresentationImporter& importer(PartyFixture& f)
    {
        // Tests call this again and again on one fixture and expect the same importer, since they
        // read the rejections of a load through a later call.
        return f.importer<PresentationImporter>("presentaciones");
    }
    static bool load(PartyFixture& f, const QList<QStringList>& rows,
                     const QString& name = QStringLiteral("presentaciones"))
    {
        // The header is added here, so callers pass data rows only and the first of them lands on
        // sheet row 2. Tests that load twice pass different names, to get a workbook for each
        // load. The call can return false or throw SheetLoadError.
        return importer(f).CargarPresentaciones(
            f.workbook(name, PartyFixture::withHeader(kWidth, rows)));
    }

private Q_SLOTS:
    // Qt Test runs init before each test function and each of its data rows. Without the reset,
    // the comma format set by the factor test would stay in force and later factors such as 12.5
    // would not read.
    void init() { RegionalFormat::setCurrent(RegionalFormat()); }

    void theTemplateLoadsBackAsWrittenAndVerificarRemovesItsUnknownProduct()
    {
        PartyFixture f;
        PresentationImporter& presentations = importer(f);
        const QString path = presentations.CrearPlantillaPresentaciones();
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Plantilla_Presentaciones.xls"));
        QVERIFY(presentations.ValidarColumnasPresentaciones(path));
        QVERIFY(presentations.CargarPresentaciones(path));
        StagingTable& table = f.session.FDMPresentacion;
        // The template's own sample row must pass the load rules, since it carries a valid flag
        // and a readable factor.
        QCOMPARE(staged(table), QStringList{"123/PAQ/8745687/S"});
        // This reads the first row, where staged() has just left the cursor.
        QCOMPARE(table.number(QStringLiteral("Factor")), 12.0);
        QCOMPARE(table.text(QStringLiteral("Descripcion")), QStringLiteral("ACEITE SAN SEBASTIAN"));

        // The sample's product code 123 is not in the demo catalogue, so verification empties the
        // table and logs the one removal.
        presentations.ValidarPresentaciones();
        QVERIFY(table.isEmpty());
        QCOMPARE(f.loggedTexts(QStringLiteral("ValidarPresentaciones")),
                 QStringList{"Se elimina el producto 123 porque no existe en el catalogo."});
    }

    void repeatsAndFlagsAreDroppedAndLogged_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("lines");
        // Product, unit and barcode make up the key. The flag is not part of it, so the second row
        // is a repeat although it says N, and the first row is the one kept.
        QTest::newRow("same triple")
            << QList<QStringList>{presentation("A", "PAQ", "1"), presentation("A", "PAQ", "1", "N")}
            << QStringList{"A/PAQ/1/S"}
            << QStringList{"Se elimina la presentacion repetida: A PAQ"};
        // One product and unit may have several barcodes; both rows stay.
        QTest::newRow("barcode differs")
            << QList<QStringList>{presentation("A", "PAQ", "1"), presentation("A", "PAQ", "2")}
            << QStringList{"A/PAQ/1/S", "A/PAQ/2/S"} << QStringList{};
        // The key is compared with regard to case: A/PAQ/x and a/paq/X are two presentations at
        // this stage.
        QTest::newRow("case differs")
            << QList<QStringList>{presentation("A", "PAQ", "x"), presentation("a", "paq", "X")}
            << QStringList{"A/PAQ/x/S", "a/paq/X/S"} << QStringList{};
        // Cells are trimmed before use, so the padded flag counts as S and the staged key holds no
        // blanks.
        QTest::newRow("blanks around S")
            << QList<QStringList>{presentation(" A ", " PAQ", "1 ", "  S  ")}
            << QStringList{"A/PAQ/1/S"} << QStringList{};
        // Only a capital S or N is accepted. Lower case, a longer word and an empty cell are each
        // turned away, and the value read closes the message, so the empty flag leaves nothing
        // after the colon.
        QTest::newRow("bad flags")
            << QList<QStringList>{presentation("A", "PAQ", "1", "s"),
                                  presentation("B", "CAJA", "2", "SI"),
                                  presentation("C", "KG", "3", "")}
            << QStringList{}
            << QStringList{
                   "Se elimina la presentacion A PAQ porque el valor de VENDER no es S ni N: s",
                   "Se elimina la presentacion B CAJA porque el valor de VENDER no es S ni N: SI",
                   "Se elimina la presentacion C KG porque el valor de VENDER no es S ni N: "};
        // The first row with a valid flag is the one staged; a repeat is named even when its
        // own flag is bad.
        QTest::newRow("bad flag then good")
            << QList<QStringList>{presentation("A", "PAQ", "1", "x"),
                                  presentation("A", "PAQ", "1", "N"),
                                  presentation("A", "PAQ", "1", "x")}
            << QStringList{"A/PAQ/1/N"}
            << QStringList{
                   "Se elimina la presentacion A PAQ porque el valor de VENDER no es S ni N: x",
                   "Se elimina la presentacion repetida: A PAQ"};
    }
    void repeatsAndFlagsAreDroppedAndLogged()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, lines);
        PartyFixture f;
        // Dropping rows does not make the load fail, not even in the case where no row is left.
        QVERIFY(load(f, rows));
        QCOMPARE(staged(f.session.FDMPresentacion), kept);
        // The lines are compared in sheet order, so a row dropped for its flag and one dropped as
        // a repeat must be logged as they are met.
        QCOMPARE(f.loggedTexts(QStringLiteral("CargarPresentaciones")), lines);
        // Each dropped row goes back to the operator with its sheet row and its log text.
        const QList<RejectedRow>& rejected = importer(f).rejections().rows();
        // The sizes are compared first because the loop reads both lists with the same index.
        QCOMPARE(rejected.size(), lines.size());
        for (int i = 0; i < rejected.size(); ++i) {
            QCOMPARE(rejected[i].reason, lines[i]);
            QCOMPARE(rejected[i].step, ImportStep::Buscar);
            // Sheet row 1 is the header, so a data row can be no lower than 2.
            QVERIFY(rejected[i].sheetRow >= 2);
        }
    }

    void aFactorThatDoesNotReadStopsTheLoadAndChangesNothing_data()
    {
        QTest::addColumn<QChar>("separator");
        QTest::addColumn<QString>("factor");
        QTest::addColumn<bool>("loads");
        QTest::newRow("point") << QChar('.') << "1.5" << true;
        QTest::newRow("comma format") << QChar(',') << "1,5" << true;
        // Under the comma format the point is not taken as a decimal mark, nor skipped to make 15:
        // the factor is refused.
        QTest::newRow("point in a comma format") << QChar(',') << "1.5" << false;
        // An empty factor is an error and does not fall back to zero or one.
        QTest::newRow("empty") << QChar('.') << "" << false;
        QTest::newRow("word") << QChar('.') << "doce" << false;
    }
    void aFactorThatDoesNotReadStopsTheLoadAndChangesNothing()
    {
        QFETCH(QChar, separator);
        QFETCH(QString, factor);
        QFETCH(bool, loads);
        // German writes decimals with a comma and the C locale with a point. The format has to be
        // in place before the loads, which read the factors with it. The 12 used by the other rows
        // reads the same in both.
        RegionalFormat::setCurrent(RegionalFormat::fromLocale(
            QLocale(separator == QLatin1Char(',') ? QLocale::German : QLocale::C)));
        PartyFixture f;
        // This row is the witness: a load that fails must leave it staged.
        QVERIFY(load(f, {presentation("PREVIO", "PZA", "0")}, QStringLiteral("previo")));
        // The boxes of the first load are dropped so that the headlines below belong to the
        // failing one.
        f.op.clear();
        // The bad factor sits on a row that repeats the first: the factor is read first.
        const bool loaded =
            load(f, {presentation("A", "PAQ", "1"), presentation("A", "PAQ", "1", "S", factor)});
        QCOMPARE(loaded, loads);
        if (loads) {
            // The second row's factor reads, but the row is still a repeat, so one row remains.
            QCOMPARE(staged(f.session.FDMPresentacion), QStringList{"A/PAQ/1/S"});
            return;
        }
        // The pair is sheet row, then column. The header is row 1, the good row is 2 and the bad
        // one is 3; the factor is the third cell.
        QCOMPARE(f.op.headlines(),
                 QStringList{QStringLiteral("Advertencia: Error al convertir la celda: [3,3]")});
        QCOMPARE(staged(f.session.FDMPresentacion), QStringList{"PREVIO/PZA/0/S"});
        // The load stopped at the factor, before the same row could be logged as a repeat.
        QVERIFY(f.loggedTexts(QStringLiteral("CargarPresentaciones")).isEmpty());
        // The table must have its controls switched on again after the failure, or a grid bound to
        // it would stop following its rows.
        QVERIFY(!f.session.FDMPresentacion.controlsDisabled());
    }

    void aHeaderOnlyWorkbookChangesNothing()
    {
        PartyFixture f;
        QVERIFY(load(f, {presentation("PREVIO", "PZA", "0")}, QStringLiteral("previo")));
        // A sheet without data rows raises an exception, where a bad factor returns false. The
        // rows staged earlier must survive both.
        QVERIFY_THROWS_EXCEPTION(SheetLoadError, load(f, {}));
        QCOMPARE(staged(f.session.FDMPresentacion), QStringList{"PREVIO/PZA/0/S"});
    }

    void aSecondLoadReplacesTheFirstAndNoOtherTab()
    {
        PartyFixture f;
        // A blank row is put in the characteristics table to show, at the end, that loading
        // presentations clears its own table only.
        f.session.FDMCaracteristica.append();
        f.session.FDMCaracteristica.post();
        QVERIFY(load(f, {presentation("A", "PZA", "1")}, QStringLiteral("uno")));
        QVERIFY(load(f, {presentation("B", "PZA", "2")}, QStringLiteral("dos")));
        QCOMPARE(staged(f.session.FDMPresentacion), QStringList{"B/PZA/2/S"});
        QCOMPARE(f.session.FDMCaracteristica.rowCount(), 1);
    }

    void verificarRemovesUnknownProductsUnitsAndStoredPresentationsInThreePasses()
    {
        PartyFixture f;
        // REF600 is sold by the piece with barcode 7501055300120.
        QVERIFY(load(f, {presentation("REF600", "PZA", "7501055300120"), // stored
                         presentation("NOEXISTE", "PZA", "1"),           // unknown product
                         presentation("REF600", "BARRIL", "2"),          // unknown unit
                         presentation("REF600", "PZA", "OTRO"),          // another barcode
                         presentation("ACE1L", "CAJA", "3"),             // new
                         presentation("ZZZ", "BARRIL", "4")}));          // both unknown
        // Six rows go in. The first pass removes NOEXISTE and ZZZ, the second the REF600 row in
        // BARRIL, the third the stored REF600 barcode.
        importer(f).ValidarPresentaciones();
        // The survivors come back in product order, not in the order of the sheet, where ACE1L
        // came after REF600.
        QCOMPARE(staged(f.session.FDMPresentacion),
                 (QStringList{"ACE1L/CAJA/3/S", "REF600/PZA/OTRO/S"}));
        // ZZZ also has an unknown unit, but it left in the first pass, so BARRIL is logged once.
        // The lines are grouped by pass.
        QCOMPARE(f.loggedTexts(QStringLiteral("ValidarPresentaciones")),
                 (QStringList{"Se elimina el producto NOEXISTE porque no existe en el catalogo.",
                              "Se elimina el producto ZZZ porque no existe en el catalogo.",
                              "Se elimina la unidad BARRIL porque no existe en el catalogo.",
                              "Se elimina la presentacion del producto REF600 con unidad: PZA y "
                              "codigo: 7501055300120 porque ya existe en el catalogo."}));
        // Two products, one unit and one stored presentation make four rejections; the other two
        // rows stay staged.
        QCOMPARE(importer(f).rejections().rows().size(), 4);
        QCOMPARE(importer(f).rejections().rows().last().step, ImportStep::Verificar);
    }

    void guardarWritesEachPresentationOnceAndKeepsTheSkippedOnes()
    {
        PartyFixture f;
        // The store is told to refuse this barcode before the save, so one row fails in the
        // database itself and not in the importer's checks.
        f.store.refuseRows(QStringLiteral("Presentaciones"), QStringLiteral("Codigo_Barras"),
                           QStringLiteral("RECHAZADO"));
        // Guardar straight after Buscar: nothing verified.
        QVERIFY(load(f, {presentation("ACE1L", "CAJA", "C12", "N", "12.5"),
                         presentation("NOEXISTE", "PZA", "1"),
                         presentation("REF600", "PZA", "7501055300120"),
                         presentation("AZU1K", "PAQ", "RECHAZADO")}));
        // The save has to repeat the checks for itself, because nothing was verified. Of the four
        // rows one is written, one has an unknown product, one is already stored and one is
        // refused by the store.
        const SaveOutcome outcome = importer(f).GuardarPresentaciones();
        // The stored one is dropped as existing, not refused: it leaves the table.
        QCOMPARE(outcome.refused, 2);
        // The two rows counted as refused are the two still staged, again in product order.
        QCOMPARE(staged(f.session.FDMPresentacion),
                 (QStringList{"AZU1K/PAQ/RECHAZADO/S", "NOEXISTE/PZA/1/S"}));
        // Flag, factor and description are joined so one query checks all three. The factor 12.5
        // reads back with six decimals.
        QCOMPARE(f.store
                     .scalar(R"(select "Vender" || '/' || "FactorConversion" || '/' ||
                                  "Descripcion" from "Presentaciones"
                                  where "Producto" = 2 and "Unidad" = 'CAJA')")
                     .toString(),
                 QStringLiteral("N/12.500000/DESC ACE1L"));
        // The key is the database's own: the largest one in use, plus one.
        QCOMPARE(f.store
                     .scalar(R"(select "Presentacion" - (select max("Presentacion")
                                  from "Presentaciones" where "Unidad" <> 'CAJA' or "Producto" <> 2)
                                  from "Presentaciones" where "Producto" = 2 and "Unidad" = 'CAJA')")
                     .toInt(),
                 1);
        const QStringList lines = f.loggedTexts(QStringLiteral("GuardarPresentaciones"));
        QCOMPARE(lines.size(), 3);
        // Only the start is compared, since the database's own error text follows it.
        QVERIFY(lines[0].startsWith("Error al insertar la presentacion: AZU1K. ERROR: "));
        QCOMPARE(lines[1], QStringLiteral("Se omite la presentacion del producto NOEXISTE porque "
                                          "el producto no existe en el catalogo."));
        QCOMPARE(lines[2], QStringLiteral("Se omite la presentacion del producto REF600 con "
                                          "unidad: PZA y codigo: 7501055300120 porque ya existe "
                                          "en el catalogo."));
        // A row left in the table keeps the reason it was not saved, in the same words as the log.
        // Row 0 is AZU1K, first in product order.
        QCOMPARE(f.session.FDMPresentacion.reasonAt(0), lines[0]);

        // The same workbook saved again writes nothing twice.
        QVERIFY(
            load(f, {presentation("ACE1L", "CAJA", "C12", "N", "12.5")}, QStringLiteral("otra")));
        // The presentation is stored by now, so it is dropped as existing. That does not count as
        // refused, and the table ends empty.
        QCOMPARE(importer(f).GuardarPresentaciones().refused, 0);
        QVERIFY(f.session.FDMPresentacion.isEmpty());
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Presentaciones" where "Producto" = 2
                                  and "Unidad" = 'CAJA')")
                     .toInt(),
                 1);
    }
};

// QTEST_MAIN supplies the application object and runs each slot as a test, calling init before it.
QTEST_MAIN(PresentationImportTest)
#include "PresentationImportTest.moc"
