#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QFileDialog;
class QWidget;

// The shared open dialog (opdgExcel). Each tab finds it where it last left it: the folder and
// the filter of its last pick are kept in a settings file of the program's own beside
// zentaflo.ini (never in zentaflo.ini, which belongs to the point-of-sale system). Tests queue
// the file the operator would pick, or run the real dialog through a runner of their own.
class FileDialog
{
public:
    // The filters, the first one selected when the tab has none remembered.
    static QStringList workbookFilters();
    // "trevasol-ventana.ini" in zentaflo.ini's folder.
    static QString settingsFile();

    // The chosen workbook, or an empty text when the operator cancels. tab: the key its
    // folder and filter are kept under (the tab's kind).
    static QString getOpenWorkbook(QWidget* parent, const QString& tab);

    // The next call returns this name without showing a dialog (an empty name: cancel).
    static void setNextFileName(const QString& fileName);
    // Runs the prepared dialog in place of exec() (tests look at it and pick a file); an empty
    // function shows it again.
    static void setDialogRunner(std::function<int(QFileDialog&)> runner);
};
