#pragma once

#include <QString>

// "Ver " and the four parts of the program's version, for the window caption.
QString GetAppVersion();

// The four parts alone, "a.b.c.d", for --version.
QString appVersionNumber();
