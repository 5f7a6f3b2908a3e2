#pragma once

#include <QString>

class QWidget;

// The shared open dialog (opdgExcel). Tests queue the file the operator would pick.
class FileDialog
{
public:
    // The chosen workbook, or an empty text when the operator cancels.
    static QString getOpenWorkbook(QWidget* parent);

    // The next call returns this name without showing a dialog (an empty name: cancel).
    static void setNextFileName(const QString& fileName);
};
