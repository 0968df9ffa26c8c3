#pragma once

#include <QString>

// AppDir + "Catalogs/untitled.gdb", or untitled1.gdb, untitled2.gdb, ... : the first name whose
// file does not exist yet.
QString DefaultCatalogName();

// Creates a new, empty catalog under DefaultCatalogName() from the built-in creation script.
// On success `path` receives the new file's name and the result is true; on failure `path` is
// unchanged, no half-made file is left behind, and nothing is reported.
bool CreateCatalog(QString& path);
