// Times the window's start-up on the demo database: construction, connection, start-up lists,
// staging tables, first paint. Run offscreen: QT_QPA_PLATFORM=offscreen bench_startup
#include "AppFolder.h"
#include "DemoStore.h"
#include "ImportSession.h"
#include "MainWindow.h"
#include "Messages.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

// Builds a new session and window seven times over one demo store and reports the fastest, median
// and slowest round. The folder and the demo store are prepared before the loop, so their cost
// stays out of the figures.
int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    AppFolder::setPath(dir.path());
    DemoStore::ensureDemo(dir.path());
    StderrOperator quiet;
    setOperator(&quiet);

    std::vector<double> runs;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer timer;
        timer.start();
        ImportSession session;
        MainWindow window(session);
        if (!window.FormCreate())
            return 1;
        window.show();
        // Handles the events that show has queued, so that work falls inside the timed span.
        QCoreApplication::processEvents();
        runs.push_back(double(timer.nsecsElapsed()) / 1e6);
        window.close();
    }
    std::sort(runs.begin(), runs.end());
    // With seven sorted runs the median is the element at index 3.
    std::printf("start-up to a window ready for work (demo database, %zu runs): "
                "min %.1f ms, median %.1f ms, max %.1f ms\n",
                runs.size(), runs.front(), runs[runs.size() / 2], runs.back());
    return 0;
}
