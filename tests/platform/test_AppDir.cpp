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

namespace {

// Creates any missing parent folders and leaves an empty file at the path.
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
    // A settings file beside the executable makes that folder a portable copy.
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
    // Each case resolves against a fake home folder under the temporary root; every expected
    // result ends with a slash.
    for (const Case& c : cases)
        EXPECT_EQ(ResolveAppDir(c.overridden, c.exeDir, c.dataHome, root + "/home").toStdString(), c.expected.toStdString())
            << c.what;
}

TEST(AppDirTest, LanguageFilesAreFoundInTheUsersFolderFirstThenBesideTheProgram)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Points the user's folder at the temporary directory for this test.
    const TEnvGuard env("ZARN_APPDIR", tmp.path().toUtf8());
    const QString exe = ExecutableDir();
    const QStringList folders = LangFolders();
    // The order is the user's folder, then the folder beside the executable, then the shared data
    // folder one level up from it.
    ASSERT_EQ(folders.size(), 3);
    EXPECT_EQ(folders[0], tmp.path() + "/Lang/");
    EXPECT_EQ(folders[1], exe + "/Lang/");
    // cleanPath resolves the ".." so the comparison is made on a plain path.
    EXPECT_EQ(folders[2], QDir::cleanPath(exe + "/../share/zarn/Lang") + "/");

    // No file anywhere: the user's folder is named (the built-in Czech texts are used).
    EXPECT_EQ(LangFilePath("klingon"), tmp.path() + "/Lang/klingon.lng");
    // The user's own file wins over one shipped with the program.
    Touch(tmp.path() + "/Lang/klingon.lng");
    // Once the file exists in the user's folder, that copy is the one chosen.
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
        // Resets the file to 0600 first, so that each new mode must come from GiveUserFileMode.
        ASSERT_TRUE(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        EXPECT_TRUE(GiveUserFileMode(path));
        ::umask(old);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mode is 0666 without the masked bits: 022 gives 0644, 077 gives 0600 and 002 gives
        // 0664.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << mask;
    }
}

} // namespace
