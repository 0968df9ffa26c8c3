// Times playing from a large catalog: collecting a disk's files for play, finding a file's
// folder and row from its path, and filling the playlist tab with 2,000 entries whose details
// the updater reads (the longest time the window's event loop stood still meanwhile).
// Usage: bench_play CATALOG MP3FILE [runs]   (CATALOG: the browser benchmark's catalog)
#include "app/Main.h"
#include "app/SetupObj.h"
#include "browser/TreeView.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "player/Player.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include "browser/ListView.h"
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Median of a sorted copy; an even count averages the two middle values, so {4, 1, 3, 2} gives
// 2.5.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_play CATALOG MP3FILE [runs]\n");
        return 2;
    }
    // The environment variables and the two ini files are written before QApplication and TfMain
    // exist, all inside this temporary directory.
    QTemporaryDir dir;
    qputenv("ZARN_APPDIR", dir.path().toUtf8());
    qputenv("ZARN_RUNTIME_DIR", dir.path().toUtf8());
    // SDL's dummy audio driver, so playing needs no sound device.
    qputenv("SDL_AUDIODRIVER", "dummy");
    QFile drives(dir.filePath("drives.ini"));
    drives.open(QIODevice::WriteOnly);
    // Maps drive C to the root directory, the drive mapping that ZARN_DRIVES names.
    drives.write("[C]\nRoot=/\n");
    drives.close();
    qputenv("ZARN_DRIVES", dir.filePath("drives.ini").toUtf8());
    QFile ini(dir.filePath("Zarn.ini"));
    ini.open(QIODevice::WriteOnly);
    // The catalog from the command line is written as the recent catalog; the Connected check
    // after OpenStartupCatalog ends the run if it did not open.
    ini.write("[Setup]\nRecentCatalog=" + QByteArray(argv[1]) + "\n");
    ini.close();
    QApplication app(argc, argv);
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    // Not stored here: the window is reached afterwards through fMain and deleted through it at
    // the end.
    new TfMain;
    DM = new TDM;
    fMain->OpenStartupCatalog();
    if (!DM->Connected()) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    QTreeWidget* tree = fMain->TreeView;

    // Collecting the first disk (about 4,200 files in 199 folders).
    std::vector<double> collect;
    // Holds the file count of the last run; every run collects the same disk.
    qsizetype count = 0;
    for (int i = 0; i < runs; ++i) {
        QStringList files;
        QElapsedTimer t;
        t.start();
        fMain->CollectFolderFiles(tree->topLevelItem(0), files);
        collect.push_back(t.nsecsElapsed() / 1e6);
        count = files.size();
    }
    std::printf("collect a disk for play (%lld files): median %.1f ms\n", static_cast<long long>(count), Median(collect));

    // Finding the catalog's last file by its catalog path, and under another drive letter.
    QVariant id;
    // The highest ID, the catalog's last file, is the one looked up by its path below.
    ExecSQL("select max(id) from files", {}, id);
    TMyQuery q(DM);
    q.Open("select f.path as name, d.path as dir from files f join folders d on d.id = f.idfolder where f.id=?", id);
    q.First();
    const QString path = q.FieldByName("DIR").toString() + "\\" + q.FieldByName("NAME").toString();
    q.Close();
    // The second path swaps the first character, the drive letter, for Z; the printed label comes
    // from the last run's result.
    for (const QString& p : {path, QString("Z") + path.mid(1)}) {
        std::vector<double> find;
        bool found = false;
        for (int i = 0; i < runs; ++i) {
            // The current item is reset each run so that every search starts from the first disk.
            tree->setCurrentItem(tree->topLevelItem(0));
            QElapsedTimer t;
            t.start();
            found = fMain->FindFileInCatalog(p);
            find.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("FindFileInCatalog %s (%s): median %.1f ms\n", qPrintable(p), found ? "same drive" : "other drive",
                    Median(find));
    }

    // 2,000 entries in the playlist tab.
    QDir().mkpath(dir.filePath("songs"));
    QStringList songs;
    for (int i = 0; i < 2000; ++i) {
        // Names are zero-padded to four digits, so 7 becomes songs/0007.mp3.
        const QString s = dir.filePath(QString("songs/%1.mp3").arg(i, 4, 10, QChar('0')));
        // Each entry is a symbolic link to the given MP3 file, its target made absolute so the
        // link resolves from the songs directory.
        QFile::link(QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath(), s);
        songs << s;
    }
    std::vector<double> fill, gaps;
    for (int i = 0; i < runs; ++i) {
        QStringList list = songs;
        fMain->Player()->PlayList(list);
        fMain->Player()->UpdateStatus(false);
        // The main tab is selected first, so that selecting the playlist tab below is a real
        // change of tab.
        fMain->PageControl->setCurrentWidget(fMain->TabMain);
        QElapsedTimer t, beat;
        double gap = 0;
        QTimer tick;
        // Every 5 ms tick records the time since the previous one; the largest interval is the
        // longest the event loop stood still, for example 80 ms if one call blocked that long.
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            gap = std::max(gap, beat.nsecsElapsed() / 1e6);
            beat.restart();
        });
        tick.start();
        t.start();
        beat.start();
        fMain->PageControl->setCurrentWidget(fMain->TabPlaylist);
        // No tick can fire during setCurrentWidget, so the time it blocked is counted here.
        gap = std::max(gap, beat.nsecsElapsed() / 1e6);
        beat.restart();
        // Waits up to 50 ms for each batch of events until the playlist update ends.
        while (fMain->PlaylistUpdating)
            app.processEvents(QEventLoop::WaitForMoreEvents, 50);
        fill.push_back(t.nsecsElapsed() / 1e6);
        // Every link should appear as one row.
        if (fMain->lvPlaylist->topLevelItemCount() != 2000)
            std::fprintf(stderr, "only %d rows\n", fMain->lvPlaylist->topLevelItemCount());
        gaps.push_back(gap);
    }
    std::printf("playlist tab, 2000 entries until every duration is in: median %.0f ms; longest stand-still of the "
                "window: median %.1f ms (max %.1f)\n",
                Median(fill), Median(gaps), *std::max_element(gaps.begin(), gaps.end()));
    fMain->close();
    // The window is deleted before the data module it uses.
    delete fMain;
    delete DM;
    return 0;
}
