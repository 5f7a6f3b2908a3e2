/*
 * Drives the main window as an operator would, with clicks, typing, drops, closes and signals,
 * then checks the widgets, the messages, the log and the store. A store or fixture comes first,
 * the session and window on top of it. Answers and file choices are set before the click that uses
 * them, because a click runs its whole step before it returns. The template opener, the next file,
 * the next box answer and the application style are shared by the process, so tests set what they
 * need and often put it back.
 */
#include "MainWindow.h"

#include "AppVersion.h"
#include "Bitacora.h"
#include "FileDialog.h"
#include "FirstRunDialog.h"
#include "GuiOperator.h"
#include "ImportSession.h"
#include "ImportTab.h"
#include "ImportWorkflow.h"
#include "IniFile.h"
#include "MessageBox.h"
#include "ProductFixture.h"
#include "QuartzStyle.h"
#include "RecordingOperator.h"
#include "RejectedRowsFile.h"
#include "SignalCloser.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "TestStore.h"
#include "WorkbookWriter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <csignal>

namespace {

// Does something once, at a given turn of the event loop of a long step.
struct ActingOperator : RecordingOperator
{
    // Compared for equality with the number of turns so far, so act runs at one turn and not at
    // the later ones. act has to be set before that turn comes, since calling an empty
    // std::function throws.
    int actAt = 0;
    std::function<void()> act;
    void processEvents() override
    {
        // The base class goes first because its turn count is compared straight afterwards.
        RecordingOperator::processEvents();
        if (eventsProcessed() == actAt)
            act();
        // Real events are delivered after act, so whatever act posted can be handled within this
        // same turn of the step.
        QCoreApplication::processEvents();
    }
};

// Stages count products whose key and description start with prefix.
void stageProducts(ProductFixture& f, const QString& prefix, int count)
{
    // With the prefix CIERRE, the first product has key CIERRE0 and description "CIERRE 0".
    for (int i = 0; i < count; ++i)
        f.stage(
            f.cells(prefix + QString::number(i), prefix + QLatin1Char(' ') + QString::number(i)));
}

// How many of them the store holds.
int storedProducts(ProductFixture& f, const QString& prefix)
{
    // "starting" compares the beginning of the description, which is how stageProducts marks its
    // rows, so products already in the store under other names are not counted.
    return f.store
        .scalar(QStringLiteral("select count(*) from \"Productos\" p where p.\"Descripcion\" "
                               "starting '%1'")
                    .arg(prefix))
        .toInt();
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills a table for the
// slot of the same name without that ending, which then runs once per row and reads its values
// with QFETCH.
class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsConnectedWithNineTabsAndTheirButtons()
    {
        // The order of these declarations matters: locals are destroyed in reverse, so the window
        // goes before the session it refers to, and the session before the store.
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        // With a working store, start-up has nothing to say; a box here would mean that a step of
        // FormCreate complained.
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
        // The order is checked along with the captions because other tests reach pages by index: 0
        // is Productos and 1 is Clientes.
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(pages->tabText(i), captions.at(i));
        QCOMPARE(pages->currentIndex(), 0);

        // A suffix completes the object names: "BB" + "Buscar" + "Clien" gives BBBuscarClien, and
        // Productos has none. The cost tab is left out because its buttons differ; it is checked
        // after the loop.
        const QStringList suffixes{"",      "Clien",    "Prov",   "K",
                                   "Emple", "ProvProd", "Caract", "Presen"};
        for (const QString& s : suffixes) {
            const auto button = [&](const QString& action) {
                return window.findChild<QPushButton*>("BB" + action + s);
            };
            QVERIFY2(button("Plantilla") && button("Plantilla")->isEnabled(), qPrintable(s));
            QVERIFY2(button("Buscar") && button("Buscar")->isEnabled(), qPrintable(s));
            // With nothing loaded there is nothing to verify or save, so these two start disabled
            // while Plantilla and Buscar are ready.
            QVERIFY2(button("Verificar") && !button("Verificar")->isEnabled(), qPrintable(s));
            QVERIFY2(button("Guardar") && !button("Guardar")->isEnabled(), qPrintable(s));
        }
        QVERIFY(!window.findChild<QPushButton*>(QStringLiteral("BBVerificarCosto")));
        // The cost tab has no Verificar to wait for, so its Guardar is enabled from the start.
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
        // Turns the real event loop on each turn of the step, so the timer set below fires in the
        // middle of the load and not after it.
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
        // Replaces the call to the desktop, so Plantilla writes its workbook without starting
        // another program; true reports that it was opened.
        ImportTab::setTemplateOpener([](const QString&) { return true; });
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        // The template written here is the workbook loaded below, and it gives the one row that is
        // counted at the end.
        window.findChild<QPushButton*>(QStringLiteral("BBPlantilla"))->click();
        const QString workbook = store.folder() + QStringLiteral("/Plantilla_Productos.xls");
        QVERIFY(QFile::exists(workbook));

        FileDialog::setNextFileName(workbook);
        bool heldOpen = false;
        // Queued ahead for the question that the close will ask, since nobody is there to answer
        // it during the load.
        op.queueAnswer(true);
        // A zero-delay timer waits for the next turn of the event loop. That turn comes from
        // processEvents inside the load, because the click below does not return before the load
        // has ended.
        QTimer::singleShot(0, &window, [&] {
            window.close(); // arrives while the loader turns the event loop
            // close() has already returned here, yet the window and the store must both stay open,
            // because the load is still using them.
            heldOpen = window.isVisible() && session.FDCConexion.isOpen();
        });
        window.findChild<QPushButton*>(QStringLiteral("BBBuscar"))->click();
        QVERIFY(op.eventsProcessed() > 0);
        QVERIFY(heldOpen);
        QCOMPARE(session.FDMDatos.rowCount(), 1);
        QVERIFY(
            op.lines().contains(QStringLiteral("Información: Productos cargados exitosamente.")));
        // Asked once, while the step ran; the rows it staged did not ask again.
        QCOMPARE(op.lines().filter(QStringLiteral("Confirmación: ")),
                 QStringList{"Confirmación: Se detendra al terminar el registro en curso.\n"
                             "¿Desea cerrar la ventana?"});
        QVERIFY(!window.isVisible());
        // The close that was held back takes effect once the load is over, so by now the store is
        // closed as well.
        QVERIFY(!session.FDCConexion.isOpen());
    }

    // Buscar of a long workbook shows its tab, step and "done de total" in pbBarra while it
    // runs, and empties it at the end; nothing on screen moves meanwhile.
    void pbBarraShowsHowFarALoadHasGone()
    {
        // What the screen shows at one progress report. One is also taken before the load, as the
        // reference for positions.
        struct Sample
        {
            QString text;
            int value;
            QRect bar;
            QPoint guardar;
            bool buscarEnabled;
        };
        struct SamplingOperator : GuiOperator
        {
            std::function<void()> sample;
            void showProgress(qint64 done, qint64 total) override
            {
                // The report is shown first and sampled second, so each sample holds the screen
                // with that report already on it.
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
        // Links the operator to the bar: without a display set here the reports of the step would
        // not reach the window under test.
        op.setProgressDisplay([&](const QString& step, qint64 done, qint64 total) {
            window.showProgress(step, done, total);
        });
        // This operator shows real message boxes, so an answer is set to let the step get past
        // them unattended.
        MessageBox::setNextAnswer(QMessageBox::Ok);
        QVERIFY(window.FormCreate());
        window.show();

        auto* bar = window.findChild<QProgressBar*>(QStringLiteral("pbBarra"));
        auto* guardar = window.findChild<QPushButton*>(QStringLiteral("BBGuardarClien"));
        auto* buscar = window.findChild<QPushButton*>(QStringLiteral("BBBuscarClien"));
        QVERIFY(window.findChildren<QProgressBar*>().size() == 1);
        QList<Sample> samples;
        const auto take = [&] {
            // A bar whose text is hidden counts as empty. The button's place is taken relative to
            // the window, so a shift in any of the widgets around it shows up too.
            return Sample{bar->isTextVisible() ? bar->text() : QString(), bar->value(),
                          bar->geometry(), guardar->mapTo(&window, QPoint()), buscar->isEnabled()};
        };
        op.sample = [&] { samples.append(take()); };

        const int rows = 40;
        const QString workbook = store.folder() + QStringLiteral("/clientes.xlsx");
        {
            WorkbookWriter writer(workbook, QStringLiteral("Clientes"));
            // Row 1 holds the headings; the data fills rows 2 to 41, which makes the 40 rows
            // expected.
            for (int column = 1; column <= 18; ++column)
                writer.setText(1, column, QStringLiteral("C%1").arg(column));
            for (int row = 2; row <= rows + 1; ++row) {
                for (int column = 1; column <= 18; ++column)
                    writer.setText(row, column, QStringLiteral("R%1C%2").arg(row).arg(column));
            }
            writer.save();
        }
        window.pages()->setCurrentIndex(1);
        // Lets the layout settle after the page change, so that a later difference comes from the
        // load and not from switching tabs.
        QApplication::processEvents();
        const Sample before = take();
        FileDialog::setNextFileName(workbook);
        buscar->click();
        MessageBox::setNextAnswer(QMessageBox::NoButton);
        // The operator is a local object, so it is taken out of use before the function ends and
        // destroys it.
        setOperator(nullptr);
        QCOMPARE(session.FDMClientes.rowCount(), rows);

        QVERIFY(!samples.isEmpty());
        // Looks for a sample where text and value go together: "0 de 40" with 0, and "40 de 40"
        // with the maximum of the bar. The value is compared with the maximum because the bar's
        // scale need not be the row count.
        const auto shown = [&](const QString& text, int value) {
            return std::any_of(samples.cbegin(), samples.cend(),
                               [&](const Sample& s) { return s.text == text && s.value == value; });
        };
        QVERIFY(shown(QStringLiteral("Clientes — Buscar: 0 de %1").arg(rows), 0));
        QVERIFY(shown(QStringLiteral("Clientes — Buscar: %1 de %1").arg(rows), bar->maximum()));
        // The last report clears the text, so the bar does not keep a finished step on display.
        QVERIFY(samples.last().text.isEmpty());
        for (const Sample& s : samples) {
            // Comparing every sample with the reference catches a layout that jumps for a moment
            // and then returns.
            QCOMPARE(s.bar, before.bar);
            QCOMPARE(s.guardar, before.guardar);
            QVERIFY(!s.buscarEnabled); // a step's tab does nothing else meanwhile
        }
        QCOMPARE(bar->value(), 0);
        QVERIFY(buscar->isEnabled());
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
        ProductFixture f;
        const int products = 20;
        stageProducts(f, QStringLiteral("CIERRE"), products);
        ActingOperator op;
        MainWindow window(f.session);
        // Turns the signal into a close of this window. With no handler in place, SIGTERM would
        // end the whole test program.
        new SignalCloser(window);
        window.show();
        op.actAt = 10;        // during the second product
        op.queueAnswer(true); // a signal asks nothing
        op.act = [&] {
            if (bySignal)
                std::raise(SIGTERM);
            else
                window.close();
        };
        window.findChild<QPushButton*>(QStringLiteral("BBGuardar"))->click();

        // The window may close only after the click has returned, on a later turn of the event
        // loop, so the check waits for it.
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(!f.session.FDCConexion.isOpen());
        const int saved = storedProducts(f, QStringLiteral("CIERRE"));
        // Both limits are needed: 0 would mean that the save never got going, and 20 that the
        // close did not stop it.
        QVERIFY2(saved > 0 && saved < products, qPrintable(QString::number(saved)));
        // Each product is either stored or still staged: with 2 saved, 18 remain.
        QCOMPARE(f.staged().rowCount(), products - saved);
        QVERIFY(
            !op.lines().contains(QStringLiteral("Información: Productos guardados exitosamente.")));
        // The log must give the same two numbers that were counted in the store and in the staging
        // table.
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
        // The query counts the products that lack a part or have too many, so a product cut off
        // half-way would make it 1 or more.
        QCOMPARE(f.store.scalar(incomplete).toInt(), 0);
        // The request is shared by the whole process. Left standing, it would stop the next step
        // as soon as that one looked at it.
        QVERIFY(!StopRequest::isRequested());
        QCOMPARE(op.lines().filter(QStringLiteral("Confirmación: ")).size(), bySignal ? 0 : 1);
    }

    // Detener ends a save at the next whole product: the window stays, the products not reached
    // stay staged for the next Guardar, and the next step is not stopped.
    void detenerStopsASaveAtTheNextRecord()
    {
        ProductFixture f;
        const int products = 20;
        stageProducts(f, QStringLiteral("ALTO"), products);
        ActingOperator op;
        MainWindow window(f.session);
        window.show();
        auto* detener = window.findChild<QPushButton*>(QStringLiteral("btnDetener"));
        auto* guardar = window.findChild<QPushButton*>(QStringLiteral("BBGuardar"));
        // Detener is out of sight while no step runs; act looks at it again in the middle of the
        // save.
        QVERIFY(detener && detener->isHidden());
        // Both flags start with the value that fails the checks below, so the test also fails if
        // act never runs.
        bool detenerShown = false;
        bool guardarEnabled = true;
        op.actAt = 10;
        op.act = [&] {
            detenerShown = detener->isVisible() && detener->isEnabled();
            guardarEnabled = guardar->isEnabled();
            // Clicked from inside the save. The click can do no more than ask for a stop, and the
            // save ends once the product in hand is complete.
            detener->click();
        };
        // The products were staged directly instead of being loaded and verified, so Guardar is
        // enabled by hand: click() does nothing on a disabled button.
        window.tab(0)->setButtonEnabled(TabButton::Guardar, true);
        guardar->click();

        QVERIFY(detenerShown);
        QVERIFY(!guardarEnabled);
        QVERIFY(window.isVisible());
        // The second Guardar below can reach the end because this request was cleared together
        // with the step it was meant for.
        QVERIFY(!StopRequest::isRequested());
        QVERIFY(detener->isHidden());
        QVERIFY(guardar->isEnabled());
        const int saved = storedProducts(f, QStringLiteral("ALTO"));
        QVERIFY2(saved > 0 && saved < products, qPrintable(QString::number(saved)));
        QCOMPARE(f.staged().rowCount(), products - saved);
        // The summary says 0 loaded because the products did not come through Buscar in this
        // window; the saved count must agree with the store.
        const QString summary = window.findChild<QLabel*>(QStringLiteral("lblResumen"))->text();
        QVERIFY2(summary.startsWith(
                     QStringLiteral("Guardar: 0 cargados, 0 quitados, %1 guardados").arg(saved)) &&
                     summary.contains(QStringLiteral("detenido a petición del usuario")),
                 qPrintable(summary));

        // The rest saves on the next Guardar.
        guardar->click();
        // The turn count is already past actAt, so nothing interrupts this second save and it
        // empties the staging table.
        QCOMPARE(f.staged().rowCount(), 0);
    }

    // Closing asks while rows are staged that were not saved; a window with none closes at once.
    void closingWithUnsavedRowsAsks_data()
    {
        QTest::addColumn<bool>("staged");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");
        // Without staged rows no question is asked, so the answer plays no part in this case and
        // the window closes despite the No.
        QTest::newRow("nothing staged") << false << false << true;
        QTest::newRow("staged, No") << true << false << false;
        QTest::newRow("staged, Yes") << true << true << true;
    }
    void closingWithUnsavedRowsAsks()
    {
        QFETCH(bool, staged);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        ProductFixture f;
        if (staged)
            f.stage(f.cells(QStringLiteral("K1"), QStringLiteral("UNO")));
        MainWindow window(f.session);
        window.show();
        f.op.queueAnswer(answer);
        window.close();
        QCOMPARE(!window.isVisible(), closes);
        // The store follows the window: a refused close has to leave the connection open, or the
        // operator could not go on working.
        QCOMPARE(f.session.FDCConexion.isOpen(), !closes);
        const QStringList asked = f.op.lines();
        if (staged)
            QCOMPARE(asked, QStringList{"Confirmación: Hay renglones cargados que no se han "
                                        "guardado (Productos: 1).\n¿Desea cerrar la ventana de "
                                        "todos modos?"});
        else
            QVERIFY(asked.isEmpty());
    }

    // With "Simular" Guardar verifies and saves in a transaction that is undone: the store and
    // the staged rows stay as they were, the boxes and the summary say it was a simulation.
    void aSimulatedSaveLeavesEveryTableAsItWas()
    {
        ProductFixture f;
        f.stage(f.cells(QStringLiteral("S1"), QStringLiteral("SIMULADO UNO")));
        f.stage(f.cells(QStringLiteral("S2"), QStringLiteral("SIMULADO DOS")));
        QStringList newGroup = f.cells(QStringLiteral("S3"), QStringLiteral("SIMULADO TRES"));
        newGroup[3] = QStringLiteral("GRUPO SIMULADO"); // Verificar would create it
        f.stage(newGroup);
        // Joins the three counts into one text, such as 10/3/10, so a single comparison covers
        // products, groups and costs. rdb$database is Firebird's one-row system table.
        const QString count = QStringLiteral(
            "select (select count(*) from \"Productos\") || '/' || (select count(*) from "
            "\"Grupos\") || '/' || (select count(*) from \"Costos\") from rdb$database");
        const QString storeBefore = f.store.scalar(count).toString();
        const QStringList stagedBefore = f.stagedDescriptions();
        MainWindow window(f.session);
        window.show();
        auto* simular = window.findChild<QCheckBox*>(QStringLiteral("chkSimular"));
        auto* guardar = window.findChild<QPushButton*>(QStringLiteral("BBGuardar"));
        QVERIFY(simular && guardar);
        // Switched off on purpose, to show that ticking the box is enough to enable the button.
        window.tab(0)->setButtonEnabled(TabButton::Guardar, false);
        QVERIFY(!guardar->isEnabled());
        simular->setChecked(true); // a simulated Guardar verifies first: rows are enough
        QVERIFY(guardar->isEnabled());
        guardar->click();

        QCOMPARE(f.store.scalar(count).toString(), storeBefore);
        QCOMPARE(f.stagedDescriptions(), stagedBefore);
        // The tab still does not allow a real save, although the button could be clicked while the
        // box was ticked. Verifying inside a simulation must not open the way to a real Guardar.
        QVERIFY(!window.tab(0)->isButtonEnabled(TabButton::Guardar));
        QVERIFY(!f.op.lines().isEmpty());
        // Each box carries the mark, so none of them can be taken for the result of a real save.
        for (const QString& line : f.op.lines())
            QVERIFY2(line.contains(QStringLiteral(": [SIMULACION] ")), qPrintable(line));
        // The simulation counts three products as if they were saved, so the ending has to say
        // that nothing was kept.
        const QString summary = window.findChild<QLabel*>(QStringLiteral("lblResumen"))->text();
        QVERIFY2(
            summary.startsWith(QStringLiteral("Guardar: 0 cargados, 0 quitados, 3 guardados")) &&
                summary.endsWith(QStringLiteral("(simulación: no se guardó nada).")),
            qPrintable(summary));
        QVERIFY(f.store.logText().contains(QStringLiteral("[SIMULACION] ")));
        simular->setChecked(false);
        // Once the box is unticked, the button goes back to what the tab allows.
        QVERIFY(!guardar->isEnabled());
    }

    // Every cell that cannot be converted is told at once: the first as it always was, then its
    // column, row and value, then the others (the first ten in the box); every row goes to the
    // rejected-rows workbook with its reasons, and nothing is staged.
    void everyCellThatDoesNotConvertIsToldAtOnce()
    {
        ProductFixture f;
        MainWindow window(f.session);
        QList<QStringList> rows;
        // The cells count from 0 and the sheet from 1, so index 11 is column 12, or L. The
        // headings take row 1, which puts i = 0 on row 2 with the value "x0".
        for (int i = 0; i < 12; ++i) {
            QStringList row =
                f.cells(QStringLiteral("K%1").arg(i), QStringLiteral("MAL %1").arg(i));
            row[11] = QStringLiteral("x%1").arg(i); // COSTO, column L
            rows << row;
        }
        // i = 1 is row 3, which now has two bad cells. Together with the twelve costs this makes
        // 13 errors.
        rows[1][12] = QString(); // IVA of row 3 empty as well
        // A good row among the bad ones: it shows that a single cell that fails keeps the whole
        // workbook out of the staging table.
        rows << f.cells(QStringLiteral("BIEN"), QStringLiteral("BIEN"));
        const QString workbook = f.workbook(rows);
        FileDialog::setNextFileName(workbook);
        window.findChild<QPushButton*>(QStringLiteral("BBBuscar"))->click();

        QCOMPARE(f.staged().rowCount(), 0);
        const QStringList boxes = f.op.lines().filter(QStringLiteral("Error al convertir"));
        // Thirteen errors are told in one box, so the operator does not have to close one after
        // another.
        QCOMPARE(boxes.size(), 1);
        const QStringList lines = boxes.first().split(QLatin1Char('\n'));
        // The pair is row and column, both counted from 1: row 2, column 12.
        QCOMPARE(lines.at(0), QStringLiteral("Advertencia: Error al convertir la celda: [2,12]"));
        const QString costo = f.header().at(11);
        QCOMPARE(lines.at(1),
                 QStringLiteral("Columna L (%1), renglón 2: «x0» no es un número.").arg(costo));
        QCOMPARE(lines.at(5), QStringLiteral("Columna M (%1), renglón 3: la celda está vacía.")
                                  .arg(f.header().at(12)));
        // Ten of the 13 errors are written out, which leaves the 3 announced at the end of the
        // box.
        QCOMPARE(lines.filter(QStringLiteral("Columna ")).size(), 10);
        QVERIFY(boxes.first().contains(QStringLiteral("… y 3 más.")));

        const QString rejected =
            QFileInfo(workbook).absolutePath() + QStringLiteral("/productos_rechazados.xlsx");
        // The headings plus the twelve rows with a bad cell. BIEN has nothing to correct and is
        // not in the file.
        QCOMPARE(RejectedRowsFile::rows(rejected).size(), 1 + 12);
        const QList<QStringList> reasons = RejectedRowsFile::reasons(rejected);
        QCOMPARE(reasons.size(), 1 + 12);
        // Index 0 is the heading and index 1 is row 2, so index 2 is row 3: both of its errors
        // stand together in the last cell.
        QVERIFY(reasons.at(2).last().contains(QStringLiteral("Columna L")) &&
                reasons.at(2).last().contains(QStringLiteral("Columna M")));
        // isHidden is asked because this window is never shown, and isVisible would be false for
        // every widget in it.
        auto* open = window.findChild<QPushButton*>(QStringLiteral("btnAbrirRechazados"));
        QVERIFY(!open->isHidden());
        QVERIFY(
            window.findChild<QLabel*>(QStringLiteral("lblResumen"))
                ->text()
                .contains(QStringLiteral("12 renglones con celdas que no se pudieron convertir")));
    }

    // The grid numbers each row as the workbook does, sizes its columns within bounds, counts
    // its rows, and its filter keeps the rows holding a text in any column, whatever its case.
    void theGridShowsWorkbookRowsAndFiltersThem_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("headers"); // the row headers left
        QTest::addColumn<QString>("count");
        // The grid keeps the staging table's order, by description.
        QTest::newRow("no filter") << QString() << QStringList{"4", "2", "5"} << "3 renglones";
        // Lower-case "gato" finds "EL GATO NEGRO Y LARGO", from inside the text and not just at
        // its start.
        QTest::newRow("a description, any case")
            << "gato" << QStringList{"4"} << "1 de 3 renglones";
        QTest::newRow("a key") << "K5" << QStringList{"5"} << "1 de 3 renglones";
        // The number stands in the cost column of RATON, so the filter looks at numeric columns as
        // well as at texts.
        QTest::newRow("a number") << "4321" << QStringList{"5"} << "1 de 3 renglones";
        QTest::newRow("nothing") << "ZZZ" << QStringList{} << "0 de 3 renglones";
    }
    void theGridShowsWorkbookRowsAndFiltersThem()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, headers);
        QFETCH(QString, count);
        ProductFixture f;
        MainWindow window(f.session);
        // Row 3 repeats row 2 and is dropped: the others keep their workbook numbers.
        QStringList raton = f.cells("K5", "RATON");
        // A cost that appears in no other row, so that the number filter has a single match.
        raton[11] = QStringLiteral("4321"); // COSTO
        const QString workbook =
            f.workbook({f.cells("K2", "PERRO"), f.cells("K2", "PERRO"),
                        f.cells("K4", "EL GATO NEGRO Y LARGO"), raton});
        FileDialog::setNextFileName(workbook);
        window.findChild<QPushButton*>(QStringLiteral("BBBuscar"))->click();
        // Four rows in the workbook less the repeated K2.
        QCOMPARE(f.staged().rowCount(), 3);

        auto* grid = window.findChild<QTableView*>(QStringLiteral("DBGProductos"));
        // The filter works as the text changes: no key press or button follows.
        window.findChild<QLineEdit*>(QStringLiteral("edtFiltro"))->setText(filter);
        QStringList shown;
        // Asks the model behind the grid and not the staging table, so it sees just the rows that
        // the filter leaves. The headers must still carry the workbook's numbers, not the position
        // on screen.
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            shown << grid->model()->headerData(row, Qt::Vertical).toString();
        // Unfiltered, the order is EL GATO (row 4), PERRO (row 2) and RATON (row 5).
        QCOMPARE(shown, headers);
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblRenglones"))->text(), count);
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            const int width = grid->columnWidth(column);
            // The limits hold in every case, even when the filter leaves no row to measure.
            QVERIFY2(width >= 60 && width <= 700, qPrintable(QString::number(width)));
        }
    }

    // At the window's size, with its style, every tab's caption is whole: no scroll arrows.
    void everyTabIsVisibleAtTheDefaultSize()
    {
        // Fonts and margins of the style change how wide the captions are, so the widths mean
        // something only with the style applied.
        QVERIFY(applyQuartzStyle(*qApp));
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        // Sizes are final only after the pending layout events have run.
        QApplication::processEvents();
        QTabBar* bar = window.pages()->tabBar();
        // The size hint of the bar is the width at which all captions fit whole, compared with
        // what the page widget offers.
        const int needed = bar->sizeHint().width();
        const int room = window.pages()->width();
        bool arrows = false;
        // When the tabs do not fit, QTabBar shows scroll buttons, which are QToolButton children
        // of the bar. They can exist while hidden, so their visibility is what counts.
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            arrows = arrows || arrow->isVisible();
        // The style belongs to the whole application. It is removed before the check because a
        // failed check leaves the function at once and would pass the style on to the next test.
        qApp->setStyleSheet(QString());
        QVERIFY2(needed <= room && !arrows,
                 qPrintable(QStringLiteral("%1 of %2").arg(needed).arg(room)));
    }

    // The keyboard: mnemonics on the four buttons, and Tab skips the read-only path box.
    void theKeyboardReachesTheButtons()
    {
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        // The ampersand makes the first letter an Alt shortcut, here P, B, V and G, so no two of
        // the four share a key.
        for (const char* action : {"Plantilla", "Buscar", "Verificar", "Guardar"}) {
            auto* button = window.findChild<QPushButton*>(QStringLiteral("BB") + action);
            QCOMPARE(button->text(), QLatin1Char('&') + QLatin1String(action));
        }
        QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("ERuta"))->focusPolicy(), Qt::NoFocus);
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
        // The record of failures is shared by the process. Starting from a clean one lets the test
        // count a single notice, and the reset at the end keeps later tests from inheriting this
        // one's failures.
        ActivityLog::resetFailures();
        const QString logFolder = store.folder() + QStringLiteral("/LogTrevasol");
        // Puts a plain file where the log folder belongs, so the folder cannot be made again and
        // no entry can be written. Unlike removing permissions, this also works for an
        // administrator account.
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

        // Plantilla and the first Buscar must do their work as usual although none of their log
        // entries can be written.
        window.findChild<QPushButton*>(QStringLiteral("BBPlantilla"))->click();
        FileDialog::setNextFileName(store.folder() + QStringLiteral("/Plantilla_Productos.xls"));
        auto* buscar = window.findChild<QPushButton*>(QStringLiteral("BBBuscar"));
        buscar->click();
        QCOMPARE(session.FDMDatos.rowCount(), 1);

        const QString damaged = store.folder() + QStringLiteral("/danado.xlsx");
        QFile file(damaged);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The content begins like a zip archive, which an .xlsx is, and then turns to plain text.
        // The name and the first bytes look right, so the failure comes from trying to read the
        // workbook.
        file.write("PK\x03\x04 no es un libro");
        file.close();
        FileDialog::setNextFileName(damaged);
        buscar->click();
        // The load that failed must leave the row of the earlier good load in place.
        QCOMPARE(session.FDMDatos.rowCount(), 1);
        // A step disables its controls while it runs, and a failure has to give them back just as
        // success does.
        QVERIFY(buscar->isEnabled());
        QVERIFY(window.findChild<QCheckBox*>(QStringLiteral("chkValSAT"))->isEnabled());

        const QStringList said = op.lines().filter(
            QStringLiteral("Informacion: No se encuentra el archivo de Bitacora\n"));
        // The log fails at several steps, but the operator is told once, with the path in
        // question.
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(logFolder + QLatin1Char('/')), qPrintable(said.first()));
        QCOMPARE(op.lines().filter(QStringLiteral("Advertencia: ")).size(), 1); // the bad file
        // Tells that entries were lost, which the single notice alone does not show for the steps
        // after it.
        QVERIFY(ActivityLog::entriesDropped());
        ActivityLog::resetFailures();
    }

    // One text colour for every widget made the disabled "Valida Clave SAT" look usable.
    void aDisabledCheckBoxLooksDisabled()
    {
        QVERIFY(applyQuartzStyle(*qApp));
        // Draws a check box off screen and returns the lightness of the darkest pixel in its
        // label, from 0 for black to 255 for white.
        auto darkestTextPixel = [](bool enabled) {
            QCheckBox box(QStringLiteral("Valida Clave SAT"));
            box.setChecked(true);
            box.setEnabled(enabled);
            // Applies the style sheet before the size is asked for; a widget that was never shown
            // may not have it yet.
            box.ensurePolished();
            box.resize(box.sizeHint());
            const QImage image = box.grab().toImage();
            QStyleOptionButton option;
            option.initFrom(&box);
            // Limits the search to the label, because the tick mark could be darker than the text.
            // Cutting it to the image keeps pixel() within its bounds.
            const QRect text =
                box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box) &
                image.rect();
            // If no solid pixel is found the result stays 255, and the check on the enabled box
            // fails instead of passing by accident.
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
        // The two must be clearly apart, not just different: if the enabled text measures 30, the
        // disabled one has to be above 80.
        QVERIFY2(disabled > enabled + 50,
                 qPrintable(QStringLiteral("%1 vs %2").arg(disabled).arg(enabled)));
    }

    // Cancelling the first-run dialog ends the program as it always did: the missing-file
    // warning, then "No fue posible conectarse a la base de datos.".
    void withoutADatabaseTheProgramEnds()
    {
        TestStore store;
        // With no settings file, FormCreate takes the first-run path.
        QFile::remove(store.folder() + QStringLiteral("/zentaflo.ini"));
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        FirstRunDialog::clearReasonsShown();
        // An empty choice stands for cancelling the dialog.
        FirstRunDialog::setNextChoice({});
        QVERIFY(!window.FormCreate());
        QCOMPARE(op.boxes().size(), 2);
        QVERIFY(op.lines().first().startsWith(
            QStringLiteral("Advertencia: No se encontro el archivo: ")));
        QCOMPARE(op.lines().last(),
                 QStringLiteral("Advertencia: No fue posible conectarse a la base de datos."));
        // The dialog came up once, with an empty reason, because no choice had failed before it.
        QCOMPARE(FirstRunDialog::reasonsShown(), QStringList{QString()});
        // Cancelling writes nothing, so the next start asks again.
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
        // The demo needs no path from the operator; where it is placed is decided by the program,
        // under the folder in use.
        QTest::newRow("the demo") << int(FirstRunChoice::Way::Demo) << QString() << "%DEMO%";
        const QString server = qEnvironmentVariable("TREVASOL_TEST_SERVER");
        // This case needs a running database server, so it is added only when the environment
        // names one.
        if (!server.isEmpty()) {
            QTest::newRow("a server")
                << int(FirstRunChoice::Way::Server) << server + ":%DB%" << server + ":%DB%";
        }
    }
    void theFirstRunLeadsToAStore()
    {
        // The way travels through the data table as an int and is cast back to the enum further
        // down.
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
        // The folder is opened to other users above because a file inside it cannot be reached
        // otherwise, whatever its own permissions say.
        QFile::setPermissions(store.databasePath(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                  QFileDevice::ReadOther | QFileDevice::WriteOther);
        // The _data slot runs before this store has a folder, so its rows carry placeholders that
        // are filled in here. The text is taken by value because replace changes it in place.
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
        // Choices are handed out in the order they are queued: the dialog gets the missing file
        // first, and the real choice when it comes back with the reason.
        FirstRunDialog::setNextChoice(missing);
        FirstRunChoice choice;
        choice.way = FirstRunChoice::Way(way);
        choice.path = fill(path);
        choice.userName = qEnvironmentVariable("TREVASOL_USUARIO", QStringLiteral("SYSDBA"));
        FirstRunDialog::setNextChoice(choice);

        QVERIFY(window.FormCreate());
        // Two showings: the first without a reason, the second with why the first choice failed.
        QCOMPARE(FirstRunDialog::reasonsShown(),
                 (QStringList{QString(), "No existe el archivo de la base de datos."}));
        QCOMPARE(op.boxes().size(), 1); // the missing-file warning, nothing after it
        QVERIFY(session.FDCConexion.isOpen());
        QCOMPARE(session.FDCConexion.databaseName(), fill(ruta));
        // The settings file holds the path that worked, so the failed choice left no trace in it.
        QCOMPARE(IniFile(ini).value(QStringLiteral("Base_Datos"), QStringLiteral("Ruta")),
                 fill(ruta));
        // The choice named a user, but that name is not written to the file.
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
        // Records each path it is given and fails just the first time, so a single opener covers
        // both the template and its folder.
        ImportTab::setTemplateOpener([&opened](const QString& path) {
            opened.append(path);
            return opened.size() > 1; // the template fails, its folder opens
        });
        // The Yes to opening the folder; without it the opener would be called once and not twice.
        op.queueAnswer(true);
        window.findChild<QPushButton*>(QStringLiteral("BBPlantillaClien"))->click();
        const QString path = store.folder() + QStringLiteral("/Plantilla_Clientes.xls");
        QCOMPARE(opened, (QStringList{path, store.folder()}));
        // The path also stays in the summary, where it can be read after the box is gone.
        QVERIFY(
            window.findChild<QLabel*>(QStringLiteral("lblResumenClien"))->text().contains(path));
        QCOMPARE(
            op.lines(),
            QStringList{QStringLiteral("Confirmación: No se encontró un programa para abrir la "
                                       "plantilla. Se guardó en: ") +
                        path + QStringLiteral("\n¿Desea abrir su carpeta?")});
        // The opener above holds a reference to the local list, so it has to be replaced before
        // the list goes out of scope.
        ImportTab::setTemplateOpener([](const QString&) { return true; });
    }

    // The open dialog shows every workbook kind first, starts among the templates, and finds
    // each tab where that tab's last pick left it, in a settings file of its own.
    void theOpenDialogRemembersEachTabsFolderAndFilter()
    {
        TestStore store;
        RecordingOperator op;
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        const QString ini = store.folder() + QStringLiteral("/zentaflo.ini");
        QFile iniFile(ini);
        QVERIFY(iniFile.open(QIODevice::ReadOnly));
        // Kept byte for byte, to show at the end that remembering folders does not touch the
        // program's own settings file.
        const QByteArray iniBefore = iniFile.readAll();
        iniFile.close();
        const QString sub = store.folder() + QStringLiteral("/libros");
        QVERIFY(QDir().mkpath(sub));
        // An empty file is enough: what counts here is the place and the filter the dialog
        // remembers, not whether the load works.
        QFile picked(sub + QStringLiteral("/a.xlsx"));
        QVERIFY(picked.open(QIODevice::WriteOnly));
        picked.close();
        const QStringList filters = FileDialog::workbookFilters();
        QCOMPARE(filters.first(), QStringLiteral("Libros de calculo (*.xlsx *.xls *.ods)"));
        QCOMPARE(filters.mid(1, 2), (QStringList{"Excel 2007 (*.xls)", "Excel 2013 (*.xlsx)"}));

        struct Case
        {
            QString buscar;   // the button clicked
            QString folder;   // where the dialog must start
            QString filter;   // the filter it must show
            QString pick;     // the file picked, empty to cancel
            QString pickWith; // the filter the pick is made with
        };
        // The order matters, as the second case depends on the first. Clientes picks a file in
        // "libros" and must start there next time, with the filter of that pick, while Proveedores
        // must still start with the defaults.
        const QList<Case> cases{
            {"BBBuscarClien", store.folder(), filters.at(0), sub + "/a.xlsx", filters.at(2)},
            {"BBBuscarClien", sub, filters.at(2), QString(), QString()},
            {"BBBuscarProv", store.folder(), filters.at(0), QString(), QString()},
        };
        for (const Case& c : cases) {
            bool shown = false;
            // Takes the place of running the dialog: it receives the dialog fully prepared,
            // inspects it and returns the result code a user would have produced.
            FileDialog::setDialogRunner([&](QFileDialog& dialog) {
                shown = true;
                // A failed QCOMPARE does a plain return, which a lambda returning int does not
                // allow, so the checks sit in an inner lambda that returns nothing.
                [&] {
                    QCOMPARE(dialog.nameFilters(), filters);
                    QCOMPARE(dialog.selectedNameFilter(), c.filter);
                    QCOMPARE(QDir(dialog.directory()).canonicalPath(),
                             QDir(c.folder).canonicalPath());
                    QVERIFY(dialog.width() >= 900);
                }();
                if (c.pick.isEmpty())
                    return int(QDialog::Rejected);
                dialog.selectNameFilter(c.pickWith);
                dialog.selectFile(c.pick);
                return int(QDialog::Accepted);
            });
            window.findChild<QPushButton*>(c.buscar)->click();
            // The runner refers to locals of this turn of the loop, so it is removed before they
            // go.
            FileDialog::setDialogRunner({});
            // A check that fails inside the runner leaves only the inner lambda, so the test is
            // asked here whether it has failed. The flag covers a click that never opened a
            // dialog.
            QVERIFY2(shown && !QTest::currentTestFailed(), qPrintable(c.buscar));
        }
        QVERIFY(QFile::exists(FileDialog::settingsFile()));
        QCOMPARE(QFileInfo(FileDialog::settingsFile()).absolutePath(), store.folder());
        QVERIFY(iniFile.open(QIODevice::ReadOnly));
        QCOMPARE(iniFile.readAll(), iniBefore);
    }

    // A workbook dropped on a tab runs that tab's Buscar on it; anything else is refused.
    void aDroppedWorkbookRunsBuscar_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a workbook") << "Plantilla_Productos.xls" << true;
        QTest::newRow("not a workbook") << "notas.txt" << false;
    }
    void aDroppedWorkbookRunsBuscar()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        TestStore store;
        RecordingOperator op;
        ImportTab::setTemplateOpener([](const QString&) { return true; });
        ImportSession session;
        MainWindow window(session);
        QVERIFY(window.FormCreate());
        window.show();
        window.findChild<QPushButton*>(QStringLiteral("BBPlantilla"))->click();
        const QString file = store.folder() + QLatin1Char('/') + name;
        // The workbook is there already, written by Plantilla. The text file is made empty, since
        // its name is enough to refuse it.
        if (!QFile::exists(file)) {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
        }
        QMimeData data;
        // A file manager hands over files as URLs, so the drop carries the same. The data is only
        // pointed to by the events and has to outlive both.
        data.setUrls({QUrl::fromLocalFile(file)});
        ImportTab* tab = window.tab(0);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(tab, &enter);
        // Accepting the enter event is what tells the desktop that the tab takes the file; a
        // refusal shows while the file is still being dragged.
        QCOMPARE(enter.isAccepted(), taken);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Sent even after a refused enter, to show that such a drop does not start a load either.
        QApplication::sendEvent(tab, &drop);
        if (taken) {
            // The load may start after the drop event has returned, so the row is waited for.
            QTRY_COMPARE(session.FDMDatos.rowCount(), 1);
            QCOMPARE(window.findChild<QLineEdit*>(QStringLiteral("ERuta"))->text(), file);
        } else {
            // Gives a load that was put off the time to happen; checking at once would pass too
            // early.
            QTest::qWait(50);
            QCOMPARE(session.FDMDatos.rowCount(), 0);
        }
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
        // An empty choice cancels the dialog when it comes back; otherwise the test would have no
        // way out of the first run.
        FirstRunDialog::setNextChoice({});
        QVERIFY(!window.FormCreate());
        // The refused choice brings the dialog up a second time, and that showing carries the
        // explanation.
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
        // Connects the signals to the window before anything is raised, and is kept in a pointer
        // so the test can end it while the window still exists.
        auto* closer = new SignalCloser(window);
        {
            // A recording operator takes over while it lives, so start-up messages open no real
            // box. That is why gui is set again after the scope.
            RecordingOperator quiet;
            QVERIFY(window.FormCreate());
        }
        setOperator(&gui);
        window.show();
        bool boxWasOpen = false;
        // Fires from the event loop of the message box itself: MSG_Simple blocks below, and the
        // signal is raised while it waits.
        QTimer::singleShot(200, [&] {
            // Without this, a message that returned at once, and so never showed a box, would pass
            // for one closed by the signal.
            boxWasOpen = QApplication::activeModalWidget() != nullptr;
            std::raise(signal);
        });
        QElapsedTimer clock;
        clock.start();
        MSG_Simple(QStringLiteral("Un mensaje que nadie contesta."), 3); // returns on the signal
        QVERIFY(boxWasOpen);
        // A wide limit: it tells a box that was closed from one that waits for somebody, even on a
        // slow machine.
        QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(!window.isVisible());
        // The closing state outlasts the window, and the message after it relies on that to answer
        // without showing a box.
        QVERIFY(SignalCloser::isClosing());
        clock.restart();
        MSG_Simple(QStringLiteral("Otro mensaje."), 3); // not shown: answers at once
        QVERIFY(clock.elapsed() < 1000);
        // Ended here because it refers to the window; the operator is then unset because gui is a
        // local about to be destroyed.
        delete closer;
        setOperator(nullptr);
    }
};

// Unlike the tests without a screen, these create widgets, so they need the full QApplication that
// QTEST_MAIN makes.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
