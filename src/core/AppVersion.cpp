/*
 * Joins the four TREVASOL_VERSION macros with dots; the caption form puts "Ver " before that same
 * text.
 */
#include "AppVersion.h"

#include "AppVersionInfo.h"

QString GetAppVersion()
{
    return QStringLiteral("Ver ") + appVersionNumber();
}

QString appVersionNumber()
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TREVASOL_VERSION_MAJOR)
        .arg(TREVASOL_VERSION_MINOR)
        .arg(TREVASOL_VERSION_PATCH)
        .arg(TREVASOL_VERSION_TWEAK);
}
