// Where the program keeps its files, and the mode of the files it has others create.
#include "platform/AppDir.h"
#include "platform/FileMode.h"

#include "tests/support/EnvGuard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void Touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

TEST(AppDirTest, TheUsersOwnFolderUnlessTheExecutablesHoldsSettingsOrTheEnvironmentSaysOtherwise)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path();
    const QString installed = root + "/usr/bin";
    const QString portable = root + "/portable";
    ASSERT_TRUE(QDir().mkpath(installed));
    Touch(portable + "/Zarn.ini");
    struct Case {
        const char* what;
        QString overridden, exeDir, dataHome;
        QString expected;
    } cases[] = {
        {"installed, XDG_DATA_HOME set", {}, installed, root + "/data", root + "/data/zarn/"},
        {"installed, no XDG_DATA_HOME", {}, installed, {}, root + "/home/.local/share/zarn/"},
        {"a relative XDG_DATA_HOME is ignored", {}, installed, "data", root + "/home/.local/share/zarn/"},
        {"a portable copy keeps its own folder", {}, portable, root + "/data", portable + "/"},
        {"ZARN_APPDIR wins over a portable copy", root + "/mine/", portable, root + "/data", root + "/mine/"},
        {"ZARN_APPDIR wins over the user's folder", root + "/mine", installed, {}, root + "/mine/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAppDir(c.overridden, c.exeDir, c.dataHome, root + "/home").toStdString(), c.expected.toStdString())
            << c.what;
}

TEST(AppDirTest, LanguageFilesAreFoundInTheUsersFolderFirstThenBesideTheProgram)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const TEnvGuard env("ZARN_APPDIR", tmp.path().toUtf8());
    const QString exe = ExecutableDir();
    const QStringList folders = LangFolders();
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0], tmp.path() + "/Lang/");
    EXPECT_EQ(folders[1], exe + "/Lang/");
    EXPECT_EQ(folders[2], QDir::cleanPath(exe + "/../share/zarn/Lang") + "/");

    // No file anywhere: the user's folder is named (the built-in Czech texts are used).
    EXPECT_EQ(LangFilePath("klingon"), tmp.path() + "/Lang/klingon.lng");
    // The user's own file wins over one shipped with the program.
    Touch(tmp.path() + "/Lang/klingon.lng");
    EXPECT_EQ(LangFilePath("klingon"), tmp.path() + "/Lang/klingon.lng");
}

TEST(FileModeTest, AFileGetsTheModeTheUsersUmaskGives)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString path = tmp.filePath("catalog.gdb");
    Touch(path);
    for (const mode_t mask : {mode_t(022), mode_t(077), mode_t(002)}) {
        const mode_t old = ::umask(mask);
        EXPECT_EQ(UserUmask(), unsigned(mask));
        ASSERT_TRUE(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        EXPECT_TRUE(GiveUserFileMode(path));
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

// A lock folder of the engine's that another user made first shuts this user out; this user
// then gets one of its own. Run as an unprivileged user in a child, since root may enter any.
TEST(FileModeTest, AnEngineLockFolderOfAnotherUserGivesThisUserItsOwn)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(tmp.path()).constData(), 0755), 0);
    const QByteArray closed = QFile::encodeName(tmp.filePath("closed"));
    const QByteArray open = QFile::encodeName(tmp.filePath("open"));
    const QByteArray runtime = QFile::encodeName(tmp.filePath("runtime"));
    ASSERT_EQ(::mkdir(closed.constData(), 0770), 0);
    ASSERT_EQ(::mkdir(open.constData(), 0777), 0);
    ASSERT_EQ(::chmod(open.constData(), 0777), 0);
    ASSERT_EQ(::mkdir(runtime.constData(), 0700), 0);
    constexpr uid_t Nobody = 65534;
    const bool root = ::getuid() == 0;
    if (root)
        ASSERT_EQ(::chown(runtime.constData(), Nobody, Nobody), 0);
    else
        ASSERT_EQ(::chmod(closed.constData(), 0), 0); // shut out without being another user
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (root && (::setresgid(Nobody, Nobody, Nobody) != 0 || ::setresuid(Nobody, Nobody, Nobody) != 0))
            ::_exit(10);
        qunsetenv("FIREBIRD_LOCK");
        qputenv("XDG_RUNTIME_DIR", runtime);
        UseOwnEngineLockFolderWhenShutOut(open);
        if (qEnvironmentVariableIsSet("FIREBIRD_LOCK"))
            ::_exit(11); // a folder open to us is shared as it is
        UseOwnEngineLockFolderWhenShutOut(closed);
        if (qgetenv("FIREBIRD_LOCK") != runtime + "/zarn-firebird")
            ::_exit(12);
        if (::access((runtime + "/zarn-firebird").constData(), W_OK) != 0)
            ::_exit(13);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    if (!root)
        ::chmod(closed.constData(), 0700);
}

} // namespace
