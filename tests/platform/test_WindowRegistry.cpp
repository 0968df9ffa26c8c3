/*
 * Tests the cross-process window and mutex registry, AppDir, the file chooser hooks and
 * PrivateFolder. The RegistryTest fixture points ZARN_RUNTIME_DIR at a fresh temporary folder and
 * starts helper peer processes whose first output line reports their state; TearDown kills each
 * peer before restoring the environment. Windows are found by class and title, messages reach
 * another process through SendMessage with a timeout, and a window of this process is called
 * directly. The chooser tests check that a responder comes before the backend and that
 * pipe-separated filters become Qt filters.
 */
#include "platform/AppDir.h"
#include "platform/Chooser.h"
#include "platform/WindowRegistry.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/TestCoreApp.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <memory>

namespace {

// Every test gets a runtime folder of its own.
class RegistryTest : public ::testing::Test {
protected:
    // The runtime variable is set before any test code runs, so every registry call in the test
    // resolves to this test's own folder and stays apart from other tests and from a running
    // program.
    void SetUp() override
    {
        EnsureTestCoreApp();
        ASSERT_TRUE(FRuntime.isValid());
        FEnv.Set("ZARN_RUNTIME_DIR", FRuntime.path().toUtf8());
    }
    void TearDown() override
    {
        // Peers are killed before the environment is restored, so none outlives the test or keeps
        // using the runtime folder.
        for (auto& p : FPeers) {
            p->kill();
            p->waitForFinished(5000);
        }
        FEnv.Restore();
    }

    // Starts the peer and waits for its first line.
    QProcess* StartPeer(const QStringList& args, QString* firstLine = nullptr)
    {
        // The peer's error channel goes to the test's stderr, leaving stdout for the status line.
        // The loop waits until a whole line is readable or the peer stops running; a peer that
        // exits early yields an empty line, which the caller's check on it then rejects.
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The macro ZARN_REGISTRY_PEER supplies the helper program to start.
        p->start(QStringLiteral(ZARN_REGISTRY_PEER), args);
        EXPECT_TRUE(p->waitForStarted(10000));
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(10000);
        const QString line = QString::fromUtf8(p->readLine()).trimmed();
        if (firstLine)
            *firstLine = line;
        // The fixture keeps ownership; the returned pointer stays valid until TearDown.
        FPeers.push_back(std::move(p));
        return FPeers.back().get();
    }

    // Folder for this test alone, removed when the fixture is destroyed.
    QTemporaryDir FRuntime;
    TEnvGuard FEnv;
    // Every peer started by StartPeer, owned here and killed in TearDown.
    std::vector<std::unique_ptr<QProcess>> FPeers;
};

TEST_F(RegistryTest, MutexIsExclusiveAndFreedByItsOwner)
{
    {
        TNamedMutex first(QStringLiteral("Zarn_v10"));
        EXPECT_TRUE(first.Owned());
        EXPECT_FALSE(first.AlreadyExists());
        // A second object on the same name in the same process neither owns it nor is denied
        // knowledge of it, so ownership is per object; a different name is unaffected.
        TNamedMutex second(QStringLiteral("Zarn_v10"));
        EXPECT_FALSE(second.Owned());
        EXPECT_TRUE(second.AlreadyExists());
        TNamedMutex other(QStringLiteral("Other"));
        EXPECT_TRUE(other.Owned());
    }
    // Leaving the scope destroyed first, which freed the name for a new owner.
    TNamedMutex again(QStringLiteral("Zarn_v10"));
    EXPECT_TRUE(again.Owned());
}

TEST_F(RegistryTest, MutexOfAKilledProcessDoesNotBlock)
{
    QString line;
    QProcess* peer = StartPeer({QStringLiteral("mutex"), QStringLiteral("Zarn_v10")}, &line);
    ASSERT_EQ(line, QStringLiteral("owned"));
    EXPECT_TRUE(TNamedMutex(QStringLiteral("Zarn_v10")).AlreadyExists());
    peer->kill(); // no chance to clean up: the lock file stays behind
    peer->waitForFinished(5000);
    // The killed peer's lock file is still there, yet the next object owns the name, so taking the
    // mutex cannot depend on the file merely existing.
    EXPECT_TRUE(QFile::exists(RuntimeDir() + QStringLiteral("Zarn_v10.lock")));
    TNamedMutex mine(QStringLiteral("Zarn_v10"));
    EXPECT_TRUE(mine.Owned());
}

TEST_F(RegistryTest, WindowOfAnotherProcessIsFoundAndAnswers)
{
    QString line;
    QProcess* peer = StartPeer({QStringLiteral("serve"), QStringLiteral("Winamp v1.x"), QStringLiteral("Zarn peer")}, &line);
    ASSERT_EQ(line, QStringLiteral("ready"));

    // FindWindow returns a handle string, empty when nothing matches; with a title it must match
    // both and gives the same handle.
    const QString handle = FindWindow(QStringLiteral("Winamp v1.x"));
    ASSERT_FALSE(handle.isEmpty());
    EXPECT_TRUE(FindWindow(QStringLiteral("No such class")).isEmpty());
    EXPECT_EQ(FindWindow(QStringLiteral("Winamp v1.x"), QStringLiteral("Zarn peer")), handle);
    const QList<TWindowInfo> all = EnumWindows();
    // Exactly one window is listed because the runtime folder belongs to this test.
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].Title, QStringLiteral("Zarn peer"));
    EXPECT_EQ(all[0].Pid, peer->processId());

    qint64 result = -1;
    TWinMessage m{WM_USER, 6, 7, QByteArray("abc")};
    ASSERT_TRUE(SendMessage(handle, m, &result, 10000));
    EXPECT_EQ(result, qint64(WM_USER) + 42 + 3);
    // The same connection logic works for a second message (no state left over).
    ASSERT_TRUE(SendMessage(handle, TWinMessage{WM_COMMAND, 40045, 0, {}}, &result, 10000));
    EXPECT_EQ(result, qint64(WM_COMMAND));

    // WM_CLOSE makes the peer exit; afterwards its window is no longer found and a message to the
    // old handle fails within its timeout.
    ASSERT_TRUE(SendMessage(handle, TWinMessage{WM_CLOSE, 0, 0, {}}, &result, 10000));
    ASSERT_TRUE(peer->waitForFinished(10000));
    EXPECT_TRUE(FindWindow(QStringLiteral("Winamp v1.x")).isEmpty());
    EXPECT_FALSE(SendMessage(handle, m, &result, 1000));
}

TEST_F(RegistryTest, HungWindowTimesOutAndKilledOneDisappears)
{
    QString line;
    QProcess* peer = StartPeer({QStringLiteral("hang"), QStringLiteral("TfMain"), QStringLiteral("Zarn")}, &line);
    ASSERT_EQ(line, QStringLiteral("ready"));
    const QString handle = FindWindow(QStringLiteral("TfMain"));
    ASSERT_FALSE(handle.isEmpty());
    qint64 result = 1234;
    // The hung peer never answers, so SendMessage gives up after 300 ms, returns false and leaves
    // result at 1234.
    EXPECT_FALSE(SendMessage(handle, TWinMessage{WM_USER + 1, 0, 0, {}}, &result, 300));
    EXPECT_EQ(result, 1234);

    // A killed peer cannot remove its own entry, yet EnumWindows no longer lists it and its .win
    // file is gone afterwards.
    peer->kill();
    peer->waitForFinished(5000);
    EXPECT_TRUE(EnumWindows().isEmpty());
    EXPECT_FALSE(QFile::exists(RuntimeDir() + QStringLiteral("windows/") + handle + QStringLiteral(".win")));
}

TEST_F(RegistryTest, OwnWindowIsCalledDirectlyAndKeepsItsTitle)
{
    TRegisteredWindow w(QStringLiteral("TfMain"), QStringLiteral("Zarn"));
    ASSERT_TRUE(w.IsRegistered());
    int calls = 0;
    // The handler counts calls and throws for WParam 99; that send still succeeds with result 0,
    // so an exception from the handler does not escape SendMessage.
    w.SetHandler([&](const TWinMessage& m) -> qint64 {
        ++calls;
        if (m.WParam == 99)
            throw std::runtime_error("handler failed");
        return 5;
    });
    qint64 result = 0;
    // No event loop runs here: a socket round trip would time out.
    ASSERT_TRUE(SendMessage(w.Handle(), TWinMessage{WM_USER + 1, 0, 0, {}}, &result, 1000));
    EXPECT_EQ(result, 5);
    ASSERT_TRUE(SendMessage(w.Handle(), TWinMessage{WM_USER + 1, 99, 0, {}}, &result, 1000));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(calls, 2);

    // The title contains "|" and spaces and must come back unchanged from the listing.
    w.SetTitle(QStringLiteral("Zarn | Artist - Song"));
    const QList<TWindowInfo> all = EnumWindows();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].Title, QStringLiteral("Zarn | Artist - Song"));
    EXPECT_EQ(all[0].ClassName, QStringLiteral("TfMain"));
}

TEST_F(RegistryTest, WindowsAreListedInRegistrationOrderAndJunkIsSkipped)
{
    // A hand-made .win file with binary junk and no pid sits among the entries; EnumWindows must
    // skip it, and the two real windows come back in the order they were registered.
    ASSERT_TRUE(QDir().mkpath(RuntimeDir() + QStringLiteral("windows")));
    QFile junk(RuntimeDir() + QStringLiteral("windows/0000000000000-1-1.win"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("\x00\x01garbage without a pid\n", 24);
    junk.close();
    TRegisteredWindow a(QStringLiteral("A"), QStringLiteral("first"));
    TRegisteredWindow b(QStringLiteral("B"), QStringLiteral("second"));
    const QList<TWindowInfo> all = EnumWindows();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all[0].Title, QStringLiteral("first"));
    EXPECT_EQ(all[1].Title, QStringLiteral("second"));
    // A handle made of path parts and an empty handle are both refused, and a null result pointer
    // is accepted.
    EXPECT_FALSE(SendMessage(QStringLiteral("../../etc/passwd"), TWinMessage{}, nullptr, 100));
    EXPECT_FALSE(SendMessage(QString(), TWinMessage{}, nullptr, 100));
}

// ZARN_APPDIR is returned with exactly one trailing slash whether or not it had one; without it
// the folder is zarn under XDG_DATA_HOME.
TEST(AppDirTest, EnvironmentReplacesTheUsersFolder)
{
    EnsureTestCoreApp();
    QTemporaryDir dir;
    const QString clean = QDir(dir.path()).absolutePath();
    TEnvGuard env;
    env.Set("ZARN_APPDIR", clean.toUtf8());
    EXPECT_EQ(AppDir(), clean + QLatin1Char('/'));
    env.Set("ZARN_APPDIR", (clean + QLatin1Char('/')).toUtf8());
    EXPECT_EQ(AppDir(), clean + QLatin1Char('/'));
    env.Unset("ZARN_APPDIR");
    env.Set("XDG_DATA_HOME", clean.toUtf8());
    EXPECT_EQ(AppDir(), clean + QStringLiteral("/zarn/"));
}

// The request reaches the test's responder untouched, the responder stands in front of the
// platform's dialogs, and with neither the choice is cancelled.
TEST(ChooserTest, ResponderComesBeforeTheBackendAndNothingMeansCancel)
{
    TChooserRequest req;
    req.Kind = TChooserRequest::SaveFile;
    req.Title = QStringLiteral("Save file");
    req.Filter = QStringLiteral("Katalogy (*.gdb)|*.gdb");
    // With neither hook set the request is cancelled and an empty string comes back.
    EXPECT_TRUE(RunChooser(req).isEmpty());
    QList<TChooserRequest> backendSeen, responderSeen;
    SetChooserBackend([&](const TChooserRequest& r) {
        backendSeen << r;
        return QStringLiteral("/from/backend.gdb");
    });
    SetChooserResponder([&](const TChooserRequest& r) {
        responderSeen << r;
        return QStringLiteral("/from/responder.gdb");
    });
    // Both hooks are set: the responder answers and the backend is not called at all.
    EXPECT_EQ(RunChooser(req), QStringLiteral("/from/responder.gdb"));
    ASSERT_EQ(responderSeen.size(), 1);
    EXPECT_TRUE(backendSeen.isEmpty());
    EXPECT_EQ(responderSeen[0].Kind, TChooserRequest::SaveFile);
    EXPECT_EQ(responderSeen[0].Title, req.Title);
    EXPECT_EQ(responderSeen[0].Filter, req.Filter);
    // Clearing the responder with an empty function hands the request on to the backend.
    SetChooserResponder({});
    EXPECT_EQ(RunChooser(req), QStringLiteral("/from/backend.gdb"));
    EXPECT_EQ(backendSeen.size(), 1);
    SetChooserBackend({});
    EXPECT_TRUE(RunChooser(req).isEmpty());
}

TEST(ChooserTest, PipeFiltersBecomeQtFilters)
{
    // Each row maps description and mask pairs split by "|" to the ";;" form: *.* becomes *, a
    // bare description gets its masks with ";" turned into spaces, a last piece without a mask is
    // dropped, and empty stays empty.
    struct Row {
        const char* name;
        QString in;
        QString out;
    } rows[] = {
        {"catalog filter", QStringLiteral("Katalogy (*.gdb)|*.gdb|Všechny soubory (*.*)|*.*"),
         QStringLiteral("Katalogy (*.gdb);;Všechny soubory (*)")},
        {"masks added", QStringLiteral("Programs|*.exe;*.com"), QStringLiteral("Programs (*.exe *.com)")},
        {"odd piece ignored", QStringLiteral("MP3 (*.mp3)|*.mp3|dangling"), QStringLiteral("MP3 (*.mp3)")},
        {"empty", QString(), QString()},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QtFilterFromPipes(r.in), r.out) << r.name;
}

} // namespace

// PrivateFolder creates a missing folder with mode 0700, narrows an existing one to 0700, and
// returns an empty string for a symbolic link or a plain file.
TEST(PrivateFolders, OnlyARealFolderOfThisUserIsUsed)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // lstat reads the link itself rather than its target; -1 means the path does not exist.
    const auto mode = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const QString made = tmp.filePath("new");
    EXPECT_EQ(PrivateFolder(made), made);
    EXPECT_EQ(mode(made), 0700);
    const QString open = tmp.filePath("open");
    ASSERT_TRUE(QDir().mkdir(open));
    ASSERT_EQ(::chmod(QFile::encodeName(open).constData(), 0777), 0);
    EXPECT_EQ(PrivateFolder(open), open);
    EXPECT_EQ(mode(open), 0700);
    const QString link = tmp.filePath("link");
    ASSERT_TRUE(QFile::link(made, link));
    EXPECT_EQ(PrivateFolder(link), QString());
    const QString file = tmp.filePath("file");
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    EXPECT_EQ(PrivateFolder(file), QString());

    // A runtime folder that is a link is replaced by a private folder of its own; the engine's
    // lock folder lies in the runtime folder.
    TEnvGuard env("ZARN_RUNTIME_DIR", QFile::encodeName(link));
    env.Unset("FIREBIRD_LOCK");
    const QString runtime = RuntimeDir();
    EXPECT_FALSE(runtime.startsWith(link));
    EXPECT_EQ(mode(runtime.chopped(1)), 0700);
    // The engine's lock variable was unset first so an inherited value cannot mask the result; it
    // must now name a firebird folder with mode 0700 inside the runtime folder.
    UsePrivateEngineLockFolder();
    EXPECT_EQ(qEnvironmentVariable("FIREBIRD_LOCK"), runtime + "firebird");
    EXPECT_EQ(mode(runtime + "firebird"), 0700);
    // The runtime folder chosen here is removed explicitly so it does not remain after the test.
    QDir(runtime).removeRecursively();
}
