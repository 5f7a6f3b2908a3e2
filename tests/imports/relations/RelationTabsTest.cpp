/*
 * Drives the presentations tab and the characteristics tab through their buttons, checking the
 * boxes, the grid, the path and the store after each step. The first test takes a workbook with
 * one good row, one the store refuses and one with an unknown product, and follows each to where
 * it drops out. The second saves the same template twice and then saves with the connection
 * closed. The next file name is set before each Buscar, and the recorded boxes are cleared before
 * a step whose boxes are compared.
 */
#include "FileDialog.h"
#include "PartyFixture.h"
#include "TabWindow.h"

#include <QAbstractItemModel>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// The presentations and characteristics tabs driven as an operator would, through the dialog and
// template seams: the template, a load, Verificar, and a save that skips or the store refuses
// some rows.
class RelationTabsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void presentationsFromTemplateToAPartlySkippedSave()
    {
        TabWindow tab;
        QVERIFY(tab.start());
        tab.open("tsPresentaciones", "Presen");
        QLineEdit* path = tab.path();
        QAbstractItemModel* grid = tab.grid("DBGPresen");
        QVERIFY(!tab.button("Verificar")->isEnabled() && !tab.button("Guardar")->isEnabled());

        tab.click("Plantilla");
        QCOMPARE(QFileInfo(tab.opened).fileName(), QStringLiteral("Plantilla_Presentaciones.xls"));

        // A factor that does not read: the cell warning, then the tab's failure text.
        FileDialog::setNextFileName(PartyFixture::writeWorkbook(
            tab.store.folder(), QStringLiteral("mala"),
            {PartyFixture::header(6), {"ACE1L", "CAJA", "doce", "C1", "S", "CAJA"}}));
        tab.click("Buscar");
        // Two boxes come in order: the cell first, then the failure of the tab. The first data row
        // is sheet row 2 and the factor its third column, hence [2,3].
        QCOMPARE(tab.op.headlines(),
                 (QStringList{QStringLiteral("Advertencia: Error al convertir la celda: [2,3]"),
                              QStringLiteral("Advertencia: Ocurrio un error al cargar las "
                                             "presentaciones.")}));
        QVERIFY(!tab.button("Verificar")->isEnabled());

        // The refusal is set up in the store before the save, so the barcode loads and verifies
        // like any other and fails only when it is inserted.
        tab.store.refuseRows(QStringLiteral("Presentaciones"), QStringLiteral("Codigo_Barras"),
                             QStringLiteral("RECHAZADO"));
        const QString workbook =
            PartyFixture::writeWorkbook(tab.store.folder(), QStringLiteral("presentaciones"),
                                        {PartyFixture::header(6),
                                         {"ACE1L", "CAJA", "12", "C12", "S", "CAJA"},
                                         {"AZU1K", "PAQ", "10", "RECHAZADO", "S", "PAQUETE"},
                                         {"NOEXISTE", "PAQ", "10", "X", "S", "PAQUETE"}});
        tab.op.clear();
        FileDialog::setNextFileName(workbook);
        tab.click("Buscar");
        // Taking up to two lines, not just the first, makes the comparison fail if a second box
        // follows the success text.
        QCOMPARE(tab.op.lines().mid(0, 2),
                 QStringList{QStringLiteral("Información: Presentaciones cargadas exitosamente.")});
        QCOMPARE(path->text(), workbook);
        QCOMPARE(grid->rowCount(), 3);

        tab.op.clear();
        tab.click("Verificar");
        // Then the offer of the rows turned away, in a box of its own.
        QCOMPARE(
            tab.op.lines().first(),
            QStringLiteral("Información: Validacion de presentaciones terminada exitosamente."));
        // NOEXISTE is removed for its unknown product. The RECHAZADO row stays, because its
        // product and unit are known and the store has not yet been asked to write it.
        QCOMPARE(grid->rowCount(), 2);
        QVERIFY(tab.button("Guardar")->isEnabled());

        tab.op.clear();
        tab.click("Guardar");
        // The count is 1, not 2: the row removed by Verificar is no longer in the table and is not
        // counted again.
        QCOMPARE(
            tab.op.lines().mid(0, 2),
            (QStringList{QStringLiteral("Información: Presentaciones guardadas exitosamente."),
                         QStringLiteral("Advertencia: No se guardaron 1 presentaciones. Revise "
                                        "la bitacora para mas información.")}));
        QCOMPARE(grid->rowCount(), 1);
        // One row is still waiting, so the path and both buttons are kept for another attempt.
        QCOMPARE(path->text(), workbook);
        QVERIFY(tab.button("Guardar")->isEnabled() && tab.button("Verificar")->isEnabled());
        QCOMPARE(
            tab.store
                .scalar(R"(select count(*) from "Presentaciones" where "Codigo_Barras" = 'C12')")
                .toInt(),
            1);
    }

    void characteristicsFromTemplateToSaveAndASecondSaveSkipped()
    {
        TabWindow tab;
        QVERIFY(tab.start());
        tab.open("tsCaracteristicas", "Caract");
        QLineEdit* path = tab.path();
        QAbstractItemModel* grid = tab.grid("DBGCaract");

        tab.click("Plantilla");
        QCOMPARE(QFileInfo(tab.opened).fileName(), QStringLiteral("Plantilla_Caracteristicas.xls"));

        // Both rounds use the same template and expect the same boxes, so saving a link again must
        // look to the operator like saving it the first time.
        for (int round = 0; round < 2; ++round) {
            tab.op.clear();
            FileDialog::setNextFileName(tab.opened);
            tab.click("Buscar");
            // The whole list is compared, without a filter, so an offer of rejected rows would
            // fail the test in either round.
            QCOMPARE(tab.op.lines(), QStringList{QStringLiteral(
                                         "Información: Caracteristicas cargadas exitosamente.")});
            QCOMPARE(grid->rowCount(), 1);
            tab.op.clear();
            tab.click("Verificar");
            QCOMPARE(tab.op.lines(),
                     QStringList{QStringLiteral(
                         "Información: Validacion de caracteristicas terminada exitosamente.")});
            tab.op.clear();
            tab.click("Guardar");
            // The second time the link is there already: skipped as existing, nothing refused.
            QCOMPARE(tab.op.lines(), QStringList{QStringLiteral(
                                         "Información: Caracteristicas guardadas exitosamente.")});
            // The row leaves the grid in both rounds, written in the first and dropped as existing
            // in the second.
            QCOMPARE(grid->rowCount(), 0);
            QVERIFY(path->text().isEmpty());
            QVERIFY(tab.button("Guardar")->isEnabled() && tab.button("Verificar")->isEnabled());
        }
        // The count is taken after both rounds, so it shows that the second save added no
        // duplicate for the group.
        QCOMPARE(tab.store
                     .scalar(R"(select count(*) from "Caracteristicas_Grupo" cg join "Grupos" g
                                 on g."Grupo" = cg."Grupo" where g."Nombre" = 'ESTEREO')")
                     .toInt(),
                 1);

        // A save that fails outright (the connection lost) is reported, and the grid shows the
        // rows again.
        FileDialog::setNextFileName(tab.opened);
        // The load comes before the connection is closed, so that rows are staged and the save is
        // the step that fails.
        tab.click("Buscar");
        tab.session.FDCConexion.Desconectar();
        tab.op.clear();
        tab.click("Guardar");
        QCOMPARE(tab.op.boxes().size(), 1);
        // Only the fixed opening is compared, since further text may follow it.
        QVERIFY(tab.op.boxes()[0].text.startsWith(
            QStringLiteral("Ocurrio un error al guardar las caracteristicas.")));
        // The failed save must still switch the controls on again; the row count below shows that
        // the row was kept.
        QVERIFY(!tab.session.FDMCaracteristica.controlsDisabled());
        QCOMPARE(grid->rowCount(), 1);
        QVERIFY(tab.button("Guardar")->isEnabled());
        // The log has to name the form and the save handler, which shows that the error went
        // through the tab's own reporting.
        QVERIFY(tab.store.logText().contains(
            QStringLiteral("==> FUPrincipal ==>BBGuardarCaractClick")));
    }
};

// The tabs hold real widgets, so this test also needs the full application object.
QTEST_MAIN(RelationTabsTest)
#include "RelationTabsTest.moc"
