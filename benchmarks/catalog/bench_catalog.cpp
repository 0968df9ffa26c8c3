// Times creating a catalog and inserting rows one ExecSQL at a time, as the scanner does.
// Usage: bench_catalog [runs] [inserts]; prints the median of each measure.
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Returns the median of a copy, sorted here: an odd count takes the middle value, an even count
// averages the two middle ones, so {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5. The vector must not be
// empty, and the argument checks in main keep at least one run.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for a non-number, which std::max raises to 1; the same holds for the insert
    // count.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int inserts = argc > 2 ? std::max(1, atoi(argv[2])) : 10000;
    std::vector<double> create, insert;
    for (int run = 0; run < runs; ++run) {
        // A new temporary directory each run, removed at the end of the iteration, so every run
        // creates its catalog from scratch.
        QTemporaryDir dir;
        qputenv("ZARN_APPDIR", dir.path().toUtf8());
        QDir(dir.path()).mkpath("Catalogs");
        // Left empty; CreateCatalog fills it with the new catalog's path, which OpenCatalog then
        // uses.
        QString path;
        QElapsedTimer t;
        t.start();
        if (!CreateCatalog(path)) {
            std::fprintf(stderr, "creating the catalog failed\n");
            return 1;
        }
        create.push_back(t.nsecsElapsed() / 1e6);

        // The global DM points at this stack object while it lives and is cleared before the
        // object is destroyed at the end of the run.
        TDM dm;
        DM = &dm;
        if (!dm.OpenCatalog(path))
            return 1;
        // Restarted here so that the insert time leaves out creating and opening the catalog.
        t.restart();
        for (int i = 0; i < inserts; ++i) {
            // One ExecSQL per row, each with its own parameter list; TRACK cycles through 0 to 19
            // and PATH and TITLE carry the row number.
            if (!ExecSQL("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE, BITRATE, CHANMODE, SAMPLERATE, "
                         "TRACK, ALBUM, TITLE, ARTIST, GENRE, RELEASED, COMMENT) values (:IDFOLDER, :IDDISK, :PATH, "
                         ":DURATION, :FILESIZE, :BITRATE, :CHANMODE, :SAMPLERATE, :TRACK, :ALBUM, :TITLE, :ARTIST, "
                         ":GENRE, :RELEASED, :COMMENT)",
                         QVariantList{1, 1, QString("%1 Song.mp3").arg(i), 215, 3500000, 128, "Joint Stereo", 44100,
                                      i % 20, "Album", QString("Title %1").arg(i), "Artist", "Rock", "2001", ""})) {
                std::fprintf(stderr, "insert failed: %s\n", qPrintable(LastSQLError()));
                return 1;
            }
        }
        insert.push_back(t.nsecsElapsed() / 1e6);
        DM = nullptr;
        std::printf("run %d: create %.0f ms, %d inserts %.0f ms\n", run + 1, create.back(), inserts, insert.back());
    }
    const double ins = Median(insert);
    // Rows per second is inserts / (ms / 1000): 10000 inserts in 2000 ms give 5000 rows/s and
    // 0.200 ms/row.
    std::printf("median: create catalog %.0f ms; %d single-row ExecSQL inserts %.0f ms (%.0f rows/s, %.3f ms/row)\n",
                Median(create), inserts, ins, inserts / (ins / 1000), ins / inserts);
    return 0;
}
