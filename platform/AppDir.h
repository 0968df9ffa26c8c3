#pragma once

#include <QString>
#include <QStringList>

// The program's own folder, as a native path with a trailing separator. Zarn.ini, Catalogs/
// and Zarn.m3u live there. It is the user's own folder, $XDG_DATA_HOME/zarn/ (or
// ~/.local/share/zarn/), so that a copy installed for every user in a read-only place works for
// each of them; the executable's folder instead when it holds a Zarn.ini (a portable copy).
// The environment variable ZARN_APPDIR wins over both (tests point it at a temporary folder).
QString AppDir();

// The rule of AppDir with every input given: the ZARN_APPDIR value, the executable's folder,
// the XDG_DATA_HOME value and the home folder.
QString ResolveAppDir(const QString& overridden, const QString& exeDir, const QString& dataHome, const QString& home);

// The folder of the running executable.
QString ExecutableDir();

// The folders that may hold language files, in the order they are searched: AppDir's Lang/
// (the user's own), Lang/ beside the executable (a build tree) and ../share/zarn/Lang/ next to
// it (an installed copy).
QStringList LangFolders();
// The language file of that name (without extension): the first of LangFolders() that holds
// it; AppDir's Lang/ when none does.
QString LangFilePath(const QString& name);

// Adds a trailing "/" to a non-empty native folder path that has none.
QString IncludeTrailingSeparator(const QString& folder);

// The application title: "Zarn" while nothing else was set. The message dialog uses it as the
// caption of custom messages, the tray icon as its hint; the player changes it while playing.
QString ApplicationTitle();
void SetApplicationTitle(const QString& title);
