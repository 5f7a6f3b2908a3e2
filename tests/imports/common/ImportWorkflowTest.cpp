#include "ImportWorkflow.h"

#include "AppFolder.h"
#include "Bitacora.h"
#include "ImportSession.h"
#include "RecordingOperator.h"
#include "StagingTable.h"
#include "StopRequest.h"
#include "TrevasolError.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

namespace {

// A record kind whose routines do what the test tells them.
class ScriptedImporter : public Importer
{
public:
    enum class Step
    {
        Succeed,
        Fail,
        Throw
    };

    ScriptedImporter(ImportSession& session, StagingTable& table)
        : Importer(session, TabNames{QStringLiteral("prueba"), QStringLiteral("Prueba"),
                                     QStringLiteral("tsPrueba"), QStringLiteral("DBGPrueba"),
                                     QStringLiteral("ERutaPrueba")}),
          m_table(table)
    {
        m_texts.suffix = QStringLiteral("Prueba");
        m_texts.loadSuccess = QStringLiteral("Cargados.");
        m_texts.loadFailure = QStringLiteral("No cargados.");
        m_texts.loadErrorText = QStringLiteral("Error al cargar: %class %message");
        m_texts.verifySuccess = QStringLiteral("Validados.");
        m_texts.verifyErrorLog = QStringLiteral("Error al validar: %message %class");
        m_texts.verifyErrorText = QStringLiteral("No validados.");
        m_texts.saveSuccess = QStringLiteral("Guardados.");
        m_texts.saveErrorLog = QStringLiteral("Error al guardar: %message %class");
        m_texts.saveErrorText = QStringLiteral("No guardados.%message %class");
        m_texts.saveRefusedText = QStringLiteral("No se guardaron %count pruebas.");
        m_texts.optionName = QStringLiteral("chkPrueba");
        m_table.addField(QStringLiteral("Nombre"), FieldType::Text, 10);
        m_table.setIndexFieldName(QStringLiteral("Nombre"));
    }

    const TabTexts& texts() const override { return m_texts; }
    StagingTable& staging() override { return m_table; }
    void buildStaging() override {}

    QString writeTemplate() override
    {
        if (templateStep == Step::Throw)
            throw InputOutputError(QStringLiteral("carpeta de solo lectura"));
        return QStringLiteral("/tmp/Plantilla_Prueba.xls");
    }
    bool validateColumns(const QString&) override { return run(checkStep); }
    bool load(const QString&) override
    {
        if (loadStep == Step::Succeed)
            addRow(QStringLiteral("uno"));
        return run(loadStep);
    }
    void setOption(bool on) override { optionSeen = on; }
    void verify() override
    {
        if (duringVerify)
            duringVerify();
        run(verifyStep);
    }
    SaveOutcome save() override
    {
        if (duringSave)
            duringSave();
        run(saveStep);
        return SaveOutcome{refused, 0};
    }

    void addRow(const QString& name)
    {
        m_table.append();
        m_table.setText(0, name);
        m_table.post();
    }

    Step templateStep = Step::Succeed, checkStep = Step::Succeed, loadStep = Step::Succeed,
         verifyStep = Step::Succeed, saveStep = Step::Succeed;
    int refused = 0;
    bool optionSeen = false;
    std::function<void()> duringSave, duringVerify;
    TabTexts m_texts;

private:
    bool run(Step step)
    {
        if (step == Step::Throw)
            throw TrevasolError(QStringLiteral("falla"));
        return step == Step::Succeed;
    }
    StagingTable& m_table;
};

class MemoryControls : public TabControls
{
public:
    void setButtonEnabled(TabButton b, bool on) override { enabled[int(b)] = on; }
    bool isButtonEnabled(TabButton b) const override { return enabled[int(b)]; }
    void setPath(const QString& p) override { path_ = p; }
    QString path() const override { return path_; }
    QString chooseWorkbook() override { return chosen; }
    void setOptionEnabled(bool on) override { optionEnabled = on; }
    bool isOptionChecked() const override { return optionChecked; }
    void templateWritten(const QString& p) override { opened = p; }

    bool enabled[4] = {true, true, false, false};
    QString path_, chosen = QStringLiteral("/datos/prueba.xlsx"), opened;
    bool optionEnabled = true, optionChecked = true;
};

} // namespace

using Step = ScriptedImporter::Step;
Q_DECLARE_METATYPE(Step)

class ImportWorkflowTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<ImportSession> m_session;
    std::unique_ptr<StagingTable> m_table;
    std::unique_ptr<ScriptedImporter> m_importer;
    MemoryControls m_controls;
    std::unique_ptr<ImportWorkflow> m_workflow;

    QString log() const
    {
        QFile f(ActivityLog::filePath(QDate::currentDate()));
        return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
    }

private Q_SLOTS:
    void init()
    {
        AppFolder::setPath(m_dir.path());
        QFile::remove(ActivityLog::filePath(QDate::currentDate()));
        m_session = std::make_unique<ImportSession>();
        m_table = std::make_unique<StagingTable>(QStringLiteral("FDMPrueba"));
        m_importer = std::make_unique<ScriptedImporter>(*m_session, *m_table);
        m_controls = MemoryControls();
        m_workflow = std::make_unique<ImportWorkflow>(*m_importer, m_controls);
        StopRequest::clear();
    }
    void cleanup() { StopRequest::clear(); }

    void handlerNamesFollowTheButtons()
    {
        QCOMPARE(m_workflow->handlerName(QStringLiteral("Guardar")),
                 QStringLiteral("BBGuardarPruebaClick"));
    }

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
        QTest::newRow("cancelled") << QString() << Step::Succeed << Step::Succeed << QStringList()
                                   << false << false << 0 << false;
        QTest::newRow("wrong width") << "/d/a.xls" << Step::Fail << Step::Succeed
                                     << QStringList{columns} << false << true << 0 << false;
        QTest::newRow("loaded") << "/d/a.xls" << Step::Succeed << Step::Succeed
                                << QStringList{"Información: Cargados."} << true << false << 1
                                << false;
        QTest::newRow("not loaded")
            << "/d/a.xls" << Step::Succeed << Step::Fail << QStringList{"Advertencia: No cargados."}
            << false << true << 0 << false;
        QTest::newRow("error") << "/d/a.xls" << Step::Throw << Step::Succeed
                               << QStringList{"Advertencia: Error al cargar: TrevasolError falla"}
                               << false << true << 0 << true;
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
        QVERIFY(m_controls.isButtonEnabled(TabButton::Buscar));
        QCOMPARE(m_controls.path(), chosen);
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
        HandlerResult reentered = HandlerResult::Succeeded;
        m_importer->duringSave = [&] { reentered = m_workflow->buscarClick(); };
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Succeeded);
        QCOMPARE(reentered, HandlerResult::Cancelled);
        QCOMPARE(op.lines(), QStringList{"Información: Guardados."});
    }

    // A stop asked during Verificar or Guardar ends the step at a record boundary: no box, the
    // rows not reached stay staged, and the report says how many were saved.
    void aStopEndsTheStepAndKeepsTheRest_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QString>("procedure");
        QTest::newRow("Verificar")
            << false << "Se detuvo a peticion del usuario: 0 guardados, 3 pendientes."
            << "BBVerificarPruebaClick";
        QTest::newRow("Guardar") << true
                                 << "Se detuvo a peticion del usuario: 1 guardados, 2 pendientes."
                                 << "BBGuardarPruebaClick";
    }
    void aStopEndsTheStepAndKeepsTheRest()
    {
        QFETCH(bool, saving);
        QFETCH(QString, report);
        QFETCH(QString, procedure);
        RecordingOperator op;
        for (const char* name : {"uno", "dos", "tres"})
            m_importer->addRow(QString::fromLatin1(name));
        m_controls.setPath(QStringLiteral("/d/a.xls"));
        const auto stopAfterOne = [&] {
            if (saving) {
                m_table->first();
                m_table->deleteRow(); // one record saved before the stop
            }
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
        QCOMPARE(m_table->rowCount(), saving ? 2 : 3);
        QCOMPARE(m_controls.path(), QStringLiteral("/d/a.xls"));
        // A stopped Verificar does not open Guardar.
        QCOMPARE(m_controls.isButtonEnabled(TabButton::Guardar), saving);
        QCOMPARE(m_controls.isButtonEnabled(TabButton::Verificar), !saving);
    }

    void guardarErrorKeepsTheRows()
    {
        RecordingOperator op;
        m_importer->addRow(QStringLiteral("tres"));
        m_importer->saveStep = Step::Throw;
        m_importer->m_texts.saveErrorProcedure = QStringLiteral("BBGuardarPrsenClick");
        QCOMPARE(m_workflow->guardarClick(), HandlerResult::Failed);
        QCOMPARE(op.lines(),
                 QStringList{
                     "Advertencia: No guardados.falla TrevasolError Se guardaron 0 registros antes "
                     "del error; los demas siguen en la tabla."});
        QVERIFY(log().contains(QStringLiteral("==> FUPrincipal ==>BBGuardarPrsenClick")));
        QCOMPARE(m_table->rowCount(), 1);
        QVERIFY(m_controls.isButtonEnabled(TabButton::Guardar));
    }

    void aTemplateThatCannotBeWrittenIsReportedAndTheButtonComesBack()
    {
        RecordingOperator op;
        m_importer->templateStep = Step::Throw;
        QCOMPARE(m_workflow->plantillaClick(), HandlerResult::Failed);
        QCOMPARE(op.lines(), QStringList{"Advertencia: No se pudo crear la plantilla: "
                                         "InputOutputError carpeta de solo lectura"});
        QVERIFY(m_controls.isButtonEnabled(TabButton::Plantilla));
        QVERIFY(m_controls.opened.isEmpty());
        m_importer->templateStep = Step::Succeed;
        QCOMPARE(m_workflow->plantillaClick(), HandlerResult::Succeeded);
        QCOMPARE(m_controls.opened, QStringLiteral("/tmp/Plantilla_Prueba.xls"));
    }
};

QTEST_GUILESS_MAIN(ImportWorkflowTest)
#include "ImportWorkflowTest.moc"
