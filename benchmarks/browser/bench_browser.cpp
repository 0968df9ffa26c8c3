// Times the catalog browser on a large catalog: loading the tree, filling the file list with a
// folder of 2,000 files and the folder statistics of the biggest disk.
// Usage: bench_browser CATALOG [runs]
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

double TimeMs(const std::function<void()>& f)
{
    QElapsedTimer t;
    t.start();
    f();
    return t.nsecsElapsed() / 1e6;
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

    std::vector<double> load, loadSorted, fill, stats, queries, icons200, allStats;
    QTreeWidgetItem* bigFolder = nullptr;
    QTreeWidgetItem* bigDisk = nullptr;
    int folders = 0, rows = 0;
    TSubtreeStatistics s;
    for (int run = 0; run < runs; ++run) {
        load.push_back(TimeMs([&] {
            tree.ClearTree();
            treeWidget.setSortingEnabled(false);
            tree.LoadTree();
        }));
        // Where LoadTree's time goes: the two queries walked alone, and the disks' icon lookups.
        queries.push_back(TimeMs([&] {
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
        }));
        icons200.push_back(TimeMs([&] {
            for (int i = 0; i < treeWidget.topLevelItemCount(); ++i)
                tree.DiskImageIndex(NodeData(treeWidget.topLevelItem(i))->FolderID);
        }));
        loadSorted.push_back(TimeMs([&] {
            tree.ClearTree();
            treeWidget.setSortingEnabled(false);
            tree.LoadTree();
            tree.SortAll();
            app.processEvents();
        }));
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
        folders = 0;
        for (QTreeWidgetItem* n = treeWidget.topLevelItem(0); n; n = NextNode(n))
            ++folders;
        fill.push_back(TimeMs([&] {
            FillCatalogList(list, &icons, &treeWidget, bigFolder);
            app.processEvents();
        }));
        rows = listWidget.topLevelItemCount();
        stats.push_back(TimeMs([&] {
            if (!SubtreeStatistics(bigDisk, s))
                std::fprintf(stderr, "statistics failed\n");
            FolderStatisticsText(s);
        }));
        // The in-list split at work: the files of all 40,000 folders, summed in chunks.
        allStats.push_back(TimeMs([&] {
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
        }));
    }
    std::printf("tree: %d nodes; list: %d rows; biggest disk: %lld files in %d folders\n", folders, rows,
                static_cast<long long>(s.FileCount), s.SubfolderCount + 1);
    std::printf("LoadTree                    median %8.1f ms (goal < 1000)\n", Median(load));
    std::printf("  of which the two queries  median %8.1f ms\n", Median(queries));
    std::printf("  of which the disk icons   median %8.1f ms\n", Median(icons200));
    std::printf("LoadTree + sort + paint     median %8.1f ms\n", Median(loadSorted));
    std::printf("FillFileList (%d rows)    median %8.1f ms (goal < 200)\n", rows, Median(fill));
    std::printf("ShowFolderStatistics        median %8.1f ms (goal < 500)\n", Median(stats));
    std::printf("Files of all %d folders     median %8.1f ms (%lld in-lists of at most %d)\n", folders,
                Median(allStats), static_cast<long long>((folders + InListChunk - 1) / InListChunk),
                InListChunk);
    return 0;
}
