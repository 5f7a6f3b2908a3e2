#include "FileDialog.h"

#include "SignalCloser.h"

#include <QFileDialog>
#include <optional>

namespace {
std::optional<QString> s_nextFileName;
} // namespace

QString FileDialog::getOpenWorkbook(QWidget* parent)
{
    if (s_nextFileName) {
        const QString name = *s_nextFileName;
        s_nextFileName.reset();
        return name;
    }
    if (SignalCloser::isClosing())
        return {};
    QFileDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("opdgExcel"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog speaks the translations loaded at start-up; a desktop's native one would
    // follow the machine's locale.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setNameFilters({QStringLiteral("Excel 2007 (*.xls)"),
                           QStringLiteral("Excel 2013 (*.xlsx)"),
                           QStringLiteral("LibreOffice (*.ods)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void FileDialog::setNextFileName(const QString& fileName)
{
    s_nextFileName = fileName;
}
