// --help and --version, asked of the program itself in a child process.
#include "audio/Utils.h"
#include "browser/About.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

// Code stays -1 on a timeout or crash.
struct TRun {
    int Code = -1;
    QString Out, Err;
};

// Runs zarn without any display, in a program folder of its own.
TRun RunZarn(const QStringList& args, const QString& appDir)
{
    // Removing the display variables and pointing ZARN_APPDIR at a folder of its own means the
    // child sees no display and no user settings.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("ZARN_APPDIR"), appDir);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ZARN_EXE), args);
    TRun r;
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit)
        r.Code = p.exitCode();
    // Both streams are decoded with the local 8-bit encoding.
    r.Out = QString::fromLocal8Bit(p.readAllStandardOutput());
    r.Err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

TEST(CommandLineTest, HelpAndVersionAnswerWithoutADisplayInEitherMode)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // What the about box shows.
    const QString version = QStringLiteral("Zarn %1 (build %2, %3)\n")
                                .arg(FormatVersion(TfAbout::Version), QString::fromLatin1(TfAbout::BuildNumber),
                                     TfAbout::BuildDate().toString(Qt::ISODate));
    const QString catalog = tmp.filePath(QStringLiteral("music.gdb"));
    // help selects the check: true expects the help text, false expects exactly the version line.
    const struct {
        const char* what;
        QStringList args;
        bool help;
    } cases[] = {
        {"window mode, version", {"--version"}, false},
        {"window mode, help", {"--help"}, true},
        {"after a Qt option", {"-style", "fusion", "--help"}, true},
        {"among batch options", {"--catalog", catalog, "--create", "--add", tmp.path(), "--version"}, false},
        {"batch help", {"--catalog", catalog, "--help"}, true},
    };
    for (const auto& c : cases) {
        const TRun r = RunZarn(c.args, tmp.path());
        EXPECT_EQ(r.Code, 0) << c.what << ": " << r.Err.toStdString();
        EXPECT_EQ(r.Err, QString()) << c.what;
        if (c.help) {
            // Help begins with the version line, without its newline, followed by a colon.
            EXPECT_TRUE(r.Out.startsWith(version.trimmed() + u':')) << c.what << ": " << r.Out.toStdString();
            EXPECT_TRUE(r.Out.contains(QStringLiteral("--update PATH"))) << c.what;
            EXPECT_TRUE(r.Out.contains(QStringLiteral("man zarn"))) << c.what;
        } else {
            EXPECT_EQ(r.Out, version) << c.what;
        }
        // Nothing was run: no catalog made, no disk added.
        EXPECT_FALSE(QFile::exists(catalog)) << c.what;
    }
}

TEST(CommandLineTest, HelpNamesTheProgramFolderAndTheLanguageFileThatWins)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // cleanPath gives the form in which the help is expected to print the folder.
    const QString appDir = QDir::cleanPath(tmp.path());
    QDir().mkpath(appDir + QStringLiteral("/Lang"));
    // The files can stay empty: the help lists languages by file name.
    for (const char* name : {"english.lng", "klingon.lng"}) {
        QFile f(appDir + QStringLiteral("/Lang/") + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TRun r = RunZarn({QStringLiteral("--help")}, appDir);
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // The program folder is listed on its own line, indented by two spaces and ending in "/".
    EXPECT_TRUE(r.Out.contains(u'\n' + QStringLiteral("  ") + appDir + QStringLiteral("/\n"))) << r.Out.toStdString();
    // The user's own english.lng hides the one beside the program (build/app/Lang), once.
    EXPECT_TRUE(r.Out.contains(QStringLiteral("  english   ") + appDir + QStringLiteral("/Lang/english.lng\n")))
        << r.Out.toStdString();
    // The name may appear only once, so the copy beside the program is not listed as well.
    EXPECT_EQ(r.Out.count(QStringLiteral("english.lng")), 1) << r.Out.toStdString();
    EXPECT_TRUE(r.Out.contains(QStringLiteral("  klingon   ") + appDir + QStringLiteral("/Lang/klingon.lng\n")));
}

} // namespace
