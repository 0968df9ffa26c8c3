// Times the catalog browser on a large catalog: loading the tree, filling the file list with a
// folder of 2,000 files and the folder statistics of the biggest disk.
// Usage: bench_browser CATALOG [runs] [profile STEP]
// With "profile STEP" only one step runs, `runs` times, for a profiler to look at: "fetch" (the
// engine's fetch of LoadTree's rows), "load" (LoadTree, sort and paint) or "fill" (the list of
// the folder with the most files, painted).
// CATALOG is made when it does not exist: 200 disks, 40,000 folders (roots included) and
// 400,000 files, written by a bulk loader that produces the rows the scanner would.
#include "browser/BrowserUtils.h"
#include "browser/CatalogView.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <malloc.h>
#include <string>
#include <functional>
#include <vector>

namespace {

constexpr int Disks = 200;
constexpr int ArtistsPerDisk = 20;
constexpr int AlbumsPerArtist = 9;    // the last artist of each disk has 8: 199 folders per disk
constexpr int FilesPerAlbum = 11;
constexpr int BigAlbumFiles = 2000;   // the first album of the first disk
constexpr int RootFiles = 21;         // plus 11 on the first disk: 400,000 files in all

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

bool Run(const QString& sql)
{
    if (ExecSQL(sql))
        return true;
    std::fprintf(stderr, "failed: %s\n%s\n", qPrintable(sql.left(200)), qPrintable(LastSQLError()));
    return false;
}


// The file columns as the scanner fills them, from a folder f, its artist folder a, its disk's
// root folder r and a number n.R.
const char* FileColumns = "insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE, BITRATE, CHANMODE, "
                          "SAMPLERATE, TRACK, ALBUM, TITLE, ARTIST, GENRE, RELEASED, COMMENT) ";
const char* FileValues = "(case when n.R < 100 then lpad(n.R, 2, '0') else n.R end) || ' Píseň č. ' || n.R || '.mp3', 120 + mod(f.ID * 7 + n.R * 13, 300), "
                         "(120 + mod(f.ID * 7 + n.R * 13, 300)) * 16000, 128, 'Joint Stereo', 44100, n.R, f.NAME, "
                         "'Píseň č. ' || n.R, a.NAME, 'Rock', '1999', 'Nahráno živě' ";

int Value(const QString& sql)
{
    QVariant v;
    ExecSQL(sql, QVariant(), v);
    return v.toInt();
}

// The first album of the first disk, which gets the big folder's files.
int FirstAlbum()
{
    const int root = Value("select min(ID) from FOLDERS where PARENTID is null");
    const int artist = Value("select min(ID) from FOLDERS where PARENTID = " + QString::number(root));
    return Value("select min(ID) from FOLDERS where PARENTID = " + QString::number(artist));
}

bool Generate(const QString& path)
{
    QTemporaryDir dir;
    qputenv("ZARN_APPDIR", dir.path().toUtf8());
    QDir(dir.path()).mkpath("Catalogs");
    QString made;
    if (!CreateCatalog(made)) {
        std::fprintf(stderr, "creating the catalog failed\n");
        return false;
    }
    {
        TDM dm;
        DM = &dm;
        if (!dm.OpenCatalog(made))
            return false;
        std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
        // A helper table of the numbers 1..2000 drives the inserts; it is dropped at the end.
        const QString numbers = "(select first 2000 row_number() over () as R from rdb$fields x cross join rdb$fields y)";
        const QString disks = QString::number(Disks);
        const bool ok =
            Run("create table NUMS (R integer not null primary key)") &&
            Run("insert into NUMS (R) select R from " + numbers) &&
            Run("insert into DISKS (NAME, SERIAL, PATH, SCANNED) select 'MP3_' || lpad(R, 3, '0') || ' - Hudba ' || R, "
                "lpad(R * 7919, 8, '0'), 'E:\\Hudba ' || R, current_timestamp from NUMS where R <= " + disks +
                " order by R") &&
            Run("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) select NAME, PATH, ID, null from DISKS order by ID") &&
            Run(QString("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) select 'Umělec ' || n.R, "
                        "r.PATH || '\\Umělec ' || n.R, null, r.ID from FOLDERS r join NUMS n on n.R <= %1 "
                        "where r.PARENTID is null order by r.ID, n.R")
                    .arg(ArtistsPerDisk)) &&
            Run(QString("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) select 'Album ' || n.R || ' (' || a.NAME || ')', "
                        "a.PATH || '\\Album ' || n.R, null, a.ID from FOLDERS a join FOLDERS r on r.ID = a.PARENTID "
                        "join NUMS n on n.R <= %1 where r.PARENTID is null "
                        "and not (a.NAME = 'Umělec %2' and n.R = %1) order by a.ID, n.R")
                    .arg(AlbumsPerArtist)
                    .arg(ArtistsPerDisk)) &&
            Run(QString(FileColumns) + "select f.ID, r.IDDISK, " + FileValues +
                QString("from FOLDERS f join FOLDERS a on a.ID = f.PARENTID join FOLDERS r on r.ID = a.PARENTID "
                        "join NUMS n on n.R <= (case when f.ID = %1 then %2 else %3 end) where r.PARENTID is null")
                    .arg(FirstAlbum())
                    .arg(BigAlbumFiles)
                    .arg(FilesPerAlbum)) &&
            Run(QString(FileColumns) + "select f.ID, f.IDDISK, " + FileValues +
                QString("from FOLDERS f join FOLDERS a on a.ID = f.ID join NUMS n on n.R <= "
                        "(case when f.IDDISK = 1 then %1 else %2 end) where f.PARENTID is null")
                    .arg(RootFiles + 11)
                    .arg(RootFiles));
        // The statements that used the helper table stay prepared until the catalog closes.
        dm.CloseCatalog();
        if (!ok || !dm.OpenCatalog(made) || !Run("drop table NUMS"))
            return false;
        std::fprintf(stderr, "%d disks, %d folders, %d files\n", Value("select count(*) from DISKS"),
                     Value("select count(*) from FOLDERS"), Value("select count(*) from FILES"));
        dm.CloseCatalog();
        DM = nullptr;
    }
    QFile::remove(path);
    return QFile::copy(made, path);
}

// A line of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKB(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stol(line.substr(prefix.size()));
    return -1;
}

// The engine's own time for a query: every row fetched into the message buffer, nothing read
// out of it.
void FetchOnly(TDM& dm, const QString& sql, const QVariant& params = QVariant())
{
    TRowReader r(&dm);
    if (!r.Open(sql, params))
        std::fprintf(stderr, "failed: %s\n", qPrintable(r.LastError));
    while (r.Fetch()) {
    }
}

// The rows LoadTree reads: the disks' paths and every folder.
const char* const DisksSQL = "Select ID, PATH from DISKS";
const char* const FoldersSQL = "Select ID, NAME, PATH, PARENTID, IDDISK from FOLDERS";

// Wall-clock and CPU times of repeated runs. The CPU time (of the whole process, so the embedded
// engine's threads count too) is what to compare on a machine that others are loading.
struct TTimes {
    std::vector<double> Wall, Cpu;
};

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

void Time(TTimes& times, const std::function<void()>& f)
{
    QElapsedTimer t;
    const double cpu = CpuMs();
    t.start();
    f();
    times.Wall.push_back(t.nsecsElapsed() / 1e6);
    times.Cpu.push_back(CpuMs() - cpu);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_browser CATALOG [runs]\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    const QString profile = argc > 4 && QLatin1String(argv[3]) == QLatin1String("profile")
                                ? QString::fromLatin1(argv[4])
                                : QString();
    if (!QFile::exists(path) && !Generate(path))
        return 1;

    TDM dm;
    DM = &dm;
    if (!dm.OpenCatalog(path)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(dm.LastError()));
        return 1;
    }
    QTreeWidget treeWidget, listWidget;
    listWidget.setObjectName("ListView");
    TImageList images;
    TIcons icons(&images);
    icons.LoadDriveIcons();
    TZarnTree tree(&treeWidget, &icons);
    TZarnListView list(&listWidget, CatalogListMask, QString(), &images);
    treeWidget.resize(300, 600);
    listWidget.resize(800, 600);
    treeWidget.show();
    listWidget.show();

    app.processEvents();
    if (!profile.isEmpty()) {
        tree.LoadTree();
        tree.SortAll();
        QVariant id;
        ExecSQL("select first 1 IDFOLDER from FILES group by IDFOLDER order by count(*) desc", QVariant(), id);
        QTreeWidgetItem* folder = tree.FindNodeByID(id.toInt());
        TTimes step;
        for (int run = 0; run < runs; ++run) {
            QElapsedTimer t;
            const double cpu = CpuMs();
            t.start();
            if (profile == u"fetch") {
                FetchOnly(dm, DisksSQL);
                FetchOnly(dm, FoldersSQL);
            } else if (profile == u"load") {
                tree.ClearTree();
                treeWidget.setSortingEnabled(false);
                tree.LoadTree();
                tree.SortAll();
                app.processEvents();
            } else if (profile == u"fill" && folder) {
                FillCatalogList(list, &icons, &treeWidget, folder);
                app.processEvents();
            } else {
                std::fprintf(stderr, "unknown step %s\n", qPrintable(profile));
                return 2;
            }
            step.Wall.push_back(t.nsecsElapsed() / 1e6);
            step.Cpu.push_back(CpuMs() - cpu);
        }
        std::printf("%s: median of %d runs %.1f ms wall, %.1f ms cpu\n", qPrintable(profile), runs,
                    Median(step.Wall), Median(step.Cpu));
        return 0;
    }
    const long rssBefore = StatusKB("VmRSS");
    const size_t heapBefore = mallinfo2().uordblks;
    TTimes clear, load, loadSorted, fill, stats, queries, icons200, allStats, engineTree, engineFill, engineStats;
    long hwmShown = 0, rssShown = 0;
    double bytesPerNode = 0;
    QTreeWidgetItem* bigFolder = nullptr;
    QTreeWidgetItem* bigDisk = nullptr;
    int folders = 0, rows = 0;
    TSubtreeStatistics s;
    for (int run = 0; run < runs; ++run) {
        // The tree of the previous run goes first: at start-up the tree is empty.
        Time(clear, [&] { tree.ClearTree(); });
        treeWidget.setSortingEnabled(false);
        Time(load, [&] { tree.LoadTree(); });
        if (run == 0) {
            int nodes = 0;
            for (QTreeWidgetItem* n = treeWidget.topLevelItem(0); n; n = NextNode(n))
                ++nodes;
            bytesPerNode = double(mallinfo2().uordblks - heapBefore) / std::max(1, nodes);
            // The memory of the program as the user has it: the tree sorted and painted, before
            // anything else of this benchmark ran.
            tree.SortAll();
            app.processEvents();
            treeWidget.repaint();
            hwmShown = StatusKB("VmHWM");
            rssShown = StatusKB("VmRSS");
        }
        Time(engineTree, [&] {
            FetchOnly(dm, DisksSQL);
            FetchOnly(dm, FoldersSQL);
        });
        // Where LoadTree's time goes: the two queries walked alone, and the disks' icon lookups.
        Time(queries, [&] {
            TMyQuery q(&dm);
            for (const char* sql : {"Select ID, NAME, PATH, PARENTID from FOLDERS where PARENTID is null order by ID",
                                    "Select ID, NAME, PATH, PARENTID from FOLDERS where PARENTID is not null order by "
                                    "PARENTID, ID"}) {
                q.Open(sql);
                for (q.First(); !q.Eof(); q.Next()) {
                    q.FieldByName("ID");
                    q.FieldByName("NAME");
                    q.FieldByName("PATH");
                    q.FieldByName("PARENTID");
                }
                q.Close();
            }
        });
        Time(icons200, [&] {
            for (int i = 0; i < treeWidget.topLevelItemCount(); ++i)
                tree.DiskImageIndex(NodeData(treeWidget.topLevelItem(i))->FolderID);
        });
        tree.ClearTree();
        treeWidget.setSortingEnabled(false);
        Time(loadSorted, [&] {
            tree.LoadTree();
            tree.SortAll();
            app.processEvents();
        });

        // The folder with the most files and the disk with the most files, from the catalog.
        QVariant id;
        ExecSQL("select first 1 IDFOLDER from FILES group by IDFOLDER order by count(*) desc", QVariant(), id);
        bigFolder = tree.FindNodeByID(id.toInt());
        ExecSQL("select first 1 f.ID from FILES x join FOLDERS f on f.IDDISK = x.IDDISK group by f.ID "
                "order by count(*) desc", QVariant(), id);
        bigDisk = tree.FindNodeByID(id.toInt());
        if (!bigFolder || !bigDisk) {
            std::fprintf(stderr, "the catalog has no files\n");
            return 1;
        }
        treeWidget.setCurrentItem(bigFolder);
        // The tree's own repaint of the new selection (and its layout after the load) is not
        // the list's time.
        app.processEvents();
        folders = 0;
        for (QTreeWidgetItem* n = treeWidget.topLevelItem(0); n; n = NextNode(n))
            ++folders;
        Time(fill, [&] {
            FillCatalogList(list, &icons, &treeWidget, bigFolder);
            app.processEvents();
        });
        rows = listWidget.topLevelItemCount();
        Time(engineFill, [&] {
            FetchOnly(dm, "Select * from FILES where IDFOLDER=:IDFOLDER", NodeData(bigFolder)->FolderID);
        });
        Time(engineStats, [&] {
            for (const QString& chunk : SplitInList(TZarnTree::SubtreeIDList(bigDisk)))
                FetchOnly(dm, "select count(id), sum(duration), sum(filesize) from files where idfolder in (" + chunk + ")");
        });
        Time(stats, [&] {
            if (!SubtreeStatistics(bigDisk, s))
                std::fprintf(stderr, "statistics failed\n");
            FolderStatisticsText(s);
        });
        // The in-list split at work: the files of all 40,000 folders, summed in chunks.
        Time(allStats, [&] {
            QStringList ids;
            for (int i = 0; i < treeWidget.topLevelItemCount(); ++i)
                ids << TZarnTree::SubtreeIDList(treeWidget.topLevelItem(i));
            qint64 files = 0;
            for (const QString& chunk : SplitInList(ids.join(u','))) {
                TMyQuery q(&dm);
                q.Open("select count(id) from files where idfolder in (" + chunk + ")");
                q.First();
                files += q.Field(0).toLongLong();
            }
            if (files != 400000)
                std::fprintf(stderr, "all folders: %lld files\n", static_cast<long long>(files));
        });
    }
    std::printf("tree: %d nodes; list: %d rows; biggest disk: %lld files in %d folders\n", folders, rows,
                static_cast<long long>(s.FileCount), s.SubfolderCount + 1);
    const auto row = [](const QString& what, const TTimes& t, const TTimes* engine, const char* goal) {
        std::printf("%-42s %7.1f %7.1f", qPrintable(what), Median(t.Wall), Median(t.Cpu));
        if (engine)
            std::printf(" %7.1f %7.1f", Median(engine->Wall), Median(engine->Cpu));
        else
            std::printf(" %15s", "");
        std::printf("  %s\n", goal);
    };
    std::printf("medians of %d runs, ms                      wall     cpu  engine (wall, cpu)  goal\n", runs);
    row("ClearTree (the loaded tree)", clear, nullptr, "");
    row("LoadTree (queries, nodes)", load, &engineTree, "");
    row("  earlier: sorted queries read by TMyQuery", queries, nullptr, "");
    row("  the disk icons looked up one by one", icons200, nullptr, "");
    row("LoadTree + sort + paint", loadSorted, &engineTree, "< 150 ms, fetch < 2x engine");
    row(QString("FillFileList (%1 rows) + paint").arg(rows), fill, &engineFill, "< 30 ms");
    row("ShowFolderStatistics (biggest disk)", stats, &engineStats, "< 20 ms");
    row(QString("files of all %1 folders (%2 in-lists)").arg(folders).arg((folders + InListChunk - 1) / InListChunk),
        allStats, nullptr, "");
    std::printf("%-42s %7ld MB %23s  < 100 MB\n", "VmHWM with the tree shown", hwmShown / 1024, "");
    std::printf("%-42s %7ld MB (before the tree %ld MB)\n", "VmRSS with the tree shown", rssShown / 1024,
                rssBefore / 1024);
    std::printf("%-42s %7.0f B\n", "heap per tree node (first load)", bytesPerNode);
    return 0;
}
