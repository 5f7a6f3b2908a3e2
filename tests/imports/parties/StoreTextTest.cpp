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
        // Decomposed accents, as macOS and web pages give them, are the same Latin-1 letters.
        QTest::newRow("decomposed accents")
            << QStringLiteral("JOSE\u0301 PEN\u0303A") << QStringLiteral("JOSÉ PEÑA") << QString();
        QTest::newRow("decomposed and typographic")
            << QStringLiteral("E\u0301L – YO") << QStringLiteral("ÉL - YO")
            << QStringLiteral("Renglon 2: comillas");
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
        // No log line ever quotes the text itself.
        QVERIFY(f.logLines(QString(length, QLatin1Char('x'))).isEmpty());
    }

    // A password goes to the store exactly as typed, or not at all; and no log line or reason
    // tells any part of it, neither a character nor its length.
    void passwordsAreKeptAsTypedOrRefusedUntold_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refusal"); // empty: stored as typed
        const QString unstorable = QStringLiteral(
            "Se elimina el renglon 2: la columna H (PASSWORD) tiene un caracter que la base de "
            "datos no puede guardar.");
        QTest::newRow("latin-1 punctuation") << QStringLiteral("it's-mine \"Ñu\" ¿x?") << QString();
        QTest::newRow("fills the column") << QString(20, QLatin1Char('k')) << QString();
        QTest::newRow("typographic") << QStringLiteral("it’s–mine") << unstorable;
        QTest::newRow("euro") << QStringLiteral("pa€ss") << unstorable;
        // Composing it would store other characters than the ones typed.
        QTest::newRow("decomposed") << QStringLiteral("Jose\u0301") << unstorable;
        QTest::newRow("too long") << QString(25, QLatin1Char('k'))
                                  << QStringLiteral("Se elimina el renglon 2: el campo PASSWORD es "
                                                    "mas largo de lo que la base de datos guarda "
                                                    "(20 caracteres).");
    }
    void passwordsAreKeptAsTypedOrRefusedUntold()
    {
        QFETCH(QString, password);
        QFETCH(QString, refusal);
        PartyFixture f;
        auto& importer = f.importer<EmployeeImporter>("empleados");
        const QString path =
            f.workbook(QStringLiteral("empleados"),
                       {PartyFixture::header(kWidth),
                        PartyFixture::row(
                            kWidth, {{kUsuario, QStringLiteral("ana")}, {kPassword, password}})});
        QVERIFY(importer.CargarEmpleados(path));

        if (refusal.isEmpty()) {
            QCOMPARE(f.session.FDMEmpleado.rowCount(), 1);
            f.store.exec(R"(delete from "Empleados")");
            importer.ValidarEmpleados();
            QCOMPARE(importer.GuardarEmpleados().refused, 0);
            QCOMPARE(
                f.store.scalar(QStringLiteral(R"(select "Password" from "Empleados")")).toString(),
                password);
            QVERIFY(f.store.logText().isEmpty() || !f.store.logText().contains(password));
            return;
        }
        QCOMPARE(f.session.FDMEmpleado.rowCount(), 0);
        QCOMPARE(f.logLines(refusal).size(), 1);
        const QList<RejectedRow> rejected = importer.rejections().rows();
        QCOMPARE(rejected.size(), 1);
        QCOMPARE(rejected.first().reason, refusal);
        // Nothing of the password: no character beyond Latin-1, no length.
        const QString log = f.store.logText();
        QVERIFY(!log.contains(password));
        QVERIFY(!log.contains(QStringLiteral("U+")));
        for (const QChar c : password) {
            if (c.unicode() > 0xff)
                QVERIFY2(!log.contains(c), qPrintable(QString(c)));
        }
        QVERIFY(!log.contains(QStringLiteral("%1 caracter").arg(password.size())));
    }
};

QTEST_GUILESS_MAIN(StoreTextTest)
#include "StoreTextTest.moc"
