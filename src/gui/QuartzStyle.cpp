#include "QuartzStyle.h"

#include <QApplication>
#include <QFile>

bool applyQuartzStyle(QApplication& app)
{
    QFile sheet(QStringLiteral(":/gui/quartz.qss"));
    if (!sheet.open(QIODevice::ReadOnly))
        return false;
    app.setStyle(QStringLiteral("Fusion"));
    app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    return true;
}
