#pragma once

#include <QString>

// The options that only inform and end the program: --help and --version. They work without a
// display, in the window mode's command line and among the batch mode's options alike.

// True for "--help" and "--version".
bool IsInfoOption(const char* arg);
// Prints the text the option asks for to standard output; the exit code (0).
int PrintInfo(const char* arg);

// "Zarn 1.0 (build 005, 2004-04-14)": the version and build the about box shows.
QString VersionText();
// What the program can be asked to do, with the batch mode's options, and where this user's
// program folder and the language files found are.
QString HelpText();
