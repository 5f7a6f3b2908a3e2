#pragma once

#include "ImportSession.h"
#include "MainWindow.h"
#include "RecordingOperator.h"
#include "TestStore.h"

#include <QString>

class QAbstractItemModel;
class QLineEdit;
class QPushButton;

// The main window on a fresh test store, for tests that drive one import tab as an operator
// would: every box recorded, and the workbooks the tabs open for the operator caught in opened
// in place of a viewer. A tab's buttons and path box are named by its suffix ("BBBuscar" +
// suffix, "ERuta" + suffix).
class TabWindow
{
public:
    TabWindow();
    // The opener no longer points at this window; it refuses, so no test opens a viewer.
    ~TabWindow();

    // Starts the window as the program does and shows it; false when the start failed.
    bool start();
    // Brings the page forward and returns its caption; the controls named below are its own.
    QString open(const char* page, const char* suffix);

    QPushButton* button(const char* action) const;
    void click(const char* action) const;
    QLineEdit* path() const;
    QAbstractItemModel* grid(const char* name) const;
    // The line under the grid that says what the last step came to.
    QString summary() const;
    // Clicks the summary's "Abrir rechazados"; false when it is not shown.
    bool openRejected() const;

    TestStore store;
    RecordingOperator op;
    ImportSession session;
    MainWindow window;
    QString opened; // the last template or rejected-rows workbook offered to the operator

private:
    QString m_suffix;
};
