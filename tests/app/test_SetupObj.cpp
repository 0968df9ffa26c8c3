/*
 * Tests TSetupObj, which reads the [Setup] section of an INI file when constructed and writes
 * every key back in its destructor or through Save. Each test builds a file byte by byte with
 * Write and constructs a TSetupObj inside a scope so that its destructor runs. It then reads the
 * result again with IniFile or a second TSetupObj. The cases cover defaults without a file, a full
 * round trip that keeps foreign sections, case-insensitive keys with malformed values, and files
 * that are junk or cannot be created.
 */
#include "AppFixture.h"

#include "app/SetupObj.h"
#include "platform/IniFile.h"

#include <QFile>

namespace {

// Replaces the file at path with bytes. A failed ASSERT returns only from this helper, so callers
// wrap it in ASSERT_NO_FATAL_FAILURE to stop the test itself.
void Write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// The values a TSetupObj holds when nothing usable was read, which happens when the file is
// missing or cannot be reached.
void ExpectDefaults(const TSetupObj& s)
{
    EXPECT_EQ(s.LangFileName, QStringLiteral("czech"));
    EXPECT_TRUE(s.WinampDir.isEmpty());
    EXPECT_TRUE(s.RecentCatalog.isEmpty());
    EXPECT_FALSE(s.MinimizeToTray);
    EXPECT_FALSE(s.PopularityCheck);
    EXPECT_TRUE(s.ShowTreeView);
    EXPECT_FALSE(s.RandomPlay);
    EXPECT_FALSE(s.ShutdownWinamp);
    EXPECT_TRUE(s.StatTree);
    EXPECT_TRUE(s.StatList);
    EXPECT_FALSE(s.PlayOnTreeDblClick);
    EXPECT_TRUE(s.PlayOnListDblClick);
    EXPECT_TRUE(s.UseMediaPlayer);
    EXPECT_FALSE(s.UseWinamp);
    EXPECT_EQ(s.RecentFolderID, -1);
    EXPECT_EQ(s.PopularityEdit, 5);
    EXPECT_EQ(s.Volume, 128);
}

TEST_F(AppTest, SettingsDefaultsWithoutAFile)
{
    const QString ini = AppPath(QStringLiteral("Zarn.ini"));
    {
        // The inner scope ends the object here, so its destructor has written the file before
        // IniFile reads it below.
        TSetupObj s(ini);
        ExpectDefaults(s);
    }
    // The destructor wrote every key, Booleans as 1 and 0.
    const IniFile file(ini);
    // The 17 keys match the 17 fields checked in ExpectDefaults, so a new setting needs adding to
    // both places.
    EXPECT_EQ(file.ReadSection(QStringLiteral("Setup")).size(), 17);
    EXPECT_EQ(file.ReadString(QStringLiteral("Setup"), QStringLiteral("ShowTreeView"), QString()), QStringLiteral("1"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Setup"), QStringLiteral("MinimizeToTray"), QString()), QStringLiteral("0"));
    EXPECT_EQ(file.ReadString(QStringLiteral("Setup"), QStringLiteral("RecentFolderID"), QString()), QStringLiteral("-1"));
}

TEST_F(AppTest, SettingsRoundTrip)
{
    const QString ini = AppPath(QStringLiteral("Zarn.ini"));
    // Sections that the settings object does not own are seeded first, so the round trip can show
    // that the destructor's write leaves them alone.
    ASSERT_NO_FATAL_FAILURE(Write(ini, "[Main]\nShowCmd=3\n[ListView_ListView]\nDURATION=8;60;1\n"));
    {
        TSetupObj s(ini);
        s.LangFileName = QStringLiteral("english");
        s.WinampDir = QStringLiteral("/opt/winamp/winamp.exe");
        // A value holding spaces and an equals sign has to come back unchanged after writing and
        // reading.
        s.RecentCatalog = QStringLiteral("/data/Hudba = moje.gdb");
        // Every Boolean is flipped away from its default, so any field that is not saved or not
        // loaded would show up below.
        s.MinimizeToTray = s.PopularityCheck = s.RandomPlay = s.ShutdownWinamp = true;
        s.PlayOnTreeDblClick = s.UseWinamp = true;
        s.ShowTreeView = s.StatTree = s.StatList = s.PlayOnListDblClick = s.UseMediaPlayer = false;
        s.RecentFolderID = 4711;
        s.PopularityEdit = 2;
        s.Volume = 0;
    }
    // A second object reads what the first one's destructor wrote.
    const TSetupObj s(ini);
    EXPECT_EQ(s.LangFileName, QStringLiteral("english"));
    EXPECT_EQ(s.WinampDir, QStringLiteral("/opt/winamp/winamp.exe"));
    EXPECT_EQ(s.RecentCatalog, QStringLiteral("/data/Hudba = moje.gdb"));
    EXPECT_TRUE(s.MinimizeToTray && s.PopularityCheck && s.RandomPlay && s.ShutdownWinamp);
    EXPECT_TRUE(s.PlayOnTreeDblClick && s.UseWinamp);
    EXPECT_FALSE(s.ShowTreeView || s.StatTree || s.StatList || s.PlayOnListDblClick || s.UseMediaPlayer);
    EXPECT_EQ(s.RecentFolderID, 4711);
    EXPECT_EQ(s.PopularityEdit, 2);
    EXPECT_EQ(s.Volume, 0);
    // Sections that are not ours stay as they were.
    const IniFile file(ini);
    EXPECT_EQ(file.ReadString(QStringLiteral("ListView_ListView"), QStringLiteral("DURATION"), QString()), QStringLiteral("8;60;1"));
    EXPECT_EQ(file.ReadInteger(QStringLiteral("Main"), QStringLiteral("ShowCmd"), 0), 3);
}

TEST_F(AppTest, SettingsKeysIgnoreCaseAndBadValuesFallBackToDefaults)
{
    const QString ini = AppPath(QStringLiteral("Zarn.ini"));
    ASSERT_NO_FATAL_FAILURE(Write(ini,
          "[setup]\n"
          "minimizetotray=7\n"     // any non-zero number is true
          "ShowTreeView=0\n"
          "StatTree=yes\n"         // no number: the default
          "StatList=\n"            // empty: the default
          "RandomPlay=-1\n"
          "Volume=loud\n"          // wrong type: the default
          "PopularityEdit=3\n"
          "PopularityEdit=4\n"     // the first of two keys wins
          "RecentFolderID=99999999999999\n" // out of range: the default
          "LangFileName=english\n"));
    TSetupObj s(ini);
    EXPECT_TRUE(s.MinimizeToTray);
    EXPECT_FALSE(s.ShowTreeView);
    EXPECT_TRUE(s.StatTree);
    EXPECT_TRUE(s.StatList);
    EXPECT_TRUE(s.RandomPlay);
    EXPECT_EQ(s.Volume, 128);
    EXPECT_EQ(s.PopularityEdit, 3);
    EXPECT_EQ(s.RecentFolderID, -1);
    EXPECT_EQ(s.LangFileName, QStringLiteral("english"));
}

TEST_F(AppTest, SettingsFromJunkAndUnwritablePlaces)
{
    const QString ini = AppPath(QStringLiteral("Zarn.ini"));
    QByteArray junk;
    // 20000 generated bytes come before the Setup section, so the reader has to step over
    // arbitrary data before it finds the keys.
    for (int i = 0; i < 20000; ++i)
        junk.append(char((i * 7919) % 256));
    junk.append("\n[Setup]\nVolume=");
    junk.append(QByteArray(300000, '9')); // a huge number on a huge line
    junk.append("\n");
    ASSERT_NO_FATAL_FAILURE(Write(ini, junk));
    {
        TSetupObj s(ini);
        // The overlong, overflowing Volume falls back to 128, and the junk in front does not
        // disturb the other defaults.
        EXPECT_EQ(s.Volume, 128);
        EXPECT_EQ(s.LangFileName, QStringLiteral("czech"));
    }
    // A settings file below a plain file can be neither read nor written.
    const QString blocked = AppPath(QStringLiteral("Zarn.ini/Zarn.ini"));
    TSetupObj s(blocked);
    ExpectDefaults(s);
    s.Volume = 1;
    // Save reports the failed write by returning false.
    EXPECT_FALSE(s.Save());
}

} // namespace
