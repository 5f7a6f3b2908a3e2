#include "MainWindow.h"

#include "AppVersion.h"
#include "Bitacora.h"
#include "FileDialog.h"
#include "FirstRunDialog.h"
#include "GuiOperator.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "ProductFixture.h"
#include "QuartzStyle.h"
#include "RecordingOperator.h"
#include "SignalCloser.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "TestStore.h"
#include "WorkbookWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <csignal>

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

    // Buscar of a long workbook shows "done de total" and a bar in the status bar while it
    // runs, and hides them at the end; pbBarra stays where it was.
    void theStatusBarShowsHowFarALoadHasGone()
    {
        struct Sample
        {
            bool shown;
            QString text;
            int value;
        };
        struct SamplingOperator : GuiOperator
        {
            std::function<void()> sample;
            void showProgress(qint64 done, qint64 total) override
            {
                GuiOperator::showProgress(done, total);
                sample();
            }
        };
        TestStore store;
        ImportSession session;
        MainWindow window(session);
        SamplingOperator op;
        setOperator(&op);
        op.setParent(&window);
        op.setProgressDisplay([&](qint64 done, qint64 total) { window.showProgress(done, total); });
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QVERIFY(window.FormCreate());
        window.show();

        auto* status = window.findChild<QStatusBar*>(QStringLiteral("sbEstado"));
        auto* text = window.findChild<QLabel*>(QStringLiteral("lblProgreso"));
        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("pbProgreso"));
        QVERIFY(status && text && bar);
        QVERIFY(status->isHidden());
        QList<Sample> samples;
        op.sample = [&] { samples.append({!status->isHidden(), text->text(), bar->value()}); };

        const int rows = 40;
        const QString workbook = store.folder() + QStringLiteral("/clientes.xlsx");
        {
            WorkbookWriter writer(workbook, QStringLiteral("Clientes"));
            for (int column = 1; column <= 18; ++column)
                writer.setText(1, column, QStringLiteral("C%1").arg(column));
            for (int row = 2; row <= rows + 1; ++row) {
                for (int column = 1; column <= 18; ++column)
                    writer.setText(row, column, QStringLiteral("R%1C%2").arg(row).arg(column));
            }
            writer.save();
        }
        window.pages()->setCurrentIndex(1);
        FileDialog::setNextFileName(workbook);
        window.findChild<QPushButton*>(QStringLiteral("BBBuscarClien"))->click();
        MessageBox::setNextAnswer(QMessageBox::NoButton);
        setOperator(nullptr);
        QCOMPARE(session.FDMClientes.rowCount(), rows);

        const QString all = QStringLiteral("%1 de %1").arg(rows);
        QVERIFY(!samples.isEmpty());
        QVERIFY(std::any_of(samples.cbegin(), samples.cend(), [&](const Sample& s) {
            return s.shown && s.text == QStringLiteral("0 de %1").arg(rows) && s.value == 0;
        }));
        QVERIFY(std::any_of(samples.cbegin(), samples.cend(), [&](const Sample& s) {
            return s.shown && s.text == all && s.value == bar->maximum();
        }));
        QVERIFY(!samples.last().shown);
        QVERIFY(status->isHidden());
        QCOMPARE(window.findChild<QProgressBar*>(QStringLiteral("pbBarra"))->value(), 0);
    }

    // Closing the window (or SIGTERM, which closes it the same way) while Guardar runs ends the
    // save at the next whole product: the window closes then, what was saved is whole, and the
    // products not reached stay staged.
    void aCloseDuringASaveStopsItAtTheNextRecord_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("operator closes") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void aCloseDuringASaveStopsItAtTheNextRecord()
    {
        QFETCH(bool, bySignal);
        struct ClosingOperator : RecordingOperator
        {
            int closeAt = 0;
            std::function<void()> close;
            void processEvents() override
            {
                RecordingOperator::processEvents();
                if (eventsProcessed() == closeAt)
                    close();
                QCoreApplication::processEvents();
            }
        };
        ProductFixture f;
        const int products = 20;
        for (int i = 0; i < products; ++i)
            f.stage(f.cells(QStringLiteral("CIERRE%1").arg(i), QStringLiteral("CIERRE %1").arg(i)));
        ClosingOperator op;
        MainWindow window(f.session);
        new SignalCloser(window);
        window.show();
        op.closeAt = 10; // during the second product
        op.close = [&] {
            if (bySignal)
                std::raise(SIGTERM);
            else
                window.close();
        };
        window.findChild<QPushButton*>(QStringLiteral("BBGuardar"))->click();

        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!f.session.FDCConexion.isOpen());
        const int saved = f.store
                              .scalar(QStringLiteral("select count(*) from \"Productos\" p "
                                                     "where p.\"Descripcion\" starting 'CIERRE'"))
                              .toInt();
        QVERIFY2(saved > 0 && saved < products, qPrintable(QString::number(saved)));
        QCOMPARE(f.staged().rowCount(), products - saved);
        QVERIFY(
            !op.lines().contains(QStringLiteral("Información: Productos guardados exitosamente.")));
        QVERIFY(f.store.logText().contains(
            QStringLiteral("Se detuvo a peticion del usuario: %1 guardados, %2 pendientes. ==> "
                           "FUPrincipal ==>BBGuardarClick")
                .arg(saved)
                .arg(products - saved)));
        // Each saved product is whole: two stock rows, its presentation, cost and two prices.
        const QString incomplete = QStringLiteral(
            "select count(*) from \"Productos\" p where p.\"Descripcion\" starting 'CIERRE' and ("
            "(select count(*) from \"Existencias\" e where e.\"Producto\" = p.\"Producto\") <> 2 "
            "or (select count(*) from \"Presentaciones\" r where r.\"Producto\" = p.\"Producto\") "
            "<> 1 "
            "or (select count(*) from \"Costo_Precio\" cp join \"Costos\" c on c.\"Costo\" = "
            "cp.\"Costo\" where c.\"Producto\" = p.\"Producto\") <> 2)");
        QCOMPARE(f.store.scalar(incomplete).toInt(), 0);
        QVERIFY(!StopRequest::isRequested());
    }

    // A log that cannot be written, from the start or from half way, is said once; the window
    // opens, and a failing Buscar shows its box, logs nothing and changes nothing.
    void aBrokenLogStopsNeitherTheWindowNorItsHandlers_data()
    {
        QTest::addColumn<bool>("atStartUp");
        QTest::newRow("broken at start-up") << true;
        QTest::newRow("broken while the window is open") << false;
    }
    void aBrokenLogStopsNeitherTheWindowNorItsHandlers()
    {
        QFETCH(bool, atStartUp);
        TestStore store;
        RecordingOperator op;
        ActivityLog::resetFailures();
        const QString logFolder = store.folder() + QStringLiteral("/LogTrevasol");
        auto breakLog = [&] {
            QDir(logFolder).removeRecursively();
            QFile blocker(logFolder); // a file where the folder should be
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        };
        if (atStartUp)
            breakLog();
        ImportTab::setTemplateOpener([](const QString&) { return true; });
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        if (!atStartUp)
            breakLog();

        window.findChild<QPushButton*>(QStringLiteral("BBPlantilla"))->click();
        FileDialog::setNextFileName(store.folder() + QStringLiteral("/Plantilla_Productos.xls"));
        auto* buscar = window.findChild<QPushButton*>(QStringLiteral("BBBuscar"));
        buscar->click();
        QCOMPARE(session.FDMDatos.rowCount(), 1);

        const QString damaged = store.folder() + QStringLiteral("/danado.xlsx");
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("PK\x03\x04 no es un libro");
        file.close();
        FileDialog::setNextFileName(damaged);
        buscar->click();
        QCOMPARE(session.FDMDatos.rowCount(), 1);
        QVERIFY(buscar->isEnabled());
        QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("chkValSAT"))->isEnabled());

        const QStringList said = op.lines().filter(
            QStringLiteral("Informacion: No se encuentra el archivo de Bitacora\n"));
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(logFolder + QLatin1Char('/')), qPrintable(said.first()));
        QCOMPARE(op.lines().filter(QStringLiteral("Advertencia: ")).size(), 1); // the bad file
        QVERIFY(ActivityLog::entriesDropped());
        ActivityLog::resetFailures();
    }

    // One text colour for every widget made the disabled "Valida Clave SAT" look usable.
    void aDisabledCheckBoxLooksDisabled()
    {
        QVERIFY(applyQuartzStyle(*qApp));
        auto darkestTextPixel = [](bool enabled) {
            QCheckBox box(QStringLiteral("Valida Clave SAT"));
            box.setChecked(true);
            box.setEnabled(enabled);
            box.ensurePolished();
            box.resize(box.sizeHint());
            const QImage image = box.grab().toImage();
            QStyleOptionButton option;
            option.initFrom(&box);
            const QRect text =
                box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box) &
                image.rect();
            int darkest = 255;
            for (int y = text.top(); y <= text.bottom(); ++y)
                for (int x = text.left(); x <= text.right(); ++x) {
                    const QRgb pixel = image.pixel(x, y);
                    if (qAlpha(pixel) == 255) // the text's own pixels, not the see-through rest
                        darkest = std::min(darkest, QColor(pixel).lightness());
                }
            return darkest;
        };
        const int enabled = darkestTextPixel(true);
        const int disabled = darkestTextPixel(false);
        qApp->setStyleSheet(QString());
        QVERIFY2(enabled < 80, qPrintable(QString::number(enabled)));
        QVERIFY2(disabled > enabled + 50,
                 qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(enabled)));
    }

    // Cancelling the first-run dialog ends the program as it always did: the missing-file
    // warning, then "No fue posible conectarse a la base de datos.".
    void withoutADatabaseTheProgramEnds()
    {
        TestStore store;
        QFile::remove(store.folder() + QStringLiteral("/zentaflo.ini"));
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        FirstRunDialog::clearReasonsShown();
        FirstRunDialog::setNextChoice({});
        QVERIFY(!window.FormCreate());
        QCOMPARE(op.boxes().size(), 2);
        QVERIFY(op.lines().first().startsWith(
            QStringLiteral("Advertencia: No se encontro el archivo: ")));
        QCOMPARE(op.lines().last(),
                 QStringLiteral("Advertencia: No fue posible conectarse a la base de datos."));
        QCOMPARE(FirstRunDialog::reasonsShown(), QStringList{QString()});
        QVERIFY(!QFile::exists(store.folder() + QStringLiteral("/zentaflo.ini")));
        QVERIFY(window.windowTitle().startsWith(MainWindow::captionPrefix));
    }

    // Each way of the first-run dialog writes zentaflo.ini in the folder in use and connects
    // at once; a choice that fails comes back to the dialog with its reason and is not kept.
    void theFirstRunLeadsToAStore_data()
    {
        QTest::addColumn<int>("way");      // FirstRunChoice::Way
        QTest::addColumn<QString>("path"); // %DB% is the fixture's database, %DIR% its folder
        QTest::addColumn<QString>("ruta"); // expected in zentaflo.ini; %DEMO%: the demo
        QTest::newRow("an existing file") << int(FirstRunChoice::Way::ExistingFile) << "%DB%"
                                          << "%DB%";
        QTest::newRow("the demo") << int(FirstRunChoice::Way::Demo) << QString() << "%DEMO%";
        const QString server = qEnvironmentVariable("TREVASOL_TEST_SERVER");
        if (!server.isEmpty()) {
            QTest::newRow("a server")
                << int(FirstRunChoice::Way::Server) << server + ":%DB%" << server + ":%DB%";
        }
    }
    void theFirstRunLeadsToAStore()
    {
        QFETCH(int, way);
        QFETCH(QString, path);
        QFETCH(QString, ruta);
        TestStore store;
        const QString ini = store.folder() + QStringLiteral("/zentaflo.ini");
        QFile::remove(ini);
        // The server reads the file as its own user.
        QFile::setPermissions(store.folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                  QFileDevice::ExeOther);
        QFile::setPermissions(store.databasePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther);
        const auto fill = [&](QString text) {
            return text.replace(QStringLiteral("%DB%"), store.databasePath())
                .replace(QStringLiteral("%DEMO%"),
                         store.folder() + QStringLiteral("/demo/trevasol-demo.fdb"));
        };
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        FirstRunDialog::clearReasonsShown();
        // First a file that does not exist, then the way under test.
        FirstRunChoice missing;
        missing.way = FirstRunChoice::Way::ExistingFile;
        missing.path = store.folder() + QStringLiteral("/no-existe.fdb");
        FirstRunDialog::setNextChoice(missing);
        FirstRunChoice choice;
        choice.way = FirstRunChoice::Way(way);
        choice.path = fill(path);
        choice.userName = qEnvironmentVariable("TREVASOL_USUARIO", QStringLiteral("SYSDBA"));
        FirstRunDialog::setNextChoice(choice);

        QVERIFY(window.FormCreate());
        QCOMPARE(FirstRunDialog::reasonsShown(),
                 (QStringList{QString(), "No existe el archivo de la base de datos."}));
        QCOMPARE(op.boxes().size(), 1); // the missing-file warning, nothing after it
        QVERIFY(session.FDCConexion.isOpen());
        QCOMPARE(session.FDCConexion.databaseName(), fill(ruta));
        QCOMPARE(IniFile(ini).value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta")),
                 fill(ruta));
        QVERIFY(
            IniFile(ini).value(QStringLiteral("Base_Datos"), QStringLiteral("Usuario")).isEmpty());
        QCOMPARE(session.NumPrecios, 4); // the start-up went on
    }

    // A template the desktop cannot open: its place is said, and its folder opened on request.
    void aTemplateNobodyCanOpenSaysWhereItWent()
    {
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        QStringList opened;
        ImportTab::setTemplateOpener([&opened](const QString& path) {
            opened.append(path);
            return opened.size() > 1; // the template fails, its folder opens
        });
        op.queueAnswer(true);
        window.findChild<QPushButton*>(QStringLiteral("BBPlantillaClien"))->click();
        const QString path = store.folder() + QStringLiteral("/Plantilla_Clientes.xls");
        QCOMPARE(opened, (QStringList{path, store.folder()}));
        QCOMPARE(
            op.lines(),
            QStringList{QStringLiteral("Confirmación: No se encontro un programa para abrir la "
                                       "plantilla. Se guardo en: ") +
                        path + QStringLiteral("\n¿Desea abrir su carpeta?")});
        ImportTab::setTemplateOpener([](const QString&) { return true; });
    }

    // A server path without its host:path form is turned back before anything is written.
    void aServerPathMustNameItsServer()
    {
        TestStore store;
        QFile::remove(store.folder() + QStringLiteral("/zentaflo.ini"));
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        FirstRunDialog::clearReasonsShown();
        FirstRunChoice server;
        server.way = FirstRunChoice::Way::Server;
        server.path = store.databasePath(); // a local path
        FirstRunDialog::setNextChoice(server);
        FirstRunDialog::setNextChoice({});
        QVERIFY(!window.FormCreate());
        QCOMPARE(FirstRunDialog::reasonsShown().size(), 2);
        QVERIFY(FirstRunDialog::reasonsShown().at(1).startsWith(QStringLiteral(
            "Escriba el servidor y la ruta de la base de datos como servidor:ruta")));
        QVERIFY(!QFile::exists(store.folder() + QStringLiteral("/zentaflo.ini")));
    }

    // SIGTERM or SIGINT close whatever box is open, a step's message or a dialog, and the
    // window with it; no box is shown after the signal.
    void aSignalClosesTheOpenBoxAndTheWindow_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
    }
    void aSignalClosesTheOpenBoxAndTheWindow()
    {
        QFETCH(int, signal);
        TestStore store;
        ImportSession session;
        MainWindow window(session);
        GuiOperator gui(&window);
        setOperator(&gui);
        auto* closer = new SignalCloser(window);
        {
            RecordingOperator quiet;
            QVERIFY(window.FormCreate());
        }
        setOperator(&gui);
        window.show();
        bool boxWasOpen = false;
        QTimer::singleShot(200, [&] {
            boxWasOpen = QApplication::activeModalWidget() != nullptr;
            std::raise(signal);
        });
        QElapsedTimer clock;
        clock.start();
        MSG_Simple(QStringLiteral("Un mensaje que nadie contesta."), 3); // returns on the signal
        QVERIFY(boxWasOpen);
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(SignalCloser::isClosing());
        clock.restart();
        MSG_Simple(QStringLiteral("Otro mensaje."), 3); // not shown: answers at once
        QVERIFY(clock.elapsed() < 1000);
        delete closer;
        setOperator(nullptr);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
