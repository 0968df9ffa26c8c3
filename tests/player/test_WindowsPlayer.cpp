#include "player/Player.h"
#include "platform/MediaControl.h"

#include "tests/player/PlayerTestSupport.h"

#include <memory>

namespace {

struct SongChange {
    QString FileName;
    int Index;
    int Count;
    bool HasInfo;
    int Duration;
};

class WindowsPlayerTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        FMedia = std::make_unique<TMediaControl>();
    }
    void TearDown() override
    {
        FPlayer.reset();
        FMedia.reset();
        PlayerTest::TearDown();
    }
    TWindowsPlayer& NewPlayer()
    {
        FPlayer.reset();
        FPlayer = std::make_unique<TWindowsPlayer>(FMedia.get());
        FPlayer->OnSongChange = [this](const QString& f, int i, int n, const TMP3Info* info) {
            FChanges.push_back({f, i, n, info != nullptr, info ? info->Duration : -1});
        };
        FPlayer->OnPosition = [this](int p) { FPositions << p; };
        return *FPlayer;
    }
    // The three songs a, b, c (distinct files).
    QStringList ThreeSongs()
    {
        return {Song("cbr128.mp3", "a.mp3"), Song("vbr_xing.mp3", "b.mp3"), Song("mpeg2_mono.mp3", "c.mp3")};
    }
    bool WaitForFile(const QString& file, int ms = 3000)
    {
        return WaitFor([&] { return FMedia->FileName() == file && FMedia->Mode() == TMediaMode::Playing; }, ms);
    }

    std::unique_ptr<TMediaControl> FMedia;
    std::unique_ptr<TWindowsPlayer> FPlayer;
    std::vector<SongChange> FChanges;
    QList<int> FPositions;
};

} // namespace

TEST_F(WindowsPlayerTest, AdvancesAtTheEndOfASongAndStopsAfterTheLast)
{
    TWindowsPlayer& p = NewPlayer();
    QStringList files = ThreeSongs();
    const QStringList songs = files;
    ASSERT_TRUE(p.PlayList(files));
    ASSERT_TRUE(WaitForFile(songs[0]));
    p.SetPosition(1);
    ASSERT_TRUE(WaitForFile(songs[1]));
    EXPECT_EQ(p.Playlist().GetCurrent(), 1);

    p.PlayIndex(2);
    ASSERT_TRUE(WaitForFile(songs[2]));
    p.SetPosition(1);
    ASSERT_TRUE(WaitFor([&] { return FMedia->Mode() == TMediaMode::Stopped; }, 3000));
    Spin(300);
    EXPECT_TRUE(p.Opened());
    EXPECT_EQ(FMedia->FileName(), songs[2]);
    EXPECT_EQ(FMedia->Position(), FMedia->Length());
    EXPECT_EQ(p.Playlist().GetCurrent(), 2);
}

// Stop, a switch of player and the end of the program are no end of a song.
TEST_F(WindowsPlayerTest, NoAdvanceOnStopSwitchOrExit)
{
    const QStringList songs = ThreeSongs();
    {
        TWindowsPlayer& p = NewPlayer();
        QStringList files = songs;
        p.PlayList(files);
        p.SetPosition(1);
        p.Stop();
        EXPECT_EQ(FMedia->Mode(), TMediaMode::Stopped);
        EXPECT_EQ(FMedia->Position(), 0);
        Spin(1300);
        EXPECT_EQ(p.Playlist().GetCurrent(), 0);
        EXPECT_EQ(FMedia->FileName(), songs[0]);
        p.Play();
        EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);
        p.SetPosition(1);
    }
    FPlayer.reset(); // switch or exit while the song plays on to its end
    EXPECT_EQ(FMedia->Mode(), TMediaMode::NotReady);
    Spin(1300);
    EXPECT_EQ(FMedia->Mode(), TMediaMode::NotReady);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
}

TEST_F(WindowsPlayerTest, NextPreviousAndPlayIndexAtTheEdges)
{
    TWindowsPlayer& p = NewPlayer();
    QStringList files = ThreeSongs();
    const QStringList songs = files;
    p.PlayList(files);
    p.Previous(); // first entry: nothing
    EXPECT_EQ(p.Playlist().GetCurrent(), 0);
    EXPECT_EQ(FMedia->FileName(), songs[0]);
    p.Next();
    EXPECT_EQ(FMedia->FileName(), songs[1]);
    p.PlayIndex(2);
    p.Next(); // last entry: nothing
    EXPECT_EQ(p.Playlist().GetCurrent(), 2);
    EXPECT_EQ(FMedia->FileName(), songs[2]);
    p.Previous();
    EXPECT_EQ(FMedia->FileName(), songs[1]);
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);

    // PlayIndex on the current entry starts it again.
    Spin(600);
    EXPECT_GT(FMedia->Position(), 300);
    p.PlayIndex(1);
    EXPECT_LT(FMedia->Position(), 300);
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);
    p.PlayIndex(7); // outside: stopped, nothing opened
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Stopped);
    EXPECT_EQ(p.Playlist().GetCurrent(), 1);
}

TEST_F(WindowsPlayerTest, SetPositionWhilePausedStaysStoppedWhilePlayingPlaysOn)
{
    TWindowsPlayer& p = NewPlayer();
    ASSERT_TRUE(p.PlayFile(Song("cbr128.mp3", "a.mp3")));
    p.Pause();
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Paused);
    p.SetPosition(1);
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Stopped);
    EXPECT_EQ(FMedia->Position(), 1000);
    p.Play();
    EXPECT_GE(FMedia->Position(), 900);
    p.SetPosition(0);
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);
    EXPECT_LT(FMedia->Position(), 500);
    p.Pause();
    p.Pause(); // the toggle resumes
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);
}

// A list that was only added to, or whose last open failed, still plays: Play opens the
// current entry, Next, Previous and PlayIndex theirs; Stop, Pause and SetPosition need a song.
TEST_F(WindowsPlayerTest, ListWithNothingOpenPlays)
{
    const QStringList songs = ThreeSongs();
    struct Case {
        const char* name;
        std::function<void(TWindowsPlayer&)> action;
        int file; // the entry that plays afterwards; -1: nothing opened
    };
    const Case cases[] = {
        {"Play", [](TWindowsPlayer& p) { p.Play(); }, 0},
        {"Next", [](TWindowsPlayer& p) { p.Next(); }, 1},
        {"PlayIndex", [](TWindowsPlayer& p) { p.PlayIndex(2); }, 2},
        {"Previous at the first", [](TWindowsPlayer& p) { p.Previous(); }, -1},
        {"Stop", [](TWindowsPlayer& p) { p.Stop(); }, -1},
        {"Pause", [](TWindowsPlayer& p) { p.Pause(); }, -1},
        {"SetPosition", [](TWindowsPlayer& p) { p.SetPosition(1); }, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWindowsPlayer& p = NewPlayer();
        p.ClearList();
        FMedia->Close();
        for (const QString& s : songs)
            ASSERT_TRUE(p.AddFile(s));
        EXPECT_FALSE(p.Opened());
        c.action(p);
        if (c.file < 0) {
            EXPECT_FALSE(p.Opened());
            EXPECT_EQ(FMedia->Mode(), TMediaMode::NotReady);
        } else {
            EXPECT_TRUE(p.Opened());
            EXPECT_EQ(FMedia->FileName(), songs[c.file]);
            EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);
        }
    }

    // After a failed open the list goes on with the next entry.
    TWindowsPlayer& p = NewPlayer();
    QStringList files = {TextFile("bad.mp3", "no audio here"), songs[1]};
    FMessages.clear();
    ASSERT_TRUE(p.PlayList(files));
    EXPECT_FALSE(p.Opened());
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains("\"bad\"")) << FMessages[0].toStdString();
    p.Play(); // the same bad entry again: one more message, still nothing open
    EXPECT_EQ(FMessages.size(), 2);
    p.Next();
    EXPECT_TRUE(p.Opened());
    EXPECT_EQ(FMedia->FileName(), songs[1]);
}

TEST_F(WindowsPlayerTest, SongChangeOncePerSongIndexOrCount)
{
    TWindowsPlayer& p = NewPlayer();
    const QString a = Song("tag_v23.mp3", "a.mp3");
    QStringList files = {a, a}; // the same file twice
    ASSERT_TRUE(p.PlayList(files));
    p.UpdateStatus(true);
    p.UpdateStatus(true);
    ASSERT_EQ(FChanges.size(), 1u);
    EXPECT_EQ(FChanges[0].FileName, a);
    EXPECT_EQ(FChanges[0].Index, 1);
    EXPECT_EQ(FChanges[0].Count, 2);
    EXPECT_EQ(FChanges[0].Duration, 2);
    EXPECT_FALSE(FPositions.isEmpty());
    EXPECT_GE(FPositions.first(), 1); // milliseconds + 1

    p.Next(); // same file, next index
    p.UpdateStatus(true);
    ASSERT_EQ(FChanges.size(), 2u);
    EXPECT_EQ(FChanges[1].Index, 2);

    ASSERT_TRUE(p.AddFile(a)); // the count changed
    p.UpdateStatus(true);
    p.UpdateStatus(true);
    ASSERT_EQ(FChanges.size(), 3u);
    EXPECT_EQ(FChanges[2].Count, 3);

    p.MoveEntry(1, 0); // an empty name and no record, the index of the moved current song
    ASSERT_EQ(FChanges.size(), 4u);
    EXPECT_EQ(FChanges[3].FileName, QString());
    EXPECT_FALSE(FChanges[3].HasInfo);
    EXPECT_EQ(FChanges[3].Index, 1);

    // Inactive or stopped: no position.
    p.Stop();
    FPositions.clear();
    p.UpdateStatus(true);
    EXPECT_TRUE(FPositions.isEmpty());
    p.Play();
    p.SetActive(false);
    p.UpdateStatus(true);
    EXPECT_TRUE(FPositions.isEmpty());
    p.SetActive(true);
    p.UpdateStatus(true);
    EXPECT_EQ(FPositions.size(), 1);
}

// The list and its current entry come back at the next start; Refresh opens the entry without
// playing it and reports it.
TEST_F(WindowsPlayerTest, ListRestoredAtNextStart)
{
    const QStringList songs = ThreeSongs();
    {
        TWindowsPlayer& p = NewPlayer();
        QStringList files = songs;
        p.PlayList(files);
        p.PlayIndex(1);
    }
    FPlayer.reset();
    QFile saved(FAppDir.filePath("Zarn.m3u"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), ("#POS:1\r\n" + songs.join("\r\n") + "\r\n").toUtf8());

    TWindowsPlayer& p = NewPlayer();
    EXPECT_EQ(p.Playlist().Items(), songs);
    p.Refresh();
    EXPECT_TRUE(p.Opened());
    EXPECT_EQ(FMedia->FileName(), songs[1]);
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Stopped);
    ASSERT_EQ(FChanges.size(), 1u);
    EXPECT_EQ(FChanges[0].FileName, songs[1]);
    EXPECT_EQ(FChanges[0].Index, 2);
    EXPECT_TRUE(FMessages.isEmpty());
}

TEST_F(WindowsPlayerTest, RefreshWithNothingToOpen)
{
    struct Case {
        const char* name;
        QByteArray m3u;
        int messages;
    };
    const Case cases[] = {
        {"no list", QByteArray(), 0},
        {"empty list", "#POS:0\r\n", 0},
        {"current entry on a missing disc", "#POS:0\r\n/media/zarn-no-such-disc/a.mp3\r\n", 1},
        {"junk", "#POS:zz\r\n\x01\x02\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FPlayer.reset();
        QFile::remove(FAppDir.filePath("Zarn.m3u"));
        if (!c.m3u.isNull()) {
            QFile f(FAppDir.filePath("Zarn.m3u"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.m3u);
        }
        FMessages.clear();
        FChanges.clear();
        TWindowsPlayer& p = NewPlayer();
        p.Refresh();
        EXPECT_FALSE(p.Opened());
        EXPECT_EQ(FMessages.size(), c.messages);
        EXPECT_TRUE(FChanges.empty());
        p.Play(); // nothing playable: no crash, at most the same message again
        EXPECT_FALSE(p.Opened());
    }
}

// A playlist that cannot be saved at the end is reported once; nothing escapes the destructor.
TEST_F(WindowsPlayerTest, FailedSaveAtDestructionIsReportedOnce)
{
    QDir(FAppDir.path()).mkdir("Zarn.m3u"); // a folder where the list belongs
    TWindowsPlayer& p = NewPlayer();
    QStringList files = ThreeSongs();
    p.PlayList(files);
    FPlayer.reset();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains("Zarn.m3u"));
}

TEST_F(WindowsPlayerTest, ResolvesPathsOnTheDrives)
{
    QDir(FAppDir.path()).mkpath("e/Music");
    QDir(FAppDir.path()).mkpath("f/Music");
    QFile::copy(TestData("cbr128.mp3"), FAppDir.filePath("f/Music/a.mp3"));
    QFile::copy(TestData("cbr128.mp3"), FAppDir.filePath("e/Music/b.mp3"));
    WriteDrivesIni(FAppDir.filePath("drives.ini"),
                   "[C]\nRoot=/\n[D]\nType=5\n[E]\nRoot=" + FAppDir.filePath("e") + "\n[F]\nRoot=" +
                       FAppDir.filePath("f") + "\n");
    TWindowsPlayer& p = NewPlayer();
    struct Case {
        const char* path;
        QString expected;
    };
    const Case cases[] = {
        {"E:\\Music\\b.mp3", FAppDir.filePath("e/Music/b.mp3")},
        {"e:\\Music\\b.mp3", FAppDir.filePath("e/Music/b.mp3")},
        {"E:\\Music\\a.mp3", FAppDir.filePath("f/Music/a.mp3")}, // the disc moved to another drive
        {"G:\\Music\\a.mp3", FAppDir.filePath("f/Music/a.mp3")}, // a letter that no longer exists
        {"E:\\Music\\none.mp3", QString()},
        {"E:", QString()},
        {"", QString()},
        {"E:\\Music", QString()}, // a folder is no file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(p.ResolvePath(QString::fromUtf8(c.path)), c.expected);
    }
    EXPECT_EQ(p.ResolvePath(FAppDir.filePath("f/Music/a.mp3")), FAppDir.filePath("f/Music/a.mp3"));
    EXPECT_EQ(p.ResolvePath(FAppDir.filePath("e/Music/a.mp3")), QString()); // native: as it is

    // A medium that arrives later is found without a new player.
    QDir(FAppDir.path()).mkpath("g/Music");
    QFile::copy(TestData("cbr128.mp3"), FAppDir.filePath("g/Music/c.mp3"));
    WriteDrivesIni(FAppDir.filePath("drives.ini"),
                   "[C]\nRoot=/\n[D]\nType=5\nRoot=" + FAppDir.filePath("g") + "\n");
    EXPECT_EQ(p.ResolvePath("E:\\Music\\c.mp3"), FAppDir.filePath("g/Music/c.mp3"));

    QStringList missing = {"E:\\x.mp3", "E:\\y.mp3"};
    EXPECT_FALSE(p.PlayList(missing));
    EXPECT_TRUE(missing.isEmpty());
    QStringList some = {"E:\\x.mp3", "D:\\Music\\c.mp3", "E:\\y.mp3"};
    EXPECT_TRUE(p.AddList(some));
    EXPECT_EQ(some, QStringList({FAppDir.filePath("g/Music/c.mp3")}));
    EXPECT_FALSE(p.PlayFile("E:\\x.mp3"));
}

TEST_F(WindowsPlayerTest, VolumeWithoutAnOpenFile)
{
    TWindowsPlayer& p = NewPlayer();
    p.SetVolume(200);
    EXPECT_EQ(p.GetVolume(), 200);
    EXPECT_EQ(TMediaControl::Volume(), 200);
}

// Without a sound device the player says so once and plays on silently.
TEST_F(WindowsPlayerTest, MissingAudioDeviceIsReportedOnce)
{
    FMedia.reset();
    {
        const TEnvGuard noDevice("SDL_AUDIODRIVER", "no-such-driver");
        FMedia = std::make_unique<TMediaControl>();
    }
    NewPlayer();
    ASSERT_EQ(FMessages.size(), 1);
    NewPlayer();
    EXPECT_EQ(FMessages.size(), 1);
    QStringList files = ThreeSongs();
    ASSERT_TRUE(FPlayer->PlayList(files));
    EXPECT_TRUE(FPlayer->Opened());
    EXPECT_EQ(FMedia->Mode(), TMediaMode::Playing);
}
