// Times one search over a native folder, reached through its catalog path.
//   bench_scan scan DIR   TmFileScan: worker walk plus one blocking hand-over per hit
//   bench_scan walk DIR   TFolderWalk alone on this thread: the walk without hand-overs
// Prints: <mode> <hits> <seconds>
#include "platform/Drives.h"
#include "scan/mFileScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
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
        scan.Paths = {folder};
        scan.Filters = {QStringLiteral("*.mp3")};
        QTimer::singleShot(0, [&] {
            timer.start();
            scan.Start();
        });
        app.exec();
    }
    std::printf("%s %lld %.6f\n", argv[1], (long long)hits, timer.nsecsElapsed() / 1e9);
    return 0;
}
