/*
 * Drives an ImportWorkflow through its button handlers with a scripted importer and in-memory
 * controls, and checks the boxes shown, the log lines, the button states and the staged rows. A
 * test sets the outcome of the scripted steps, or a hook to run inside one, clicks a handler, then
 * reads the results back. Test, importer and workflow work on one StagingTable, so a row added by
 * a test is a row the handlers see. init() rebuilds these objects before each test, but the
 * temporary folder lasts for the whole run, so workbooks left by one test are still there for the
 * next.
 */
#include "ImportWorkflow.h"

#include "AppFolder.h"
#include "Bitacora.h"
#include "ImportSession.h"
#include "RecordGroups.h"
#include "RecordingOperator.h"
#include "RejectedRowsFile.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "TrevasolError.h"
#include "WorkbookWriter.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <new>

namespace {

// A record kind whose routines do what the test tells them.
class ScriptedImporter : public Importer
{
public:
    // Fail makes a step return false without throwing. Throw raises a TrevasolError, or an
    // InputOutputError in writeTemplate(), and ExhaustMemory raises std::bad_alloc.
    enum class Step
    {
        Succeed,
        Fail,
        Throw,
        ExhaustMemory
    };

    ScriptedImporter(ImportSession& session, StagingTable& table)
        : Importer(session, TabNames{QStringLiteral("prueba"), QStringLiteral("Prueba"),
                                     QStringLiteral("tsPrueba"), QStringLiteral("DBGPrueba"),
                                     QStringLiteral("ERutaPrueba")}),
          m_table(table)
    {
        // The suffix becomes part of the handler names: with "Guardar" it gives
        // BBGuardarPruebaClick, the form the log checks look for.
        m_texts.suffix = QStringLiteral("Prueba");
        m_texts.loadSuccess = QStringLiteral("Cargados.");
        m_texts.loadFailure = QStringLiteral("No cargados.");
        // The log fills in both marks, "Error al cargar: TrevasolError falla", while the box
        // leaves the class out, "Error al cargar: falla".
        m_texts.loadErrorText = QStringLiteral("Error al cargar: %class %message");
        m_texts.verifySuccess = QStringLiteral("Validados.");
        // Here the message comes before the class, the reverse of loadErrorText, so a log line
        // shows which text it was built from: "falla TrevasolError" against "TrevasolError falla".
        m_texts.verifyErrorLog = QStringLiteral("Error al validar: %message %class");
        m_texts.verifyErrorText = QStringLiteral("No validados.");
        m_texts.saveSuccess = QStringLiteral("Guardados.");
        m_texts.saveErrorLog = QStringLiteral("Error al guardar: %message %class");
        m_texts.saveErrorText = QStringLiteral("No guardados.%message %class");
        m_texts.saveRefusedText = QStringLiteral("No se guardaron %count pruebas.");
        m_texts.optionName = QStringLiteral("chkPrueba");
        // addRow() writes the name to column 0, so this has to stay the first field added.
        m_table.addField(QStringLiteral("Nombre"), FieldType::Text, 10);
        m_table.setIndexFieldName(QStringLiteral("Nombre"));
    }

    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override { return m_table; }
    // Nothing to build: the constructor has already given the table its field.
    void buildStaging() override {}

    QString writeTemplate() override
    {
        // Thrown here and not through run(), so that the class in the log is InputOutputError and
        // the test can tell it from the other steps' TrevasolError.
        if (templateStep == Step::Throw)
            throw InputOutputError(QStringLiteral("carpeta de solo lectura"));
        return QStringLiteral("/tmp/Plantilla_Prueba.xls");
    }
    bool validateColumns(const QString&) override { return run(checkStep); }
    bool load(const QString&) override
    {
        // ExhaustMemory stages its row before run() throws, which gives the workflow a half-loaded
        // table to clear. Fail and Throw leave the table as it was.
        if (loadStep == Step::Succeed || loadStep == Step::ExhaustMemory) {
            addRow(QStringLiteral("uno"));
            for (const RejectedRow& row : std::as_const(rejectAtLoad))
                m_rejections.add(row.step, row.sheetRow, row.reason);
        }
        // Comes last, so that the rows and rejections above are already in place when the step
        // throws.
        return run(loadStep);
    }
    void setOption(bool on) override { optionSeen = on; }
    void verify() override
    {
        if (duringVerify)
            duringVerify();
        for (const RejectedRow& row : std::as_const(rejectAtVerify))
            m_rejections.add(row.step, row.sheetRow, row.reason);
        run(verifyStep);
    }
    SaveOutcome save() override
    {
        // The hook runs before the rows are walked, so a row it deletes is not marked as refused
        // below.
        if (duringSave)
            duringSave();
        // The refused rows stay staged with their reason.
        for (m_table.first(); !m_table.eof(); m_table.next()) {
            // Any count above zero marks every staged row, not just that many. The tests that set
            // refused have one row staged, so count and marks agree.
            if (refused > 0)
                m_rejections.addCurrent(m_table, ImportStep::Guardar, QStringLiteral("rehusado"));
        }
        // A throw here leaves before the outcome is returned, so the caller gets no refused count,
        // though the marks above stay.
        run(saveStep);
        return SaveOutcome{refused};
    }
    // The header of the rejected workbook comes from here: the input's own header is "nombre" in
    // lower case, and the tests expect "NOMBRE".
    QStringList templateHeaders() const override { return {QStringLiteral("NOMBRE")}; }

    // The default of 2 is the first row under the input's header. Rows added without a number all
    // claim sheet row 2, which matters only to tests that read the rejected workbook.
    void addRow(const QString& name, int sheetRow = 2)
    {
        m_table.append();
        m_table.setText(0, name);
        m_table.setSourceRow(sheetRow);
        m_table.post();
    }

    // All steps succeed unless told otherwise, so a test names only the step that goes
    // differently.
    Step templateStep = Step::Succeed, checkStep = Step::Succeed, loadStep = Step::Succeed,
         verifyStep = Step::Succeed, saveStep = Step::Succeed;
    int refused = 0;
    bool optionSeen = false;
    // Run inside save() and verify() while the handler is still on the stack. Tests use them to
    // click another button or to ask for a stop halfway.
    std::function<void()> duringSave, duringVerify;
    // Reported again each time the step runs, until the test clears them.
    QList<RejectedRow> rejectAtLoad, rejectAtVerify;
    // Public so that a test can change a single text, as guardarErrorKeepsTheRows() does with
    // saveErrorProcedure.
    TabTexts m_texts;

private:
    // Only validateColumns() and load() pass the result on. verify() and save() have no use for
    // it, so for them a step matters only when it throws.
    bool run(Step step)
    {
        if (step == Step::Throw)
            throw TrevasolError(QStringLiteral("falla"));
        if (step == Step::ExhaustMemory)
            throw std::bad_alloc();
        return step == Step::Succeed;
    }
    // Borrowed from the test class, which owns the table.
    StagingTable& m_table;
};

// Stands in for the tab's window: the workflow's calls end up in plain fields, which the tests
// read afterwards or set beforehand to play the operator.
class MemoryControls : public TabControls
{
public:
    // The button's enum value is the index into enabled, so the array needs a slot for each value
    // passed.
    void setButtonEnabled(TabButton b, bool on) override { enabled[int(b)] = on; }
    bool isButtonEnabled(TabButton b) const override { return enabled[int(b)]; }
    void setPath(const QString& p) override { path_ = p; }
    QString path() const override { return path_; }
    // An empty string plays the operator who cancels the dialog, as in the "cancelled" row of
    // buscarOutcomes_data().
    QString chooseWorkbook() override { return chosen; }
    void setOptionEnabled(bool on) override { optionEnabled = on; }
    bool isOptionChecked() const override { return optionChecked; }
    void templateWritten(const QString& p) override { opened = p; }
    void rejectedRowsWritten(const QString& p) override
    {
        // The path is kept for the tests, and the base class's own handling still runs after it.
        rejected << p;
        TabControls::rejectedRowsWritten(p);
    }

    QStringList rejected;
    bool enabled[4] = {true, true, false, false};
    QString path_, chosen = QStringLiteral("/datos/prueba.xlsx"), opened;
    bool optionEnabled = true, optionChecked = true;
};

} // namespace

using Step = ScriptedImporter::Step;
// Lets QVariant hold a Step, which the addColumn<Step> and QFETCH(Step, ...) calls rely on. The
// macro has to stand outside any namespace, hence the alias above it.
Q_DECLARE_METATYPE(Step)

class ImportWorkflowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared in the order they depend on each other. Members are destroyed last to first, so the
    // workflow goes before the importer and controls it was given, and the importer before its
    // table and session.
    std::unique_ptr<ImportSession> m_session;
    std::unique_ptr<StagingTable> m_table;
    std::unique_ptr<ScriptedImporter> m_importer;
    MemoryControls m_controls;
    std::unique_ptr<ImportWorkflow> m_workflow;

    // Reads today's whole log. A log that cannot be opened gives an empty string, so a contains()
    // check on it is simply false.
    QString log() const
    {
        QFile f(ActivityLog::filePath(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

    // <name>.xlsx in the test's folder: a header, then "uno", " dos ", "tres" in rows 2 to 4.
    QString writeInput(const QString& name) const
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".xlsx"));
        WorkbookWriter writer(path, QStringLiteral("Hoja1"));
        // The blanks around "dos" are deliberate: they show that a rejected cell is handed back as
        // it was typed and not trimmed.
        const QStringList cells{"nombre", "uno", " dos ", "tres"};
        // The list counts from 0 and the sheet from 1, so " dos " at index 2 lands in row 3. The
        // tests use these sheet rows when they script a rejection.
        for (int row = 0; row < cells.size(); ++row)
            writer.setText(row + 1, 1, cells.at(row));
        writer.save();
        return path;
    }

private Q_SLOTS:
    void init()
    {
        AppFolder::setPath(m_dir.path());
        // Starting without today's log means that a line a test finds was written during that
        // test.
        QFile::remove(ActivityLog::filePath(QDate::currentDate()));
        m_session = std::make_unique<ImportSession>();
        m_table = std::make_unique<StagingTable>(QStringLiteral("FDMPrueba"));
        m_importer = std::make_unique<ScriptedImporter>(*m_session, *m_table);
        // Resets the same object in place, before the new workflow is given it, so button states,
        // path and recorded rejections do not carry over between tests.
        m_controls = MemoryControls();
        m_workflow = std::make_unique<ImportWorkflow>(*m_importer, m_controls);
        // The request is reached through static calls and belongs to no object rebuilt here. One
        // left over from an earlier test would stop the next handler.
        StopRequest::clear();
    }
    // Runs even when a failed check has left the test early, so a stop requested there does not
    // outlive it.
    void cleanup() { StopRequest::clear(); }

    void handlerNamesFollowTheButtons()
    {
        QCOMPARE(m_workflow->handlerName(QStringLiteral("Guardar")),
                 QStringLiteral("BBGuardarPruebaClick"));
    }

    // Each row scripts one Buscar with the first three columns and gives the expected results in
    // the others. init() runs again for every row, so the rows do not affect each other.
    void buscarOutcomes_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<Step>("check");
        QTest::addColumn<Step>("load");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("verifyEnabled");
        QTest::addColumn<bool>("optionEnabled");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("logged");
        const QString columns = QStringLiteral(
            "Advertencia: El número de columnas no coinciden y/o los nombres son incorrectos. "
            "Revise su formato de Excel. ");
        // The empty path is a cancelled dialog. There is no box, yet the option ends disabled,
        // while the failed loads below end with it enabled.
        QTest::newRow("cancelled") << QString() << Step::Succeed << Step::Succeed << QStringList()
                                   << false << false << 0 << false;
        // The load is scripted to succeed and would stage a row, so the expected count of 0 shows
        // that a failed column check ends the handler before load().
        QTest::newRow("wrong width") << "/d/a.xls" << Step::Fail << Step::Succeed
                                     << QStringList{columns} << false << true << 0 << false;
        QTest::newRow("loaded") << "/d/a.xls" << Step::Succeed << Step::Succeed
                                << QStringList{"Información: Cargados."} << true << false << 1
                                << false;
        QTest::newRow("not loaded")
            << "/d/a.xls" << Step::Succeed << Step::Fail << QStringList{"Advertencia: No cargados."}
            << false << true << 0 << false;
        // The throw comes from the column check, not from load(), and is still reported with the
        // load error text.
        QTest::newRow("error") << "/d/a.xls" << Step::Throw << Step::Succeed
                               << QStringList{"Advertencia: Error al cargar: falla"} << false
                               << true << 0 << true;
        // Memory running out halfway is the tab's load error, and the half-loaded row goes.
        QTest::newRow("out of memory")
            << "/d/a.xls" << Step::Succeed << Step::ExhaustMemory
            << QStringList{"Advertencia: Error al cargar: No hay memoria "
                           "suficiente para cargar el libro; no se cargó nada."}
            << false << true << 0 << false;
    }
    void buscarOutcomes()
    {
        QFETCH(QString, chosen);
        QFETCH(Step, check);
        QFETCH(Step, load);
        RecordingOperator op;
        m_controls.chosen = chosen;
        m_importer->checkStep = check;
        m_importer->loadStep = load;
        m_workflow->buscarClick();
        QTEST(op.lines(), "boxes");
        QTEST(m_controls.isButtonEnabled(TabButton::Verificar), "verifyEnabled");
        QTEST(m_controls.optionEnabled, "optionEnabled");
        QTEST(m_table->rowCount(), "rows");
        // Holds for every row of the data: Buscar is available again whether the load worked,
        // failed, threw or was cancelled. The path likewise shows the chosen workbook even when
        // nothing was loaded.
        QVERIFY(m_controls.isButtonEnabled(TabButton::Buscar));
        QCOMPARE(m_controls.path(), chosen);
        // Looks only for the TrevasolError line. False for "out of memory" therefore means that
        // this line is absent, not that nothing was logged.
        QFETCH(bool, logged);
        QCOMPARE(log().contains(QStringLiteral(" ==> Error al cargar: TrevasolError falla ==> "
                                               "FUPrincipal ==>BBBuscarPruebaClick")),
                 logged);
    }

    void verificarPassesTheOptionAndOpensGuardar()
    {
        RecordingOperator op;
        m_controls.optionChecked = false;
        QCOMPARE(m_workflow->verificarClick(), HandlerResult::Succeeded);
        QVERIFY(!m_importer->optionSeen);
        QCOMPARE(op.lines(), QStringList{"Información: Validados."});
        QVERIFY(m_controls.isButtonEnabled(TabButton::Guardar));
        QVERIFY(m_controls.isButtonEnabled(TabButton::Verificar));
    }

    void verificarErrorIsLoggedAndShown()
    {
        RecordingOperator op;
        m_importer->verifyStep = Step::Throw;
        QCOMPARE(m_workflow->verificarClick(), HandlerResult::Failed);
        // The box shows the fixed verifyErrorText without the exception's message. The message and
        // class appear only in the log line checked next.
        QCOMPARE(op.lines(), QStringList{"Advertencia: No validados."});
        QVERIFY(log().contains(QStringLiteral("==> Error al validar: falla TrevasolError ==> "
                                              "FUPrincipal ==>BBVerificarPruebaClick")));
        QVERIFY(m_controls.isButtonEnabled(TabButton::Verificar));
        QVERIFY(!m_controls.isButtonEnabled(TabButton::Guardar));
    }

    void guardarEmptiesTheTableAndThePath()
    {
        RecordingOperator op;
        m_importer->addRow(QStringLiteral("uno"));
        m_controls.setPath(QStringLiteral("/d/a.xls"));
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Succeeded);
        QCOMPARE(op.lines(), QStringList{"Información: Guardados."});
        // The scripted save() deletes no rows, so the empty table is the workflow's doing after a
        // save with nothing refused.
        QCOMPARE(m_table->rowCount(), 0);
        QCOMPARE(m_controls.path(), QString());
        QVERIFY(m_controls.isButtonEnabled(TabButton::Guardar));
        QVERIFY(m_controls.isButtonEnabled(TabButton::Verificar));
    }

    // The store refused rows: they stay staged and the operator hears how many.
    void guardarWithRefusedRowsKeepsThemInSight()
    {
        RecordingOperator op;
        m_importer->addRow(QStringLiteral("dos"));
        m_importer->refused = 1;
        m_controls.setPath(QStringLiteral("/d/a.xls"));
        // A refusal does not turn the save into a failure: the success box still comes first, then
        // the count, with %count filled in from the outcome. The path stays because the rows it
        // names are still staged.
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::SucceededWithRefusals);
        QCOMPARE(op.lines(), (QStringList{"Información: Guardados.",
                                          "Advertencia: No se guardaron 1 pruebas."}));
        QCOMPARE(m_table->rowCount(), 1);
        QCOMPARE(m_controls.path(), QStringLiteral("/d/a.xls"));
    }

    // A Buscar pressed while Guardar lets events through must not swap the rows under it.
    void otherButtonsOfTheTabWaitWhileAHandlerRuns()
    {
        RecordingOperator op;
        m_importer->addRow(QStringLiteral("uno"));
        // Starts as a value the inner click must not return, so Cancelled below can only have come
        // from that call.
        HandlerResult reentered = HandlerResult::Succeeded;
        // save() runs this hook, so Buscar is clicked while guardarClick() has not yet returned.
        m_importer->duringSave = [&] { reentered = m_workflow->buscarClick(); };
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Succeeded);
        QCOMPARE(reentered, HandlerResult::Cancelled);
        QCOMPARE(op.lines(), QStringList{"Información: Guardados."});
    }

    // A stop asked during Verificar or Guardar ends the step at a record boundary: no box, the
    // rows not reached stay staged, and the report says how many were saved; rows dropped as
    // stored already were not saved.
    void aStopEndsTheStepAndKeepsTheRest_data()
    {
        // saving chooses between Guardar and Verificar, and dropOne adds a row found stored
        // already. From three rows, "Guardar" saves one and leaves 2 pending. With the drop, one
        // is saved and one dropped, which leaves 1 pending and still 1 saved.
        QTest::addColumn<bool>("saving");
        QTest::addColumn<bool>("dropOne");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("Verificar")
            << false << false << "Se detuvo a peticion del usuario: 0 guardados, 3 pendientes."
            << "BBVerificarPruebaClick";
        QTest::newRow("Guardar") << true << false
                                 << "Se detuvo a peticion del usuario: 1 guardados, 2 pendientes."
                                 << "BBGuardarPruebaClick";
        QTest::newRow("Guardar, one dropped as stored")
            << true << true << "Se detuvo a peticion del usuario: 1 guardados, 1 pendientes."
            << "BBGuardarPruebaClick";
    }
    void aStopEndsTheStepAndKeepsTheRest()
    {
        QFETCH(bool, saving);
        QFETCH(bool, dropOne);
        QFETCH(QString, report);
        QFETCH(QString, procedure);
        RecordingOperator op;
        for (const char* name : {"uno", "dos", "tres"})
            m_importer->addRow(QString::fromLatin1(name));
        m_controls.setPath(QStringLiteral("/d/a.xls"));
        const auto stopAfterOne = [&] {
            if (saving) {
                // One record saved before the stop, and perhaps one row found stored already.
                RecordGroups groups(m_session->FDCConexion);
                // Removes the first staged row, as a finished record would be. Both calls below
                // use it, so the table shrinks the same way and only the count of saved records
                // differs.
                const auto leaveFirst = [&] {
                    m_table->first();
                    m_table->deleteRow();
                };
                // endRecord() counts its record as saved and undoRecord() does not. With "uno"
                // ended and "dos" undone, the report says 1 saved and "tres" is the one pending.
                groups.endRecord(leaveFirst);
                if (dropOne)
                    groups.undoRecord(leaveFirst);
                groups.finish();
            }
            // The scripted step then runs on to its normal end, so the Stopped result comes from
            // the workflow noticing the request and not from an exception.
            StopRequest::request(SIGINT);
        };
        (saving ? m_importer->duringSave : m_importer->duringVerify) = stopAfterOne;

        const HandlerResult result =
            saving ? m_workflow->guardarClick() : m_workflow->verificarClick();
        QCOMPARE(result, HandlerResult::Stopped);
        QVERIFY(op.lines().isEmpty());
        QCOMPARE(m_workflow->stopReport(), report);
        QVERIFY(log().contains(QStringLiteral(" ==> ") + report + QStringLiteral(" ==> ") +
                               QStringLiteral("FUPrincipal ==>") + procedure));
        // The same figure as the pending count in the report: 3 after Verificar, 2 after Guardar,
        // 1 when a row was also dropped.
        QCOMPARE(m_table->rowCount(), saving ? (dropOne ? 1 : 2) : 3);
        QCOMPARE(m_controls.path(), QStringLiteral("/d/a.xls"));
        // A stopped Verificar does not open Guardar.
        QCOMPARE(m_controls.isButtonEnabled(TabButton::Guardar), saving);
        QCOMPARE(m_controls.isButtonEnabled(TabButton::Verificar), !saving);
    }

    // A stop that ends a wait for another program arrives as an error: it is reported as the
    // stop it is (no box, the stop report, the signal's status), not as a failed save.
    void aStopThatEndsAWaitIsAStop()
    {
        RecordingOperator op;
        m_importer->addRow(QStringLiteral("uno"));
        m_importer->duringSave = [] { StopRequest::request(SIGTERM); };
        // The same throw without a stop request gives Failed in guardarErrorKeepsTheRows(). The
        // request made by the hook just before it is what changes the outcome to Stopped.
        m_importer->saveStep = Step::Throw;
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Stopped);
        QVERIFY(op.lines().isEmpty());
        QCOMPARE(m_workflow->stopReport(),
                 QStringLiteral("Se detuvo a peticion del usuario: 0 guardados, 1 pendientes."));
        QCOMPARE(m_table->rowCount(), 1);
        QVERIFY(m_controls.isButtonEnabled(TabButton::Guardar));
    }

    void guardarErrorKeepsTheRows()
    {
        RecordingOperator op;
        m_importer->addRow(QStringLiteral("tres"));
        m_importer->saveStep = Step::Throw;
        // When set, this name replaces the handler's own in the log: the line ends in
        // BBGuardarPrsenClick and not in BBGuardarPruebaClick.
        m_importer->m_texts.saveErrorProcedure = QStringLiteral("BBGuardarPrsenClick");
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Failed);
        // The saved count is added after saveErrorText. It is 0 because the scripted save records
        // nothing through RecordGroups before it throws. The class is left out of the box but kept
        // in the log.
        QCOMPARE(op.lines(),
                 QStringList{"Advertencia: No guardados.falla Se guardaron 0 registros antes "
                             "del error; los demas siguen en la tabla."});
        QVERIFY(log().contains(QStringLiteral("Error al guardar: falla TrevasolError Se guardaron")));
        QVERIFY(log().contains(QStringLiteral("==> FUPrincipal ==>BBGuardarPrsenClick")));
        QCOMPARE(m_table->rowCount(), 1);
        QVERIFY(m_controls.isButtonEnabled(TabButton::Guardar));
    }

    // Each step that turns rows away rewrites the one workbook of its input, after its own
    // messages; a step that turns none away writes nothing; a new Buscar starts afresh.
    void rejectedRowsGoBackAfterEveryStep()
    {
        RecordingOperator op;
        m_controls.chosen = writeInput(QStringLiteral("libro"));
        const QString rejected = m_dir.filePath(QStringLiteral("libro_rechazados.xlsx"));
        const QString told = "Información: Los renglones rechazados se escribieron en: " + rejected;
        // Sheet row 3 holds " dos ". The rejected workbook takes its cells from the input file, so
        // the value comes back with its blanks although load() staged only "uno".
        m_importer->rejectAtLoad = {{ImportStep::Buscar, 3, "repetido"}};
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Succeeded);
        QCOMPARE(op.lines(), (QStringList{"Información: Cargados.", told}));
        QCOMPARE(RejectedRowsFile::rows(rejected), (QList<QStringList>{{"NOMBRE"}, {" dos "}}));

        op.clear();
        m_importer->rejectAtVerify = {{ImportStep::Verificar, 4, "ya existe"}};
        QCOMPARE(m_workflow->verificarClick(), HandlerResult::Succeeded);
        QCOMPARE(op.lines(), (QStringList{"Información: Validados.", told}));
        // The workbook now holds the rejections of both steps. RENGLON is the row in the rejected
        // workbook and RENGLON ORIGINAL the row in the input: " dos " moves from 3 to 2 and "tres"
        // from 4 to 3.
        QCOMPARE(RejectedRowsFile::reasons(rejected),
                 (QList<QStringList>{{"RENGLON", "RENGLON ORIGINAL", "PASO", "MOTIVO"},
                                     {"2", "3", "Buscar", "repetido"},
                                     {"3", "4", "Verificar", "ya existe"}}));

        op.clear();
        m_importer->rejectAtVerify.clear();
        // Deleted by hand so that a Verificar that rejects nothing but still wrote the workbook
        // would show up as a file that is back.
        QFile::remove(rejected);
        QCOMPARE(m_workflow->verificarClick(), HandlerResult::Succeeded);
        QCOMPARE(op.lines(), QStringList{"Información: Validados."});
        QVERIFY(!QFile::exists(rejected));

        // The same input again: its earlier rejections are not carried over.
        m_importer->rejectAtLoad.clear();
        m_importer->rejectAtVerify = {{ImportStep::Verificar, 2, "otra vez"}};
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Succeeded);
        QVERIFY(!QFile::exists(rejected));
        QCOMPARE(m_workflow->verificarClick(), HandlerResult::Succeeded);
        // Only "uno" from row 2 is listed. Had the earlier rejections of rows 3 and 4 been kept,
        // they would stand here as well.
        QCOMPARE(RejectedRowsFile::rows(rejected), (QList<QStringList>{{"NOMBRE"}, {"uno"}}));
        // Three writes in five clicks: the first Buscar, the first Verificar and the last
        // Verificar. The two clicks that rejected nothing add no path.
        QCOMPARE(m_controls.rejected, QStringList(3, rejected));
    }

    // A new Buscar of an input sets the rejected rows of its earlier load aside, renamed with
    // their date and time and logged, before anything else is written: a file the operator may
    // be editing is never deleted, and an earlier list of rows never passes for the new one.
    void aNewBuscarSetsTheEarlierRejectedRowsAside()
    {
        RecordingOperator op;
        m_controls.chosen = writeInput(QStringLiteral("viejo"));
        const QString rejected = m_dir.filePath(QStringLiteral("viejo_rechazados.xlsx"));
        m_importer->rejectAtLoad = {{ImportStep::Buscar, 3, "repetido"}};
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Succeeded);
        // The new name is built from the file's modification time, so it has to be worked out
        // before the second Buscar renames the file.
        const QString aside =
            m_dir.filePath(QStringLiteral("viejo_rechazados_") +
                           QFileInfo(rejected).lastModified().toString("yyyy-MM-dd_HHmm") +
                           QStringLiteral(".xlsx"));

        // With nothing rejected this time no new workbook is written, so the missing file below
        // shows that the old one was moved away.
        m_importer->rejectAtLoad.clear();
        // A second workflow knows nothing of what the first one wrote, so it can only find the
        // earlier workbook by its place beside the input.
        ImportWorkflow anotherRun(*m_importer, m_controls);
        QCOMPARE(anotherRun.buscarClick(), HandlerResult::Succeeded);
        QVERIFY(!QFile::exists(rejected));
        QCOMPARE(RejectedRowsFile::rows(aside), (QList<QStringList>{{"NOMBRE"}, {" dos "}}));
        QVERIFY(log().contains(QStringLiteral("El libro de renglones rechazados anterior ") +
                               rejected + QStringLiteral(" se renombro a ") + aside +
                               QStringLiteral(" ==> FUPrincipal ==>BBBuscarPruebaClick")));
    }

    // A Buscar that loads nothing leaves the staged rows, and so the rejections of their input.
    void aFailedBuscarKeepsTheRejectedRowsOfTheStagedInput()
    {
        RecordingOperator op;
        m_controls.chosen = writeInput(QStringLiteral("libro"));
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Succeeded);
        m_controls.chosen = writeInput(QStringLiteral("otro"));
        m_importer->loadStep = Step::Throw;
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Failed);
        // Row 2 is "uno" in both inputs, so only the name of the workbook tells which input the
        // rejection was filed under.
        m_importer->rejectAtVerify = {{ImportStep::Verificar, 2, "ya existe"}};
        QCOMPARE(m_workflow->verificarClick(), HandlerResult::Succeeded);
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("libro_rechazados.xlsx"))));
        QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("otro_rechazados.xlsx"))));
    }

    // The operator hears the rejected rows could not be written; the step's own outcome stands.
    void aRejectedWorkbookThatCannotBeWrittenDoesNotHideTheStep()
    {
        RecordingOperator op;
        m_controls.chosen = writeInput(QStringLiteral("libro"));
        // The folder no/hay does not exist, so writing there fails. A path set this way is used in
        // place of the one beside the input.
        m_workflow->setRejectedRowsPath(m_dir.filePath(QStringLiteral("no/hay/carpeta.xlsx")));
        m_importer->rejectAtLoad = {{ImportStep::Buscar, 3, "repetido"}};
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Succeeded);
        QCOMPARE(op.lines().size(), 2);
        QCOMPARE(op.lines().at(0), QStringLiteral("Información: Cargados."));
        // The box names no class; the log line keeps it.
        QVERIFY(op.lines().at(1).startsWith(
            "Advertencia: No se pudieron escribir los renglones rechazados: "));
        QVERIFY(!op.lines().at(1).contains(QLatin1String("WorkbookError")));
        QVERIFY(log().contains(
            QStringLiteral("No se pudieron escribir los renglones rechazados: WorkbookError ")));
        QVERIFY(log().contains(QStringLiteral("==> FUPrincipal ==>BBBuscarPruebaClick")));
        QVERIFY(m_controls.isButtonEnabled(TabButton::Verificar));
        // The controls hear only of workbooks that were really written. The failure is remembered
        // in rejectedRowsUnwritten() instead.
        QVERIFY(m_controls.rejected.isEmpty());
        QVERIFY(m_workflow->rejectedRowsUnwritten());
    }

    // A row the store refused and a later Guardar saved is no longer handed back.
    void aRowSavedOnRetryLeavesTheRejectedWorkbook()
    {
        RecordingOperator op;
        m_controls.chosen = writeInput(QStringLiteral("libro"));
        QCOMPARE(m_workflow->buscarClick(), HandlerResult::Succeeded);
        m_importer->refused = 1;
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::SucceededWithRefusals);
        const QString rejected = m_dir.filePath(QStringLiteral("libro_rechazados.xlsx"));
        // Index 0 holds the headings, so index 1 is the first rejection. Both row numbers are 2
        // because the refused row is the first under the header in the input and in the rejected
        // workbook.
        QCOMPARE(RejectedRowsFile::reasons(rejected).value(1),
                 (QStringList{"2", "2", "Guardar", "rehusado"}));
        QCOMPARE(m_table->reasonAt(0), QStringLiteral("rehusado"));

        m_importer->refused = 0;
        // The row was still staged after the refusal, so a second click is enough to save it. With
        // no rejection left, the old workbook is renamed and no new one takes its place.
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Succeeded);
        QVERIFY(!QFile::exists(rejected));
        QVERIFY(log().contains(QStringLiteral("El libro de renglones rechazados anterior ") +
                               rejected + QStringLiteral(" se renombro a ")));
    }

    void aTemplateThatCannotBeWrittenIsReportedAndTheButtonComesBack()
    {
        RecordingOperator op;
        m_importer->templateStep = Step::Throw;
        QCOMPARE(m_workflow->plantillaClick(), HandlerResult::Failed);
        // The box gives the reason without the class, and the log line checked next has both.
        QCOMPARE(op.lines(), QStringList{"Advertencia: No se pudo crear la plantilla: "
                                         "carpeta de solo lectura"});
        QVERIFY(log().contains(QStringLiteral(
            "No se pudo crear la plantilla: InputOutputError carpeta de solo lectura")));
        QVERIFY(m_controls.isButtonEnabled(TabButton::Plantilla));
        QVERIFY(m_controls.opened.isEmpty());
        // The second click uses the same workflow, which shows that the failure left nothing
        // behind that blocks the button. Only now does the template's path reach the controls.
        m_importer->templateStep = Step::Succeed;
        QCOMPARE(m_workflow->plantillaClick(), HandlerResult::Succeeded);
        QCOMPARE(m_controls.opened, QStringLiteral("/tmp/Plantilla_Prueba.xls"));
    }
};

// Starts a plain QCoreApplication, which is enough because the controls here are held in memory.
// The .moc include below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(ImportWorkflowTest)
#include "ImportWorkflowTest.moc"
