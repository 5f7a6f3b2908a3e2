#include "MainWindow.h"

#include "AppVersion.h"
#include "FileDialog.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "RecordingOperator.h"
#include "StagingTable.h"
#include "TestStore.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsConnectedWithNineTabsAndTheirButtons()
    {
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        QVERIFY(op.boxes().isEmpty());

        QCOMPARE(window.windowTitle(),
                 QStringLiteral("Importar Datos OMX-AUTOSERVICIO ") + GetAppVersion());
        QVERIFY(GetAppVersion().startsWith(QStringLiteral("Ver ")));

        auto* pages = window.findChild<QTabWidget*>(QStringLiteral("pgcOpciones"));
        QVERIFY(pages);
        const QStringList captions{"Productos",       "Clientes",       "Proveedores",
                                   "Kits / Recetas",  "Empleados",      "Proveedores-Producto",
                                   "Caracteristicas", "Presentaciones", "Actualiza Costos"};
        QCOMPARE(pages->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(pages->tabText(i), captions.at(i));
        QCOMPARE(pages->currentIndex(), 0);

        const QStringList suffixes{"",      "Clien",    "Prov",   "K",
                                   "Emple", "ProvProd", "Caract", "Presen"};
        for (const QString& s : suffixes) {
            const auto button = [&](const QString& action) {
                return window.findChild<QPushButton*>("BB" + action + s);
            };
            QVERIFY2(button("Plantilla") && button("Plantilla")->isEnabled(), qPrintable(s));
            QVERIFY2(button("Buscar") && button("Buscar")->isEnabled(), qPrintable(s));
            QVERIFY2(button("Verificar") && !button("Verificar")->isEnabled(), qPrintable(s));
            QVERIFY2(button("Guardar") && !button("Guardar")->isEnabled(), qPrintable(s));
        }
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("BBVerificarCosto")));
        QVERIFY(window.findChild<QPushButton*>(QStringLiteral("BBGuardarCosto"))->isEnabled());

        auto* sat = window.findChild<QCheckBox*>(QStringLiteral("chkValSAT"));
        QVERIFY(sat && sat->isChecked() && sat->isEnabled());
        QCOMPARE(sat->text(), QStringLiteral("Valida Clave SAT"));
        auto* path = window.findChild<QLineEdit*>(QStringLiteral("ERuta"));
        QVERIFY(path && path->isReadOnly());
        QVERIFY(window.findChild<QTableView*>(QStringLiteral("DBGProductos")));
        QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("pbBarra"))->value(), 0);

        QVERIFY(store.logText().contains(
            QStringLiteral(" ==> Se inicia la aplicacion ==> FUPrincipal ==>FormCreate\r\n")));
    }

    // Closing while a load lets events through waits for the load, then closes the store.
    void aCloseDuringALongOperationWaitsForIt()
    {
        struct TurningOperator : RecordingOperator
        {
            void processEvents() override
            {
                RecordingOperator::processEvents();
                QCoreApplication::processEvents();
            }
        };
        TestStore store;
        TurningOperator op;
        ImportTab::setTemplateOpener([](const QString&) { return true; });
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        window.findChild<QPushButton*>(QStringLiteral("BBPlantilla"))->click();
        const QString workbook = store.folder() + QStringLiteral("/Plantilla_Productos.xls");
        QVERIFY(QFile::exists(workbook));

        FileDialog::setNextFileName(workbook);
        bool heldOpen = false;
        QTimer::singleShot(0, &window, [&] {
            window.close(); // arrives while the loader turns the event loop
            heldOpen = window.isVisible() && session.FDCConexion.isOpen();
        });
        window.findChild<QPushButton*>(QStringLiteral("BBBuscar"))->click();
        QVERIFY(op.eventsProcessed() > 0);
        QVERIFY(heldOpen);
        QCOMPARE(session.FDMDatos.rowCount(), 1);
        QVERIFY(
            op.lines().contains(QStringLiteral("Información: Productos cargados exitosamente.")));
        QVERIFY(!window.isVisible());
        QVERIFY(!session.FDCConexion.isOpen());
    }

    void withoutADatabaseTheProgramEnds()
    {
        TestStore store;
        QFile::remove(store.folder() + QStringLiteral("/zentaflo.ini"));
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(!window.FormCreate());
        QCOMPARE(op.boxes().size(), 2);
        QCOMPARE(op.lines().last(),
                 QStringLiteral("Advertencia: No fue posible conectarse a la base de datos."));
        QVERIFY(window.windowTitle().startsWith(MainWindow::captionPrefix));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
