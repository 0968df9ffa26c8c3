#pragma once

#include <QByteArray>
#include <QString>

// The user's file creation mask (umask), read without changing it.
unsigned UserUmask();

// Gives a file the mode any new file of the user gets (0666 less the umask). Programs that
// create files with a fixed mode of their own (the database engine) are brought into line
// this way. False when the mode cannot be set.
bool GiveUserFileMode(const QString& path);

// The embedded database engine keeps its lock files in one folder for every user of the
// machine (/tmp/firebird, FIREBIRD_LOCK when set), made by whoever ran it first and closed to
// the others: a second user could open no catalog at all. When that folder exists and is not
// ours to use, the engine is pointed at a folder of this user's own. (The engine opens each
// catalog file exclusively, so two lock folders never share a catalog.) Call before the
// engine's first use.
void UseOwnEngineLockFolderWhenShutOut(const QByteArray& shared = "/tmp/firebird");
