#pragma once

#include <QString>

// The user's file creation mask (umask), read without changing it.
unsigned UserUmask();

// Gives a file the mode any new file of the user gets (0666 less the umask). Programs that
// create files with a fixed mode of their own (the database engine) are brought into line
// this way. False when the mode cannot be set.
bool GiveUserFileMode(const QString& path);

