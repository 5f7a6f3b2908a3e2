#include "EmployeeImporter.h"
#include "PartyFixture.h"
#include "StagingTable.h"

#include <QTest>

namespace {

constexpr int kWidth = 10;
constexpr int kNombre = 1;   // column A, 60 characters in the store, not identifying
constexpr int kUsuario = 7;  // column G, 20, identifying
constexpr int kPassword = 8; // column H, 20, identifying and secret

} // namespace

// The store keeps Latin-1 text of a fixed width: what it cannot hold is never saved changed
// without a word. Employees stand for every kind loaded through the shared sheet loader.
class StoreTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void charactersTheStoreCannotHoldDropTheRow_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QString>("staged"); // empty: the row is dropped
        QTest::addColumn<QString>("logged");
        QTest::newRow("euro") << QStringLiteral("CAFE 10€") << QString()
                              << QStringLiteral("Se elimina el renglon 2: la columna A (NOMBRE) "
                                                "tiene el caracter U+20AC (€), que la base de "
                                                "datos no puede guardar.");
        QTest::newRow("emoji") << QStringLiteral("ANA 😀") << QString()
                               << QStringLiteral("el caracter U+1F600 (😀)");
        QTest::newRow("cjk") << QStringLiteral("李") << QString()
                             << QStringLiteral("el caracter U+674E (李)");
        // What a reader leaves of bytes that are not UTF-8.
        QTest::newRow("bad utf-8") << QStringLiteral("ANA\uFFFD") << QString()
                                   << QStringLiteral("el caracter U+FFFD, que");
        QTest::newRow("latin-1 passes")
            << QStringLiteral("ÑANDÚ ÿ ¿ü?") << QStringLiteral("ÑANDÚ ÿ ¿ü?") << QString();
        QTest::newRow("typographic")
            << QStringLiteral("O’Neil – “Pepe”…") << QStringLiteral("O'Neil - \"Pepe\"...")
            << QStringLiteral("Renglon 2: comillas, guiones o puntos "
                              "suspensivos tipograficos se escribieron "
                              "en su forma simple.");
    }
    void charactersTheStoreCannotHoldDropTheRow()
    {
        QFETCH(QString, nombre);
        QFETCH(QString, staged);
        QFETCH(QString, logged);
        PartyFixture f;
        auto& importer = f.importer<EmployeeImporter>("empleados");
        const QString path = f.workbook(
            QStringLiteral("empleados"),
            {PartyFixture::header(kWidth),
             PartyFixture::row(kWidth, {{kNombre, nombre}, {kUsuario, QStringLiteral("ana")}}),
             PartyFixture::row(
                 kWidth, {{kNombre, QStringLiteral("BETO")}, {kUsuario, QStringLiteral("beto")}})});
        QVERIFY(importer.CargarEmpleados(path));

        StagingTable& table = f.session.FDMEmpleado;
        QCOMPARE(table.rowCount(), staged.isEmpty() ? 1 : 2);
        if (!staged.isEmpty()) {
            QVERIFY(table.locate(QStringLiteral("Usuario"), QStringLiteral("ana")));
            QCOMPARE(table.text(QStringLiteral("Nombre")), staged);
        }
        if (!logged.isEmpty())
            QCOMPARE(f.logLines(logged).size(), 1);
        if (staged.isEmpty()) {
            // The drop is kept with its reason for the operator.
            const QList<RejectedRow> rejected = importer.rejections().rows();
            QCOMPARE(rejected.size(), 1);
            QCOMPARE(rejected.first().sheetRow, 2);
            QVERIFY(rejected.first().reason.contains(logged));
        }
    }

    // A cut login or password would be another one; a cut name is still the name, noted.
    void overLongTextIsDroppedWhenItIdentifiesTheRow_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("logged");
        QTest::newRow("password") << kPassword << 41 << true
                                  << QStringLiteral(
                                         "Se elimina el renglon 2: el campo PASSWORD tiene "
                                         "41 caracteres y la base de datos guarda 20.");
        QTest::newRow("login") << kUsuario << 21 << true
                               << QStringLiteral("el campo USUARIO tiene 21 caracteres");
        QTest::newRow("login that fits") << kUsuario << 20 << false << QString();
        QTest::newRow("name") << kNombre << 61 << false
                              << QStringLiteral("Renglon 2: el campo NOMBRE se corto a 60 "
                                                "caracteres.");
    }
    void overLongTextIsDroppedWhenItIdentifiesTheRow()
    {
        QFETCH(int, column);
        QFETCH(int, length);
        QFETCH(bool, dropped);
        QFETCH(QString, logged);
        PartyFixture f;
        QStringList row = PartyFixture::row(kWidth, {{kUsuario, QStringLiteral("ana")}});
        row[column - 1] = QString(length, QLatin1Char('x'));
        const QString path =
            f.workbook(QStringLiteral("empleados"), {PartyFixture::header(kWidth), row});
        QVERIFY(f.importer<EmployeeImporter>("empleados").CargarEmpleados(path));
        QCOMPARE(f.session.FDMEmpleado.rowCount(), dropped ? 0 : 1);
        if (!logged.isEmpty())
            QCOMPARE(f.logLines(logged).size(), 1);
        // No log line ever quotes the text itself: it may be a password.
        QVERIFY(f.logLines(QString(length, QLatin1Char('x'))).isEmpty());
    }
};

QTEST_GUILESS_MAIN(StoreTextTest)
#include "StoreTextTest.moc"
