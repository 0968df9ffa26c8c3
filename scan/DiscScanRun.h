#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "audio/Utils.h"

class QTreeWidgetItem;
class TmFileScan;
class TZarnTree;

// What one path of a run did to the catalog.
struct TDiskSummary {
    QString Path;        // the path as scanned
    int DiskID = 0;      // DISKS.ID written or updated; 0 when no disk was written
    int Added = 0;       // file rows inserted
    int Removed = 0;     // file rows deleted (update)
    int Kept = 0;        // stored files found unchanged (update)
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
};

// One add or update run over the paths of PathList: walks each path with the file search and
// writes its disk, folders and files (or brings the disk up to date) through the catalog tree.
// It holds no window; the scanning dialog and the batch mode drive the same object.
//
// Every statement is committed on its own, so a stopped or failed run leaves what it wrote.
// Paths whose disk or folder rows cannot be stored are skipped with their files and collected
// in Unstored, which the front end shows once at the end.
class TDiscScanRun : public QObject {
    Q_OBJECT
public:
    TDiscScanRun(TZarnTree& tree, QObject* parent = nullptr);
    ~TDiscScanRun() override;

    enum class TPhase { Idle, Walking, Inserting, Done };

    TScanFrontEnd* Front = nullptr; // must be set before Start

    TmFileScan* FileScan;       // owned; SubDirs true
    TMP3Info Info;
    QStringList PathList;
    QString FileMask;
    int PathIndex = 0;
    int DiskID = 0;
    bool UpdateMode = false;
    QTreeWidgetItem* RootNode = nullptr; // update mode: the disk's node
    QString LastFolder;
    int LastFolderID = -1;
    bool StopRequested = false;
    int Position = 0;           // the progress bar's position

    // Begins with PathList[0]; with an empty PathList nothing starts.
    void Start();
    // The user confirmed Stop: while walking, the search halts for good and nothing of the
    // current path is written; while inserting, the loop ends after the current file.
    void Stop();
    TPhase Phase() const { return FPhase; }

    const QList<TDiskSummary>& Summaries() const { return FSummaries; }
    // Disk and folder paths (and file names) that could not be stored, each once, in order.
    const QStringList& Unstored() const { return FUnstored; }

    // The steps, public so that tests can drive them without a walk.
    // End of the walk of PathList[PathIndex] with its hits.
    void Ready(const QStringList& hits);
    // Sorts hits the way the catalog lists them: without regard to case, by the locale.
    static void SortHits(QStringList& hits);
    // Removes from hits every file already stored for DiskID and deletes the rows of files
    // that are gone, then the folders left without files. False when the stored files could
    // not be read (nothing is deleted then).
    bool Resync(QStringList& hits);
    // Removes the folders of `changed` (paths ending with "\") and their ancestors below the
    // disk root that hold no file any more. A folder that still holds hits about to be inserted
    // (its name changed only in letter case, or all its files were renamed) stays, so that the
    // files go back into it and it keeps its identifier and notes. `live`: those folders'
    // paths, lower case, without drive letter, ending with "\".
    void RemoveEmptiedFolders(const QStringList& changed, const QSet<QString>& live = {});
    // FOLDERS.ID of the folder f (ending with "\") of the current disk, created with any
    // missing ancestors; -1 when a folder row cannot be stored.
    int FindOrCreateFolder(const QString& f, QTreeWidgetItem* root);

    // Column lengths of the catalog, in characters.
    static constexpr int DiskPathLen = 100;
    static constexpr int FolderNameLen = 100;
    static constexpr int FolderPathLen = 1000;
    static constexpr int FilePathLen = 256;
    // A text cut to at most len UTF-16 units, never in the middle of a surrogate pair.
    static QString Cut(const QString& text, int len);

private:
    void StartPath();
    void ReadyImpl(const QStringList& hits);
    void InsertHits(const QStringList& hits, QTreeWidgetItem* parent);
    void AddFile(const QString& hit, QTreeWidgetItem* root);
    void EndPath();
    void Finish();
    void NoteUnstored(const QString& path);
    QString NativeOf(const QString& hit);
    // The summary of the path being worked on (a scratch one when steps run alone).
    TDiskSummary& Current() { return FSummaries.isEmpty() ? FScratch : FSummaries.last(); }

    TZarnTree& FTree;
    TPhase FPhase = TPhase::Idle;
    QList<TDiskSummary> FSummaries;
    TDiskSummary FScratch;
    QStringList FUnstored;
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
