#include "AppFolder.h"
#include "Bitacora.h"
#include "CliCommands.h"
#include "ImportSession.h"
#include "ImportWorkflow.h"
#include "Importer.h"
#include "NativePath.h"
#include "RegionalFormat.h"
#include "Sheet.h"
#include "SimulationRun.h"
#include "StagingCsv.h"
#include "StopRequest.h"
#include "StopSignals.h"
#include "TrevasolError.h"
#include "VisibleText.h"

#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <system_error>
#include <utility>

namespace {

// The tab's controls without a window: button states in memory, the workbook given on the
// command line in place of the open dialog.
class CliControls : public TabControls
{
public:
    // As the window starts: Verificar and Guardar closed where the tab has a Verificar.
    CliControls(const Importer& importer, QString workbook, bool optionChecked)
        : m_workbook(std::move(workbook)), m_optionChecked(optionChecked)
    {
        if (importer.hasVerify())
            m_disabled = {TabButton::Verificar, TabButton::Guardar};
    }

    void setButtonEnabled(TabButton button, bool enabled) override
    {
        if (enabled)
            m_disabled.remove(button);
        else
            m_disabled.insert(button);
    }
    bool isButtonEnabled(TabButton button) const override { return !m_disabled.contains(button); }
    void setPath(const QString& path) override { m_path = path; }
    QString path() const override { return m_path; }
    QString chooseWorkbook() override { return m_workbook; }
    bool isOptionChecked() const override { return m_optionChecked; }
    void templateWritten(const QString& path) override { QTextStream(stdout) << path << '\n'; }
    void showSummary(const StepSummary& summary) override { m_summary = summary; }
    // What the steps came to, as the run's last line on standard error.
    void printSummary() const
    {
        std::fprintf(stderr, "%s\n",
                     (QStringLiteral("Resumen: ") + m_summary.countsText() + QLatin1Char('.'))
                         .toLocal8Bit()
                         .constData());
    }

private:
    StepSummary m_summary;
    QString m_workbook;
    bool m_optionChecked;
    QString m_path;
    QSet<TabButton> m_disabled;
};

// Whether two paths name one file: the same path, or, when both exist, the same file under
// another name (a link, "./", another case on a folder that ignores it).
bool sameFile(const QString& a, const QString& b)
{
    if (QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath())
        return true;
    std::error_code error;
    return std::filesystem::equivalent(NativePath::encode(a).toStdString(),
                                       NativePath::encode(b).toStdString(), error);
}

// A file the run writes must not be one it reads: the input would be lost under its own
// rejected rows. The usage error, or an empty text.
QString outputReadByTheRun(const QString& option, const QString& output, const QString& input)
{
    if (output.isEmpty())
        return QString();
    const QStringList read{input, AppFolder::configFile(QStringLiteral("zentaflo.ini"))};
    for (const QString& file : read) {
        if (sameFile(output, file))
            return option + QStringLiteral(" no puede ser un archivo que se lee: ") +
                   VisibleText::escaped(file);
    }
    return QString();
}

} // namespace

int runPlantilla(const QStringList& args)
{
    const CommandArguments parsed = parseCommandArguments(args);
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (parsed.words.size() != 1)
        return usageError(QStringLiteral("plantilla necesita un TIPO"));
    ImportSession session;
    QString error;
    Importer* importer = findKind(session, parsed.words.first(), error);
    if (!importer)
        return usageError(error);
    session.FDCConexion.setSaveCache(false);
    if (const int status = startSession(session))
        return status;
    CliControls controls(*importer, QString(), true);
    ImportWorkflow workflow(*importer, controls);
    const HandlerResult result = workflow.plantillaClick();
    session.FormClose();
    return result == HandlerResult::Succeeded ? CliExit::ok : CliExit::failed;
}

int runImportar(const QStringList& args)
{
    const QString verifyFlag = QStringLiteral("--verificar");
    const QString saveFlag = QStringLiteral("--guardar");
    const QString noSatFlag = QStringLiteral("--sin-clave-sat");
    const QString simulateFlag = QStringLiteral("--simular");
    const QString csvOption = QStringLiteral("--csv");
    const QString rejectedOption = QStringLiteral("--rechazados");
    const CommandArguments parsed = parseCommandArguments(
        args, {verifyFlag, saveFlag, noSatFlag, simulateFlag}, {csvOption, rejectedOption});
    // Every usage error is found here, before the store is touched: no log line, no workbook.
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (parsed.words.size() != 2)
        return usageError(QStringLiteral("importar necesita TIPO y ARCHIVO"));
    const bool verify = parsed.flags.contains(verifyFlag);
    const bool save = parsed.flags.contains(saveFlag);
    const bool checkSat = !parsed.flags.contains(noSatFlag);
    const bool simulate = parsed.flags.contains(simulateFlag);
    const QString csvPath = parsed.values.value(csvOption);
    const QString rejectedPath = parsed.values.value(rejectedOption);
    const QString input = QFileInfo(parsed.words.at(1)).absoluteFilePath();

    ImportSession session;
    QString error;
    Importer* importer = findKind(session, parsed.words.at(0), error);
    if (!importer)
        return usageError(error);
    // The rejected rows take two sheets, which only .xlsx holds.
    if (parsed.values.contains(rejectedOption) &&
        !rejectedPath.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return usageError(QStringLiteral("--rechazados necesita un archivo .xlsx"));
    if (verify && !importer->hasVerify())
        return usageError(QStringLiteral("este tipo no tiene Verificar"));
    // As in the window, Guardar opens only after a Verificar (the costs tab has none).
    if (save && !verify && importer->hasVerify())
        return usageError(QStringLiteral("--guardar necesita --verificar"));
    if (!checkSat && importer->kind() != QLatin1String("productos"))
        return usageError(QStringLiteral("--sin-clave-sat solo vale para productos"));
    if (parsed.values.contains(csvOption) && csvPath.isEmpty())
        return usageError(QStringLiteral("--csv necesita un archivo"));
    const std::pair<QString, QString> outputs[] = {{csvOption, csvPath},
                                                   {rejectedOption, rejectedPath}};
    for (const auto& [option, output] : outputs) {
        const QString refused = outputReadByTheRun(option, output, input);
        if (!refused.isEmpty())
            return usageError(refused);
    }
    if (!csvPath.isEmpty() && !rejectedPath.isEmpty() && sameFile(csvPath, rejectedPath))
        return usageError(QStringLiteral("--csv y --rechazados no pueden ser el mismo archivo"));

    // The workbook is read while the session attaches to the store and reads its lists; the
    // header check and the load then find the sheet in the reader's cache. A file that does not
    // read is left to the header check, which reports it as always.
    RegionalFormat::current(); // settled before the reader's thread asks for it
    session.FDCConexion.setSaveCache(verify || save);
    std::future<void> prefetch = std::async(std::launch::async, [path = input] {
        try {
            WorkbookReader::readFirstSheet(path);
        } catch (const std::exception&) {
        }
    });
    const int status = startSession(session);
    prefetch.wait();
    if (status)
        return status;
    // A dry run: Verificar and Guardar as usual in one transaction, rolled back at the end; the
    // log and the messages say so.
    std::optional<SimulationRun> simulation;
    if (simulate) {
        try {
            simulation.emplace(session.FDCConexion);
        } catch (const TrevasolError& e) {
            printError(e);
            session.FormClose();
            return CliExit::failed;
        }
    }

    CliControls controls(*importer, input, checkSat);
    ImportWorkflow workflow(*importer, controls);
    if (!rejectedPath.isEmpty())
        workflow.setRejectedRowsPath(QFileInfo(rejectedPath).absoluteFilePath());
    auto exportCsv = [&]() -> bool {
        if (csvPath.isEmpty())
            return true;
        try {
            writeStagingCsv(importer->staging(), csvPath);
            return true;
        } catch (const TrevasolError& e) {
            printError(e);
            return false;
        }
    };
    auto finish = [&](int status) {
        // Rows turned away that reached only the log: a script must not take the run as done.
        if (workflow.rejectedRowsUnwritten() &&
            (status == CliExit::ok || status == CliExit::refused))
            status = CliExit::rejectedNotWritten;
        simulation.reset();
        session.FormClose();
        controls.printSummary();
        return status;
    };
    // Whole records done are committed; say how many and end with the signal's status.
    auto stopped = [&] {
        std::fprintf(stderr, "%s\n", workflow.stopReport().toLocal8Bit().constData());
        return finish(CliExit::signalBase + StopRequest::signal());
    };

    if (workflow.buscarClick() != HandlerResult::Succeeded) {
        exportCsv();
        return finish(CliExit::failed);
    }
    if (verify) {
        StopSignals::StoppableStep stoppable;
        const HandlerResult verified = workflow.verificarClick();
        if (verified == HandlerResult::Stopped)
            return stopped();
        if (verified != HandlerResult::Succeeded) {
            exportCsv();
            return finish(CliExit::failed);
        }
    }
    if (!exportCsv())
        return finish(CliExit::failed);
    if (!save)
        return finish(CliExit::ok);
    StopSignals::StoppableStep stoppable;
    switch (workflow.guardarClick()) {
    case HandlerResult::Stopped:
        return stopped();
    case HandlerResult::Succeeded:
        return finish(CliExit::ok);
    case HandlerResult::SucceededWithRefusals:
        return finish(CliExit::refused);
    default:
        return finish(CliExit::failed);
    }
}
