#include "FileDialog.h"
#include "ImportTab.h"
#include "MainWindow.h"
#include "ProductFixture.h"
#include "ProductLayout.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

// The products tab driven as an operator would, through the dialog and template seams: the
// template, a cancelled and a wrong workbook, a load with a repeat, Verificar with the SAT check,
// and a save the store partly refuses.
class ProductTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTemplateToAPartlyRefusedSave();
};

void ProductTabTest::fromTemplateToAPartlyRefusedSave()
{
    TestStore store;
    RecordingOperator op;
    ImportSession session;
    MainWindow window(session);
    QVERIFY(window.FormCreate());
    window.show();
    QCOMPARE(window.findChild<QTabWidget*>("pgcOpciones")->currentWidget(),
             window.findChild<QWidget*>("tsProductos"));
    const auto button = [&](const char* name) {
        return window.findChild<QPushButton*>(QString::fromLatin1(name));
    };
    auto* path = window.findChild<QLineEdit*>("ERuta");
    auto* satCheck = window.findChild<QCheckBox*>("chkValSAT");
    QAbstractItemModel* grid = window.findChild<QTableView*>("DBGProductos")->model();
    QVERIFY(satCheck && satCheck->isChecked() && satCheck->isEnabled());
    QCOMPARE(satCheck->text(), QString("Valida Clave SAT"));
    op.clear(); // the start-up's own boxes, if any

    QString opened;
    ImportTab::setTemplateOpener([&](const QString& file) {
        opened = file;
        return true;
    });
    QTest::mouseClick(button("BBPlantilla"), Qt::LeftButton);
    QCOMPARE(QFileInfo(opened).fileName(), QString("Plantilla_Productos.xls"));

    // A cancelled dialog changes nothing, and leaves the check box disabled.
    FileDialog::setNextFileName(QString());
    QTest::mouseClick(button("BBBuscar"), Qt::LeftButton);
    QVERIFY(op.boxes().isEmpty());
    QVERIFY(button("BBBuscar")->isEnabled());
    QVERIFY(!satCheck->isEnabled());
    QVERIFY(!button("BBVerificar")->isEnabled());

    // A workbook one column short is refused; the check box comes back.
    const QString narrow = QDir(store.folder()).filePath("angosto.xlsx");
    writeWorkbook(narrow, {QStringList(25, "X")});
    FileDialog::setNextFileName(narrow);
    QTest::mouseClick(button("BBBuscar"), Qt::LeftButton);
    QCOMPARE(op.lines(), QStringList{"Advertencia: El número de columnas no coinciden y/o los "
                                     "nombres son incorrectos. Revise su formato de Excel. "});
    QVERIFY(satCheck->isEnabled());
    QCOMPARE(grid->rowCount(), 0);

    // ZETA saves, ALFA has a SAT code the store lacks, MEDIO repeats ZETA's key, and the store
    // refuses BETA.
    store.refuseRows("Productos", "Descripcion", "BETA");
    QStringList layout =
        Layout::headers(ProductLayout::columns({"Publico", "Mayoreo"}, {"Matriz", "Bodega"}));
    const auto row = [](const QString& key, const QString& description, const QString& sat) {
        return QStringList{key,          description, "",        "ACEITES", "PZA",   "",   "S/U",
                           "INVENTARIO", "ABARROTES", "PATRONA", "PZA",     "9.5",   "16", "0",
                           "0",          "0",         "0",       "S",       "VENTA", sat,  "12",
                           "1",          "11",        "5",       "1",       "1"};
    };
    const QString workbook = QDir(store.folder()).filePath("productos.xls");
    writeWorkbook(workbook, {layout, row("K1", "ZETA", "01010101"), row("K2", "ALFA", "99999999"),
                             row("K1", "MEDIO", "01010101"), row("K4", "BETA", "50202306")});
    op.clear();
    FileDialog::setNextFileName(workbook);
    QTest::mouseClick(button("BBBuscar"), Qt::LeftButton);
    QCOMPARE(op.lines(), (QStringList{"Advertencia: Se eliminaron 1 productos. Revise la "
                                      "bitacora para mas información.",
                                      "Información: Productos cargados exitosamente."}));
    QCOMPARE(path->text(), workbook);
    QCOMPARE(grid->rowCount(), 3);
    QCOMPARE(grid->index(0, ProductLayout::Descripcion).data().toString(), QString("ALFA"));
    QVERIFY(!satCheck->isEnabled());
    QVERIFY(button("BBVerificar")->isEnabled());
    QVERIFY(!button("BBGuardar")->isEnabled());

    op.clear();
    QTest::mouseClick(button("BBVerificar"), Qt::LeftButton);
    QCOMPARE(op.lines(), QStringList{"Información: Verificacion terminada"});
    QCOMPARE(grid->rowCount(), 2);
    QVERIFY(button("BBGuardar")->isEnabled());

    op.clear();
    QTest::mouseClick(button("BBGuardar"), Qt::LeftButton);
    QCOMPARE(op.lines(), (QStringList{"Información: Productos guardados exitosamente.",
                                      "Advertencia: No se guardaron 1 productos. Revise la "
                                      "bitacora para mas información."}));
    // The refused product stays in sight, and so does the workbook it came from.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->index(0, ProductLayout::Descripcion).data().toString(), QString("BETA"));
    QCOMPARE(path->text(), workbook);
    QVERIFY(button("BBGuardar")->isEnabled() && button("BBVerificar")->isEnabled());
    QCOMPARE(
        store.scalar(R"(select count(*) from "Productos" where "Descripcion" = 'ZETA')").toInt(),
        1);
    const QString log = store.logText();
    QVERIFY(log.contains("Se elimina el producto repetido: K1 MEDIO"));
    QVERIFY(log.contains("Se elimina el producto por que la clave del SAT es incorrecta: ALFA"));
    QVERIFY(log.contains("Error al insertar el producto: BETA. ERROR: StoreError--"));
}

QTEST_MAIN(ProductTabTest)
#include "ProductTabTest.moc"
