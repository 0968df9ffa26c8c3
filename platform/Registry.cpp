/*
 * Opens Registry.ini anew on each call and clears value first, so a missing key path leaves it
 * empty.
 */
#include "platform/Registry.h"

#include "platform/AppDir.h"
#include "platform/IniFile.h"

bool ReadRegistryString(const QString& keyPath, const QString& valueName, QString& value)
{
    value.clear();
    const IniFile ini(AppDir() + QStringLiteral("Registry.ini"));
    if (!ini.SectionExists(keyPath))
        return false;
    value = ini.ReadString(keyPath, valueName, QString());
    return true;
}
