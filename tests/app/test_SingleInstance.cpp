/*
 * Checks that only one Zarn runs at a time. The real program is started as child processes on the
 * offscreen Qt platform, and AlreadyRunning is called in-process against registry peer processes
 * that either hold the instance mutex or serve windows. The fixture owns every child in FProcesses
 * and kills any that still run in TearDown. TearDown also restores the application title that
 * AlreadyRunning changes. Windows are looked up through the platform window registry, and the
 * tests poll it because the programs start asynchronously.
 */
#include "AppFixture.h"

#include "app/Startup.h"
#include "platform/AppDir.h"
#include "platform/IniFile.h"
#include "platform/WindowRegistry.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <memory>

namespace {

class SingleInstanceTest : public AppTest {
protected:
    // Children are killed before the base TearDown so that no process outlives the test. The title
    // reset undoes the renaming that AlreadyRunning performs.
    void TearDown() override
    {
        for (auto& p : FProcesses) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        SetApplicationTitle(QStringLiteral("Zarn"));
        AppTest::TearDown();
    }

    // The offscreen platform lets the program run without a display, and stderr goes to the test
    // output. The fixture keeps ownership, so the returned pointer stays valid until the fixture
    // is destroyed.
    QProcess* Start(const QString& program, const QStringList& args)
    {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, args);
        EXPECT_TRUE(p->waitForStarted(20000));
        FProcesses.push_back(std::move(p));
        return FProcesses.back().get();
    }
    // A registry peer (tests/platform) and its first line.
    QProcess* StartPeer(const QStringList& args)
    {
        QProcess* p = Start(QStringLiteral(ZARN_REGISTRY_PEER), args);
        // Waits until a full line is there or the peer exits. A peer that dies early leaves the
        // loop with no line, which fails the check below.
        while (!p->canReadLine() && p->state() == QProcess::Running)
            p->waitForReadyRead(10000);
        // "owned" for the mutex, "ready" for a registered window: anything else and the test
        // would run against a peer that is not there.
        const QByteArray line = p->readLine().trimmed();
        EXPECT_TRUE(line == "owned" || line == "ready") << args.join(' ').toStdString() << ": " << line.toStdString();
        return p;
    }
    // Waits until a window of the class is registered (the program is up), at most a minute.
    QString WaitForWindow(const QString& className)
    {
        // Polls every 50 ms for at most 60 s. An empty string means that no window of the class
        // appeared.
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            const QString h = FindWindow(className);
            if (!h.isEmpty())
                return h;
            QThread::msleep(50);
        }
        return QString();
    }

    std::vector<std::unique_ptr<QProcess>> FProcesses;
};

TEST_F(SingleInstanceTest, SecondStartEndsWithoutAWindowAndSigtermExitsNormally)
{
    // The registered TfMain window shows that the first instance is fully up before the second one
    // starts.
    QProcess* first = Start(QStringLiteral(ZARN_EXE), {});
    ASSERT_FALSE(WaitForWindow(QStringLiteral("TfMain")).isEmpty());

    QProcess* second = Start(QStringLiteral(ZARN_EXE), {});
    // The second start has to end by itself, normally and with code 0, while the first keeps
    // running.
    ASSERT_TRUE(second->waitForFinished(60000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(first->state(), QProcess::Running);
    // Exactly one window is registered and it belongs to the first process, so the second never
    // opened its own.
    const QList<TWindowInfo> windows = EnumWindows();
    ASSERT_EQ(windows.size(), 1);
    EXPECT_EQ(windows[0].Pid, first->processId());
    EXPECT_EQ(windows[0].Title, QStringLiteral("Zarn"));
    // A second default catalog would be untitled1.gdb, and its absence shows the second start
    // created nothing.
    EXPECT_FALSE(QFile::exists(AppPath(QStringLiteral("Catalogs/untitled1.gdb"))));

    // A desktop logout: the window closes through the normal exit and the settings are saved.
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(60000));
    EXPECT_EQ(first->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first->exitCode(), 0);
    const IniFile ini(AppPath(QStringLiteral("Zarn.ini")));
    // The first start created the default catalog and remembered it as the recent one.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Setup"), QStringLiteral("RecentCatalog"), QString()),
              AppPath(QStringLiteral("Catalogs/untitled.gdb")));
    EXPECT_TRUE(ini.SectionExists(QStringLiteral("Main")));
    EXPECT_TRUE(EnumWindows().isEmpty());

    // With the first one gone a start is a first start again.
    QProcess* third = Start(QStringLiteral(ZARN_EXE), {});
    EXPECT_FALSE(WaitForWindow(QStringLiteral("TfMain")).isEmpty());
    third->terminate();
    ASSERT_TRUE(third->waitForFinished(60000));
    EXPECT_EQ(third->exitCode(), 0);
}

TEST_F(SingleInstanceTest, SigtermWhileAMessageWaitsForAnAnswerStillEndsTheProgram)
{
    // The catalog cannot be opened: "DBOpenFailed" waits for its OK when the signal comes.
    QFile junk(AppPath(QStringLiteral("junk.gdb")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    ASSERT_EQ(junk.write(QByteArray(8192, 'x')), 8192);
    junk.close();
    IniFile ini(AppPath(QStringLiteral("Zarn.ini")));
    ini.WriteString(QStringLiteral("Setup"), QStringLiteral("RecentCatalog"), junk.fileName());
    // UpdateFile puts the key on disk before the program starts and reads it.
    ASSERT_TRUE(ini.UpdateFile());

    QProcess* zarn = Start(QStringLiteral(ZARN_EXE), {});
    // A registered TMsgDlgForm window shows that the program is blocked in the modal message when
    // the signal arrives.
    ASSERT_FALSE(WaitForWindow(QStringLiteral("TMsgDlgForm")).isEmpty());
    zarn->terminate();
    ASSERT_TRUE(zarn->waitForFinished(60000));
    EXPECT_EQ(zarn->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(zarn->exitCode(), 0);
    EXPECT_TRUE(EnumWindows().isEmpty());
    // The normal exit saved the settings.
    EXPECT_TRUE(IniFile(AppPath(QStringLiteral("Zarn.ini"))).SectionExists(QStringLiteral("Main")));
}

TEST_F(SingleInstanceTest, AlreadyRunningSendsTheMessageToTheFirstZarnWindow)
{
    // The mutex peer makes an instance appear to exist. The three window peers show which window
    // receives the message: one of another class, a TfMain titled in lower case, and a TfMain
    // whose title begins with "Zarn".
    StartPeer({QStringLiteral("mutex"), QStringLiteral("Zarn_v10")});
    QProcess* other = StartPeer({QStringLiteral("serve"), QStringLiteral("Other"), QStringLiteral("Winamp")});
    QProcess* lower = StartPeer({QStringLiteral("serve"), QStringLiteral("TfMain"), QStringLiteral("zarn in lower case")});
    QProcess* zarn = StartPeer({QStringLiteral("serve"), QStringLiteral("TfMain"), QStringLiteral("Zarn | Artist - Song")});

    // Besides returning true, AlreadyRunning renames the application, and TearDown undoes that.
    EXPECT_TRUE(AlreadyRunning(10000));
    EXPECT_EQ(ApplicationTitle(), QStringLiteral("Sorry Zarn, we have to leave now"));
    // The message was handled before AlreadyRunning returned.
    zarn->waitForReadyRead(10000);
    // Each serving peer prints a line for each message it receives. Only the last peer got one,
    // while the other two print nothing after their ready line.
    EXPECT_EQ(QString::fromUtf8(zarn->readLine()).trimmed(), QStringLiteral("msg 1025 0 0"));
    EXPECT_EQ(other->bytesAvailable(), 0);
    EXPECT_EQ(lower->bytesAvailable(), 0);
}

TEST_F(SingleInstanceTest, AHungFirstInstanceDoesNotKeepTheSecondForever)
{
    StartPeer({QStringLiteral("mutex"), QStringLiteral("Zarn_v10")});
    // The first instance is a TfMain window that never answers, and AlreadyRunning still has to
    // return true.
    StartPeer({QStringLiteral("hang"), QStringLiteral("TfMain"), QStringLiteral("Zarn")});
    EXPECT_TRUE(AlreadyRunning(300));
}

TEST_F(SingleInstanceTest, AMutexWithoutAWindowStillEndsTheSecondStart)
{
    StartPeer({QStringLiteral("mutex"), QStringLiteral("Zarn_v10")});
    // Holding the mutex alone makes the result true, even when no window can receive the message.
    EXPECT_TRUE(AlreadyRunning(300));
}

} // namespace
