/*
 * Loads small generated employee workbooks into the staging table of a fresh fixture, then checks
 * what stays staged, what is logged and what the store holds after a save. Rows built by
 * employee() pass through load() and CargarEmpleados into session.FDMEmpleado; from there
 * ValidarEmpleados and GuardarEmpleados take rows out. Each test makes its own PartyFixture, so
 * nothing staged or stored carries over to the next.
 */
#include "EmployeeImporter.h"
#include "PartyFixture.h"
#include "StagingTable.h"

#include <QTest>

namespace {

constexpr int kWidth = 10;
enum Column
{
    Nombre = 1,
    Edad = 6,
    Usuario = 7,
    Password = 8
};

// The password comes before the age here, though the sheet has them the other way round, so a test
// that gives only an age must pass an empty password first.
QStringList employee(const QString& nombre, const QString& usuario,
                     const QString& password = QString(), const QString& edad = QString())
{
    return PartyFixture::row(
        kWidth, {{Nombre, nombre}, {Edad, edad}, {Usuario, usuario}, {Password, password}});
}

QStringList logins(StagingTable& table)
{
    QStringList out;
    for (table.first(); !table.eof(); table.next())
        out << table.text(QStringLiteral("Usuario"));
    // Puts the cursor back on the first row, so that a later read by field name does not start
    // past the end.
    table.first();
    return out;
}

} // namespace

// Employees: repeated logins, ages, Verificar by exact login, keys and dates, and passwords
// that never show.
class EmployeeImportTest : public QObject
{
    Q_OBJECT

    void load(PartyFixture& f, const QList<QStringList>& rows)
    {
        QVERIFY(f.importer<EmployeeImporter>("empleados")
                    .CargarEmpleados(f.workbook(QStringLiteral("empleados"),
                                                PartyFixture::withHeader(kWidth, rows))));
    }

private Q_SLOTS:
    void repeatedLoginsAreDroppedAndLogged()
    {
        PartyFixture f;
        load(f, {employee("ANA", "ana"), employee("ANA B", "ana"), employee("ANITA", "ANA"),
                 PartyFixture::row(kWidth, {}), PartyFixture::row(kWidth, {}),
                 employee("SIN USUARIO", "")});
        // The order follows the names, not the logins: blank, ANA, ANITA. An empty login counts as
        // a value that can repeat, so one of the three rows without a login stays.
        QCOMPARE(logins(f.session.FDMEmpleado), (QStringList{"", "ana", "ANA"}));
        const QStringList lines = f.logLines(QStringLiteral("Se elimina el empleado repetido: "));
        // ANA B and two of the three rows with an empty login.
        QCOMPARE(lines.size(), 3);
        QVERIFY(lines[0].contains(QStringLiteral(
            "Se elimina el empleado repetido: ana ==> FUPrincipal ==>CargarEmpleados")));
        QVERIFY(lines[1].contains(QStringLiteral("repetido:  ==> ")));
    }

    void agesThatDoNotReadBecomeZero_data()
    {
        QTest::addColumn<QString>("age");
        QTest::addColumn<int>("expected");
        QTest::newRow("whole") << "20" << 20;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("word") << "veinte" << 0;
        // A fraction is not cut to 20; it counts as unreadable, like a word.
        QTest::newRow("fraction") << "20.5" << 0;
    }

    void agesThatDoNotReadBecomeZero()
    {
        QFETCH(QString, age);
        QFETCH(int, expected);
        PartyFixture f;
        load(f, {employee("ANA", "ana", "", age)});
        QCOMPARE(f.session.FDMEmpleado.integer(QStringLiteral("Edad")), expected);
    }

    void verificarRemovesExactLoginsOnly()
    {
        PartyFixture f;
        load(f, {employee("A", "OMX"), employee("B", "omx"), employee("C", "nuevo")});
        // The test inserts no employee itself, so the match for OMX has to be in the store the
        // fixture starts with.
        f.importer<EmployeeImporter>("empleados").ValidarEmpleados();
        QCOMPARE(logins(f.session.FDMEmpleado), (QStringList{"omx", "nuevo"}));
    }

    void savedEmployeesTakeKeysAndTodaysDates()
    {
        PartyFixture f;
        // With the table empty the new keys start at 1, which the expected rows below rely on.
        f.store.exec(R"(delete from "Empleados")");
        load(f, {employee("ANA", "ana", "007"), employee("BETO", "beto", " clave con blancos ")});
        QCOMPARE(f.importer<EmployeeImporter>("empleados").GuardarEmpleados().refused, 0);
        QVERIFY(f.session.FDMEmpleado.isEmpty());
        // Joins key, password, status, commission and accumulated amount into one text. The dates
        // are tested in the where clause, so a wrong date finds no row and gives an empty text; a
        // null in one of the joined columns does the same.
        auto row = [&](const char* usuario) {
            return f.store
                .scalar(QStringLiteral(R"(select "Empleado" || '|' || "Password" || '|' || "Status"
                                         || '|' || cast("Comision" as integer) || '|' || cast("Acumulado" as integer) from
                                         "Empleados" where "Usuario" = '%1'
                                         and "Fecha_Entrada" = cast('today' as timestamp)
                                         and "Fecha_Vencimiento" = cast('today' as timestamp))")
                            .arg(QLatin1String(usuario)))
                .toString();
        };
        // The password is stored as the workbook gives it, inner blanks included.
        QCOMPARE(row("ana"), QStringLiteral("1|007|1|1|0"));
        // The blanks around the password in the cell are gone, while those between its words
        // remain.
        QCOMPARE(row("beto"), QStringLiteral("2|clave con blancos|1|1|0"));
    }

    void passwordsNeverReachTheLogOrTheGrid()
    {
        PartyFixture f;
        const StagingField& field = f.session.FDMEmpleado.fields().at(
            f.session.FDMEmpleado.field(EmployeeImporter::passwordField()));
        QVERIFY(field.masked);

        f.store.refuseRows(QStringLiteral("Empleados"), QStringLiteral("Usuario"),
                           QStringLiteral("rechazado"));
        // One row is refused and one is saved, so the log is searched after both outcomes.
        load(f, {employee("ANA", "rechazado", "S3creto!"), employee("BETO", "bueno", "Otra1")});
        QCOMPARE(f.importer<EmployeeImporter>("empleados").GuardarEmpleados().refused, 1);
        QCOMPARE(
            f.logLines(QStringLiteral("Error al insertar el empleado: rechazado. ERROR: ")).size(),
            1);
        QVERIFY(!f.store.logText().contains(QStringLiteral("S3creto!")));
        QVERIFY(!f.store.logText().contains(QStringLiteral("Otra1")));
    }
};

QTEST_GUILESS_MAIN(EmployeeImportTest)
#include "EmployeeImportTest.moc"
