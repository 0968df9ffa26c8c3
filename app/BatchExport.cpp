/*
 * Carries out the batch mode's CSV export once the command line is parsed. RunBatchExport checks
 * the format and the catalog, opens the catalog through TBatchCatalog, resolves an optional disk
 * with ExportDisk, and then has ExportCatalogCSV write either the target file or a temporary file
 * whose contents are copied to standard output. Each failure prints its reason on standard error
 * and returns one of the batch mode's exit codes.
 */
#include "app/BatchExport.h"
#include "app/Batch.h"

#include "catalog/CatalogExport.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "scan/DiscScanRun.h"
#include "scan/DiskCaps.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// These must keep the values of the codes in Batch.cpp, because RunBatch passes this file's result
// on as the process's exit code.
enum { ExitOk = 0, ExitUsage = 1, ExitCatalog = 2, ExitIncomplete = 3 };

void Err(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("zarn: ") + line + u'\n'), stderr);
}

// The disk --disk names: by its catalog path (several disks with the path: the one whose volume
// is in the drive now), else by its name. 0 with the reason printed when there is none or no
// single one.
int ExportDisk(const TBatchExport& job)
{
    QString problem;
    // The lookup by path comes first, so a disk whose name looks like a path is still found by its
    // stored path.
    if (!job.DiskPath.isEmpty()) {
        QString label, serial;
        GetVolumeInfo(job.DiskPath, label, serial);
        if (const int disk = DiskForPath(job.DiskPath, serial, problem); disk > 0)
            return disk;
    }
    TRowReader r;
    // This runs only when the path gives no disk. A path lookup that failed leaves its reason in
    // problem, and that reason is printed if no name matches either.
    if (!r.Open(QStringLiteral("select ID, NAME from DISKS"))) {
        Err(QStringLiteral("the catalog cannot be read: ") + r.LastError);
        return 0;
    }
    QList<int> named;
    // Names are compared without case, so "music" and "Music" both pick a disk named "MUSIC".
    // Every match is collected so that a name shared by several disks is refused rather than
    // guessed.
    while (r.Fetch())
        if (r.Text(1).compare(job.Disk, Qt::CaseInsensitive) == 0)
            named << r.Int(0);
    if (named.size() == 1)
        return named.first();
    if (named.size() > 1)
        problem = QStringLiteral("several disks have this name");
    else if (problem.isEmpty())
        problem = QStringLiteral("no disk with this path or name in the catalog");
    Err(QStringLiteral("%1: %2").arg(job.Disk, problem));
    return 0;
}

} // namespace

int RunBatchExport(const QString& catalog, const TBatchExport& job)
{
    if (job.Format.compare(QStringLiteral("csv"), Qt::CaseInsensitive) != 0) {
        Err(QStringLiteral("%1: unknown export format (csv is known)").arg(job.Format));
        // An unknown format returns the usage code, 1, even though the command line itself parsed.
        return ExitUsage;
    }
    if (!QFileInfo::exists(catalog) && !IsServerCatalogName(catalog)) {
        Err(QStringLiteral("%1: no such catalog").arg(catalog));
        return ExitCatalog;
    }
    TBatchCatalog dm;
    if (!dm.Open(catalog))
        return ExitCatalog;
    int disk = 0;
    // When no --disk is given, disk stays 0 and is passed to ExportCatalogCSV in that form.
    if (!job.Disk.isEmpty() && (disk = ExportDisk(job)) == 0)
        return ExitIncomplete;

    // Standard output takes the finished file, so that a failure never leaves half a table in a
    // pipe.
    const bool toStdout = job.Target == QStringLiteral("-");
    // QTemporaryDir deletes itself and the export file on every return, including the early
    // failures below.
    QTemporaryDir temp;
    const QString file = toStdout ? temp.filePath(QStringLiteral("export.csv")) : job.Target;
    if (toStdout && !temp.isValid()) {
        Err(QStringLiteral("no temporary folder for the export"));
        return ExitIncomplete;
    }
    const TExportResult r = ExportCatalogCSV(file, disk);
    if (!r.Ok) {
        Err(r.Error);
        return ExitIncomplete;
    }
    if (!toStdout) {
        // A file target gets a confirmation line with the row count. A target of "-" gets only the
        // CSV, so the data on standard output stays clean.
        std::fputs(qPrintable(QStringLiteral("%1: exported %2 files\n").arg(job.Target).arg(r.Rows)), stdout);
        std::fflush(stdout);
    } else {
        QFile in(file), out;
        if (!in.open(QIODevice::ReadOnly) || !out.open(stdout, QIODevice::WriteOnly)) {
            Err(QStringLiteral("the export cannot be written to standard output"));
            return ExitIncomplete;
        }
        // The copy goes in reads of 1 << 20 bytes (1 MiB), so a large catalog is never held in
        // memory whole.
        while (!in.atEnd())
            if (out.write(in.read(1 << 20)) < 0) {
                Err(QStringLiteral("the export cannot be written to standard output"));
                return ExitIncomplete;
            }
    }
    return ExitOk;
}
