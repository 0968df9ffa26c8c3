/*
 * Drives a real zarn-player process through TWinampPlayer and checks which commands start it, its
 * song-change and position reports, odd file names, the order of list hand-overs, behaviour with a
 * stopped or killed process, how the program and the registry folder are found, and several starts
 * at once. SetUp builds the player and records each OnSongChange into FChanges and each OnPosition
 * into FPositions. TearDown sends SIGCONT and SIGKILL to the process of every enumerated window
 * before freeing the player. PollForChange calls UpdateStatus(true) until enough reports arrive or
 * time runs out. PlayerList reads the player's winamp.m3u entries.
 */
#include "player/Winamp.h"
#include "platform/Launcher.h"
#include "platform/WindowRegistry.h"

#include "tests/player/PlayerTestSupport.h"

#include <QFileInfo>
#include <csignal>
#include <memory>

namespace {

// ZARN_TOOLS_DIR is a compile-time string joined with the literal by concatenation.
const QString PlayerExe = QStringLiteral(ZARN_TOOLS_DIR "/zarn-player");

struct SongChange {
    QString FileName;
    int Index;
    int Count;
    // -1 when the report came with no info record.
    int Duration;
};

// Each test drives a real zarn-player in its own runtime folder and program folder.
class WinampTest : public PlayerTest {
protected:
    void SetUp() override
    {
        PlayerTest::SetUp();
        ASSERT_TRUE(QFileInfo(PlayerExe).isExecutable());
        FPlayer = std::make_unique<TWinampPlayer>(PlayerExe);
        // The info pointer may be null; the lambda stores -1 then instead of dereferencing it.
        FPlayer->OnSongChange = [this](const QString& f, int i, int n, const TMP3Info* info) {
            FChanges.push_back({f, i, n, info ? info->Duration : -1});
        };
        FPlayer->OnPosition = [this](int p) { FPositions << p; };
    }
    void TearDown() override
    {
        // Whatever was started ends with the test, hung or not.
        for (const TWindowInfo& w : EnumWindows()) {
            ::kill(pid_t(w.Pid), SIGCONT);
            ::kill(pid_t(w.Pid), SIGKILL);
        }
        FPlayer.reset();
        PlayerTest::TearDown();
    }
    // Only windows of the class "Winamp v1.x" count, so other windows in the enumeration are
    // ignored.
    QList<qint64> PlayerPids()
    {
        QList<qint64> pids;
        for (const TWindowInfo& w : EnumWindows())
            if (w.ClassName == "Winamp v1.x")
                pids << w.Pid;
        return pids;
    }
    // Polls until a song change arrives.
    bool PollForChange(size_t count, int ms = 5000)
    {
        return WaitFor([&] {
            FPlayer->UpdateStatus(true);
            return FChanges.size() >= count;
        }, ms);
    }
    QStringList ThreeSongs()
    {
        return {Song("cbr128.mp3", "a.mp3"), Song("vbr_xing.mp3", "b.mp3"), Song("mpeg2_mono.mp3", "c.mp3")};
    }
    QStringList PlayerList()
    {
        TPlaylist list(FAppDir.filePath("winamp.m3u"));
        // Load(false) skips the position line; only the entries matter here.
        list.Load(false);
        return list.Items();
    }

    std::unique_ptr<TWinampPlayer> FPlayer;
    std::vector<SongChange> FChanges;
    QList<int> FPositions;
};

} // namespace

TEST_F(WinampTest, OnlyTheCommandsThatNeedThePlayerStartIt)
{
    struct Case {
        const char* name;
        std::function<void(TWinampPlayer&)> action;
        bool starts;
    };
    // The first five commands work on a running player only and must not start one; the rest must.
    const Case cases[] = {
        {"Stop", [](TWinampPlayer& p) { p.Stop(); }, false},
        {"SetPosition", [](TWinampPlayer& p) { p.SetPosition(3); }, false},
        {"SetVolume", [](TWinampPlayer& p) { p.SetVolume(100); }, false},
        {"ClearList", [](TWinampPlayer& p) { p.ClearList(); }, false},
        {"poll", [](TWinampPlayer& p) { p.Refresh(); }, false},
        {"Play", [](TWinampPlayer& p) { p.Play(); }, true},
        {"Pause", [](TWinampPlayer& p) { p.Pause(); }, true},
        {"Next", [](TWinampPlayer& p) { p.Next(); }, true},
        {"Previous", [](TWinampPlayer& p) { p.Previous(); }, true},
        {"PlayIndex", [](TWinampPlayer& p) { p.PlayIndex(0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.action(*FPlayer);
        // A start has its window up by the time the call returns.
        EXPECT_EQ(PlayerPids().size(), c.starts ? 1 : 0);
        // Each started player is closed, and the loop waits until it has exited so the next case
        // begins with none running.
        for (qint64 pid : PlayerPids()) {
            FPlayer->CloseWinamp();
            // Signal 0 sends nothing and only tests whether the process exists; nonzero means it
            // is gone.
            WaitFor([&] { return ::kill(pid_t(pid), 0) != 0; }, 5000);
        }
        EXPECT_TRUE(PlayerPids().isEmpty());
    }
    EXPECT_TRUE(FChanges.empty());
    // No player ever stayed running, so no volume is known.
    EXPECT_EQ(FPlayer->GetVolume(), -1);
}

TEST_F(WinampTest, PlaysAListAndReportsEachSongOnce)
{
    QStringList files = ThreeSongs();
    const QStringList songs = files;
    // An unreachable drive path at index 1; PlayList drops it from files in place, as the next
    // check shows.
    files.insert(1, "E:\\not\\there.mp3");
    ASSERT_TRUE(FPlayer->PlayList(files));
    EXPECT_EQ(files, songs);
    ASSERT_TRUE(PollForChange(1));
    EXPECT_EQ(FChanges[0].FileName, songs[0]);
    // Indexes in reports are one-based: the first of three songs reports 1 and count 3.
    EXPECT_EQ(FChanges[0].Index, 1);
    EXPECT_EQ(FChanges[0].Count, 3);
    EXPECT_EQ(FChanges[0].Duration, 2);
    EXPECT_FALSE(FPositions.isEmpty());
    // Further polls on the same song must not report it again.
    FPlayer->UpdateStatus(true);
    FPlayer->UpdateStatus(true);
    EXPECT_EQ(FChanges.size(), 1u);
    EXPECT_EQ(FPlayer->Playlist().Items(), songs);

    FPlayer->Next();
    ASSERT_TRUE(PollForChange(2));
    EXPECT_EQ(FChanges[1].FileName, songs[1]);
    EXPECT_EQ(FChanges[1].Index, 2);

    FPlayer->PlayIndex(2);
    ASSERT_TRUE(PollForChange(3));
    EXPECT_EQ(FChanges[2].FileName, songs[2]);

    // At the end of the last song the player stops; a poll then reports nothing, Refresh
    // reports the idle position.
    FPlayer->SetPosition(1);
    FPlayer->Stop();
    FPositions.clear();
    FPlayer->UpdateStatus(true);
    EXPECT_TRUE(FPositions.isEmpty());
    // With the player stopped, only Refresh reports the idle position 0.
    FPlayer->Refresh();
    EXPECT_EQ(FPositions, QList<int>({0}));
    EXPECT_EQ(FChanges.size(), 3u);

    // The player moves on by itself at the end of a song.
    FPlayer->PlayIndex(0);
    FPlayer->SetPosition(1);
    // Five reports: the fourth from PlayIndex(0), the fifth from the automatic move to songs[1]
    // after seeking near the end.
    ASSERT_TRUE(PollForChange(5, 4000)) << FChanges.size();
    EXPECT_EQ(FChanges.back().FileName, songs[1]);
}

// Names with quotes, "$", back quotes and blanks reach the player as they are. (A line break
// would too, but no m3u list can carry it back.)
TEST_F(WinampTest, OddFileNamesPassUnharmed)
{
    // The name must come back unchanged, both in the report and in the player's list file.
    const QString odd = Song("cbr128.mp3", QString::fromUtf8("it's \"q\" $HOME `x` Ž.mp3"));
    ASSERT_TRUE(FPlayer->PlayFile(odd));
    ASSERT_TRUE(PollForChange(1));
    EXPECT_EQ(FChanges[0].FileName, odd);
    const QString second = Song("vbr_xing.mp3", "b; rm -rf x.mp3");
    ASSERT_TRUE(FPlayer->AddFile(second));
    ASSERT_TRUE(PollForChange(2));
    EXPECT_EQ(PlayerList(), QStringList({odd, second}));
    // A missing local file and an unresolvable drive path both fail.
    EXPECT_FALSE(FPlayer->PlayFile(FAppDir.filePath("missing.mp3")));
    EXPECT_FALSE(FPlayer->AddFile("E:\\missing.mp3"));
}

// Hand-overs come in order: quick adds do not overwrite each other's list file, and a re-sent
// list is in place before its current entry is set.
TEST_F(WinampTest, HandOversArriveInOrder)
{
    const QStringList songs = ThreeSongs();
    ASSERT_TRUE(FPlayer->PlayFile(songs[0]));
    // Four quick AddList calls; the expected list is the first song followed by 1,2,1,2.
    for (int round = 0; round < 2; ++round) {
        QStringList one = {songs[1]}, two = {songs[2]};
        ASSERT_TRUE(FPlayer->AddList(one));
        ASSERT_TRUE(FPlayer->AddList(two));
    }
    const QStringList expected = {songs[0], songs[1], songs[2], songs[1], songs[2]};
    ASSERT_TRUE(PollForChange(1));
    EXPECT_EQ(PlayerList(), expected);
    EXPECT_EQ(FPlayer->Playlist().Count(), 5);

    FPlayer->PlayIndex(1);
    ASSERT_TRUE(PollForChange(2));
    FChanges.clear();
    FPlayer->MoveEntry(1, 4); // the playing song moves to the end; the mark goes with it
    // MoveEntry reports right away, with an empty name and the new one-based index 5.
    ASSERT_EQ(FChanges.size(), 1u);
    EXPECT_EQ(FChanges[0].FileName, QString());
    EXPECT_EQ(FChanges[0].Index, 5);
    // Refresh then gives the full report with the song's name and rewrites the list file.
    FPlayer->Refresh();
    EXPECT_EQ(PlayerList(), QStringList({songs[0], songs[2], songs[1], songs[2], songs[1]}));
    EXPECT_EQ(FPlayer->Playlist().GetCurrent(), 4);
    ASSERT_EQ(FChanges.size(), 2u);
    EXPECT_EQ(FChanges[1].FileName, songs[1]);
    EXPECT_EQ(FChanges[1].Index, 5);

    // Removing entry 0 shifts the mark from 4 to 3.
    FPlayer->DeleteEntry(0);
    FPlayer->Refresh();
    EXPECT_EQ(PlayerList(), QStringList({songs[2], songs[1], songs[2], songs[1]}));
    EXPECT_EQ(FPlayer->Playlist().GetCurrent(), 3);

    FPlayer->ClearList();
    FPlayer->Refresh();
    EXPECT_EQ(PlayerList(), QStringList());
    EXPECT_EQ(FPlayer->Playlist().Count(), 0);
}

// A hung player costs each poll at most one short timeout and raises nothing; a killed one is
// simply not there, and Play starts a new one.
TEST_F(WinampTest, HungOrKilledPlayerNeverStallsTheCaller)
{
    // After SIGSTOP every call below must return without positions, and the only report is
    // MoveEntry's own.
    QStringList files = ThreeSongs();
    ASSERT_TRUE(FPlayer->PlayList(files));
    ASSERT_TRUE(PollForChange(1));
    const QList<qint64> pids = PlayerPids();
    ASSERT_EQ(pids.size(), 1);

    ::kill(pid_t(pids[0]), SIGSTOP);
    FChanges.clear();
    FPositions.clear();
    FPlayer->UpdateStatus(true);
    FPlayer->Refresh();
    FPlayer->Stop();
    FPlayer->SetVolume(10);
    FPlayer->MoveEntry(0, 1);
    EXPECT_TRUE(FPositions.isEmpty());
    EXPECT_EQ(FChanges.size(), 1u); // MoveEntry's own report
    ::kill(pid_t(pids[0]), SIGCONT);
    // Once the process continues, polling yields positions again.
    FPlayer->Refresh();
    EXPECT_FALSE(FPositions.isEmpty());

    ::kill(pid_t(pids[0]), SIGKILL);
    WaitFor([&] { return PlayerPids().isEmpty(); }, 5000);
    FPositions.clear();
    // After SIGKILL no window exists, so Refresh and Stop report nothing, and Play must start a
    // new process.
    FPlayer->Refresh();
    FPlayer->Stop();
    EXPECT_TRUE(FPositions.isEmpty());
    FPlayer->Play();
    EXPECT_EQ(PlayerPids().size(), 1);
}

// Started with the default signal handling, the player ends on SIGTERM (a logout), sound or not.
TEST_F(WinampTest, TerminationSignalEndsThePlayer)
{
    // Play starts the player, and SIGTERM alone has to end it.
    FPlayer->Play();
    const QList<qint64> pids = PlayerPids();
    ASSERT_EQ(pids.size(), 1);
    ::kill(pid_t(pids[0]), SIGTERM);
    EXPECT_TRUE(WaitFor([&] { return PlayerPids().isEmpty(); }, 5000));
}

TEST_F(WinampTest, CloseWinampEndsThePlayer)
{
    FPlayer->CloseWinamp(); // none running: nothing
    FPlayer->Play();
    const QList<qint64> pids = PlayerPids();
    ASSERT_EQ(pids.size(), 1);
    FPlayer->CloseWinamp();
    EXPECT_TRUE(WaitFor([&] { return ::kill(pid_t(pids[0]), 0) != 0; }, 5000));
}

// FindPlayerProgram takes the program's path or its folder, with or without a slash; an empty or
// missing place still yields a path ending in zarn-player.
TEST_F(WinampTest, FindsThePlayerProgram)
{
    QDir(FAppDir.path()).mkpath("opt/player");
    QDir(FAppDir.path()).mkpath("reg");
    for (const QString& p : {FAppDir.filePath("opt/player/zarn-player"), FAppDir.filePath("reg/zarn-player")}) {
        QFile::copy(PlayerExe, p);
        // The copies must be executable by the owner to count as the program.
        QFile::setPermissions(p, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    const QString own = FAppDir.filePath("opt/player/zarn-player");
    EXPECT_EQ(TWinampPlayer::FindPlayerProgram(own), own);
    EXPECT_EQ(TWinampPlayer::FindPlayerProgram(FAppDir.filePath("opt/player")), own);
    EXPECT_EQ(TWinampPlayer::FindPlayerProgram(FAppDir.filePath("opt/player/")), own);
    EXPECT_TRUE(TWinampPlayer::FindPlayerProgram(QString()).endsWith("zarn-player"));
    EXPECT_TRUE(TWinampPlayer::FindPlayerProgram(FAppDir.filePath("nowhere")).endsWith("zarn-player"));

    struct Case {
        const char* name;
        QByteArray ini;
        QString folder;
    };
    // RegistryFolder gives the folder of the Winamp UninstallString in Registry.ini, with a
    // trailing slash, or empty when the key, the value or a folder is missing.
    const QString reg = FAppDir.filePath("reg/");
    const Case cases[] = {
        {"no registry", QByteArray(), QString()},
        {"quoted uninstaller", "[\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp]\n"
                               "UninstallString=\"" + reg.toUtf8() + "uninst.sh\"\n", reg},
        {"key without value", "[\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp]\n", QString()},
        {"no folder in it", "[\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp]\nUninstallString=uninst\n", QString()},
        {"other key", "[\\Software\\Other]\nUninstallString=/x/y\n", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removed before each case so "no registry" finds no file left over from the case before.
        QFile::remove(FAppDir.filePath("Registry.ini"));
        if (!c.ini.isNull()) {
            QFile f(FAppDir.filePath("Registry.ini"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.ini);
        }
        EXPECT_EQ(TWinampPlayer::RegistryFolder(), c.folder);
    }
    QFile f(FAppDir.filePath("Registry.ini"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp]\nUninstallString=" + reg.toUtf8() + "u\n");
    f.close();
    // With a registry folder set, an empty argument finds the program there, but an explicit
    // folder still wins.
    EXPECT_EQ(TWinampPlayer::FindPlayerProgram(QString()), FAppDir.filePath("reg/zarn-player"));
    EXPECT_EQ(TWinampPlayer::FindPlayerProgram(FAppDir.filePath("opt/player")), own);
}

// Clearing the list and marking another entry leave the playing song alone.
TEST_F(WinampTest, StandInKeepsThePlayingSong)
{
    // Talks to the player's window directly: UmPosition with 0 gives the position and with 1 the
    // length, UmWriteList gives the current index after writing the list file.
    QStringList files = ThreeSongs();
    ASSERT_TRUE(FPlayer->PlayList(files));
    const QString h = FPlayer->FindWinampWindow();
    ASSERT_FALSE(h.isEmpty());
    auto position = [&] {
        qint64 p = -2;
        FPlayer->SendToWinamp(h, TWinampPlayer::mkUser, TWinampPlayer::UmPosition, 0, p, 1000);
        return p;
    };
    // Lets playback move on so that the position read next is above zero.
    Spin(400);
    const qint64 before = position();
    EXPECT_GT(before, 0);
    // Marking entry 2 must not restart the playing song, so the position does not fall back.
    FPlayer->SendUserMessage(TWinampPlayer::UmSetCurrent, false, 2);
    EXPECT_GE(position(), before);
    qint64 index = -2;
    FPlayer->SendToWinamp(h, TWinampPlayer::mkUser, TWinampPlayer::UmWriteList, 0, index, 1000);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(PlayerList(), files); // written before the answer came
    // Clearing the list keeps the song playing; afterwards the written list is empty and the index
    // -1.
    FPlayer->SendUserMessage(TWinampPlayer::UmClearList, false, 0);
    EXPECT_GE(position(), before);
    FPlayer->SendToWinamp(h, TWinampPlayer::mkUser, TWinampPlayer::UmWriteList, 0, index, 1000);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(PlayerList(), QStringList());
    qint64 length = 0;
    FPlayer->SendToWinamp(h, TWinampPlayer::mkUser, TWinampPlayer::UmPosition, 1, length, 1000);
    EXPECT_EQ(length, 2);
}

// Starts in quick succession: one copy runs, the others hand over and exit, nothing is lost.
TEST_F(WinampTest, QuickSuccessiveStartsDoNotRace)
{
    // Three processes started at once with /ADD; all but one must end within ten seconds.
    const QStringList songs = ThreeSongs();
    std::vector<TLaunchedProcess> starts;
    for (const QString& s : songs)
        starts.push_back(LaunchProgram(PlayerExe, {"/ADD", s}));
    for (const TLaunchedProcess& p : starts)
        ASSERT_TRUE(p.Started());
    EXPECT_TRUE(WaitFor([&] {
        int running = 0;
        for (const TLaunchedProcess& p : starts)
            running += p.HasEnded() ? 0 : 1;
        return running == 1;
    }, 10000));
    EXPECT_EQ(PlayerPids().size(), 1);
    // Arrival order is not fixed, so the list is sorted before comparing, which needs songs in
    // sorted order.
    FPlayer->Refresh(); // idle (nothing plays after /ADD), so only a refresh reads the list
    QStringList got = PlayerList();
    EXPECT_EQ(got.size(), 3);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, songs);
}
