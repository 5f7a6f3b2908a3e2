#pragma once

#include <QString>

// "Ver " and the four parts of the program's version, for the window caption.
QString GetAppVersion();
