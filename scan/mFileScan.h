#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Recursive file search on a worker thread.
//
// TmFileScan lives on the main thread. Start() hands copies of Paths, Filters, SubDirs and the
// two events to a new TSearchThread, which walks the folders and hands every hit, and at the
// end the whole list, to the main thread: it posts the call to the main thread's event loop and
// waits until the handler has returned, so the main thread keeps processing its other events
// between two hits. The paths it takes and reports are catalog paths ("E:\Music\a.mp3"); the
// folders behind them are found through platform/Drives.
//
// Guarantees:
// - After Stop() no event fires any more: the main thread checks the stop mark right before it
//   calls a handler, and Stop() runs on that same thread.
// - Destroying the component (also from inside one of its handlers) or quitting the application
//   stops every worker, releases a worker that waits for a hand-over, and joins it; no handler
//   is called afterwards and no thread is left running.
// - A handler that throws ends its worker without OnReady (the component stays busy); the
//   exception does not reach the event loop.
//
// The main thread needs a running event loop (QCoreApplication) for the events to arrive.

class TmFileScan;
struct TSearchChannel;

// What a walk saw besides its hits, for callers that must know whether it saw everything.
struct TWalkReport {
    QStringList Unlisted;  // catalog folders ("...\\") that could not be listed, in walk order
    QStringList DirHits;   // hits that are folders (their names match the mask)
    QStringList Unnamed;   // entries whose names cannot be written as catalog paths
    // Identity of the first searched folder when the walk began (0 when it could not be read).
    std::uint64_t RootDevice = 0, RootInode = 0;
};

// Finds the files matching one mask below one catalog folder, depth first. The walk stays on the
// medium: it follows no symbolic link to a folder outside the folder it was started in, and it
// enters no folder that is the root of another drive letter (C: is "/", and a USB stick mounted
// below it is a drive of its own). Order: first the matches of
// a folder in the file system's order, then each subfolder in turn, completely. A directory
// whose name matches is reported like a file and searched as well. A folder reached a second
// time (through a symbolic link) is not searched again, so link loops end. Missing and
// unreadable folders give no hits, and neither do kernel file systems such as /proc and /sys. No thread and no event loop inside: the caller's OnHit
// decides what a hit costs and whether the walk goes on.
class TFolderWalk {
public:
    // Called for each hit with its full catalog path; false ends the walk at once.
    using THitFunc = std::function<bool(const QString& FileName)>;

    TFolderWalk(bool subDirs, THitFunc onHit) : FSubDirs(subDirs), FOnHit(std::move(onHit)) {}

    // folder is a catalog path ending with "\". False when OnHit ended the walk.
    bool Search(const QString& folder, const QString& filter);
    // Where the walk notes what it could not see; null: nowhere.
    TWalkReport* Report = nullptr;
    // Tested once per folder; true ends the walk as a false OnHit would.
    std::function<bool()> Stopped;

private:
    bool FSubDirs;
    THitFunc FOnHit;
};

class TSearchThread : public QThread {
    Q_OBJECT
public:
    const QString& CurrentFile() const { return FCurrentFile; } // the last hit handed over

protected:
    void run() override;

private:
    friend class TmFileScan;
    TSearchThread(TmFileScan* owner, std::shared_ptr<TSearchChannel> channel);

    // Runs fn on the main thread and waits for it; false when the worker is to end.
    bool HandOver(std::function<void()> fn);

    TmFileScan* FOwner;
    std::shared_ptr<TSearchChannel> FChannel;
    QStringList FPaths;
    QStringList FFilters;
    bool FSubDirs = true;
    std::function<void(QObject*, const QString&)> FOnFileFound;
    std::function<void(QObject*, const QStringList&)> FOnReady;
    QString FCurrentFile;
    QStringList FResult;
    TWalkReport FReport;
    quint64 FSent = 0;
};

class TmFileScan : public QObject {
    Q_OBJECT
public:
    // Sender is the worker (TSearchThread), not the component.
    using TFileFoundEvent = std::function<void(QObject* Sender, const QString& FileName)>;
    // SearchResult lives only during the call; copy it to keep it.
    using TSearchReadyEvent = std::function<void(QObject* Sender, const QStringList& SearchResult)>;

    explicit TmFileScan(QObject* parent = nullptr);
    ~TmFileScan() override;

    QStringList Paths;   // catalog folders; a missing trailing backslash is added by the worker
    QStringList Filters; // masks such as "*.mp3"; empty: no walk, OnReady at once with no hits
    bool SubDirs = true;
    TFileFoundEvent OnFileFound;
    TSearchReadyEvent OnReady;

    // Starts a worker unless one is still busy or the component was stopped.
    void Start();
    // Ends the walk for good: no event fires afterwards, the component stays busy and Start does
    // nothing any more.
    void Stop();

    bool Busy() const { return FBusy; }
    bool Stopped() const { return FStopped; }
    // What the last finished walk could not see; set right before OnReady.
    const TWalkReport& Report() const { return FReport; }

private:
    friend class TSearchThread;
    struct Worker {
        std::unique_ptr<TSearchThread> Thread;
        std::shared_ptr<TSearchChannel> Channel;
    };
    void Reap(TSearchThread* thread);
    void Shutdown();

    bool FBusy = false;
    bool FStopped = false;
    TWalkReport FReport;
    std::vector<Worker> FWorkers; // the current one, and one still finishing its OnReady
};
