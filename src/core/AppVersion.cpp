#include "AppVersion.h"

#include "AppVersionInfo.h"

QString GetAppVersion()
{
    return QStringLiteral("Ver %1.%2.%3.%4")
        .arg(TREVASOL_VERSION_MAJOR)
        .arg(TREVASOL_VERSION_MINOR)
        .arg(TREVASOL_VERSION_PATCH)
        .arg(TREVASOL_VERSION_TWEAK);
}
