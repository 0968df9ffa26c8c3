// Times one search over a native folder, reached through its catalog path.
//   bench_scan scan DIR   TmFileScan: worker walk plus one blocking hand-over per hit
//   bench_scan walk DIR   TFolderWalk alone on this thread: the walk without hand-overs
// Prints: <mode> <hits> <seconds> <longest gap in ms between ticks of a 5 ms main-thread timer>
// (the gap shows how long the main thread was kept from its other events; 0 for walk)
#include "platform/Drives.h"
#include "scan/mFileScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: bench_scan scan|walk DIR\n");
        return 2;
    }
    const QString mode = QString::fromLocal8Bit(argv[1]);
    const QString folder = Drives::ToCatalog(QString::fromLocal8Bit(argv[2]));
    if (folder.isEmpty()) {
        std::fprintf(stderr, "no drive covers %s\n", argv[2]);
        return 2;
    }
    QElapsedTimer timer;
    qsizetype hits = 0;
    double gapMs = 0;
    if (mode == u"walk") {
        timer.start();
        TFolderWalk walk(true, [&](const QString&) {
            ++hits;
            return true;
        });
        walk.Search(folder.endsWith(u'\\') ? folder : folder + u'\\', QStringLiteral("*.mp3"));
    } else {
        TmFileScan scan;
        qsizetype found = 0;
        scan.OnFileFound = [&](QObject*, const QString&) { ++found; };
        scan.OnReady = [&](QObject*, const QStringList& result) {
            hits = result.size();
            if (hits != found)
                std::fprintf(stderr, "hand-overs %lld, list %lld\n", (long long)found, (long long)hits);
            app.quit();
        };
        // A main-thread timer stands in for the user interface.
        QElapsedTimer sinceTick;
        qint64 longestGap = 0;
        QTimer ui;
        ui.setInterval(5);
        QObject::connect(&ui, &QTimer::timeout, [&] {
            longestGap = std::max(longestGap, sinceTick.nsecsElapsed());
            sinceTick.restart();
        });
        scan.Paths = {folder};
        scan.Filters = {QStringLiteral("*.mp3")};
        QTimer::singleShot(0, [&] {
            timer.start();
            sinceTick.start();
            ui.start();
            scan.Start();
        });
        app.exec();
        gapMs = longestGap / 1e6;
    }
    std::printf("%s %lld %.6f %.3f\n", argv[1], (long long)hits, timer.nsecsElapsed() / 1e9, gapMs);
    return 0;
}
