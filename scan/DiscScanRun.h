#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "audio/Utils.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "scan/mFileScan.h"


// What one path of a run did to the catalog.
struct TDiskSummary {
    QString Path;        // the path as scanned
    int DiskID = 0;      // DISKS.ID written or updated; 0 when no disk was written
    int Added = 0;       // file rows inserted
    int Removed = 0;     // file rows deleted (update)
    int Kept = 0;        // stored files found unchanged, or left alone below unreadable folders
    int Skipped = 0;     // hits that were not stored
    double Seconds = 0;  // walk and writing
    bool Failed = false; // the disk could not be written or brought up to date
    QString Note;        // why, for the batch mode's summary line
};

// What a run shows and asks while it works: the scanning dialog, or the batch mode.
class TScanFrontEnd {
public:
    virtual ~TScanFrontEnd() = default;
    virtual void ScanCaption(const QString& /*text*/) {}
    virtual void ScanFolder(const QString& /*folder*/) {}
    // False when nothing shows the hits of the walk: the search then hands no single hit to
    // the main thread, only the final list.
    virtual bool ShowsWalk() const { return true; }
    virtual void ScanProgressMax(int /*max*/) {}
    virtual void ScanProgress(int /*position*/) {}
    // Lets the user interface process pending messages (Stop is clicked here).
    virtual void ProcessMessages() {}
    // The run has ended (also after a failure); the window closes.
    virtual void ScanFinished() {}
    // An update found no file at all below the disk's path: true deletes the disk's rows as
    // the resync would, false leaves the catalog as it is.
    virtual bool ConfirmEmptyUpdate(const QString& path) = 0;
    // The medium in the drive has another volume serial than the disk being updated: true
    // updates the disk from it all the same, false leaves the disk untouched.
    virtual bool ConfirmSerialMismatch(const QString& path, const QString& stored, const QString& found) = 0;
};

// What a run is to do.
struct TScanJob {
    QStringList Paths;                  // catalog paths, each one disk
    QString Mask;                       // the search mask, "*.mp3"
    bool Update = false;                // bring the disk DiskID (tree node RootNode) up to date
    int DiskID = 0;
    QTreeWidgetItem* RootNode = nullptr;
};

// One add or update run over the paths of the job: walks each path with the file search and
// writes its disk, folders and files (or brings the disk up to date) through the catalog tree.
// It holds no window; the scanning dialog and the batch mode drive the same object.
//
// An update deletes a stored row only when the walk proves the file gone: a file is present
// when a hit names it exactly, or, failing that, when exactly one hit in its folder names it
// without regard to letter case. Nothing below a folder that could not be listed is deleted,
// and nothing at all when the medium went away during the walk or is another volume than the
// disk's. Paths, files and folders that cannot be stored are collected in Unstored, folders
// that could not be read in Unread; the front end shows both once at the end.
class TDiscScanRun : public QObject {
    Q_OBJECT
public:
    TDiscScanRun(TZarnTree& tree, TScanJob job, QObject* parent = nullptr);
    ~TDiscScanRun() override;

    enum class TPhase { Idle, Walking, Inserting, Done };

    TScanFrontEnd* Front = nullptr; // must be set before Start

    // Begins with the first path; with no path nothing starts.
    void Start();
    // The user confirmed Stop: while walking, the search halts for good and nothing of the
    // current path is written; while writing, the run ends after the current row.
    void Stop();
    // Halts the walk for good without asking the run to end (the window is closed meanwhile).
    void StopWalk();
    bool StopRequested() const { return FStopRequested; }
    bool WalkStopped() const;
    TPhase Phase() const { return FPhase; }

    const QList<TDiskSummary>& Summaries() const { return FSummaries; }
    // Disk and folder paths (and file names) that could not be stored, each once, in order.
    const QStringList& Unstored() const { return FUnstored; }
    // Folders of the media that could not be read; what the catalog holds below them stayed.
    const QStringList& Unread() const { return FUnread; }

    // The steps, public so that tests can drive them without a walk.
    // Sorts hits the way the catalog lists them: without regard to case, by the locale.
    static void SortHits(QStringList& hits);
    // Update: removes from hits every file already stored for the disk, deletes the rows of
    // files that are gone and gives folders renamed only in letter case the medium's spelling.
    // False when the stored files could not be read (nothing is deleted then).
    bool Resync(QStringList& hits);

    // Column lengths of the catalog, in characters.
    static constexpr int DiskPathLen = 100;
    static constexpr int FolderNameLen = 100;
    static constexpr int FolderPathLen = 1000;
    static constexpr int FilePathLen = 256;
    // A text cut to at most len UTF-16 units, never in the middle of a surrogate pair.
    static QString Cut(const QString& text, int len);

private:
    void StartPath();
    void Ready(const QStringList& hits);
    void ReadyImpl(const QStringList& hits);
    bool UpdatePath(QStringList& hits);
    bool SameMedium(const TWalkReport& report);
    void InsertHits(const QStringList& hits, QTreeWidgetItem* parent);
    void AddFile(const QString& hit, QTreeWidgetItem* root);
    int FindOrCreateFolder(const QString& f, QTreeWidgetItem* root);
    void FollowFolderCase(const QStringList& hits);
    bool RenameFolder(QTreeWidgetItem* node, const QString& path);
    void RemoveEmptyFolders();
    bool Protected(const QString& folder) const;
    void Fail(const QString& note, bool unstored);
    void EndPath();
    void Finish();
    void NoteUnstored(const QString& path);
    QString NativeOf(const QString& hit);
    // The summary of the path being worked on (a scratch one when steps run alone).
    TDiskSummary& Current() { return FSummaries.isEmpty() ? FScratch : FSummaries.last(); }

    TZarnTree& FTree;
    TScanJob FJob;
    TmFileScan* FFileScan; // owned; SubDirs true
    TMP3Info FInfo;
    qsizetype FPathIndex = 0;
    int FDiskID = 0;
    QString FLastFolder;
    int FLastFolderID = -1;
    bool FStopRequested = false;
    int FPosition = 0; // the progress bar's position
    TCatalogWork* FWork = nullptr; // the group commits of the writing phase
    QStringList FProtected;      // folded folder paths (no drive letter) nothing is deleted below
    QSet<int> FFilled;           // folders that hold a file row after the update's changes
    TPhase FPhase = TPhase::Idle;
    QList<TDiskSummary> FSummaries;
    TDiskSummary FScratch;
    QStringList FUnstored, FUnread;
    QElapsedTimer FClock;
    QString FNativeFor, FNativeRoot; // the disk's folder, as catalog path and native path
};

// How add and update runs are carried out: the scanning dialog for the user, or the batch mode.
class TScanHost {
public:
    virtual ~TScanHost() = default;
    // "DiskExists": mrYes updates the existing disk, anything else does nothing.
    virtual int AskDiskExists(const QString& path) = 0;
    // Runs the prepared run to its end (shows the scanning window modally, or spins a loop).
    virtual void Execute(TDiscScanRun& run) = 0;
};

// A disk path in the one form the catalog keeps: backslashes, no "." or ".." steps, no doubled
// or trailing separators; a drive root keeps its backslash ("D:\\"). The drive letter keeps its
// case. Empty for a path that names no folder on a drive ("D:\\.." climbs above its root).
QString NormalizeDiskPath(const QString& path);

// A disk row as the path lookup sees it.
struct TStoredDisk {
    int ID = 0;
    QString Serial;
};
// The disks stored with this path, compared without regard to letter case (of any alphabet) and
// after NormalizeDiskPath on both sides. False when the catalog cannot be read.
bool FindStoredDisks(const QString& path, QList<TStoredDisk>& disks);
// The disk of path to bring up to date: the one with this volume serial, else the only one
// with the path. 0 with the reason in problem when there is none, or no single one.
int DiskForPath(const QString& path, const QString& serial, QString& problem);
// The disk's root folder node; a disk whose root folder row is missing (a run killed between
// the two inserts) gets it back first. Null when the disk is not there or cannot be repaired.
QTreeWidgetItem* DiskRootNode(TZarnTree& tree, int diskID);

// 0 when no disk with this path and the volume serial of its drive is in the catalog; the
// disk's ID when there is one and the host chose to update it; -1 when it declined. A lookup
// that fails counts as "no such disk" (nothing would be there to update).
int CheckDiskExists(TScanHost& host, const QString& path);
// Adds the paths as disks; one path is first checked with CheckDiskExists and may turn into
// an update of the existing disk.
void AddDisks(TZarnTree& tree, TScanHost& host, const QStringList& paths, const QString& mask);
// Brings the disk of node up to date with its medium.
void UpdateDisk(TZarnTree& tree, TScanHost& host, QTreeWidgetItem* node, const QString& mask);

// Message keys of the runs, with their built-in Czech texts.
QString ScanText(const char* key);
