#pragma once

#include <QString>

// AppDir + "Catalogs/untitled.gdb", or untitled1.gdb, untitled2.gdb, ... : the first name whose
// file does not exist yet.
QString DefaultCatalogName();

// Creates a new, empty catalog under DefaultCatalogName() from the built-in creation script.
// On success `path` receives the new file's name and the result is true; on failure `path` is
// unchanged, no half-made file is left behind, nothing is reported, and `error` (when given)
// receives the engine's message. The file gets the mode of any file the user creates (umask).
bool CreateCatalog(QString& path, QString* error = nullptr);
// The same with a creation script of the caller's (statements separated as in the built-in one).
bool CreateCatalogFromScript(const QString& script, QString& path, QString* error = nullptr);

// Creates a new, empty catalog at `name` (a file of this machine or a server catalog), as
// CreateCatalog does; false when the engine refused (a half-made file is removed).
bool CreateCatalogFile(const QString& name, QString* error = nullptr);

// A catalog on a Firebird server ("host:path") rather than a file of this machine.
bool IsServerCatalogName(const QString& name);

// The first line of an engine message: the part a user can read in a dialog.
QString FirstLine(const QString& message);
