#pragma once

#include <QString>

// The program's own folder, as a native path with a trailing separator. Zarn.ini, Catalogs/,
// Lang/ and Zarn.m3u live there. The environment variable ZARN_APPDIR replaces it (tests point
// it at a temporary folder); otherwise it is the folder of the executable.
QString AppDir();

// Adds a trailing "/" to a non-empty native folder path that has none.
QString IncludeTrailingSeparator(const QString& folder);

// The application title: "Zarn" while nothing else was set. The message dialog uses it as the
// caption of custom messages, the tray icon as its hint; the player changes it while playing.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
