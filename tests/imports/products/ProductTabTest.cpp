#include "FileDialog.h"
#include "ProductFixture.h"
#include "ProductLayout.h"
#include "RejectedRowsFile.h"
#include "TabWindow.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// The products tab driven as an operator would, through the dialog and template seams: the
// template, a cancelled and a wrong workbook, a load with a repeat, Verificar with the SAT check,
// and a save the store partly refuses; the rows turned away come back as a workbook that loads
// once fixed.
class ProductTabTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromTemplateToAPartlyRefusedSave();
};

void ProductTabTest::fromTemplateToAPartlyRefusedSave()
{
    TabWindow tab; // the products tab, at the front from the start
    QVERIFY(tab.start());
    QCOMPARE(tab.window.findChild<QTabWidget*>("pgcOpciones")->currentWidget(),
             tab.window.findChild<QWidget*>("tsProductos"));
    QLineEdit* path = tab.path();
    auto* satCheck = tab.window.findChild<QCheckBox*>("chkValSAT");
    QAbstractItemModel* grid = tab.grid("DBGProductos");
    QVERIFY(satCheck && satCheck->isChecked() && satCheck->isEnabled());
    QCOMPARE(satCheck->text(), QString("Valida Clave SAT"));
    tab.op.clear(); // the start-up's own boxes, if any

    tab.click("Plantilla");
    QCOMPARE(QFileInfo(tab.opened).fileName(), QString("Plantilla_Productos.xls"));

    // A cancelled dialog changes nothing, and leaves the check box disabled.
    FileDialog::setNextFileName(QString());
    tab.click("Buscar");
    QVERIFY(tab.op.boxes().isEmpty());
    QVERIFY(tab.button("Buscar")->isEnabled());
    QVERIFY(!satCheck->isEnabled());
    QVERIFY(!tab.button("Verificar")->isEnabled());

    // A workbook one column short is refused; the check box comes back.
    const QString narrow = QDir(tab.store.folder()).filePath("angosto.xlsx");
    writeWorkbook(narrow, {QStringList(25, "X")});
    FileDialog::setNextFileName(narrow);
    tab.click("Buscar");
    // The seed's text, then the counts.
    QCOMPARE(tab.op.lines(), QStringList{"Advertencia: El número de columnas no coinciden y/o los "
                                         "nombres son incorrectos. Revise su formato de Excel. "
                                         "Se esperaban 26 columnas; el libro tiene 25."});
    QVERIFY(satCheck->isEnabled());
    QCOMPARE(grid->rowCount(), 0);

    // ZETA saves, ALFA has a SAT code the store lacks, MEDIO repeats ZETA's key, and the store
    // refuses BETA.
    tab.store.refuseRows("Productos", "Descripcion", "BETA");
    QStringList layout =
        Layout::headers(ProductLayout::columns({"Publico", "Mayoreo"}, {"Matriz", "Bodega"}));
    const auto row = [](const QString& key, const QString& description, const QString& sat) {
        return QStringList{key,          description, "",        "ACEITES", "PZA",   "",   "S/U",
                           "INVENTARIO", "ABARROTES", "PATRONA", "PZA",     "9.5",   "16", "0",
                           "0",          "0",         "0",       "S",       "VENTA", sat,  "12",
                           "1",          "11",        "5",       "1",       "1"};
    };
    // The store already holds REFRESCO COLA 600 ML; GAMA names a use the store lacks.
    QStringList gama = row(" K5 ", " GAMA ", "01010101");
    gama[ProductLayout::UsoProducto] = "VENTAS";
    const QString workbook = QDir(tab.store.folder()).filePath("productos.xls");
    writeWorkbook(workbook, {layout, row("K1", "ZETA", "01010101"), row("K2", "ALFA", "99999999"),
                             row("K1", "MEDIO", "01010101"), row("K4", "BETA", "50202306"),
                             row("K7", "REFRESCO COLA 600 ML", "01010101"), gama});
    const QString rejected = QDir(tab.store.folder()).filePath("productos_rechazados.xlsx");
    tab.opened.clear();
    tab.op.clear();
    FileDialog::setNextFileName(workbook);
    tab.click("Buscar");
    QCOMPARE(tab.op.lines(), (QStringList{"Advertencia: Se eliminaron 2 productos. Revise la "
                                          "bitacora para mas información.",
                                          "Información: Productos cargados exitosamente."}));
    // No box offers the rejected rows: the summary does, until the next step.
    QCOMPARE(tab.summary(), QStringLiteral("Buscar: 4 cargados, 2 quitados, 0 guardados, 0 "
                                           "rechazados por la base de datos."));
    QVERIFY(tab.opened.isEmpty());
    // Sheet 1 holds the template's header and the cells as written, blanks included.
    QCOMPARE(RejectedRowsFile::rows(rejected).size(), 3);
    QCOMPARE(RejectedRowsFile::rows(rejected).at(0), layout);
    QCOMPARE(RejectedRowsFile::rows(rejected).at(2), gama);
    QCOMPARE(path->text(), workbook);
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->index(0, ProductLayout::Descripcion).data().toString(), QString("ALFA"));
    QVERIFY(!satCheck->isEnabled());
    QVERIFY(tab.button("Verificar")->isEnabled());
    QVERIFY(!tab.button("Guardar")->isEnabled());

    tab.op.clear();
    tab.click("Verificar");
    QCOMPARE(tab.op.lines(), (QStringList{"Información: Verificacion terminada"}));
    QCOMPARE(tab.summary(), QStringLiteral("Verificar: 4 cargados, 3 quitados, 0 guardados, 0 "
                                           "rechazados por la base de datos."));
    QCOMPARE(grid->rowCount(), 3);
    QVERIFY(tab.button("Guardar")->isEnabled());

    tab.op.clear();
    tab.click("Guardar");
    QCOMPARE(tab.op.lines(), (QStringList{"Información: Productos guardados exitosamente.",
                                          "Advertencia: No se guardaron 1 productos. Revise la "
                                          "bitacora para mas información."}));
    // REFRESCO COLA 600 ML was in the store already; BETA was refused.
    QCOMPARE(tab.summary(), QStringLiteral("Guardar: 4 cargados, 4 quitados, 1 guardados, 1 "
                                           "rechazados por la base de datos."));
    QVERIFY(tab.opened.isEmpty());
    QVERIFY(tab.openRejected());
    QCOMPARE(tab.opened, rejected);
    // The refused product stays in sight with its reason, and so does the workbook it came
    // from.
    QCOMPARE(grid->rowCount(), 1);
    QCOMPARE(grid->index(0, ProductLayout::Descripcion).data().toString(), QString("BETA"));
    const int reasonColumn = grid->columnCount() - 1;
    QCOMPARE(grid->headerData(reasonColumn, Qt::Horizontal).toString(), QString("Motivo"));
    QVERIFY(grid->index(0, reasonColumn)
                .data()
                .toString()
                .startsWith("Error al insertar el producto: BETA. ERROR: StoreError--"));
    QCOMPARE(path->text(), workbook);
    QVERIFY(tab.button("Guardar")->isEnabled() && tab.button("Verificar")->isEnabled());
    QCOMPARE(tab.store.scalar(R"(select count(*) from "Productos" where "Descripcion" = 'ZETA')")
                 .toInt(),
             1);
    const QString log = tab.store.logText();
    QVERIFY(log.contains("Se elimina el producto repetido: K1 MEDIO"));
    QVERIFY(log.contains("Se elimina el producto por que la clave del SAT es incorrecta: ALFA"));
    QVERIFY(log.contains("Error al insertar el producto: BETA. ERROR: StoreError--"));

    // Every row turned away, in the input's order, with its step and its log text.
    const QList<QStringList> reasons = RejectedRowsFile::reasons(rejected);
    QCOMPARE(reasons.size(), 6);
    QCOMPARE(reasons.at(1), (QStringList{"2", "3", "Verificar",
                                         "Se elimina el producto por que la clave del SAT es "
                                         "incorrecta: ALFA"}));
    QCOMPARE(reasons.at(2),
             (QStringList{"3", "4", "Buscar", "Se elimina el producto repetido: K1 MEDIO"}));
    QCOMPARE(reasons.at(3).mid(0, 3), (QStringList{"4", "5", "Guardar"}));
    QVERIFY(reasons.at(3).at(3).startsWith("Error al insertar el producto: BETA. ERROR: "));
    QCOMPARE(reasons.at(4), (QStringList{"5", "6", "Guardar",
                                         "Se elimina el producto repetido por la descripcion "
                                         "REFRESCO COLA 600 ML"}));
    QCOMPARE(reasons.at(5), (QStringList{"6", "7", "Buscar",
                                         "Se elimina el producto : K5 GAMA. Revise el valor de "
                                         "los campos de uso del producto y del tipo del "
                                         "producto."}));

    // Fixed where they were wrong, the rows load through the same tab and save; the duplicate
    // of a stored product is left out.
    QList<QStringList> fixed = RejectedRowsFile::rows(rejected);
    fixed[1][ProductLayout::ClaveSAT] = "01010101";
    fixed[2][ProductLayout::ClaveProducto] = "K6";
    fixed[3][ProductLayout::Descripcion] = "BETA 2";
    fixed.removeAt(4);
    fixed[4][ProductLayout::UsoProducto] = "VENTA";
    const QString again = QDir(tab.store.folder()).filePath("corregidos.xlsx");
    writeWorkbook(again, fixed);
    tab.op.clear();
    FileDialog::setNextFileName(again);
    tab.click("Buscar");
    tab.click("Verificar");
    tab.click("Guardar");
    QCOMPARE(tab.op.lines(), (QStringList{"Información: Productos cargados exitosamente.",
                                          "Información: Verificacion terminada",
                                          "Información: Productos guardados exitosamente."}));
    QCOMPARE(grid->rowCount(), 0);
    QCOMPARE(tab.store
                 .scalar(R"(select count(*) from "Productos" where "Descripcion" in )"
                         R"(('ALFA', 'MEDIO', 'BETA 2', 'GAMA'))")
                 .toInt(),
             4);
    QVERIFY(!QFileInfo::exists(QDir(tab.store.folder()).filePath("corregidos_rechazados.xlsx")));
}

QTEST_MAIN(ProductTabTest)
#include "ProductTabTest.moc"
