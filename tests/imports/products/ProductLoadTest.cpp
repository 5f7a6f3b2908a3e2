/*
 * Follows a products workbook from the template through the header check to the staging table, and
 * reads the outcome from the staged rows, the operator's boxes, the log and the rejected rows. Two
 * kinds of trouble are kept apart. A cell that cannot be converted to its number type fails the
 * whole load and leaves the earlier staged rows in place, while a row that breaks a content rule
 * is dropped alone and load still returns true. Columns in the data tables count from 1 as on the
 * sheet, so the tests subtract 1 to index a row.
 */
#include "ProductFixture.h"
#include "ProductLayout.h"
#include "Sheet.h"

#include <QDir>
#include <QTest>

using namespace ProductLayout;

// The products template, the header check and the loader.
class ProductLoadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void templateFollowsActiveListsAndWarehouses_data();
    void templateFollowsActiveListsAndWarehouses();
    void headerCheckKeepsStartUpWidth();
    void templateLoadsAsSaved();
    void headerCheckComparesLastColumnOnly_data();
    void headerCheckComparesLastColumnOnly();
    void badCellStopsLoadAndKeepsStagedRows_data();
    void badCellStopsLoadAndKeepsStagedRows();
    void emptyRowsStopTheLoad_data();
    void emptyRowsStopTheLoad();
    void dropRules_data();
    void dropRules();
    void numberIsCheckedBeforeDropRules();
    void repeats_data();
    void repeats();
    void valuesAreTrimmedCutAndSorted();
    void storeTextRules_data();
    void storeTextRules();
    void descriptionsEqualInTheirFirstHundredCharacters();
};

void ProductLoadTest::templateFollowsActiveListsAndWarehouses_data()
{
    QTest::addColumn<int>("lists");
    QTest::addColumn<int>("warehouses");
    QTest::addColumn<QStringList>("tail"); // headers from column 21 on

    QTest::newRow("none") << 0 << 0 << QStringList{};
    QTest::newRow("one each") << 1 << 1
                              << QStringList{"Publico", "RANGO Publico", "MOSTRAR Matriz"};
    // Each list brings its price and range side by side, and the warehouse flags follow after the
    // last list. Two of each give 20 + 4 + 2 = 26 columns.
    QTest::newRow("two each") << 2 << 2
                              << QStringList{"Publico",       "RANGO Publico",  "Mayoreo",
                                             "RANGO Mayoreo", "MOSTRAR Matriz", "MOSTRAR Bodega"};
    QTest::newRow("warehouses only") << 0 << 2 << QStringList{"MOSTRAR Matriz", "MOSTRAR Bodega"};
}

void ProductLoadTest::templateFollowsActiveListsAndWarehouses()
{
    QFETCH(int, lists);
    QFETCH(int, warehouses);
    QFETCH(QStringList, tail);
    // The counts must go in through the constructor, so that the session starts with the same
    // lists and warehouses that the template will show.
    ProductFixture f({}, lists, warehouses);

    const QString path = f.importer().writeTemplate();
    QCOMPARE(path, QDir(f.store.folder()).filePath("Plantilla_Productos.xls"));
    const auto sheet = WorkbookReader::readFirstSheet(path);
    QCOMPARE(sheet->lastColumn(), 20 + int(tail.size()));
    QCOMPARE(sheet->lastRow(), 2);
    QCOMPARE(sheet->text(1, 1), QString("CLAVE PRODUCTO"));
    QCOMPARE(sheet->text(1, 20), QString("CLAVE SAT"));
    QCOMPARE(sheet->text(2, 12), QString("2.4583"));
    for (int i = 0; i < tail.size(); ++i) {
        QCOMPARE(sheet->text(1, 21 + i), tail.at(i));
        // Prices sit at the even offsets below 2 * lists. With two lists, offsets 0 and 2 are
        // prices and 1 and 3 ranges; the bound keeps offset 4, a warehouse flag, from being taken
        // for a price.
        const bool price = i < 2 * lists && i % 2 == 0;
        // Number cells: the sample's value, as the regional format shows it.
        QCOMPARE(sheet->kind(2, 21 + i), CellKind::Number);
        QCOMPARE(sheet->text(2, 21 + i), price ? QString("15.5") : QString("1"));
    }
    // Nothing changed in the store since start-up, so the template must pass its own check.
    QVERIFY(f.importer().validateColumns(path));
}

// Lists changed after start-up show in the next template at once, but the check keeps the
// width counted at start-up.
void ProductLoadTest::headerCheckKeepsStartUpWidth()
{
    ProductFixture f;
    f.store.setActivePriceLists(1);
    const QString path = f.importer().writeTemplate();
    // One list now gives 20 + 2 + 2 = 24 columns, while the check still expects the 26 counted
    // when the fixture was built with two lists.
    QCOMPARE(WorkbookReader::readFirstSheet(path)->lastColumn(), 24);
    QVERIFY(!f.importer().validateColumns(path));
}

// Loads the template's own sample row unedited, which proves that what the template writes is
// valid input: no box, no log line and one staged row.
void ProductLoadTest::templateLoadsAsSaved()
{
    ProductFixture f;
    const QString path = f.importer().writeTemplate();
    QVERIFY(f.importer().load(path));

    StagingTable& t = f.staged();
    QCOMPARE(t.rowCount(), 1);
    // text(), number() and integer() take no row argument, so the first row is made current before
    // they are used.
    t.first();
    QCOMPARE(t.text(ClaveProducto), QString("ACSS40M"));
    QCOMPARE(t.text(DescripcionLarga), QString("ACEITE SAN SEBASTIAN 20/12/40ML"));
    // The leading zero shows that the bar code travels as text; read as a number it would be lost.
    QCOMPARE(t.text(CodigoBarras), QString("075484654564"));
    QCOMPARE(t.number(Costo), 2.4583);
    QCOMPARE(t.number(IVA), 16.0);
    QCOMPARE(t.text(UsoProducto), QString("VENTA"));
    QCOMPARE(t.number("Publico"), 15.5);
    QCOMPARE(t.number("RANGO Mayoreo"), 1.0);
    QCOMPARE(t.integer("MOSTRAR Bodega"), 1);
    QVERIFY(f.op.boxes().isEmpty());
    QVERIFY(f.log("CargarProductos").isEmpty());
}

// The start-up layout of the default fixture is 26 columns wide, so the widths tried are one less,
// the same and one more.
void ProductLoadTest::headerCheckComparesLastColumnOnly_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("dataRows");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("one short") << 25 << true << false;
    QTest::newRow("exact") << 26 << true << true;
    QTest::newRow("one beyond") << 27 << true << false;
    // The check accepts a workbook without data rows. Loading such a workbook still fails, as
    // emptyRowsStopTheLoad shows.
    QTest::newRow("header only") << 26 << false << true;
}

void ProductLoadTest::headerCheckComparesLastColumnOnly()
{
    QFETCH(int, width);
    QFETCH(bool, dataRows);
    QFETCH(bool, accepted);
    ProductFixture f;

    // Header texts are not read: misspelled ones pass when the width is right.
    QStringList header;
    for (int c = 1; c <= width; ++c)
        header.append(QStringLiteral("X%1").arg(c));
    QList<QStringList> rows{header};
    // The data row is cut to the header's width so that it does not widen the sheet: at 25 it
    // loses its last cell. At 27 it keeps its 26, and the header alone reaches the extra column.
    if (dataRows)
        rows.append(f.cells("K1", "UNO").mid(0, width));
    const QString path = QDir(f.store.folder()).filePath("ancho.xlsx");
    writeWorkbook(path, rows);
    QCOMPARE(f.importer().validateColumns(path), accepted);
}

// The cases cover number cells among the fixed columns, the price and range cells, and the
// whole-number MOSTRAR cells, because the position and type of the last two depend on the active
// lists and warehouses.
void ProductLoadTest::badCellStopsLoadAndKeepsStagedRows_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");

    QTest::newRow("cost text") << 12 << "abc";
    // An empty number cell is an error, not a zero.
    QTest::newRow("IEPS empty") << 14 << "";
    QTest::newRow("reorder point") << 17 << "1,5x";
    QTest::newRow("price") << 21 << "quince";
    QTest::newRow("range empty") << 24 << "";
    // 1.5 would pass as a price, but a MOSTRAR cell takes whole numbers.
    QTest::newRow("MOSTRAR decimal") << 25 << "1.5";
    QTest::newRow("MOSTRAR text") << 26 << "si";
}

// A bad workbook changes nothing: what the last good load staged stays, and no half-read row
// of the bad one is left to verify or save.
void ProductLoadTest::badCellStopsLoadAndKeepsStagedRows()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    ProductFixture f;
    // A good load comes first so that there is something to lose. Its workbook has another name,
    // which keeps the second one from overwriting it.
    QVERIFY(f.importer().load(f.workbook({f.cells("P1", "PREVIO")}, "previo.xlsx")));
    f.op.clear();

    QStringList bad = f.cells("K3", "TRES");
    bad[column - 1] = value;
    // The header is sheet row 1 and K2 row 2, so the bad row is 3 and a bad cost is reported as
    // [3,12].
    const QString path = f.workbook({f.cells("K2", "DOS"), bad, f.cells("K4", "CUATRO")});
    QVERIFY(!f.importer().load(path));

    QCOMPARE(f.op.headlines(),
             QStringList{
                 QStringLiteral("Advertencia: Error al convertir la celda: [3,%1]").arg(column)});
    // K2 was readable and came before the bad row, yet it is not staged either: the new rows
    // replace the old ones only when the whole workbook has been read.
    QCOMPARE(f.stagedDescriptions(), QStringList{"PREVIO"});
    QVERIFY(f.log("CargarProductos").isEmpty());
}

void ProductLoadTest::emptyRowsStopTheLoad_data()
{
    QTest::addColumn<bool>("headerOnly");
    QTest::addColumn<int>("row");

    // The loader reads row 2 even when the sheet ends at the header. Its first number column is
    // the cost, column 12, so the error names [2,12].
    QTest::newRow("header only: row 2 is read") << true << 2;
    QTest::newRow("blank row inside the data") << false << 3;
}

void ProductLoadTest::emptyRowsStopTheLoad()
{
    QFETCH(bool, headerOnly);
    QFETCH(int, row);
    ProductFixture f;
    QList<QStringList> rows;
    // The 26 empty texts are not written to the sheet, so row 3 is truly blank, and K4 after it
    // keeps it inside the data. The loader neither skips such a row nor takes it as the end.
    if (!headerOnly)
        rows = {f.cells("K2", "DOS"), QStringList(26), f.cells("K4", "CUATRO")};
    QVERIFY(!f.importer().load(f.workbook(rows)));
    QCOMPARE(
        f.op.headlines(),
        QStringList{QStringLiteral("Advertencia: Error al convertir la celda: [%1,12]").arg(row)});
}

void ProductLoadTest::dropRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");

    const QString useOrType = QStringLiteral(
        ". Revise el valor de los campos de uso del producto y del tipo del producto.");
    const QString empty = QStringLiteral(
        ". Revise que no se encuentren vacios las columnas de Grupo, Division, Marca, Ubicacion.");
    // Use and type are compared exactly, so a right word in the wrong case is dropped just like an
    // unknown one.
    QTest::newRow("use in lower case") << 19 << "venta" << useOrType;
    QTest::newRow("unknown use") << 19 << "REGALO" << useOrType;
    QTest::newRow("type in other case") << 8 << "Inventario" << useOrType;
    QTest::newRow("empty group") << 4 << "" << empty;
    // Blanks alone count as empty.
    QTest::newRow("blank division") << 9 << "   " << empty;
    QTest::newRow("empty brand") << 10 << "" << empty;
    QTest::newRow("empty location") << 7 << "" << empty;
}

void ProductLoadTest::dropRules()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    ProductFixture f;

    QStringList dropped = f.cells("K2", "DOS");
    dropped[column - 1] = value;
    // Dropping a row is not a failure: load returns true, the other row is staged, and the
    // operator gets one box with the count.
    QVERIFY(f.importer().load(f.workbook({f.cells("K1", "UNO"), dropped})));

    QCOMPARE(f.stagedDescriptions(), QStringList{"UNO"});
    QCOMPARE(f.log("CargarProductos"), QStringList{"Se elimina el producto : K2 DOS" + reason +
                                                   " | FUPrincipal | CargarProductos"});
    QCOMPARE(f.op.lines(), QStringList{"Advertencia: Se eliminaron 1 productos. Revise la "
                                       "bitacora para mas información."});
}

void ProductLoadTest::numberIsCheckedBeforeDropRules()
{
    ProductFixture f;
    QStringList row = f.cells("K2", "DOS");
    row[3] = QString();            // empty group: would be dropped...
    row[13] = QStringLiteral("x"); // ...but its IEPS stops the load first
    // Index 13 is column 14. The load fails here although the row would not have been kept,
    // because the numbers are converted before the drop rules are applied.
    QVERIFY(!f.importer().load(f.workbook({row})));
    QCOMPARE(f.op.headlines(), QStringList{"Advertencia: Error al convertir la celda: [2,14]"});
    QVERIFY(f.log("CargarProductos").isEmpty());
}

void ProductLoadTest::repeats_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("description");
    QTest::addColumn<bool>("repeated");

    // Either match is enough to make a row a repeat, the key or the description, and the earlier
    // row is the one that stays.
    QTest::newRow("same description, new key") << "K2"
                                               << "UNO" << true;
    QTest::newRow("same key, new description") << "K1"
                                               << "DOS" << true;
    QTest::newRow("description with blanks") << "K2"
                                             << "  UNO " << true;
    // Case matters when descriptions are compared, so "Uno" is a different product from "UNO".
    QTest::newRow("description in other case") << "K2"
                                               << "Uno" << false;
    // Only blanks and control characters are trimmed, as in every other loader: a no-break
    // space is text, so the row is a new one.
    QTest::newRow("description ending in a no-break space")
        << "K2" << QStringLiteral("UNO\u00A0") << false;
    QTest::newRow("description in a tab and a line break") << "K2"
                                                           << "\tUNO\r\n"
                                                           << true;
}

void ProductLoadTest::repeats()
{
    QFETCH(QString, key);
    QFETCH(QString, description);
    QFETCH(bool, repeated);
    ProductFixture f;

    QVERIFY(f.importer().load(f.workbook({f.cells("K1", "UNO"), f.cells(key, description)})));
    if (repeated) {
        QCOMPARE(f.stagedDescriptions(), QStringList{"UNO"});
        // The log shows the description after trimming. QString::trimmed would remove a no-break
        // space as well, but that case is not a repeat and takes the other branch.
        QCOMPARE(f.log("CargarProductos"),
                 QStringList{"Se elimina el producto repetido: " + key + " " +
                             description.trimmed() + " | FUPrincipal | CargarProductos"});
    } else {
        QCOMPARE(f.stagedDescriptions().size(), 2);
        QVERIFY(f.log("CargarProductos").isEmpty());
    }
}

void ProductLoadTest::valuesAreTrimmedCutAndSorted()
{
    ProductFixture f;
    QStringList zeta = f.cells(" KZ\t", "ZETA");
    zeta[2] = QString(300, QLatin1Char('L')); // Descripcion1 holds 250
    zeta[11] = QStringLiteral(" 7.25 ");
    QStringList alfa = f.cells("KA", "ALFA");
    // These are the MOSTRAR cells of Matriz and Bodega, set to 0 and 1 against the usual 1 and 0.
    // If sorting moved the descriptions without the rest of their rows, the flags would give it
    // away.
    alfa[24] = QStringLiteral("0");
    alfa[25] = QStringLiteral("1");
    QVERIFY(f.importer().load(f.workbook({zeta, f.cells("KM", "EME"), alfa})));

    // The sheet has ZETA, EME, ALFA in that order; the staged rows come out sorted by description.
    QCOMPARE(f.stagedDescriptions(), (QStringList{"ALFA", "EME", "ZETA"}));
    StagingTable& t = f.staged();
    // locate makes the row it finds the current one, and the reads below depend on that.
    QVERIFY(t.locate("Descripcion", "ZETA"));
    QCOMPARE(t.text(ClaveProducto), QString("KZ"));
    QCOMPARE(t.text(DescripcionLarga), QString(250, QLatin1Char('L')));
    QCOMPARE(t.number(Costo), 7.25);
    QCOMPARE(t.integer("MOSTRAR Matriz"), 1);
    QVERIFY(t.locate("Descripcion", "ALFA"));
    QCOMPARE(t.integer("MOSTRAR Matriz"), 0);
    QCOMPARE(t.integer("MOSTRAR Bodega"), 1);
    // Cutting a long text from 300 to 250 characters raises no box; it shows only in the log.
    QVERIFY(f.op.boxes().isEmpty());
}

void ProductLoadTest::storeTextRules_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("staged"); // descriptions, in order
    QTest::addColumn<QStringList>("logged");
    QTest::addColumn<QString>("stagedGroup"); // of the second row, when staged

    const QString suffix = QStringLiteral(" | FUPrincipal | CargarProductos");
    const QString hundred(100, QLatin1Char('D'));
    // The message names the sheet row, the column by letter and heading, and the character by code
    // point, so the cell can be found without counting.
    QTest::newRow("euro in the description")
        << 2 << QStringLiteral("CAFE 5€") << QStringList{"UNO"}
        << QStringList{"Se elimina el renglon 3: la columna B (DESCRIPCION) tiene el caracter "
                       "U+20AC (€), que la base de datos no puede guardar." +
                       suffix}
        << QString();
    // This character takes two UTF-16 units in a QString. It must be reported as the single code
    // point U+1FAD2, not as two halves.
    QTest::newRow("emoji in the group")
        << 4 << QStringLiteral("ACEITES 🫒") << QStringList{"UNO"}
        << QStringList{"Se elimina el renglon 3: la columna D (GRUPO) tiene el caracter U+1FAD2 "
                       "(🫒), que la base de datos no puede guardar." +
                       suffix}
        << QString();
    QTest::newRow("CJK in the long description")
        << 3 << QStringLiteral("油") << QStringList{"UNO"}
        << QStringList{"Se elimina el renglon 3: la columna C (DESCRIPCION LARGA) tiene el "
                       "caracter U+6CB9 (油), que la base de datos no puede guardar." +
                       suffix}
        << QString();
    // One character over the limit is enough to drop the row, since a shortened description could
    // stand for another product.
    QTest::newRow("101-character description")
        << 2 << hundred + QLatin1Char('X') << QStringList{"UNO"}
        << QStringList{"Se elimina el renglon 3: el campo DESCRIPCION tiene 101 caracteres y la "
                       "base de datos guarda 100." +
                       suffix}
        << QString();
    QTest::newRow("31-character key")
        << 1 << QString(31, QLatin1Char('K')) << QStringList{"UNO"}
        << QStringList{"Se elimina el renglon 3: el campo CLAVE PRODUCTO tiene 31 caracteres y "
                       "la base de datos guarda 30." +
                       suffix}
        << QString();
    QTest::newRow("Latin-1 accents pass")
        << 4 << QStringLiteral("AÑEJOS Y ÚNICOS") << QStringList{"DOS", "UNO"} << QStringList{}
        << QStringLiteral("AÑEJOS Y ÚNICOS");
    // The row is kept and the group changed: curly quotes, the dash and the ellipsis become their
    // plain forms, and a single log line covers them all.
    QTest::newRow("typographic punctuation is plained")
        << 4 << QStringLiteral("“ACEITES” – ’S…") << QStringList{"DOS", "UNO"}
        << QStringList{"Renglon 3: comillas, guiones o puntos suspensivos tipograficos se "
                       "escribieron en su forma simple." +
                       suffix}
        << QStringLiteral("\"ACEITES\" - 'S...");
    QTest::newRow("long description cut and logged")
        << 3 << QString(251, QLatin1Char('L')) << QStringList{"DOS", "UNO"}
        << QStringList{"Renglon 3: el campo DESCRIPCION LARGA se corto a 250 caracteres." + suffix}
        << QStringLiteral("ACEITES");
}

// Products follow the store rule of every loader: a character Latin-1 cannot hold or an
// identifying text longer than its column drops the row (logged, counted, recorded), other
// long text is cut with a log line, typographic punctuation is written plainly.
void ProductLoadTest::storeTextRules()
{
    QFETCH(int, column);
    QFETCH(QString, value);
    QFETCH(QStringList, staged);
    QFETCH(QStringList, logged);
    QFETCH(QString, stagedGroup);
    ProductFixture f;

    QStringList second = f.cells("K2", "DOS");
    second[column - 1] = value;
    QVERIFY(f.importer().load(f.workbook({f.cells("K1", "UNO"), second})));

    QCOMPARE(f.stagedDescriptions(), staged);
    QCOMPARE(f.log("CargarProductos"), logged);
    // One staged description means the second row was dropped. When both are kept, DOS sorts
    // before UNO.
    const bool dropped = staged.size() == 1;
    QCOMPARE(f.op.lines(), dropped ? QStringList{"Advertencia: Se eliminaron 1 productos. Revise "
                                                 "la bitacora para mas información."}
                                   : QStringList{});
    // Only a dropped row is recorded as a rejection. One that was cut or plained has a log line
    // but no entry here.
    QCOMPARE(f.importer().rejections().rows().size(), dropped ? 1 : 0);
    if (dropped) {
        QCOMPARE(f.importer().rejections().rows().first().sheetRow, 3);
        // The rejection's reason is the log text without module and procedure, so the suffix is
        // added before comparing.
        QCOMPARE(f.importer().rejections().rows().first().reason +
                     QStringLiteral(" | FUPrincipal | CargarProductos"),
                 logged.first());
    } else {
        QVERIFY(f.staged().locate("Descripcion", "DOS"));
        QCOMPARE(f.staged().text(Grupo), stagedGroup);
    }
}

// Two descriptions equal in their first 100 characters are two different products: neither
// is cut into the other, and no empty product is left.
void ProductLoadTest::descriptionsEqualInTheirFirstHundredCharacters()
{
    ProductFixture f;
    const QString hundred(100, QLatin1Char('D'));
    // K1 and K2 are 101 characters long and K3 exactly 100. Were the texts cut before the length
    // check, all three would be equal and K1 would stay with the others as its repeats; instead K3
    // is the one that fits.
    QVERIFY(f.importer().load(
        f.workbook({f.cells("K1", hundred + QLatin1Char('1')),
                    f.cells("K2", hundred + QLatin1Char('2')), f.cells("K3", hundred)})));
    QCOMPARE(f.stagedDescriptions(), QStringList{hundred});
    QCOMPARE(f.log("CargarProductos").size(), 2);
    QCOMPARE(f.importer().rejections().rows().size(), 2);
}

// The tests need no window, so the main function creates a core application only. The moc file is
// included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(ProductLoadTest)
#include "ProductLoadTest.moc"
