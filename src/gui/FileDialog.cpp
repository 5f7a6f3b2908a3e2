/*
 * Gets a workbook name from a queued answer, from a prepared Qt dialog, or not at all while the
 * program is closing. The folder and filter are kept per tab under "<tab>/carpeta" and
 * "<tab>/filtro", and are written only after an accepted pick, so cancelling leaves the last good
 * ones in place.
 */
#include "FileDialog.h"

#include "AppFolder.h"
#include "SignalCloser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QSettings>
#include <QSplitter>
#include <QTreeView>
#include <optional>

namespace {

// Optional, because a queued empty name means "cancel" and must differ from nothing being queued.
std::optional<QString> s_nextFileName;

// Handed out by reference so that setDialogRunner() can replace it; empty until then, which
// selects exec().
std::function<int(QFileDialog&)>& dialogRunner()
{
    static std::function<int(QFileDialog&)> runner;
    return runner;
}

const QString folderKey = QStringLiteral("/carpeta");
const QString filterKey = QStringLiteral("/filtro");

} // namespace

QStringList FileDialog::workbookFilters()
{
    // A folder of .xlsx or .ods files must not look empty at first sight.
    return {QStringLiteral("Libros de calculo (*.xlsx *.xls *.ods)"),
            QStringLiteral("Excel 2007 (*.xls)"), QStringLiteral("Excel 2013 (*.xlsx)"),
            QStringLiteral("LibreOffice (*.ods)")};
}

QString FileDialog::settingsFile()
{
    return AppFolder::configFile(QStringLiteral("trevasol-ventana.ini"));
}

QString FileDialog::getOpenWorkbook(QWidget* parent, const QString& tab)
{
    if (s_nextFileName) {
        const QString name = *s_nextFileName;
        // One queued name serves one call.
        s_nextFileName.reset();
        return name;
    }
    if (SignalCloser::isClosing())
        return {};
    QSettings settings(settingsFile(), QSettings::IniFormat);
    const QStringList filters = workbookFilters();
    QString folder = settings.value(tab + folderKey).toString();
    // A remembered folder that has since gone falls back to the templates' folder. Only the folder
    // part of the result is used, so no file "x" has to exist.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QFileInfo(AppFolder::templateFile(QStringLiteral("x"))).absolutePath();
    const QString filter = settings.value(tab + filterKey).toString();

    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("opdgExcel"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog speaks the translations loaded at start-up; a desktop's native one would
    // follow the machine's locale.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters(filters);
    // A remembered filter that is no longer in the list gives way to the first one.
    dialog.selectNameFilter(filters.contains(filter) ? filter : filters.constFirst());
    dialog.setDirectory(folder);
    // Wide enough that long workbook names are not cut, in a list that gives the name its room.
    dialog.resize(900, 560);
    dialog.setViewMode(QFileDialog::Detail);
    // The list and the splitter are found by the object names they have inside Qt's dialog; if one
    // is not found, its sizing is skipped.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        const QList<int> widths{380, 100, 120, 170};
        for (int column = 0; column < widths.size(); ++column)
            list->header()->resizeSection(column, widths.at(column));
    }
    if (auto* splitter = dialog.findChild<QSplitter*>(QStringLiteral("splitter")))
        splitter->setSizes({160, 740});
    const int result = dialogRunner() ? dialogRunner()(dialog) : dialog.exec();
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const QString chosen = dialog.selectedFiles().constFirst();
    settings.setValue(tab + folderKey, QFileInfo(chosen).absolutePath());
    settings.setValue(tab + filterKey, dialog.selectedNameFilter());
    return chosen;
}

void FileDialog::setNextFileName(const QString& fileName)
{
    s_nextFileName = fileName;
}

void FileDialog::setDialogRunner(std::function<int(QFileDialog&)> runner)
{
    dialogRunner() = std::move(runner);
}
