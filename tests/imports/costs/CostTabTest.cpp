/*
 * Takes the costs tab through one round trip, each step leaving what the next needs: the template
 * written by Plantilla is the workbook that Buscar loads, and Guardar then updates the store and
 * empties the grid. The operator's messages are cleared ahead of a compared click, so the
 * comparison sees that click's messages alone.
 */
#include "FileDialog.h"
#include "TabWindow.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The costs tab driven as an operator would, through the dialog and template seams: Guardar
// open from start-up and refusing an empty table, the export opened for the operator, the
// export loaded back and saved.
class CostTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromExportToSave()
    {
        TabWindow tab;
        QVERIFY(tab.start());
        tab.open("tsCostos", "Costo");
        QLineEdit* path = tab.path();
        QAbstractItemModel* grid = tab.grid("DBGCosto");
        // This tab goes from loading straight to saving, so looking up a Verificar button must
        // give null.
        QVERIFY(!tab.button("Verificar"));
        QCOMPARE(grid->columnCount(), 10); // the last one is "Motivo"
        QCOMPARE(grid->headerData(8, Qt::Horizontal).toString(), QStringLiteral("PRECIO Mayoreo"));

        tab.op.clear();
        QVERIFY(tab.button("Guardar")->isEnabled());
        tab.click("Guardar");
        QCOMPARE(tab.op.lines(),
                 QStringList{QStringLiteral("Advertencia: No hay informacion para actualizar.")});
        QVERIFY(tab.button("Guardar")->isEnabled());

        tab.click("Plantilla");
        QCOMPARE(QFileInfo(tab.opened).fileName(),
                 QStringLiteral("Plantilla_ActualizaCostos.xlsx"));
        QVERIFY(tab.button("Plantilla")->isEnabled());

        tab.op.clear();
        // The dialog's answer has to be set before the click, because Buscar asks for the file
        // while the click is handled.
        FileDialog::setNextFileName(tab.opened);
        tab.click("Buscar");
        QCOMPARE(tab.op.lines(),
                 QStringList{QStringLiteral("Información: Productos cargados exitosamente.")});
        QCOMPARE(path->text(), tab.opened);
        QCOMPARE(grid->rowCount(), 15);
        QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("ACE1L"));

        tab.op.clear();
        tab.click("Guardar");
        QCOMPARE(tab.op.lines(), QStringList{QStringLiteral("Información: Costos actualizados.")});
        // A successful save clears the rows and the path, yet Guardar stays enabled, as at
        // start-up.
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(path->text().isEmpty());
        QVERIFY(tab.button("Guardar")->isEnabled());
        QCOMPARE(
            tab.store.scalar(R"(select "Precio_Venta" from "Costo_Precio" where "Partida" = 1)")
                .toDouble(),
            15.0);
    }
};

QTEST_MAIN(CostTabTest)
#include "CostTabTest.moc"
