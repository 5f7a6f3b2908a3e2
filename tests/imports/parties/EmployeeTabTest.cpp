/*
 * Drives the employees tab by button clicks in one long scenario and compares the message boxes,
 * the grid, the store, the log and the workbook of rejected rows after the steps. TabWindow
 * supplies the window together with its store, session and recorded operator, while FileDialog is
 * told beforehand which file the next Buscar will get. The steps build on each other: the rows
 * loaded by Buscar are the ones Verificar checks and Guardar saves, so moving a step changes what
 * the later ones should find.
 */
#include "FileDialog.h"
#include "PartyFixture.h"
#include "RejectedRowsFile.h"
#include "TabWindow.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The employees tab driven as an operator would, through the dialog and template seams: the
// template, a load with a repeated login, Verificar, and a save the store partly refuses; the rows
// turned away come back in a workbook, without their passwords.
class EmployeeTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTemplateToAPartlyRefusedSave()
    {
        TabWindow tab;
        QVERIFY(tab.start());
        tab.open("tsEmpleados", "Emple");
        QLineEdit* path = tab.path();
        QAbstractItemModel* grid = tab.grid("DBGEmpleados");

        tab.click("Plantilla");
        QCOMPARE(QFileInfo(tab.opened).fileName(), QStringLiteral("Plantilla_Empleados.xls"));
        QVERIFY(tab.button("Plantilla")->isEnabled());

        // Cancelling the dialog changes nothing.
        FileDialog::setNextFileName(QString());
        tab.click("Buscar");
        QVERIFY(tab.op.boxes().isEmpty());
        QVERIFY(!tab.button("Verificar")->isEnabled());

        // Must be in place before Guardar. Buscar and Verificar still report plain success below,
        // so the refusal first shows in the save.
        tab.store.refuseRows(QStringLiteral("Empleados"), QStringLiteral("Usuario"),
                             QStringLiteral("rechazado"));
        // The data lands in sheet rows 2, 3 and 4. CARLA repeats the login of ANA and falls out on
        // loading; BETO is turned away by the store on saving.
        const QString workbook = PartyFixture::writeWorkbook(
            tab.store.folder(), QStringLiteral("empleados"),
            {PartyFixture::header(10),
             PartyFixture::row(10, {{1, "ANA"}, {7, "ana"}, {8, "Secreta1"}}),
             PartyFixture::row(10, {{1, "BETO"}, {7, "rechazado"}, {8, "Secreta2"}}),
             PartyFixture::row(10, {{1, "CARLA"}, {7, "ana"}, {8, "Secreta3"}})});
        // The rejected rows are expected beside the source workbook, under its base name plus a
        // suffix.
        const QString rejected = QFileInfo(workbook).dir().filePath("empleados_rechazados.xlsx");
        // Has to be set before the click, because Buscar asks for the file name while it runs.
        FileDialog::setNextFileName(workbook);
        tab.click("Buscar");
        QCOMPARE(tab.op.lines(),
                 (QStringList{QStringLiteral("Información: Empleados cargados exitosamente.")}));
        QCOMPARE(path->text(), workbook);
        // Three data rows less the repeated login of CARLA.
        QCOMPARE(grid->rowCount(), 2);
        // The staging field index serves as the grid column too, here and for Usuario further
        // down.
        const int password = tab.session.FDMEmpleado.field(QStringLiteral("Password"));
        // All three passwords begin with the same word, so one search text covers whichever row is
        // shown.
        for (int row = 0; row < grid->rowCount(); ++row)
            QVERIFY(
                !grid->index(row, password).data().toString().contains(QStringLiteral("Secreta")));

        // The operator keeps adding to its list of boxes; clearing it lets the next comparison see
        // this step alone.
        tab.op.clear();
        tab.click("Verificar");
        QCOMPARE(tab.op.lines(),
                 QStringList{QStringLiteral(
                     "Información: Validacion de empleados terminada exitosamente.")});
        QVERIFY(tab.button("Guardar")->isEnabled());

        tab.op.clear();
        tab.click("Guardar");
        // A partly refused save gives two boxes in this order: the success message, then the
        // warning with the count.
        QCOMPARE(tab.op.lines(),
                 (QStringList{QStringLiteral("Información: Empleados guardados exitosamente."),
                              QStringLiteral("Advertencia: No se guardaron 1 empleados. Revise la "
                                             "bitacora para mas información.")}));
        QVERIFY(tab.openRejected());
        QCOMPARE(tab.opened, rejected);
        // The refused employee stays in sight, and so does the workbook it came from.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->index(0, tab.session.FDMEmpleado.field(QStringLiteral("Usuario"))).data(),
                 QVariant(QStringLiteral("rechazado")));
        QCOMPARE(path->text(), workbook);
        QVERIFY(tab.button("Guardar")->isEnabled() && tab.button("Verificar")->isEnabled());
        QCOMPARE(
            tab.store.scalar(R"(select count(*) from "Empleados" where "Usuario" = 'ana')").toInt(),
            1);
        const QString log = tab.store.logText();
        QVERIFY(log.contains(QStringLiteral("Se elimina el empleado repetido: ana")));
        QVERIFY(log.contains(QStringLiteral("Error al insertar el empleado: rechazado. ERROR: ")));
        QVERIFY(!log.contains(QStringLiteral("Secreta")));

        // The repeated login and the refused one, passwords left for the operator to type.
        QCOMPARE(RejectedRowsFile::rows(rejected).mid(1),
                 (QList<QStringList>{PartyFixture::row(10, {{1, "BETO"}, {7, "rechazado"}}),
                                     PartyFixture::row(10, {{1, "CARLA"}, {7, "ana"}})}));
        const QList<QStringList> reasons = RejectedRowsFile::reasons(rejected);
        // The fields are the row in the rejected file, the row in the source workbook and the step
        // that turned it away. BETO comes before CARLA although CARLA fell out earlier, so the
        // order is that of the source rows: 3, then 4.
        QCOMPARE(reasons.at(1).mid(0, 3), (QStringList{"2", "3", "Guardar"}));
        QCOMPARE(reasons.at(2),
                 (QStringList{"3", "4", "Buscar", "Se elimina el empleado repetido: ana"}));
        const int reasonColumn = grid->columnCount() - 1;
        QCOMPARE(grid->headerData(reasonColumn, Qt::Horizontal), QVariant("Motivo"));
        // The last grid column repeats the reason written to the file, so this also covers the
        // fourth field left out of the comparison above.
        QCOMPARE(grid->index(0, reasonColumn).data(), QVariant(reasons.at(1).at(3)));
    }
};

// The test works with real widgets, which need the full application object that this macro
// creates.
QTEST_MAIN(EmployeeTabTest)
#include "EmployeeTabTest.moc"
