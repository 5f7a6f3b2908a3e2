/*
 * Runs verify() of the product importer against a test store and checks which catalogue rows it
 * inserts, which staged products it removes and what it logs. A test builds its own
 * ProductFixture, stages rows, sets the option, calls verify() and reads the outcome back. The
 * option must be set before verify(), because it decides whether SAT codes are checked in that
 * run. The catalogue tests turn it off, so their rows stay staged whatever code they carry.
 */
#include "ProductFixture.h"
#include "ProductLayout.h"

#include <QDate>
#include <QTest>

using namespace ProductLayout;

// Verificar of the products tab: catalogue entries created, SAT codes checked.
class ProductVerifyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newGroupsAreNumberedInNameOrder_data();
    void newGroupsAreNumberedInNameOrder();
    void namesCompareExactly();
    void eachMissingNameIsCreatedOnce();
    void satCodes_data();
    void satCodes();
    void refusedEntriesAreLoggedAndTheRestCreated();
};

namespace {

// Starts from the fixture's complete row and overwrites the four catalogue cells. The defaults for
// division, brand and location already exist in the store, so a caller that passes just a group
// can cause a new group and nothing else.
QStringList withCatalogue(ProductFixture& f, const QString& key, const QString& description,
                          const QString& group, const QString& division = "ABARROTES",
                          const QString& brand = "PATRONA", const QString& location = "S/U")
{
    QStringList cells = f.cells(key, description);
    cells[Grupo] = group;
    cells[Division] = division;
    cells[Marca] = brand;
    cells[Ubicacion] = location;
    return cells;
}

int count(ProductFixture& f, const QString& sql)
{
    return f.store.scalar(sql).toInt();
}

} // namespace

void ProductVerifyTest::newGroupsAreNumberedInNameOrder_data()
{
    QTest::addColumn<QList<int>>("existing");
    QTest::addColumn<QStringList>("staged");
    QTest::addColumn<QStringList>("expected"); // "name=key"

    QTest::newRow("empty table") << QList<int>{} << QStringList{"C", "A", "B"}
                                 << QStringList{"A=1", "B=2", "C=3"};
    // The gap between 2 and 7 is not filled: numbering goes on from the highest key, so A gets 7 +
    // 1 = 8 and B gets 9, although B was staged first.
    QTest::newRow("keys 1, 2 and 7")
        << QList<int>{1, 2, 7} << QStringList{"B", "A"} << QStringList{"A=8", "B=9"};
}

void ProductVerifyTest::newGroupsAreNumberedInNameOrder()
{
    QFETCH(QList<int>, existing);
    QFETCH(QStringList, staged);
    QFETCH(QStringList, expected);
    ProductFixture f;
    // The fixture's own groups would shift the numbering, so the table is left with just the keys
    // of this case.
    f.store.exec(R"(delete from "Grupos")");
    for (int key : existing)
        f.store.exec(
            QStringLiteral(R"(insert into "Grupos" ("Grupo", "Nombre") values (%1, 'G%1'))")
                .arg(key));
    for (int i = 0; i < staged.size(); ++i)
        f.stage(withCatalogue(f, QString::number(i), "P" + QString::number(i), staged.at(i)));

    f.importer().setOption(false);
    f.importer().verify();

    for (const QString& pair : expected) {
        const QStringList nameKey = pair.split('=');
        QCOMPARE(f.store
                     .scalar(QStringLiteral(R"(select "Grupo" from "Grupos" where "Nombre" = '%1')")
                                 .arg(nameKey[0]))
                     .toInt(),
                 nameKey[1].toInt());
    }
    // Checks the fixed columns of a created group. The seeded rows set a key and a name alone and
    // must not match: in the second case 5 groups exist and 2 are counted.
    QCOMPARE(count(f, R"(select count(*) from "Grupos" where "Status" = 1 and "Familia" = 1
                         and "Comision" = 0 and "FechaAlta" = current_date
                         and "FechaUltimaModificacion" = current_date)"),
             int(expected.size()));
}

// "Aceites" is not "ACEITES": a new group is made; the exact names find the existing ones.
void ProductVerifyTest::namesCompareExactly()
{
    ProductFixture f;
    const int groups = count(f, R"(select count(*) from "Grupos")");
    const int divisions = count(f, R"(select count(*) from "Divisiones")");
    const int brands = count(f, R"(select count(*) from "Marcas")");
    const int locations = count(f, R"(select count(*) from "Ubicaciones")");
    f.stage(withCatalogue(f, "K1", "UNO", "ACEITES", "ABARROTES", "PATRONA", "S/U"));
    f.stage(withCatalogue(f, "K2", "DOS", "Aceites", "abarrotes", "Patrona", "s/u"));

    f.importer().setOption(false);
    f.importer().verify();

    // One more, not two: K1 finds its four names, and K2, which differs from them in case alone,
    // adds one entry to each catalogue. A comparison that ignores case would add none.
    QCOMPARE(count(f, R"(select count(*) from "Grupos")"), groups + 1);
    QCOMPARE(count(f, R"(select count(*) from "Grupos" where "Nombre" = 'Aceites')"), 1);
    QCOMPARE(count(f, R"(select count(*) from "Divisiones")"), divisions + 1);
    QCOMPARE(count(f, R"(select count(*) from "Divisiones" where "Nombre" = 'abarrotes'
                         and "Status" = 1)"),
             1);
    QCOMPARE(count(f, R"(select count(*) from "Marcas")"), brands + 1);
    QCOMPARE(count(f, R"(select count(*) from "Marcas" where "Marca" = 'Patrona'
                         and "Posicion" = 1)"),
             1);
    QCOMPARE(count(f, R"(select count(*) from "Ubicaciones")"), locations + 1);
    QCOMPARE(count(f, R"(select count(*) from "Ubicaciones" where "Ubicacion" = 's/u'
                         and "Descripcion" = 's/u')"),
             1);
}

// Covers two ways of making a duplicate: three rows of one run that share the same missing names,
// and a second run over the same rows. The rows themselves are not removed, so 3 are still staged
// at the end.
void ProductVerifyTest::eachMissingNameIsCreatedOnce()
{
    ProductFixture f;
    for (const QString& key : QStringList{"K1", "K2", "K3"})
        f.stage(withCatalogue(f, key, "P" + key, "NUEVO", "NUEVA DIV", "NUEVA", "PASILLO 9"));

    f.importer().setOption(false);
    f.importer().verify();
    f.importer().verify(); // a second run finds what the first created

    QCOMPARE(count(f, R"(select count(*) from "Grupos" where "Nombre" = 'NUEVO')"), 1);
    QCOMPARE(count(f, R"(select count(*) from "Divisiones" where "Nombre" = 'NUEVA DIV')"), 1);
    QCOMPARE(count(f, R"(select count(*) from "Marcas" where "Marca" = 'NUEVA')"), 1);
    QCOMPARE(count(f, R"(select count(*) from "Ubicaciones" where "Ubicacion" = 'PASILLO 9')"), 1);
    QCOMPARE(f.staged().rowCount(), 3);
}

void ProductVerifyTest::satCodes_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<QStringList>("codes"); // of the rows A, B, C, D
    QTest::addColumn<QStringList>("removed");

    // The blanks around C's code must not count against it: with the check on, C is kept in the
    // second case while A and B go.
    const QStringList codes = {"99999999", "88888888", " 01010101 ", "50202306"};
    QTest::newRow("check off") << false << codes << QStringList{};
    QTest::newRow("first two wrong") << true << codes << QStringList{"A", "B"};
    QTest::newRow("middle and last wrong")
        << true << QStringList{"01010101", "77777777", "50202306", "1"} << QStringList{"B", "D"};
}

void ProductVerifyTest::satCodes()
{
    QFETCH(bool, check);
    QFETCH(QStringList, codes);
    QFETCH(QStringList, removed);
    ProductFixture f;
    const QStringList names = {"D", "C", "B", "A"}; // staged out of order on purpose
    for (const QString& name : names) {
        QStringList cells = f.cells("K" + name, name);
        // The letter picks the code by position, whatever the staging order: 'C' - 'A' = 2 gives C
        // the third code.
        cells[ClaveSAT] = codes.at(name.at(0).unicode() - 'A');
        f.stage(cells);
    }

    f.importer().setOption(check);
    f.importer().verify();

    // Expected rows and log lines are both derived from the removed names. With B and D removed, A
    // and C stay and the log has a line for B and then one for D, in name order although D was
    // staged first.
    QStringList kept = {"A", "B", "C", "D"};
    QStringList logged;
    for (const QString& name : removed) {
        kept.removeOne(name);
        logged.append("Se elimina el producto por que la clave del SAT es incorrecta: " + name +
                      " | Trevasol | ValidaClaveSAT");
    }
    QCOMPARE(f.stagedDescriptions(), kept);
    QCOMPARE(f.log("ValidaClaveSAT"), logged);
}

void ProductVerifyTest::refusedEntriesAreLoggedAndTheRestCreated()
{
    ProductFixture f;
    f.store.refuseRows("Grupos", "Nombre", "MALO");
    f.store.refuseRows("Ubicaciones", "Ubicacion", "MALA");
    // If the highest key is 12, MALO is tried with 13 and NUEVO must get 14.
    const int highest = count(f, R"(select max("Grupo") from "Grupos")");
    f.stage(withCatalogue(f, "K1", "UNO", "MALO", "ABARROTES", "PATRONA", "MALA"));
    f.stage(withCatalogue(f, "K2", "DOS", "NUEVO", "ABARROTES", "PATRONA", "BUENA"));

    f.importer().setOption(false);
    f.importer().verify();

    // The refused group used up its number.
    QCOMPARE(count(f, R"(select "Grupo" from "Grupos" where "Nombre" = 'NUEVO')"), highest + 2);
    QCOMPARE(count(f, R"(select count(*) from "Ubicaciones" where "Ubicacion" = 'BUENA')"), 1);

    const QStringList groupLog = f.log("BuscaGrupo");
    QCOMPARE(groupLog.size(), 1);
    QVERIFY2(groupLog[0].startsWith("Ocurrio un error al guardar el grupo ") &&
                 groupLog[0].contains("Rechazado por la prueba") &&
                 groupLog[0].endsWith(" StoreError | Trevasol | BuscaGrupo"),
             qPrintable(groupLog[0]));

    // Both refusals are logged, but the operator is shown the location's alone, as the single line
    // compared at the end requires.
    const QStringList locationLog = f.log("BuscarUbicacion");
    QCOMPARE(locationLog.size(), 1);
    QVERIFY2(
        locationLog[0].startsWith("Ocurrio un error al guardar la ubicacion MALA StoreError -- "),
        qPrintable(locationLog[0]));
    // The box names no class and no engine text.
    QCOMPARE(f.op.lines(),
             QStringList{"Advertencia: Ocurrio un error al guardar la ubicacion MALA -- La base de "
                         "datos no aceptó la operación; el mensaje de Firebird quedó en la "
                         "bitácora."});
}

// The tests need no GUI and run on a QCoreApplication. The .moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ProductVerifyTest)
#include "ProductVerifyTest.moc"
