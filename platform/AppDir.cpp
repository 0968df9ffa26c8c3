#include "platform/AppDir.h"

#include <QCoreApplication>
#include <QDir>

QString AppDir()
{
    QString dir = qEnvironmentVariable("ZARN_APPDIR");
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    dir = QDir::cleanPath(dir);
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}
