#pragma once

#include <QString>

// The batch mode's export: `zarn --catalog FILE --export csv TARGET [--disk PATH]` writes the
// catalog's files (or those of one disk) as CSV to TARGET, "-" being standard output.
struct TBatchExport {
    QString Format;   // "csv"
    QString Target;   // a file of this machine, or "-"
    QString Disk;     // as given: a catalog path, a folder of this machine or a disk's name
    QString DiskPath; // Disk as a catalog path; empty when it lies on no drive
};

// Runs the export on the catalog and answers the batch mode's exit code: 0 written, 1 an unknown
// format, 2 the catalog cannot be opened, 3 no such disk or the target cannot be written. The
// reason of a failure goes to standard error.
int RunBatchExport(const QString& catalog, const TBatchExport& job);
