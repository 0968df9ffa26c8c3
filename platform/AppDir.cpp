/*
 * Finds the program's data folder and its language files from the environment, the executable's
 * place and the home folder, and keeps the application title. AppDir feeds the live environment
 * into ResolveAppDir, whose rule takes every input as a parameter so it can be tried with any
 * values. LangFolders and LangFilePath build on AppDir and ExecutableDir. The title lives in a
 * function-local static that is created on first use.
 */
#include "platform/AppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// An installed copy's data folder relative to the executable's; the build sets it from the
// install layout.
#ifndef ZARN_DATA_FROM_BIN
#define ZARN_DATA_FROM_BIN "../share/zarn"
#endif

namespace {
// The static is built on the first call, so the title has its default even when it is read before
// any other start-up code has run.
QString& TitleStore()
{
    static QString title = QStringLiteral("Zarn");
    return title;
}
} // namespace

QString IncludeTrailingSeparator(const QString& folder)
{
    // An empty path stays empty rather than becoming "/", which would name the root folder.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}

QString ExecutableDir()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists (or in a tool without one) the kernel knows.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString ResolveAppDir(const QString& overridden, const QString& exeDir, const QString& dataHome, const QString& home)
{
    // A relative override is made absolute against the current folder and cleaned, e.g. "tmp/x"
    // run in /home/u gives "/home/u/tmp/x/".
    if (!overridden.isEmpty())
        return IncludeTrailingSeparator(QDir::cleanPath(QDir(overridden).absolutePath()));
    // The emptiness test matters because QDir("") is the current folder, whose Zarn.ini must not
    // make a copy count as portable.
    if (!exeDir.isEmpty() && QFileInfo(QDir(exeDir).filePath(QStringLiteral("Zarn.ini"))).isFile())
        return IncludeTrailingSeparator(QDir::cleanPath(exeDir));
    // A relative XDG_DATA_HOME is invalid and is to be ignored.
    const QString data = QDir::isAbsolutePath(dataHome) ? dataHome : QDir(home).filePath(QStringLiteral(".local/share"));
    // An empty dataHome is not absolute, so with home "/home/u" the result is
    // "/home/u/.local/share/zarn/".
    return IncludeTrailingSeparator(QDir::cleanPath(QDir(data).filePath(QStringLiteral("zarn"))));
}

QString AppDir()
{
    return ResolveAppDir(qEnvironmentVariable("ZARN_APPDIR"), ExecutableDir(), qEnvironmentVariable("XDG_DATA_HOME"),
                         QDir::homePath());
}

QStringList LangFolders()
{
    const QString exe = ExecutableDir();
    QStringList folders{AppDir() + QStringLiteral("Lang/"),
                        IncludeTrailingSeparator(QDir::cleanPath(exe + QStringLiteral("/Lang"))),
                        IncludeTrailingSeparator(QDir::cleanPath(exe + QStringLiteral("/" ZARN_DATA_FROM_BIN "/Lang")))};
    // For a portable copy AppDir is the executable's folder, so the first two candidates are
    // equal; dropping the later one keeps each folder searched once.
    folders.removeDuplicates();
    return folders;
}

QString LangFilePath(const QString& name)
{
    const QString file = name + QStringLiteral(".lng");
    const QStringList folders = LangFolders();
    for (const QString& folder : folders)
        if (QFileInfo(folder + file).isFile())
            return folder + file;
    // The list always holds at least one folder, so first() is valid; a file that does not exist
    // yet is placed in the user's own folder.
    return folders.first() + file;
}

QString ApplicationTitle()
{
    return TitleStore();
}

void SetApplicationTitle(const QString& title)
{
    TitleStore() = title;
}
