#include "mFileScan.h"

#include "platform/DirList.h"
#include "platform/Drives.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <condition_variable>
#include <mutex>
#include <set>
#include <utility>

// What a worker and the main thread share about hand-overs. Held by shared pointer, so that a
// posted call that runs after its worker (or component) is gone touches nothing freed.
struct TSearchChannel {
    std::mutex Mutex;
    std::condition_variable Wake;
    bool Cancelled = false; // written on the main thread only (Stop, destruction, quit)
    bool Failed = false;    // a handler threw
    quint64 Done = 0;       // number of the last finished hand-over
};

// ---- TFolderWalk ------------------------------------------------------------------------------

bool TFolderWalk::Search(const QString& folder, const QString& filter)
{
    const QString nativeRoot = Drives::ToNative(folder);
    if (nativeRoot.isEmpty())
        return true;
    const DirList::TWildMask mask(filter);
    std::set<std::pair<std::uint64_t, std::uint64_t>> visited;

    // The roots of the other drive letters, which are media of their own.
    std::set<std::pair<std::uint64_t, std::uint64_t>> otherDrives;
    const QChar letter = folder.isEmpty() ? QChar() : folder.at(0).toUpper();
    for (const Drives::Drive& d : Drives::List()) {
        if (d.Letter == letter || !d.HasMedium())
            continue;
        const DirList::TIdentity id = DirList::Identify(d.Root);
        if (id.Ok)
            otherDrives.insert({id.Device, id.Inode});
    }
    // A link may lead off the medium (a link to "/" would walk the whole machine into the disk).
    const QString home = QFileInfo(nativeRoot).canonicalFilePath();
    const auto inside = [&](const QString& native) {
        const QString target = QFileInfo(native).canonicalFilePath();
        return !target.isEmpty() && !home.isEmpty()
               && (home == u"/" || target == home || target.startsWith(home + u'/'));
    };

    // An explicit stack instead of recursion: a very deep tree cannot exhaust the worker's stack.
    struct Frame {
        QString Catalog; // ends with "\"
        QString Native;  // ends with "/"
        QStringList SubDirs;
        qsizetype Next = 0;
    };
    std::vector<Frame> stack;

    // Reports the matches of one folder and pushes it for its subfolders; false ends the walk.
    bool first = true;
    const auto enter = [&](QString catalog, QString native) {
        if (Stopped && Stopped())
            return false;
        const DirList::Listing listing = DirList::List(native);
        if (first && Report) {
            Report->RootDevice = listing.Device;
            Report->RootInode = listing.Inode;
        }
        const bool wasFirst = first;
        first = false;
        if (!listing.Ok) {
            if (Report)
                Report->Unlisted.append(catalog);
            return true;
        }
        if (listing.Virtual || !visited.insert({listing.Device, listing.Inode}).second)
            return true;
        if (!wasFirst && otherDrives.count({listing.Device, listing.Inode}))
            return true;
        Frame frame{std::move(catalog), std::move(native), {}, 0};
        for (const DirList::Entry& e : listing.Entries) {
            // A name with a backslash, or one the file system gave in bytes that are no text,
            // cannot be written as a catalog path and found again.
            if (e.Name.contains(u'\\') || e.Name.contains(QChar::ReplacementCharacter)) {
                if (Report && mask.Matches(e.Name))
                    Report->Unnamed.append(frame.Catalog + e.Name);
                continue;
            }
            // A file link off the medium would store another medium's song in this disk. A
            // dangling one is still reported: storing it fails and names it.
            if (e.IsLink && !e.IsDir && QFileInfo::exists(frame.Native + e.Name) && !inside(frame.Native + e.Name))
                continue;
            if (mask.Matches(e.Name)) {
                if (e.IsDir && Report)
                    Report->DirHits.append(frame.Catalog + e.Name);
                if (!FOnHit(frame.Catalog + e.Name))
                    return false;
            }
            if (FSubDirs && e.IsDir && (!e.IsLink || inside(frame.Native + e.Name)))
                frame.SubDirs.append(e.Name);
        }
        if (!frame.SubDirs.isEmpty())
            stack.push_back(std::move(frame));
        return true;
    };

    if (!enter(folder, nativeRoot.endsWith(u'/') ? nativeRoot : nativeRoot + u'/'))
        return false;
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.Next == top.SubDirs.size()) {
            stack.pop_back();
            continue;
        }
        const QString& name = top.SubDirs[top.Next++];
        QString catalog = top.Catalog + name + u'\\';
        QString native = top.Native + name + u'/';
        if (!enter(std::move(catalog), std::move(native))) // may reallocate the stack: top is stale
            return false;
    }
    return true;
}

// ---- TSearchThread ----------------------------------------------------------------------------

TSearchThread::TSearchThread(TmFileScan* owner, std::shared_ptr<TSearchChannel> channel)
    : FOwner(owner), FChannel(std::move(channel))
{
}

bool TSearchThread::HandOver(std::function<void()> fn)
{
    {
        std::lock_guard lock(FChannel->Mutex);
        if (FChannel->Cancelled || FChannel->Failed)
            return false;
    }
    const quint64 ticket = ++FSent;
    // The call is addressed to the application object rather than to the component, which a
    // handler may destroy while the call runs; a call left over after that finds the channel
    // cancelled and does nothing.
    QObject* context = QCoreApplication::instance();
    QMetaObject::invokeMethod(
        context ? context : static_cast<QObject*>(FOwner),
        [channel = FChannel, fn = std::move(fn), ticket] {
            // Main thread. Cancelled is written on this thread only, so nothing can change it
            // between this test and the call.
            bool cancelled;
            {
                std::lock_guard lock(channel->Mutex);
                cancelled = channel->Cancelled;
            }
            bool failed = false;
            if (!cancelled) {
                try {
                    fn();
                } catch (...) {
                    failed = true;
                }
            }
            // fn may have destroyed the component and this worker; only the channel is used now.
            {
                std::lock_guard lock(channel->Mutex);
                channel->Done = ticket;
                channel->Failed = channel->Failed || failed;
            }
            channel->Wake.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock lock(FChannel->Mutex);
    FChannel->Wake.wait(lock, [&] { return FChannel->Cancelled || FChannel->Done >= ticket; });
    return !FChannel->Cancelled && !FChannel->Failed;
}

void TSearchThread::run()
{
    FResult.clear();
    FReport = TWalkReport{};
    TFolderWalk walk(FSubDirs, [this](const QString& hit) {
        FResult.append(hit);
        if (!FOnFileFound) {
            // Nobody listens to single hits: no hand-over, only the stop mark is read.
            std::lock_guard lock(FChannel->Mutex);
            return !FChannel->Cancelled && !FChannel->Failed;
        }
        return HandOver([this, hit] {
            FCurrentFile = hit;
            // A copy: the handler may destroy the component and with it this worker.
            if (const auto handler = FOnFileFound)
                handler(this, hit);
        });
    });
    walk.Report = &FReport;
    // A stop is seen in every folder, also in a long stretch of folders without hits.
    walk.Stopped = [this] {
        std::lock_guard lock(FChannel->Mutex);
        return FChannel->Cancelled || FChannel->Failed;
    };
    for (QString path : std::as_const(FPaths)) {
        for (const QString& filter : std::as_const(FFilters)) {
            if (!path.endsWith(u'\\'))
                path += u'\\';
            if (!walk.Search(path, filter))
                return; // stopped, or a handler failed: no OnReady
        }
    }
    HandOver([this] {
        FOwner->FBusy = false;
        FOwner->FReport = FReport;
        if (const auto handler = FOnReady) {
            const QStringList result = FResult;
            handler(this, result);
        }
    });
    FResult.clear();
}

// ---- TmFileScan -------------------------------------------------------------------------------

TmFileScan::TmFileScan(QObject* parent) : QObject(parent)
{
    // A component that outlives the event loop must not leave its worker running at exit.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &TmFileScan::Shutdown);
}

TmFileScan::~TmFileScan()
{
    Shutdown();
}

void TmFileScan::Start()
{
    if (FStopped)
        return;
    if (!FBusy) {
        auto channel = std::make_shared<TSearchChannel>();
        std::unique_ptr<TSearchThread> thread(new TSearchThread(this, channel));
        thread->FPaths = Paths;
        thread->FFilters = Filters;
        thread->FSubDirs = SubDirs;
        thread->FOnFileFound = OnFileFound;
        thread->FOnReady = OnReady;
        TSearchThread* raw = thread.get();
        // Queued to this thread: the worker is joined and freed once it has ended.
        connect(raw, &QThread::finished, this, [this, raw] { Reap(raw); }, Qt::QueuedConnection);
        FWorkers.push_back({std::move(thread), channel});
        raw->start();
    }
    FBusy = true;
}

void TmFileScan::Stop()
{
    if (FStopped)
        return;
    FStopped = true;
    for (Worker& w : FWorkers) {
        {
            std::lock_guard lock(w.Channel->Mutex);
            w.Channel->Cancelled = true;
        }
        w.Channel->Wake.notify_all();
    }
}

void TmFileScan::Reap(TSearchThread* thread)
{
    for (auto it = FWorkers.begin(); it != FWorkers.end(); ++it)
        if (it->Thread.get() == thread) {
            Worker w = std::move(*it);
            FWorkers.erase(it);
            w.Thread->wait();
            return;
        }
}

void TmFileScan::Shutdown()
{
    FStopped = true;
    // Every worker is released from a waiting hand-over before the first join, so no join can
    // wait for a hand-over that only this thread could serve.
    for (Worker& w : FWorkers) {
        {
            std::lock_guard lock(w.Channel->Mutex);
            w.Channel->Cancelled = true;
        }
        w.Channel->Wake.notify_all();
    }
    std::vector<Worker> workers = std::move(FWorkers);
    FWorkers.clear();
    for (Worker& w : workers)
        w.Thread->wait();
}
