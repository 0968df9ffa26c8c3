/*
 * Tests TmFileScan, which searches drive-letter paths resolved through the ini drive table for
 * names matching wildcard masks. Start hands the walk to a worker, and a test spins the event loop
 * until OnReady brings the whole list. When an OnFileFound handler is set, the hits also arrive
 * one by one before that list. Both kinds of event come on the main thread, with the worker rather
 * than the component as sender. The checks cover which hits are found and in what order, looping
 * or broken trees, unreadable folders, a restart from the ready handler, and handlers that throw,
 * stop or destroy the component mid-walk.
 */
#include "scan/mFileScan.h"

#include "platform/Drives.h"

#include "ScanTestSupport.h"
#include "tests/support/Unprivileged.h"

#include <QRegularExpression>
#include <QThread>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Everything one search reported.
struct Record {
    // Hits in the order OnFileFound delivered them.
    QStringList Found;
    // The list from the last OnReady; ReadyCalls counts how many there were.
    QStringList Ready;
    int ReadyCalls = 0;
    QObject* FoundSender = nullptr;
    QObject* ReadySender = nullptr;
    // Sticky: set if any handler ran on a thread other than the application's.
    bool OffMainThread = false;
};

// Both handlers write into r by reference, so r must outlive every event the scan can still
// deliver.
void Wire(TmFileScan& scan, Record& r)
{
    scan.OnFileFound = [&r](QObject* sender, const QString& name) {
        r.Found << name;
        r.FoundSender = sender;
        r.OffMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    };
    scan.OnReady = [&r](QObject* sender, const QStringList& result) {
        r.Ready = result;
        r.ReadySender = sender;
        ++r.ReadyCalls;
        r.OffMainThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
    };
}

// Runs one search to its end and checks the rules every finished search keeps: busy while running,
// one OnReady, single hits matching the final list, all on the main thread.
Record Search(const QStringList& paths, const QStringList& filters, bool subDirs)
{
    TmFileScan scan;
    Record r;
    Wire(scan, r);
    scan.Paths = paths;
    scan.Filters = filters;
    scan.SubDirs = subDirs;
    scan.Start();
    // Start reports Busy at once; Busy turns false only by the time OnReady has run.
    EXPECT_TRUE(scan.Busy());
    EXPECT_TRUE(SpinUntil([&] { return r.ReadyCalls > 0; }));
    EXPECT_FALSE(scan.Busy());
    // Processing what is still queued lets a late second OnReady or a stray hit show up in the
    // counts.
    Drain();
    EXPECT_EQ(r.ReadyCalls, 1);
    EXPECT_EQ(r.Found, r.Ready); // every hit was handed over, in the order of the final list
    EXPECT_FALSE(r.OffMainThread);
    if (!r.Found.isEmpty()) {
        EXPECT_EQ(r.FoundSender, r.ReadySender); // the worker, not the component
        EXPECT_NE(r.FoundSender, static_cast<QObject*>(&scan));
    }
    return r;
}

// The order the walk must produce: a folder's matches in the file system's own order, then
// each subfolder in turn. Read with Qt's own listing, apart from the code under test.
void Expected(const QString& catalog, const QString& native, const QString& mask, QStringList& out)
{
    // Unsorted keeps the file system's own order, and Hidden and System keep entries that a plain
    // listing would drop.
    const QFileInfoList entries =
        QDir(native).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Case-insensitive, so "*.mp3" matches Song.MP3 and x.Mp3; folders are matched too, like
    // Live.mp3.
    const QRegularExpression match = QRegularExpression::fromWildcard(mask, Qt::CaseInsensitive);
    for (const QFileInfo& e : entries)
        if (match.match(e.fileName()).hasMatch())
            out << catalog + e.fileName();
    // A second pass recurses into each folder in listing order, extending the catalog prefix: "sub
    // dir" becomes "E:\sub dir\".
    for (const QFileInfo& e : entries)
        if (e.isDir())
            Expected(catalog + e.fileName() + "\\", e.filePath(), mask, out);
}

// Compares hits without regard to order; duplicates collapse, so callers also compare sizes.
std::set<QString> AsSet(const QStringList& l)
{
    return {l.begin(), l.end()};
}

class FileScanTest : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        // Live.mp3 is a folder, the Czech name tests non-ASCII names through fromUtf8, and
        // notes.txt and y.wav must not match.
        for (const char* f : {"tree/Song.MP3", "tree/a.mp3", "tree/notes.txt", "tree/Live.mp3/inner.mp3",
                              "tree/sub dir/it's český.mp3", "tree/sub dir/deeper/x.Mp3",
                              "tree/sub dir/deeper/y.wav", "other/o.mp3"})
            File(QString::fromUtf8(f));
        // An empty folder must add nothing and stop nothing.
        Dir("tree/empty");
        // C: is an empty folder, D: has no medium, E: is the tree, F: is the other folder and P:
        // is the kernel's /proc.
        WriteIni(QString("[C]\nRoot=%1\n[D]\nType=5\nRoot=\n[E]\nType=2\nRoot=%2\n[F]\nRoot=%3\n[P]\nRoot=/proc\n")
                     .arg(Dir("c"), Dir("tree"), Dir("other")));
    }
};

} // namespace

TEST_F(FileScanTest, HitsOfASmallTree)
{
    const std::set<QString> all{"E:\\Song.MP3",
                                "E:\\a.mp3",
                                "E:\\Live.mp3", // a folder matching the mask counts as a hit
                                "E:\\Live.mp3\\inner.mp3",
                                QString::fromUtf8("E:\\sub dir\\it's český.mp3"),
                                "E:\\sub dir\\deeper\\x.Mp3"};
    const std::set<QString> subDir{QString::fromUtf8("E:\\sub dir\\it's český.mp3"),
                                   "E:\\sub dir\\deeper\\x.Mp3"};
    const struct {
        const char* name;
        QStringList paths;
        QStringList filters;
        bool subDirs;
        std::set<QString> hits;
    } cases[] = {
        {"root", {"E:\\"}, {"*.mp3"}, true, all},
        {"root without backslash", {"E:"}, {"*.mp3"}, true, all},
        {"lower-case letter", {"e:\\"}, {"*.mp3"}, true,
         {"e:\\Song.MP3", "e:\\a.mp3", "e:\\Live.mp3", "e:\\Live.mp3\\inner.mp3",
          QString::fromUtf8("e:\\sub dir\\it's český.mp3"), "e:\\sub dir\\deeper\\x.Mp3"}},
        {"folder", {"E:\\sub dir"}, {"*.mp3"}, true, subDir},
        {"folder with backslash", {"E:\\sub dir\\"}, {"*.mp3"}, true, subDir},
        {"no subfolders", {"E:\\"}, {"*.mp3"}, false, {"E:\\Song.MP3", "E:\\a.mp3", "E:\\Live.mp3"}},
        {"mask matching nothing", {"E:\\"}, {"*.flac"}, true, {}},
        {"missing folder", {"E:\\nope"}, {"*.mp3"}, true, {}},
        {"drive without medium", {"D:\\"}, {"*.mp3"}, true, {}},
        {"unknown drive", {"Q:\\"}, {"*.mp3"}, true, {}},
        {"native path", {"/"}, {"*.mp3"}, true, {}},
        {"kernel file system", {"P:\\"}, {"*"}, true, {}},
        {"no paths", {}, {"*.mp3"}, true, {}},
    };
    // SCOPED_TRACE puts the case name in every failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Record r = Search(c.paths, c.filters, c.subDirs);
        EXPECT_EQ(AsSet(r.Ready), c.hits);
        EXPECT_EQ(r.Ready.size(), qsizetype(c.hits.size())); // nothing twice
    }
}

TEST_F(FileScanTest, WalkOrderAndSeveralPathsAndMasks)
{
    const QString tree = FTmp.filePath("tree"), other = FTmp.filePath("other");
    QStringList expected;
    // Paths form the outer loop and masks the inner one: each mask walks a whole path before the
    // next mask, and F: starts only after both masks on E:.
    Expected("E:\\", tree, "*.mp3", expected);
    Expected("E:\\", tree, "a*", expected);
    Expected("F:\\", other, "*.mp3", expected);
    Expected("F:\\", other, "a*", expected);
    // "F:" without a backslash must resolve like "F:\".
    const Record r = Search({"E:\\", "F:"}, {"*.mp3", "a*"}, true);
    EXPECT_EQ(r.Ready, expected);
    EXPECT_EQ(r.Ready.count("E:\\a.mp3"), 2); // matching two masks means two hits

    // Within a folder its own matches come first, each subfolder completely before the next.
    const Record one = Search({"E:\\"}, {"*.mp3"}, true);
    const qsizetype live = one.Ready.indexOf("E:\\Live.mp3");
    // Song.MP3 lies in the root and inner.mp3 one level down, so the root's own match comes first.
    EXPECT_LT(one.Ready.indexOf("E:\\Song.MP3"), one.Ready.indexOf("E:\\Live.mp3\\inner.mp3"));
    // The folder Live.mp3, itself a hit, is reported before anything inside it.
    EXPECT_LT(live, one.Ready.indexOf("E:\\Live.mp3\\inner.mp3"));
}

TEST_F(FileScanTest, EmptyFilterListReportsAtOnce)
{
    // No masks: nothing is walked, yet OnReady still comes exactly once with an empty list (Search
    // checks that).
    const Record r = Search({"E:\\"}, {}, true);
    EXPECT_TRUE(r.Found.isEmpty());
    EXPECT_TRUE(r.Ready.isEmpty());
}

TEST_F(FileScanTest, BadTreesEndWithoutHang)
{
    // A link back to an ancestor, a link to a sibling, a dangling link, a deep chain.
    File("bad/top.mp3");
    File("bad/a/in a.mp3");
    // A relative link from bad/a back to bad, which would loop for ever if followed.
    ASSERT_EQ(::symlink("..", FTmp.filePath("bad/a/up").toUtf8().constData()), 0);
    // An absolute link from bad/alias to bad/a, a second way into the same folder.
    ASSERT_EQ(::symlink(FTmp.filePath("bad/a").toUtf8().constData(), FTmp.filePath("bad/alias").toUtf8().constData()), 0);
    // The target is missing, but the name matches the mask, so the link itself is expected as a
    // hit.
    ASSERT_EQ(::symlink("gone", FTmp.filePath("bad/dangling.mp3").toUtf8().constData()), 0);
    QString deep = "bad/deep";
    // 300 nested folders, each named d.
    for (int i = 0; i < 300; ++i)
        deep += "/d";
    File(deep + "/bottom.mp3");
    WriteIni(QString("[G]\nRoot=%1\n").arg(FTmp.filePath("bad")));

    const Record r = Search({"G:\\"}, {"*.mp3"}, true);

    // top.mp3 must appear once even though the up link leads back to its folder.
    std::set<QString> expected{"G:\\top.mp3", "G:\\dangling.mp3",
                               "G:\\deep" + QString("\\d").repeated(300) + "\\bottom.mp3"};
    const std::set<QString> got = AsSet(r.Ready);
    EXPECT_EQ(r.Ready.size(), qsizetype(got.size())); // no folder walked twice
    // "in a.mp3" is reached once, through a/ or through the alias, whichever is listed first.
    EXPECT_EQ(got.count("G:\\a\\in a.mp3") + got.count("G:\\alias\\in a.mp3"), 1u);
    for (const QString& e : expected)
        EXPECT_EQ(got.count(e), 1u) << e.toStdString();
}

// A folder the user may not read is passed over; the walk goes on with its siblings.
TEST_F(FileScanTest, AnUnreadableFolderIsPassedOver)
{
    File("locks/a.mp3");
    File("locks/locked/hidden.mp3");
    File("locks/z/after.mp3");
    const QByteArray locked = QFile::encodeName(FTmp.filePath("locks/locked"));
    // Mode 0 removes every permission, so listing the folder must fail.
    ASSERT_EQ(::chmod(locked.constData(), 0), 0);
    WriteIni(QString("[G]\nRoot=%1\n").arg(FTmp.filePath("locks")));

    // The lambda's first line records whether access() really denies reading, since the test means
    // something only then. The hits follow one per line, because the answer comes back as text.
    const QByteArray answer = RunUnprivileged(
        [&] {
            const bool unreadable = ::access(locked.constData(), R_OK) != 0;
            const QStringList found = Search({"G:\\"}, {"*.mp3"}, true).Ready;
            return QByteArray(unreadable ? "unreadable" : "readable") + "\n" + found.join('\n').toUtf8();
        },
        {FTmp.path()});
    ::chmod(locked.constData(), 0755);
    QStringList lines = QString::fromUtf8(answer).split('\n');
    // If the folder stayed readable, the skip could not be checked, so the test stops here.
    ASSERT_EQ(lines.takeFirst(), "unreadable");
    EXPECT_EQ(AsSet(lines), (std::set<QString>{"G:\\a.mp3", "G:\\z\\after.mp3"}));
}

TEST_F(FileScanTest, ReadyHandlerMayStartTheNextSearch)
{
    TmFileScan scan;
    QStringList first, second;
    // The first OnReady starts a second search on F: from inside the handler, keeping the same
    // Filters.
    scan.OnReady = [&](QObject*, const QStringList& result) {
        if (first.isEmpty()) {
            first = result;
            scan.Paths = {"F:\\"};
            scan.Start();
            EXPECT_TRUE(scan.Busy());
        } else {
            second = result;
        }
    };
    scan.Paths = {"E:\\sub dir"};
    scan.Filters = {"*.mp3"};
    scan.Start();
    scan.Paths = {"E:\\"}; // a running worker keeps its own copy
    ASSERT_TRUE(SpinUntil([&] { return !second.isEmpty(); }));
    // Two hits, both from "sub dir": the change to Paths after Start did not reach the first walk.
    EXPECT_EQ(first.size(), 2);
    EXPECT_EQ(second, QStringList({"F:\\o.mp3"}));
    // Busy is false only after the second search has reported.
    EXPECT_FALSE(scan.Busy());
}

TEST_F(FileScanTest, ThrowingHandlerEndsTheWorkerQuietly)
{
    TmFileScan scan;
    int found = 0, ready = 0;
    scan.OnFileFound = [&](QObject*, const QString&) {
        ++found;
        // The first hit's handler throws; the worker must end without further events.
        throw std::runtime_error("handler failure");
    };
    scan.OnReady = [&](QObject*, const QStringList&) { ++ready; };
    scan.Paths = {"E:\\"};
    scan.Filters = {"*.mp3"};
    scan.Start();
    ASSERT_TRUE(SpinUntil([&] { return found > 0; }));
    Drain();
    QThread::msleep(50); // let a faulty worker post more, if it would
    Drain();
    // One hit and no OnReady, while Busy stays true because the walk never finished.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(ready, 0);
    EXPECT_TRUE(scan.Busy());
}

// A tree big enough that the walk is still going when it is interrupted.
class LargeTreeTest : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        // 40 folders of 100 files make 4000 hits, enough that stopping at the tenth leaves most
        // unwalked.
        for (int d = 0; d < 40; ++d)
            for (int f = 0; f < 100; ++f)
                File(QString("big/dir%1/track %2.mp3").arg(d).arg(f));
        WriteIni(QString("[E]\nType=2\nRoot=%1\n").arg(FTmp.filePath("big")));
    }
};

TEST_F(LargeTreeTest, NoEventAfterStop)
{
    // Stop from inside a handler and from a queued call while the worker is posting hits.
    for (const bool fromHandler : {true, false}) {
        SCOPED_TRACE(fromHandler ? "from handler" : "queued");
        TmFileScan scan;
        bool stopped = false;
        int found = 0, afterStop = 0;
        const auto stop = [&] {
            scan.Stop();
            stopped = true;
        };
        scan.OnFileFound = [&](QObject*, const QString&) {
            // Adds one for each hit delivered after Stop has returned.
            afterStop += stopped;
            // Stops at the tenth hit, either at once inside the handler or through a queued call
            // that runs after it returns.
            if (++found == 10) {
                if (fromHandler)
                    stop();
                else
                    QMetaObject::invokeMethod(QCoreApplication::instance(), stop, Qt::QueuedConnection);
            }
        };
        // An OnReady after Stop adds 1000, so it cannot be mistaken for a few stray hits.
        scan.OnReady = [&](QObject*, const QStringList&) { afterStop += 1000; };
        scan.Paths = {"E:\\"};
        scan.Filters = {"*.mp3"};
        scan.Start();
        ASSERT_TRUE(SpinUntil([&] { return stopped; }));
        Drain();
        QThread::msleep(50);
        Drain();
        EXPECT_EQ(afterStop, 0);
        // Fewer than 4000 hits shows the walk was cut short rather than finished.
        EXPECT_LT(found, 4000);
        EXPECT_TRUE(scan.Busy());
        // A stopped component stays Busy and Stopped; it does not go back to idle.
        EXPECT_TRUE(scan.Stopped());
        scan.Start(); // has no effect any more
        Drain();
        EXPECT_EQ(afterStop, 0);
    }
}

TEST_F(LargeTreeTest, DestroyingTheComponentDuringTheWalk)
{
    enum Moment { InsideHandler, QueuedAfterHit, RightAfterStart };
    for (const Moment moment : {InsideHandler, QueuedAfterHit, RightAfterStart}) {
        // The moment prints as 0, 1 or 2, in the order of the enum.
        SCOPED_TRACE(int(moment));
        auto scan = std::make_unique<TmFileScan>();
        int found = 0, afterDestruction = 0;
        bool destroyed = false;
        const auto destroy = [&] {
            scan.reset(); // stops and joins the worker, which may be waiting for a hand-over
            destroyed = true;
        };
        scan->OnFileFound = [&](QObject*, const QString&) {
            // Counts hits that still arrive after the component is gone.
            afterDestruction += destroyed;
            if (++found == 10) {
                if (moment == InsideHandler)
                    destroy();
                else if (moment == QueuedAfterHit)
                    QMetaObject::invokeMethod(QCoreApplication::instance(), destroy, Qt::QueuedConnection);
            }
        };
        scan->OnReady = [&](QObject*, const QStringList&) { afterDestruction += 1000; };
        scan->Paths = {"E:\\"};
        scan->Filters = {"*.mp3"};
        scan->Start();
        // Destroys before the event loop runs, so not even the first hit has been handled.
        if (moment == RightAfterStart)
            destroy();
        ASSERT_TRUE(SpinUntil([&] { return destroyed; }));
        Drain();
        // No hit or OnReady may reach the handlers once the component is gone, whenever it was
        // destroyed.
        EXPECT_EQ(afterDestruction, 0);
    }
}
