#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <vector>

// Views of the whole open catalog: one row per disk with its sums, and the songs that sit on
// several discs. Each reads the catalog in a few passes with TRowReader and works the rows out in
// memory, so that its time does not grow with the number of disks.

// One disk of the overview.
struct TDiskOverviewRow {
    int DiskID = 0;
    int RootFolderID = 0; // the disk's node in the tree; 0 when its root folder is missing
    QString Name;
    QString Serial;
    QString Path;
    QDateTime Scanned;    // invalid when the disk was never finished
    qint64 Files = 0;
    qint64 Size = 0;      // bytes
    qint64 Duration = 0;  // seconds
};

// Every disk of the open catalog, in the order of their identifiers. The sums come from the
// catalog's per-disk sums table (DiskSums.h), which the first call builds where it is missing.
// False (and error) when the catalog cannot be read; an empty catalog gives no rows and true.
bool ReadDisksOverview(QList<TDiskOverviewRow>& rows, QString& error);

// A file as the duplicates search sees it.
struct TSongFile {
    int FileID = 0;
    int DiskID = 0;
    int FolderID = 0;
    int Duration = 0; // seconds
    QString Artist;   // as stored
    QString Title;
    QString FileName;
};

// How far apart two durations of the same song may be, in seconds, measured from the group's
// shortest one.
constexpr int DuplicateTolerance = 2;

// Groups the songs: the same non-empty artist and title (case, accents and surrounding spaces do
// not count), durations within DuplicateTolerance of the group's shortest. Only groups with files
// on at least two disks are kept. Biggest groups first, then by artist and title; within a group
// by duration, then by disk. Answers the songs' indexes.
std::vector<std::vector<int>> GroupDuplicates(const std::vector<TSongFile>& songs);

// One file of a duplicates group, ready to show.
struct TDuplicateFile {
    int FileID = 0;
    int DiskID = 0;
    int FolderID = 0;
    int Duration = 0;
    QString Artist;
    QString Title;
    QString DiskName;
    QString Folder;   // the catalog path of its folder
    QString FileName;
    // The file's catalog path, made when asked: most of a large result is never shown.
    QString Path() const;
};
using TDuplicateGroup = QList<TDuplicateFile>;

// The duplicate groups of the open catalog. False (and error) when it cannot be read.
bool FindDuplicates(QList<TDuplicateGroup>& groups, QString& error);
