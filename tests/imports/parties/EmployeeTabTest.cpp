#include "FileDialog.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "MainWindow.h"
#include "PartyFixture.h"
#include "RejectedRowsFile.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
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
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgcOpciones"));
        pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tsEmpleados")));
        const auto button = [&](const char* name) {
            return window.findChild<QPushButton*>(QString::fromLatin1(name));
        };
        auto* path = window.findChild<QLineEdit*>(QStringLiteral("ERutaEmple"));
        QAbstractItemModel* grid =
            window.findChild<QTableView*>(QStringLiteral("DBGEmpleados"))->model();

        QString opened;
        ImportTab::setTemplateOpener([&](const QString& file) {
            opened = file;
            return true;
        });
        QTest::mouseClick(button("BBPlantillaEmple"), Qt::LeftButton);
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("Plantilla_Empleados.xls"));
        QVERIFY(button("BBPlantillaEmple")->isEnabled());

        // Cancelling the dialog changes nothing.
        FileDialog::setNextFileName(QString());
        QTest::mouseClick(button("BBBuscarEmple"), Qt::LeftButton);
        QVERIFY(op.boxes().isEmpty());
        QVERIFY(!button("BBVerificarEmple")->isEnabled());

        store.refuseRows(QStringLiteral("Empleados"), QStringLiteral("Usuario"),
                         QStringLiteral("rechazado"));
        const QString workbook = PartyFixture::writeWorkbook(
            store.folder(), QStringLiteral("empleados"),
            {PartyFixture::header(10),
             PartyFixture::row(10, {{1, "ANA"}, {7, "ana"}, {8, "Secreta1"}}),
             PartyFixture::row(10, {{1, "BETO"}, {7, "rechazado"}, {8, "Secreta2"}}),
             PartyFixture::row(10, {{1, "CARLA"}, {7, "ana"}, {8, "Secreta3"}})});
        const QString rejected = QFileInfo(workbook).dir().filePath("empleados_rechazados.xlsx");
        const QString offer =
            "Confirmación: Los renglones rechazados se escribieron en: " + rejected +
            "\n¿Desea abrirlo ahora?";
        FileDialog::setNextFileName(workbook);
        QTest::mouseClick(button("BBBuscarEmple"), Qt::LeftButton);
        QCOMPARE(
            op.lines(),
            (QStringList{QStringLiteral("Información: Empleados cargados exitosamente."), offer}));
        QCOMPARE(path->text(), workbook);
        QCOMPARE(grid->rowCount(), 2);
        const int password = session.FDMEmpleado.field(QStringLiteral("Password"));
        for (int row = 0; row < grid->rowCount(); ++row)
            QVERIFY(
                !grid->index(row, password).data().toString().contains(QStringLiteral("Secreta")));

        op.clear();
        QTest::mouseClick(button("BBVerificarEmple"), Qt::LeftButton);
        QCOMPARE(op.lines(), QStringList{QStringLiteral(
                                 "Información: Validacion de empleados terminada exitosamente.")});
        QVERIFY(button("BBGuardarEmple")->isEnabled());

        op.clear();
        QTest::mouseClick(button("BBGuardarEmple"), Qt::LeftButton);
        QCOMPARE(op.lines(),
                 (QStringList{QStringLiteral("Información: Empleados guardados exitosamente."),
                              QStringLiteral("Advertencia: No se guardaron 1 empleados. Revise la "
                                             "bitacora para mas información."),
                              offer}));
        // The refused employee stays in sight, and so does the workbook it came from.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->index(0, session.FDMEmpleado.field(QStringLiteral("Usuario"))).data(),
                 QVariant(QStringLiteral("rechazado")));
        QCOMPARE(path->text(), workbook);
        QVERIFY(button("BBGuardarEmple")->isEnabled() && button("BBVerificarEmple")->isEnabled());
        QCOMPARE(
            store.scalar(R"(select count(*) from "Empleados" where "Usuario" = 'ana')").toInt(), 1);
        const QString log = store.logText();
        QVERIFY(log.contains(QStringLiteral("Se elimina el empleado repetido: ana")));
        QVERIFY(log.contains(QStringLiteral("Error al insertar el empleado: rechazado. ERROR: ")));
        QVERIFY(!log.contains(QStringLiteral("Secreta")));

        // The repeated login and the refused one, passwords left for the operator to type.
        QCOMPARE(RejectedRowsFile::rows(rejected).mid(1),
                 (QList<QStringList>{PartyFixture::row(10, {{1, "BETO"}, {7, "rechazado"}}),
                                     PartyFixture::row(10, {{1, "CARLA"}, {7, "ana"}})}));
        const QList<QStringList> reasons = RejectedRowsFile::reasons(rejected);
        QCOMPARE(reasons.at(1).mid(0, 3), (QStringList{"2", "3", "Guardar"}));
        QCOMPARE(reasons.at(2),
                 (QStringList{"3", "4", "Buscar", "Se elimina el empleado repetido: ana"}));
        const int reasonColumn = grid->columnCount() - 1;
        QCOMPARE(grid->headerData(reasonColumn, Qt::Horizontal), QVariant("Motivo"));
        QCOMPARE(grid->index(0, reasonColumn).data(), QVariant(reasons.at(1).at(3)));
    }
};

QTEST_MAIN(EmployeeTabTest)
#include "EmployeeTabTest.moc"
