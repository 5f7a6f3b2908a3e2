/*
 * Takes supplier workbooks through loading, checking and saving, and compares the staged rows, the
 * log and the stored keys. Loading drops repeats within the workbook and stops altogether on a bad
 * term; ValidarProveedores removes what the store already has; GuardarProveedores looks in the
 * store once more, gives out keys and leaves refused rows staged. Empty values are treated
 * differently along the way: two empty RFCs are repeats of each other within a workbook, but an
 * empty RFC or name matches nothing in the store.
 */
#include "PartyFixture.h"
#include "SheetLoadError.h"
#include "StagingTable.h"
#include "SupplierImporter.h"

#include <QTest>

namespace {

constexpr int kWidth = 14;
enum Column
{
    RazonSocial = 4,
    Rfc = 5,
    Plazo = 14
};

// The term has a default because an empty one stops the whole load; tests that are not about terms
// can leave it out.
QStringList supplier(const QString& razonSocial, const QString& rfc,
                     const QString& plazo = QStringLiteral("15"))
{
    return PartyFixture::row(kWidth, {{RazonSocial, razonSocial}, {Rfc, rfc}, {Plazo, plazo}});
}

// "name/RFC" of every staged supplier, in order.
QStringList staged(StagingTable& table)
{
    // The rows come in the order of their names, with capitals before small letters, and not in
    // workbook order. Expected lists have to be written that way.
    QStringList out;
    for (table.first(); !table.eof(); table.next())
        out << table.text(QStringLiteral("RazonSocial")) + QLatin1Char('/') +
                   table.text(QStringLiteral("RFC"));
    table.first();
    return out;
}

} // namespace

// Suppliers: repeats inside a workbook, the required term, Verificar's two passes and the keys.
class SupplierImportTest : public QObject
{
    Q_OBJECT

    void load(PartyFixture& f, const QList<QStringList>& rows)
    {
        // A term that is not a whole number leaves here as a SheetLoadError.
        f.importer<SupplierImporter>("proveedores")
            .CargarProveedores(
                f.workbook(QStringLiteral("proveedores"), PartyFixture::withHeader(kWidth, rows)));
    }

private Q_SLOTS:
    void repeatsInsideTheWorkbookAreDroppedAndLogged_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("logged");
        // One equal field is enough for a repeat, and the first row wins. The log names the RFC
        // before the name.
        QTest::newRow("same name")
            << QList<QStringList>{supplier("ACME", "AAA010101AA1"), supplier("ACME", "BBB")}
            << QStringList{"ACME/AAA010101AA1"}
            << QStringList{"Se elimina el proveedor repetido: BBB ACME"};
        QTest::newRow("same RFC") << QList<QStringList>{supplier("ACME", "AAA"),
                                                        supplier("OTRO", "AAA")}
                                  << QStringList{"ACME/AAA"}
                                  << QStringList{"Se elimina el proveedor repetido: AAA OTRO"};
        // Different names, yet the second row goes, because the two empty RFCs count as equal.
        QTest::newRow("empty RFCs")
            << QList<QStringList>{supplier("ACME", ""), supplier("OTRO", "")}
            << QStringList{"ACME/"} << QStringList{"Se elimina el proveedor repetido:  OTRO"};
        QTest::newRow("case differs")
            << QList<QStringList>{supplier("ACME", "AAA"), supplier("acme", "aaa")}
            << QStringList{"ACME/AAA", "acme/aaa"} << QStringList{};
        // A repeat is dropped before its term is read, so a bad term there is no error.
        QTest::newRow("blank row after an empty RFC")
            << QList<QStringList>{supplier("ACME", ""), PartyFixture::row(kWidth, {}),
                                  supplier("ZETA", "Z1")}
            << QStringList{"ACME/", "ZETA/Z1"}
            << QStringList{"Se elimina el proveedor repetido:  "};
    }

    void repeatsInsideTheWorkbookAreDroppedAndLogged()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, logged);
        PartyFixture f;
        load(f, rows);
        QCOMPARE(staged(f.session.FDMProveedor), kept);
        const QStringList lines = f.logLines(QStringLiteral("Se elimina el proveedor repetido:"));
        QCOMPARE(lines.size(), logged.size());
        // The counts were compared first, so logged[i] exists for each line. The separators on
        // both sides pin the whole text, which matters where the RFC or the name is empty.
        for (int i = 0; i < lines.size(); ++i) {
            QVERIFY2(lines[i].contains(QStringLiteral(" ==> ") + logged[i] +
                                       QStringLiteral(" ==> FUPrincipal ==>CargarProveedores")),
                     qPrintable(lines[i]));
        }
    }

    void aTermThatIsNotWholeStopsTheLoadAndChangesNothing_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("loads");
        // Blanks around the number are accepted.
        QTest::newRow("whole") << " 30 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("word") << "quince" << false;
        QTest::newRow("fraction") << "1.5" << false;
    }

    void aTermThatIsNotWholeStopsTheLoadAndChangesNothing()
    {
        QFETCH(QString, term);
        QFETCH(bool, loads);
        PartyFixture f;
        // Gives the failing cases something to lose: this row must still be staged after the
        // exception.
        load(f, {supplier("PREVIO", "PRE")});
        // The repeated A stands before the row with the term under test, so a load that logged
        // repeats as it went would already have logged A2 when it failed.
        QList<QStringList> rows{PartyFixture::header(kWidth), supplier("A", "A1"),
                                supplier("A", "A2"), supplier("B", "B1", term)};
        const QString path = f.workbook(QStringLiteral("plazo"), rows);
        SupplierImporter& importer = f.importer<SupplierImporter>("proveedores");
        if (loads) {
            QVERIFY(importer.CargarProveedores(path));
            // PREVIO is gone, so a load that succeeds replaces the staged rows and does not add to
            // them.
            QCOMPARE(staged(f.session.FDMProveedor), (QStringList{"A/A1", "B/B1"}));
            // staged() has put the cursor back on the first row, so this reads the default term of
            // A, not the 30 given to B.
            QCOMPARE(f.session.FDMProveedor.integer(QStringLiteral("Plazo")), 15);
        } else {
            QVERIFY_THROWS_EXCEPTION(SheetLoadError, importer.CargarProveedores(path));
            QCOMPARE(staged(f.session.FDMProveedor), QStringList{"PREVIO/PRE"});
            // The repeat of the failed workbook is not logged either.
            QVERIFY(f.logLines(QStringLiteral("repetido: A2")).isEmpty());
        }
    }

    void verificarRemovesByNameThenByRfc()
    {
        PartyFixture f;
        // A stored supplier with neither name nor RFC. If empty values were compared, the staged
        // rows without a name or an RFC would be removed below.
        f.store.exec(R"(insert into "Proveedores" ("Proveedor", "Razon_Social", "RFC", "Status")
                        values (7, '', '', 1))");
        const char* stored = "DISTRIBUIDORA DEL GOLFO SA DE CV"; // demo, RFC DGO9901014K7
        // One goes by its name, the other by its RFC; neither test folds case or skips blanks.
        load(f, {supplier(stored, "X1"), supplier("OTRA", "DGO9901014K7"),
                 supplier("distribuidora del golfo sa de cv", "X3"), supplier("", "X4"),
                 supplier("SIN RFC", "")});
        f.importer<SupplierImporter>("proveedores").ValidarProveedores();
        // The copy in small letters stays because of its case, and X4 and SIN RFC stay because
        // their empty fields match nothing.
        QCOMPARE(staged(f.session.FDMProveedor),
                 (QStringList{"/X4", "SIN RFC/", "distribuidora del golfo sa de cv/X3"}));
    }

    // Guardar asks the store again, inside its locked group: a supplier another import saved
    // after Verificar (by name or by RFC) is dropped and logged, not saved twice nor counted as
    // refused; empty names and RFCs match nothing, as in Verificar.
    void aSupplierSavedMeanwhileIsDroppedNotSavedTwice()
    {
        PartyFixture f;
        f.store.exec(R"(insert into "Proveedores" ("Proveedor", "Razon_Social", "RFC", "Status")
                        values (7, '', '', 1))");
        // One row matches by name, one by RFC, and two have an empty field that the blank supplier
        // stored above must not catch.
        load(f, {supplier("YA POR NOMBRE", "N1"), supplier("NUEVO", "YAPORRFC"),
                 supplier("", "N3"), supplier("SIN RFC", "")});
        // Another import saves two of them after this one's Verificar.
        f.store.exec(R"(insert into "Proveedores" ("Proveedor", "Razon_Social", "RFC", "Status")
                        values (8, 'YA POR NOMBRE', 'OTRO1', 1))");
        f.store.exec(R"(insert into "Proveedores" ("Proveedor", "Razon_Social", "RFC", "Status")
                        values (9, 'OTRO', 'YAPORRFC', 1))");
        SupplierImporter& suppliers = f.importer<SupplierImporter>("proveedores");
        // ValidarProveedores is not called in this test, so the save has to find both matches by
        // itself.
        QCOMPARE(suppliers.GuardarProveedores().refused, 0);
        QVERIFY(f.session.FDMProveedor.isEmpty());
        // The largest stored key is 9, so the two suppliers that were really saved are the ones
        // above it.
        QCOMPARE(f.store.scalar(R"(select count(*) from "Proveedores" where "Proveedor" > 9)")
                     .toInt(),
                 2);
        // The RFC match is logged first because the save follows the name order, in which NUEVO
        // comes before YA POR NOMBRE.
        QCOMPARE(f.loggedTexts(QStringLiteral("GuardarProveedores")),
                 (QStringList{"Ya existe el proveedor con el RFC: YAPORRFC",
                              "Ya existe el proveedor con la razon social: YA POR NOMBRE"}));
        // Both drops are kept as rejected rows even though the count of refused rows is 0.
        QCOMPARE(suppliers.rejections().rows().size(), 2);
    }

    void keysFollowTheLargestKey_data()
    {
        QTest::addColumn<bool>("emptyTable");
        QTest::addColumn<QString>("keys");
        QTest::newRow("empty table") << true << "1,2";
        // The suppliers already in the fresh store end at key 2.
        QTest::newRow("demo suppliers") << false << "3,4";
    }

    void keysFollowTheLargestKey()
    {
        QFETCH(bool, emptyTable);
        QFETCH(QString, keys);
        PartyFixture f;
        if (emptyTable)
            f.store.exec(R"(delete from "Proveedores")");
        load(f, {supplier("NUEVO A", "NA"), supplier("NUEVO B", "NB")});
        QCOMPARE(f.importer<SupplierImporter>("proveedores").GuardarProveedores().refused, 0);
        QVERIFY(f.session.FDMProveedor.isEmpty());
        // The inner query sorts by name, so the list shows that NUEVO A got the lower key.
        QCOMPARE(f.store
                     .scalar(R"(select list("Proveedor", ',') from (select "Proveedor"
                                   from "Proveedores" where "Razon_Social" starting with 'NUEVO'
                                   order by "Razon_Social"))")
                     .toString(),
                 keys);
        // The term of 15 is the default of supplier(); status and entry date are not in the
        // workbook rows and come from the save.
        QCOMPARE(f.store
                     .scalar(R"(select count(*) from "Proveedores" where "Razon_Social" =
                                   'NUEVO A' and "Plazo" = 15 and "Status" = 1 and
                                   "FechaAlta" = current_date)")
                     .toInt(),
                 1);
    }

    void refusedSuppliersAreLoggedCountedAndKeptStaged()
    {
        PartyFixture f;
        f.store.refuseRows(QStringLiteral("Proveedores"), QStringLiteral("RFC"),
                           QStringLiteral("MAL"));
        // The refused row stands between two good ones, to show that the save goes on after it and
        // how the keys continue.
        load(f, {supplier("A", "A1"), supplier("B", "MAL"), supplier("C", "C1")});
        QCOMPARE(f.importer<SupplierImporter>("proveedores").GuardarProveedores().refused, 1);
        // Saved rows leave the staging table and the refused one remains.
        QCOMPARE(staged(f.session.FDMProveedor), QStringList{"B/MAL"});
        QCOMPARE(
            f.logLines(QStringLiteral("Error al insertar el proveedor: B. ERROR: StoreError--"))
                .size(),
            1);
        // The refused row took no key: the next supplier follows A directly.
        QCOMPARE(
            f.store.scalar(R"(select "Proveedor" from "Proveedores" where "Razon_Social" = 'C')")
                .toInt(),
            4);
    }
};

// Nothing here opens a window, so the application object without a GUI is enough.
QTEST_GUILESS_MAIN(SupplierImportTest)
#include "SupplierImportTest.moc"
