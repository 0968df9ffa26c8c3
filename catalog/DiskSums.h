#pragma once

// The number of files, their size and their length per disk, without reading every file.
//
// The catalog keeps a small table of its own (DISK_SUMS: disk, files, bytes, seconds) beside the
// tables of the program, never a column in them; a disk's sums are the totals of its rows. A
// trigger on FILES adds a row for every change that moves a file's numbers (added, removed,
// moved to another disk, size or length changed), whichever program or version wrote it. It only
// ever adds rows, so two writers never wait for each other over a disk's row; a reader that
// finds many rows folds them into one per disk. A catalog without the table (or with one of
// another layout, or whose trigger was switched off) gets it built from FILES on first use.
// Where it cannot be built (a read-only catalog, a server that refuses), the sums are read from
// FILES: slower, same answer.

#include <QHash>
#include <QString>

class TDM;

struct TDiskSum {
    qint64 Files = 0;
    qint64 Size = 0;     // bytes
    qint64 Duration = 0; // seconds
};

class TDiskSumsTable {
public:
    // Rows beyond one per disk that a read leaves as they are; more get folded.
    static constexpr int FoldAfter = 1000;

    explicit TDiskSumsTable(TDM* dm);

    // Builds the table and its trigger when the catalog has none that can be trusted. False when
    // that cannot be done: Usable() stays false and Read() adds up FILES instead.
    bool Prepare();
    bool Usable() const { return FUsable; }
    QString LastError() const { return FError; }

    // The sums of every disk that has files (also of disks whose row is gone), by disk id.
    // False (and error) only when the catalog cannot be read at all.
    bool Read(QHash<int, TDiskSum>& sums, QString& error);

private:
    bool ReadTable(QHash<int, TDiskSum>& sums);

    TDM* FDM;
    bool FPrepared = false;
    bool FUsable = false;
    QString FError;
};

// Prepare() and Read() in one call, for the disks overview and tests.
bool ReadDiskSums(TDM* dm, QHash<int, TDiskSum>& sums, QString& error);
