#include "app/Batch.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTreeWidget>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <exception>

#include "app/BatchExport.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "catalog/SongIndex.h"
#include "audio/Utils.h"
#include "lang/Msgdlg.h"
#include "platform/AppDir.h"
#include "platform/Drives.h"
#include "platform/ProcessSignals.h"
#include "platform/WindowRegistry.h"
#include "scan/DiscScanRun.h"
#include "scan/DiskCaps.h"

namespace {

enum ExitCode { ExitOk = 0, ExitUsage = 1, ExitCatalog = 2, ExitIncomplete = 3 };

const char Usage[] =
    "usage: zarn --catalog FILE [--create] [--skip-existing] [--delete-missing] [--any-serial]\n"
    "            (--add PATH | --update PATH)...\n"
    "       zarn --catalog FILE --find TEXT\n"
    "       zarn --catalog FILE --export csv TARGET [--disk PATH]\n"
    "  --add PATH        add the folder as a disk (a disk already there is updated)\n"
    "  --update PATH     bring the disk stored with this path up to date\n"
    "  --create          create FILE when it does not exist\n"
    "  --skip-existing   leave a disk that is already in the catalog alone instead of updating it\n"
    "  --delete-missing  let an update that finds no file remove the disk's files\n"
    "  --any-serial      update a disk also from a medium with another volume serial\n"
    "  --find TEXT       print the files whose title, artist, album or file name has words\n"
    "                    beginning with every word of TEXT, one tab-separated line each:\n"
    "                    title, artist, album, duration, disk, catalog path\n"
    "  --export csv TARGET  write the catalog's files as CSV to TARGET (\"-\": standard output),\n"
    "                    after the adds and updates\n"
    "  --disk PATH       export only the disk stored with this path (or this name)\n"
    "PATH: a catalog path (D:\\Music) or a folder of this machine (/media/usb/Music)\n";

void Out(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

void Err(const QString& line)
{
    std::fputs(qPrintable(QStringLiteral("zarn: ") + line + u'\n'), stderr);
}

// Answers the questions by the options and runs each run in a local event loop.
class TBatchHost : public TScanHost, public TScanFrontEnd {
public:
    bool UpdateExisting = true;
    bool DeleteMissing = false;
    bool AnySerial = false;
    bool Declined = false;
    QList<TDiskSummary> Summaries;
    QStringList Unstored, Unread;
    int Signal = 0;     // SIGINT or SIGTERM arrived: the run ends after the current file
    int SignalFd = -1;  // where they arrive (the signals are blocked)

    // Turns a termination signal into a clean stop of the current run.
    void Interrupt(int signal)
    {
        if (signal == 0)
            return;
        Signal = signal;
        if (!FRun)
            return;
        const bool walking = FRun->Phase() == TDiscScanRun::TPhase::Walking;
        FRun->Stop();
        // A halted walk never reports: nothing ends the loop but this.
        if (walking && FLoop)
            FLoop->quit();
    }
    // Called after every written row: the loop is busy there, so the signals are looked at here.
    void ProcessMessages() override
    {
        if (SignalFd >= 0)
            Interrupt(ReadTerminationSignals(SignalFd));
    }

    int AskDiskExists(const QString&) override
    {
        Declined = !UpdateExisting;
        return UpdateExisting ? mrYes : mrNo;
    }
    void Execute(TDiscScanRun& run) override
    {
        QEventLoop loop;
        FLoop = &loop;
        FRun = &run;
        run.Front = this;
        run.Start();
        if (run.Phase() != TDiscScanRun::TPhase::Done && run.Phase() != TDiscScanRun::TPhase::Idle && !Signal)
            loop.exec();
        run.Front = nullptr;
        FRun = nullptr;
        FLoop = nullptr;
        Summaries += run.Summaries();
        Unstored += run.Unstored();
        Unread += run.Unread();
    }
    void ScanFinished() override
    {
        if (FLoop)
            FLoop->quit();
    }
    bool ConfirmEmptyUpdate(const QString&) override { return DeleteMissing; }
    bool ConfirmSerialMismatch(const QString&, const QString&, const QString&) override { return AnySerial; }
    bool ShowsWalk() const override { return false; }

private:
    QEventLoop* FLoop = nullptr;
    TDiscScanRun* FRun = nullptr;
};

// A catalog path in the form the catalog keeps it (NormalizeDiskPath). Empty when the path lies
// on no drive.
QString CatalogPath(const QString& arg)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:([\\\\/].*)?$"));
    if (drive.match(arg).hasMatch())
        return NormalizeDiskPath(arg);
    return NormalizeDiskPath(Drives::ToCatalog(QFileInfo(arg).absoluteFilePath()));
}

// A local catalog is made beside its final name under a name of its own and renamed into place,
// never over a file that appeared meanwhile (two runs, another program); on any failure nothing
// is left. A server catalog is made where it is named: a server file cannot be renamed from here.
bool CreateCatalogAt(const QString& file)
{
    if (IsServerCatalogName(file))
        return CreateCatalogFile(file);
    const QFileInfo target(file);
    if (!QDir().mkpath(target.absolutePath()))
        return false;
    const QString temp = target.absolutePath() + QStringLiteral("/.%1.%2.creating")
                                                     .arg(target.fileName())
                                                     .arg(QRandomGenerator::global()->generate64(), 0, 36);
    if (!CreateCatalogFile(temp)) {
        QFile::remove(temp);
        return false;
    }
    // Qt renames without replacing an existing file (renameat2 with RENAME_NOREPLACE here).
    if (QFile::rename(temp, target.absoluteFilePath()))
        return true;
    QFile::remove(temp);
    return false;
}

struct TJob {
    bool Update;
    QString Arg;
};

// Runs one job; false when it could not even start (the reason is printed).
bool RunJob(TZarnTree& tree, TBatchHost& host, const TJob& job, const QString& path)
{
    if (job.Update) {
        QString label, serial, problem;
        GetVolumeInfo(path, label, serial);
        const int disk = DiskForPath(path, serial, problem);
        QTreeWidgetItem* node = disk > 0 ? DiskRootNode(tree, disk) : nullptr;
        if (!node) {
            Err(QStringLiteral("%1: %2").arg(path, problem.isEmpty() ? QStringLiteral("the disk's folder is missing") : problem));
            return false;
        }
        UpdateDisk(tree, host, node, QStringLiteral("*.mp3"));
        return true;
    }
    const QString native = Drives::ToNative(path);
    if (native.isEmpty() || !QFileInfo(native).isDir()) {
        Err(QStringLiteral("%1: no such folder").arg(path));
        return false;
    }
    AddDisks(tree, host, QStringList{path}, QStringLiteral("*.mp3"));
    return true;
}

// One line per disk the job worked on; false when one of them failed.
bool PrintSummaries(const QList<TDiskSummary>& summaries)
{
    bool ok = true;
    for (const TDiskSummary& s : summaries) {
        QString note = s.Note;
        if (note.isEmpty() && s.DiskID == 0)
            note = QStringLiteral("no MP3 file found, no disk made");
        // An update walks the stored path with a backslash appended; show it as stored.
        QString shown = s.Path;
        if (shown.size() > 3 && shown.endsWith(u'\\'))
            shown.chop(1);
        Out(QStringLiteral("%1: added %2, removed %3, unchanged %4, skipped %5, %6 s%7")
                .arg(shown)
                .arg(s.Added)
                .arg(s.Removed)
                .arg(s.Kept)
                .arg(s.Skipped)
                .arg(s.Seconds, 0, 'f', 2)
                .arg(note.isEmpty() ? QString() : QStringLiteral(" (") + note + u')'));
        ok = ok && !s.Failed;
    }
    return ok;
}

// Names what was not stored or not read, each list cut to its first lines and a count.
void PrintLeftOut(const char* what, const QStringList& paths)
{
    constexpr int shown = 50;
    for (const QString& p : paths.mid(0, shown))
        Err(QStringLiteral("%1: %2").arg(QLatin1String(what), p));
    if (paths.size() > shown)
        Err(QStringLiteral("%1: ... and %2 more").arg(QLatin1String(what)).arg(paths.size() - shown));
}

int RunJobs(const QString& catalog, bool create, TBatchHost& host, const QList<TJob>& jobs)
{
    if (!QFileInfo::exists(catalog) && !IsServerCatalogName(catalog)) {
        if (!create) {
            Err(QStringLiteral("%1: no such catalog (use --create to make one)").arg(catalog));
            return ExitCatalog;
        }
        if (!CreateCatalogAt(catalog)) {
            Err(QStringLiteral("%1: the catalog could not be created").arg(catalog));
            return ExitCatalog;
        }
    }
    TBatchCatalog dm;
    if (!dm.Open(catalog))
        return ExitCatalog;
    QTreeWidget view;
    TZarnTree tree(&view, nullptr);
    tree.SetVolumeInfo(&GetVolumeInfo);
    // The other disks' folders are never looked at: only the disks are loaded, and a disk's
    // folders when it is updated.
    tree.LoadDisks();

    // Ctrl+C and SIGTERM end the run after the current file, with everything before it kept.
    host.SignalFd = TerminationSignalFd();
    std::unique_ptr<QSocketNotifier> notifier;
    if (host.SignalFd >= 0) {
        notifier = std::make_unique<QSocketNotifier>(host.SignalFd, QSocketNotifier::Read);
        QObject::connect(notifier.get(), &QSocketNotifier::activated, [&host] {
            host.Interrupt(ReadTerminationSignals(host.SignalFd));
        });
    }
    struct CloseFd {
        int fd;
        ~CloseFd()
        {
            if (fd >= 0)
                ::close(fd);
        }
    } closeFd{host.SignalFd};

    int code = ExitOk;
    for (const TJob& job : jobs) {
        host.ProcessMessages();
        if (host.Signal)
            break;
        const QString path = CatalogPath(job.Arg);
        if (path.isEmpty()) {
            Err(QStringLiteral("%1: not on any drive").arg(job.Arg));
            code = ExitIncomplete;
            continue;
        }
        const qsizetype before = host.Summaries.size();
        host.Declined = false;
        if (!RunJob(tree, host, job, path)) {
            code = ExitIncomplete;
        } else if (host.Declined) {
            Out(QStringLiteral("%1: already in the catalog, left alone").arg(path));
        } else if (host.Summaries.size() == before) {
            Err(QStringLiteral("%1: nothing was done").arg(path));
            code = ExitIncomplete;
        } else if (!PrintSummaries(host.Summaries.mid(before))) {
            code = ExitIncomplete;
        }
    }
    host.ProcessMessages();
    PrintLeftOut("not read", host.Unread);
    PrintLeftOut("not stored", host.Unstored);
    if (!host.Unstored.isEmpty() || !host.Unread.isEmpty())
        code = ExitIncomplete;
    // The shell's convention for a program ended by a signal: 128 + its number (130, 143).
    if (host.Signal)
        code = 128 + host.Signal;
    return code;
}

// One line per found file; a tab or line break inside a value would split the line, so it is
// printed as a space.
QString FindLine(const TSongHit& hit)
{
    QStringList fields = {hit.Title, hit.Artist, hit.Album, FormatDuration(hit.Duration, false), hit.DiskName, hit.Path};
    static const QRegularExpression breaks(QStringLiteral("[\\t\\r\\n]"));
    for (QString& f : fields)
        f.replace(breaks, QStringLiteral(" "));
    return fields.join(u'\t');
}

int RunFind(const QString& catalog, const QString& text)
{
    if (!QFileInfo::exists(catalog) && !IsServerCatalogName(catalog)) {
        Err(QStringLiteral("%1: no such catalog").arg(catalog));
        return ExitCatalog;
    }
    TBatchCatalog dm;
    if (!dm.Open(catalog))
        return ExitCatalog;
    QString error;
    const QList<TSongHit> hits = FindSongs(&dm.Module(), text, &error);
    if (!error.isEmpty()) {
        Err(QStringLiteral("%1: the search failed: %2").arg(catalog, error));
        return ExitCatalog;
    }
    for (const TSongHit& hit : hits)
        Out(FindLine(hit));
    return ExitOk;
}

} // namespace

const char* BatchUsage()
{
    return Usage;
}

TBatchCatalog::TBatchCatalog() : FDM(std::make_unique<TDM>()) {}

TBatchCatalog::~TBatchCatalog()
{
    if (DM == FDM.get())
        DM = nullptr;
}

bool TBatchCatalog::Open(const QString& catalog)
{
    DM = FDM.get();
    if (FDM->OpenCatalog(catalog))
        return true;
    Err(QStringLiteral("%1: cannot open the catalog: %2").arg(catalog, FDM->LastError()));
    return false;
}

bool IsBatchCommandLine(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--catalog" || a == "--add" || a == "--update" || a == "--export")
            return true;
    }
    return false;
}

int RunBatch(int argc, char* argv[])
{
    // Before the database engine starts its threads, which would otherwise take Ctrl+C and
    // SIGTERM and fail every statement after it; the run reads them itself.
    BlockTerminationSignals();
    // No window is ever shown, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder (cron, a plain ssh login) Qt's start warns on standard error,
    // which scripts read as a failure. Our own private one serves; pinning it keeps every later
    // lookup in this process, the engine's lock folder among them, on the same folder.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        QString dir = RuntimeDir();
        dir.chop(1);
        if (!dir.isEmpty()) {
            qputenv("ZARN_RUNTIME_DIR", QFile::encodeName(dir));
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir));
        }
    }
    // The arguments are the batch mode's own: Qt sees only the program name, so that a path
    // or option it would take for one of its own (-platform, -style) reaches the parser below.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    app.setApplicationName(QStringLiteral("Zarn"));

    QString catalog;
    bool create = false;
    TBatchHost host;
    QList<TJob> jobs;
    QString findText;
    bool find = false;
    TBatchExport exportJob;
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == u"--catalog" && hasValue) {
            catalog = args[++i];
        } else if (a == u"--add" && hasValue) {
            jobs.append({false, args[++i]});
        } else if (a == u"--update" && hasValue) {
            jobs.append({true, args[++i]});
        } else if (a == u"--find" && hasValue) {
            find = true;
            findText = args[++i];
        } else if (a == u"--create") {
            create = true;
        } else if (a == u"--skip-existing") {
            host.UpdateExisting = false;
        } else if (a == u"--delete-missing") {
            host.DeleteMissing = true;
        } else if (a == u"--any-serial") {
            host.AnySerial = true;
        } else if (a == u"--export" && i + 2 < args.size()) {
            exportJob.Format = args[++i];
            exportJob.Target = args[++i];
        } else if (a == u"--disk" && hasValue) {
            exportJob.Disk = args[++i];
        } else {
            std::fputs(Usage, stderr);
            return ExitUsage;
        }
    }
    const bool exporting = !exportJob.Target.isEmpty();
    if (find) {
        if (catalog.isEmpty() || !jobs.isEmpty() || exporting || !exportJob.Disk.isEmpty()) {
            std::fputs(Usage, stderr);
            return ExitUsage;
        }
        try {
            return RunFind(catalog, findText);
        } catch (const std::exception& e) {
            Err(QString::fromLocal8Bit(e.what()));
            return ExitCatalog;
        }
    }
    if (catalog.isEmpty() || (jobs.isEmpty() && !exporting) || (!exportJob.Disk.isEmpty() && !exporting)) {
        std::fputs(Usage, stderr);
        return ExitUsage;
    }
    try {
        int code = ExitOk;
        if (!jobs.isEmpty())
            code = RunJobs(catalog, create, host, jobs);
        else if (create && !QFileInfo::exists(catalog) && !IsServerCatalogName(catalog) && !CreateCatalogAt(catalog)) {
            Err(QStringLiteral("%1: the catalog could not be created").arg(catalog));
            return ExitCatalog;
        }
        if (exporting && (code == ExitOk || code == ExitIncomplete)) {
            if (!exportJob.Disk.isEmpty())
                exportJob.DiskPath = CatalogPath(exportJob.Disk);
            const int exported = RunBatchExport(catalog, exportJob);
            if (code == ExitOk)
                code = exported;
        }
        return code;
    } catch (const std::exception& e) {
        Err(QString::fromLocal8Bit(e.what()));
        return ExitCatalog;
    }
}
