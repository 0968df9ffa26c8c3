#pragma once

#include <QString>

// Stand-in for reading one string value under the local-machine root of the Windows registry:
// the file Registry.ini in the program folder, with the key path as the section and the value
// name as the key, e.g.
//     [\Software\Microsoft\Windows\CurrentVersion\Uninstall\Winamp]
//     UninstallString="/opt/zarn-player/uninstall"
// False when the key (section) does not exist; a missing value reads as empty.
bool ReadRegistryString(const QString& keyPath, const QString& valueName, QString& value);
