#include "FileDialog.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "MainWindow.h"
#include "RecordingOperator.h"
#include "TestStore.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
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
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgcOpciones"));
        pages->setCurrentWidget(window.findChild<QWidget*>(QStringLiteral("tsCostos")));
        const auto button = [&](const char* name) {
            return window.findChild<QPushButton*>(QString::fromLatin1(name));
        };
        auto* path = window.findChild<QLineEdit*>(QStringLiteral("ERutaCosto"));
        QAbstractItemModel* grid =
            window.findChild<QTableView*>(QStringLiteral("DBGCosto"))->model();
        QVERIFY(!button("BBVerificarCosto"));
        QCOMPARE(grid->columnCount(), 10); // the last one is "Motivo"
        QCOMPARE(grid->headerData(8, Qt::Horizontal).toString(), QStringLiteral("PRECIO Mayoreo"));

        op.clear();
        QVERIFY(button("BBGuardarCosto")->isEnabled());
        QTest::mouseClick(button("BBGuardarCosto"), Qt::LeftButton);
        QCOMPARE(op.lines(),
                 QStringList{QStringLiteral("Advertencia: No hay informacion para actualizar.")});
        QVERIFY(button("BBGuardarCosto")->isEnabled());

        QString opened;
        ImportTab::setTemplateOpener([&](const QString& file) {
            opened = file;
            return true;
        });
        QTest::mouseClick(button("BBPlantillaCosto"), Qt::LeftButton);
        QCOMPARE(QFileInfo(opened).fileName(), QStringLiteral("Plantilla_ActualizaCostos.xlsx"));
        QVERIFY(button("BBPlantillaCosto")->isEnabled());

        op.clear();
        FileDialog::setNextFileName(opened);
        QTest::mouseClick(button("BBBuscarCosto"), Qt::LeftButton);
        QCOMPARE(op.lines(),
                 QStringList{QStringLiteral("Información: Productos cargados exitosamente.")});
        QCOMPARE(path->text(), opened);
        QCOMPARE(grid->rowCount(), 15);
        QCOMPARE(grid->index(0, 1).data().toString(), QStringLiteral("ACE1L"));

        op.clear();
        QTest::mouseClick(button("BBGuardarCosto"), Qt::LeftButton);
        QCOMPARE(op.lines(), QStringList{QStringLiteral("Información: Costos actualizados.")});
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(path->text().isEmpty());
        QVERIFY(button("BBGuardarCosto")->isEnabled());
        QCOMPARE(store.scalar(R"(select "Precio_Venta" from "Costo_Precio" where "Partida" = 1)")
                     .toDouble(),
                 15.0);
    }
};

QTEST_MAIN(CostTabTest)
#include "CostTabTest.moc"
