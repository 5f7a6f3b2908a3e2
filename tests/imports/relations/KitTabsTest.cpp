/*
 * Drives the kits tab and the supplier-product tab through their buttons and checks what the
 * operator, the log, the grid and the database each see. Each test builds its own TabWindow, opens
 * one tab and then walks Plantilla, Buscar, Verificar and Guardar in that order, because each
 * click works on what the one before left behind. A workbook reaches Buscar through
 * FileDialog::setNextFileName, which has to be called before the click. The recorded boxes pile up
 * from click to click, so the tests clear tab.op between steps to compare one step at a time.
 */
#include "FileDialog.h"
#include "PartyFixture.h"
#include "TabWindow.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The kits and supplier-product tabs driven as an operator would, through the dialog and
// template seams, on the demo store: the template, a bad workbook, Verificar, and a save that
// leaves in sight the rows it could not write.
class KitTabsTest : public QObject
{
    Q_OBJECT

    // The boxes shown, but for the offer of the rejected rows' workbook.
    static QStringList shown(const RecordingOperator& op)
    {
        // The offer is matched by its fixed opening words because a varying path follows them.
        // Dropping it here lets a step that turns rows away, such as the Verificar of the kits,
        // still be compared with its own box alone.
        QStringList out;
        for (const QString& line : op.lines()) {
            if (!line.contains(QStringLiteral("Los renglones rechazados se escribieron en: ")))
                out << line;
        }
        return out;
    }

private Q_SLOTS:
    void kitsFromTemplateToAPartlySkippedSave()
    {
        TabWindow tab;
        QVERIFY(tab.start());
        QCOMPARE(tab.open("tsKits", "K"), QStringLiteral("Kits / Recetas"));
        QLineEdit* path = tab.path();
        QAbstractItemModel* grid = tab.grid("DBGKits");
        // Nothing is loaded yet, so there is nothing to verify or save and both buttons must start
        // closed.
        QVERIFY(!tab.button("Verificar")->isEnabled());
        QVERIFY(!tab.button("Guardar")->isEnabled());
        tab.op.clear();

        tab.click("Plantilla");
        QCOMPARE(QFileInfo(tab.opened).fileName(), QStringLiteral("Plantilla_Kits.xls"));
        // The button has to be usable again once the template is written, so the operator can ask
        // for another.
        QVERIFY(tab.button("Plantilla")->isEnabled());

        // A quantity that is not a number: told and logged, nothing loaded.
        const QString bad = PartyFixture::writeWorkbook(
            tab.store.folder(), QStringLiteral("malo"),
            {PartyFixture::header(3), {"CAFÉ EXPRESSO", "VASO N. 4", "uno"}});
        // Buscar takes this path in place of an operator's choice, so it must be set before the
        // click.
        FileDialog::setNextFileName(bad);
        tab.click("Buscar");
        // The box carries the short text only; the cell at fault is named in the log, checked
        // next.
        QCOMPARE(shown(tab.op),
                 QStringList{QStringLiteral("Advertencia: Ocurrio un error al cargar los kits.")});
        // The header is sheet row 1, so the single data row is renglon 2, and "uno" is its third
        // cell, column C. The tail names the form and the handler the error passed through.
        QVERIFY(tab.store.logText().contains(
            QStringLiteral("Ocurrio un error al cargar los kits: SheetLoadError El valor \"uno\" "
                           "de la columna C (CANTIDAD), renglon 2, no es un numero. ==> "
                           "FUPrincipal ==>BBBuscarKClick")));
        // A failed load must leave no partial rows: the grid stays empty, Verificar stays closed,
        // and Buscar stays open for another try.
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(!tab.button("Verificar")->isEnabled());
        QVERIFY(tab.button("Buscar")->isEnabled());

        // The template's three lines, a missing component, a stored composition and an empty
        // component.
        const QString workbook =
            PartyFixture::writeWorkbook(tab.store.folder(), QStringLiteral("kits"),
                                        {PartyFixture::header(3),
                                         {"CAFÉ EXPRESSO", "VASO N. 4", "1"},
                                         {"CAFÉ EXPRESSO", "TAPA N.4", "1"},
                                         {"CAFÉ EXPRESSO", "PODS (CAPSULA)", "0.014"},
                                         {"CAFÉ EXPRESSO", "FALTA", "1"},
                                         {"DESPENSA BÁSICA", "ACEITE DE CANOLA 1 LT", "1"},
                                         {"CAFÉ EXPRESSO", "", "1"}});
        tab.op.clear();
        FileDialog::setNextFileName(workbook);
        tab.click("Buscar");
        QCOMPARE(shown(tab.op),
                 QStringList{QStringLiteral("Información: Kits cargados exitosamente.")});
        QCOMPARE(path->text(), workbook);
        // All six data rows are staged. Loading reads the cells but does not reject unknown,
        // stored or empty components, so FALTA and the blank one count here too.
        QCOMPARE(grid->rowCount(), 6);
        QVERIFY(tab.button("Verificar")->isEnabled());
        // On a fresh tab a load opens Verificar alone; Guardar waits for the first Verificar.
        QVERIFY(!tab.button("Guardar")->isEnabled());

        tab.op.clear();
        tab.click("Verificar");
        QCOMPARE(shown(tab.op), QStringList{QStringLiteral(
                                    "Información: Validacion de kits terminada exitosamente.")});
        // Six rows less FALTA, which is not in the catalogue, and less the stored ACEITE DE CANOLA
        // 1 LT leaves four. The row with the empty component passes Verificar and is caught by the
        // save.
        QCOMPARE(grid->rowCount(), 4);
        QVERIFY(tab.button("Guardar")->isEnabled());

        tab.op.clear();
        tab.click("Guardar");
        // The order of the boxes counts: the warning for the row comes first, then the success
        // text, then the number left out. The empty component name is why two spaces follow
        // "producto:". The success box appears even though one row was skipped.
        QCOMPARE(shown(tab.op),
                 (QStringList{QStringLiteral("Advertencia: El producto:  no se encuentra dado de "
                                             "alta en el sistema."),
                              QStringLiteral("Información: Kits guardados exitosamente."),
                              QStringLiteral("Advertencia: No se guardaron 1 kits. Revise la "
                                             "bitacora para mas información.")}));
        // The row not saved stays in sight, and so does its workbook.
        QCOMPARE(grid->rowCount(), 1);
        // The path is kept while rows remain, in contrast to a complete save, which clears it.
        QCOMPARE(path->text(), workbook);
        QVERIFY(tab.button("Guardar")->isEnabled() && tab.button("Verificar")->isEnabled());
        // Four rows entered the save and the one with no component was skipped, so kit 9 ends with
        // the three CAFÉ EXPRESSO lines of the template.
        QCOMPARE(tab.store.scalar(R"(select count(*) from "Kits" where "Kit" = 9)").toInt(), 3);
        // Verificar told the operator only that it had finished; the reason for each removed row
        // is looked for in the log.
        const QString log = tab.store.logText();
        QVERIFY(log.contains(QStringLiteral(
            "Se elimina el producto FALTA porque no existe en el catalogo. ==> FUPrincipal "
            "==>ValidarKits")));
        QVERIFY(log.contains(QStringLiteral("Se elimina el producto ACEITE DE CANOLA 1 LT porque "
                                            "ya existe en los kits. ==> FUPrincipal "
                                            "==>ValidarKits")));
    }

    void supplierProductsFromTemplateToSave()
    {
        TabWindow tab;
        QVERIFY(tab.start());
        QCOMPARE(tab.open("tsProvProd", "ProvProd"), QStringLiteral("Proveedores-Producto"));
        QLineEdit* path = tab.path();
        QAbstractItemModel* grid = tab.grid("DBGProvProd");
        tab.op.clear();

        tab.click("Plantilla");
        QCOMPARE(QFileInfo(tab.opened).fileName(),
                 QStringLiteral("Plantilla_ProveedoresProductos.xls"));

        // A workbook of the kits' width is refused.
        const QString narrow = PartyFixture::writeWorkbook(
            tab.store.folder(), QStringLiteral("angosto"), {PartyFixture::header(3)});
        // Three columns are offered to a layout that expects eight, so the width check stops the
        // load before any row is read.
        FileDialog::setNextFileName(narrow);
        tab.click("Buscar");
        // The count is checked first because first() needs a list that is not empty. Only the
        // start of the text is compared, as the expected columns follow it.
        QCOMPARE(shown(tab.op).size(), 1);
        QVERIFY(shown(tab.op).first().startsWith(
            QStringLiteral("Advertencia: El número de columnas no coinciden y/o los nombres son "
                           "incorrectos. Revise su formato de Excel. Se esperaban ")));
        QVERIFY(!tab.button("Verificar")->isEnabled());

        // The template as written saves on the demo store.
        tab.op.clear();
        // tab.opened still holds the template's path: the refused workbook came through Buscar and
        // did not touch it.
        FileDialog::setNextFileName(tab.opened);
        tab.click("Buscar");
        QCOMPARE(shown(tab.op),
                 QStringList{QStringLiteral("Información: Proveedores cargados exitosamente.")});
        // The template carries one sample row, and its names must exist in the demo store for the
        // next two steps to pass.
        QCOMPARE(grid->rowCount(), 1);
        tab.op.clear();
        tab.click("Verificar");
        QCOMPARE(shown(tab.op),
                 QStringList{QStringLiteral("Información: Validacion de proveedores-producto "
                                            "terminada exitosamente.")});
        tab.op.clear();
        tab.click("Guardar");
        QCOMPARE(shown(tab.op), QStringList{QStringLiteral(
                                    "Información: Proveedores-Producto guardados exitosamente.")});
        // Every row was written, so the save empties the grid and clears the path.
        QCOMPARE(grid->rowCount(), 0);
        QVERIFY(path->text().isEmpty());
        // Both columns are joined into one value so that a single query checks them. The
        // template's discount of 10 reads back with four decimals, hence 10.0000.
        QCOMPARE(tab.store
                     .scalar(R"(select "Clav_Prod_Prov" || ':' || "Desc_ProvProd" from
                         "Proveedores_Productos" where "Proveedor" = 2 and "Producto" = 13)")
                     .toString(),
                 QStringLiteral("123:10.0000"));

        // Guardar stays open: the same template loaded again is saved without a Verificar,
        // and the link, stored now, is skipped and kept in sight.
        tab.op.clear();
        FileDialog::setNextFileName(tab.opened);
        tab.click("Buscar");
        // Unlike the first load of a fresh tab, this one finds Guardar already open, and the new
        // load does not close it.
        QVERIFY(tab.button("Guardar")->isEnabled());
        tab.op.clear();
        tab.click("Guardar");
        // A link that is already stored counts as not saved, so the success text is followed by a
        // warning for one row.
        QCOMPARE(shown(tab.op),
                 (QStringList{
                     QStringLiteral("Información: Proveedores-Producto guardados exitosamente."),
                     QStringLiteral("Advertencia: No se guardaron 1 proveedores-producto. "
                                    "Revise la bitacora para mas información.")}));
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(path->text(), tab.opened);
        // The whole table is counted, so a second copy of the link would raise the total above
        // five.
        QCOMPARE(tab.store.scalar(R"(select count(*) from "Proveedores_Productos")").toInt(), 5);
    }
};

// The tabs are real widgets, so the test needs the full application object that QTEST_MAIN
// creates.
QTEST_MAIN(KitTabsTest)
#include "KitTabsTest.moc"
