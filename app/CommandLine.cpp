/*
 * Handles the options that only print something and then end the program. IsInfoOption recognises
 * --help and --version, and PrintInfo writes either VersionText or HelpText to standard output.
 * HelpText builds its text from the version, the batch mode's usage string, the exit codes and the
 * environment variables, then adds this user's program folder and the language files found there.
 */
#include "app/CommandLine.h"

#include "app/Batch.h"
#include "audio/Utils.h"
#include "browser/About.h"
#include "platform/AppDir.h"

#include <QDate>
#include <QDir>
#include <QMap>
#include <cstdio>
#include <cstring>

namespace {

// Each language file once, by name, where LangFilePath finds it: the first folder wins.
QString FoundLanguages()
{
    // The QMap keeps the names sorted, so the list prints alphabetically whatever the folder
    // order. Checking contains before inserting keeps the first folder's file for each name.
    QMap<QString, QString> found;
    for (const QString& folder : LangFolders()) {
        const QStringList files = QDir(folder).entryList({QStringLiteral("*.lng")}, QDir::Files, QDir::Name);
        for (const QString& file : files) {
            // The name drops the ".lng" extension, so "en.lng" is listed as "en".
            const QString name = file.chopped(4);
            if (!found.contains(name))
                found.insert(name, folder + file);
        }
    }
    QString text;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        text += QStringLiteral("  %1  %2\n").arg(it.key(), -8).arg(it.value());
    return text.isEmpty() ? QStringLiteral("  (none found)\n") : text;
}

} // namespace

bool IsInfoOption(const char* arg)
{
    // Only an exact match counts: "--help=x" or "-h" is not an info option here.
    return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "--version") == 0;
}

int PrintInfo(const char* arg)
{
    // Only --version needs a newline appended, because HelpText already ends in one.
    const QString text = std::strcmp(arg, "--version") == 0 ? VersionText() + u'\n' : HelpText();
    std::fputs(text.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
    return 0;
}

QString VersionText()
{
    return QStringLiteral("Zarn %1 (build %2, %3)")
        .arg(FormatVersion(TfAbout::Version), QString::fromLatin1(TfAbout::BuildNumber),
             TfAbout::BuildDate().toString(Qt::ISODate));
}

QString HelpText()
{
    QString text = VersionText()
                   + QStringLiteral(": a catalog of the MP3 music on CDs, USB drives and folders.\n"
                                    "\n"
                                    "usage: zarn                    start the program's window\n"
                                    "       zarn --catalog FILE ... the batch mode: no window, no display needed\n"
                                    "       zarn --help             show this text\n"
                                    "       zarn --version          show the version and build\n"
                                    "\n"
                                    "The batch mode:\n");
    // The batch mode's own usage text: options added there show up here as well.
    text += QString::fromUtf8(BatchUsage());
    // 130 and 143 are 128 plus the signal numbers of SIGINT (2) and SIGTERM (15), the values
    // RunJobs returns after a signal.
    text += QStringLiteral(
        "\n"
        "Exit codes of the batch mode: 0 done; 1 bad command line; 2 the catalog cannot be opened\n"
        "or created; 3 a path was not found, a disk could not be written or brought up to date,\n"
        "a folder could not be read or something could not be stored; 130 or 143 after Ctrl+C or\n"
        "SIGTERM, which end the run after the current file.\n"
        "\n"
        "Environment:\n"
        "  ZARN_APPDIR   the program folder, instead of the one below\n"
        "  ZARN_DRIVES   an ini file that pins the drive letters (see the manual)\n"
        "\n");
    text += QStringLiteral("Program folder (settings Zarn.ini, Catalogs/, Zarn.m3u):\n  %1\n").arg(AppDir());
    text += QStringLiteral("Language files (LangFileName= in [Setup] of Zarn.ini; Czech is built in):\n");
    text += FoundLanguages();
    text += QStringLiteral("\nThe manual: man zarn\n");
    return text;
}
