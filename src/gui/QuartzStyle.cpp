#include "QuartzStyle.h"

#include <QApplication>
#include <QFile>

// The style sheet is a resource of a static library: nothing else references it, so it must be
// registered by hand or the linker drops it.
static void registerGuiResources()
{
    Q_INIT_RESOURCE(gui);
}

bool applyQuartzStyle(QApplication& app)
{
    registerGuiResources();
    QFile sheet(QStringLiteral(":/gui/quartz.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return false;
    app.setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
