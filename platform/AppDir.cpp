#include "platform/AppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& TitleStore()
{
    static QString title = QStringLiteral("Zarn");
    return title;
}
} // namespace

QString IncludeTrailingSeparator(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString AppDir()
{
    const QString overridden = qEnvironmentVariable("ZARN_APPDIR");
    if (!overridden.isEmpty())
        return IncludeTrailingSeparator(QDir::cleanPath(QDir(overridden).absolutePath()));
    QString dir;
    if (QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    else
        // Before the application object exists (or in a tool without one) the kernel knows.
        dir = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
    return IncludeTrailingSeparator(dir);
}

QString ApplicationTitle()
{
    return TitleStore();
}

void SetApplicationTitle(const QString& title)
{
    TitleStore() = title;
}
