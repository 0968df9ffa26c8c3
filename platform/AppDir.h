#pragma once

#include <QString>

// The program's folder with a trailing separator: the executable's folder, or the folder named
// by ZARN_APPDIR (tests always set it). Zarn.ini, Catalogs/, Lang/ and Zarn.m3u live there.
QString AppDir();
