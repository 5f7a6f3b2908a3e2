#include "Bitacora.h"
#include "CliCommands.h"
#include "ImportSession.h"
#include "ImportWorkflow.h"
#include "Importer.h"
#include "StagingCsv.h"
#include "StopRequest.h"
#include "StopSignals.h"
#include "TrevasolError.h"

#include <QFileInfo>
#include <QSet>
#include <QTextStream>
#include <cstdio>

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

private:
    QString m_workbook;
    bool m_optionChecked;
    QString m_path;
    QSet<TabButton> m_disabled;
};

int usageError(const QString& text)
{
    std::fprintf(stderr, "trevasol-cli: %s\n", qPrintable(text));
    return CliExit::usage;
}

Importer* findImporter(ImportSession& session, const QString& kind)
{
    return session.importer(kind);
}

} // namespace

int runPlantilla(const QStringList& args)
{
    if (args.size() != 1)
        return usageError(QStringLiteral("plantilla necesita un TIPO"));
    ImportSession session;
    Importer* importer = findImporter(session, args.first());
    if (!importer)
        return usageError(QStringLiteral("tipo desconocido: ") + args.first());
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
    QStringList positional;
    bool verify = false, save = false, checkSat = true, simulate = false;
    QString csvPath;
    QString rejectedPath;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--verificar"))
            verify = true;
        else if (arg == QLatin1String("--guardar"))
            save = true;
        else if (arg == QLatin1String("--sin-clave-sat"))
            checkSat = false;
        else if (arg == QLatin1String("--simular"))
            simulate = true;
        else if (arg == QLatin1String("--csv") && i + 1 < args.size())
            csvPath = args.at(++i);
        else if (arg == QLatin1String("--rechazados") && i + 1 < args.size())
            rejectedPath = args.at(++i);
        else if (arg.startsWith(QLatin1String("--")))
            return usageError(QStringLiteral("opcion desconocida: ") + arg);
        else
            positional.append(arg);
    }
    if (positional.size() != 2)
        return usageError(QStringLiteral("importar necesita TIPO y ARCHIVO"));
    // The rejected rows take two sheets, which only .xlsx holds.
    if (!rejectedPath.isEmpty() &&
        !rejectedPath.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return usageError(QStringLiteral("--rechazados necesita un archivo .xlsx"));

    ImportSession session;
    Importer* importer = findImporter(session, positional.at(0));
    if (!importer)
        return usageError(QStringLiteral("tipo desconocido: ") + positional.at(0));
    if (verify && !importer->hasVerify())
        return usageError(QStringLiteral("este tipo no tiene Verificar"));
    if (const int status = startSession(session))
        return status;
    // A dry run: Verificar and Guardar as usual in one transaction, rolled back at the end.
    if (simulate) {
        try {
            session.FDCConexion.beginSimulation();
        } catch (const TrevasolError& e) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.className()), qPrintable(e.message()));
            session.FormClose();
            return CliExit::failed;
        }
        ActivityLog::setTextPrefix(QStringLiteral("[SIMULACION] "));
    }

    CliControls controls(*importer, QFileInfo(positional.at(1)).absoluteFilePath(), checkSat);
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
            std::fprintf(stderr, "%s: %s\n", qPrintable(e.className()), qPrintable(e.message()));
            return false;
        }
    };
    auto finish = [&](int status) {
        if (simulate)
            session.FDCConexion.endSimulation();
        session.FormClose();
        ActivityLog::setTextPrefix(QString());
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
    // As in the window, Guardar opens only after a Verificar (the costs tab has it from the
    // start).
    if (!controls.isButtonEnabled(TabButton::Guardar))
        return finish(usageError(QStringLiteral("--guardar necesita --verificar")));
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
