#pragma once

// Installs Qt's file and folder dialogs as the program's choosers (platform/Chooser.h).
void InstallFileDialogs();
