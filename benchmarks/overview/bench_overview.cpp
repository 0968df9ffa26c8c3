// Times the views of the whole catalog on a large one: the disks overview (its first call
// apart: it may build the catalog's per-disk sums), the CSV export of
// every file and the duplicates, each beside the engine's own time for the rows it reads.
// Usage: bench_overview CATALOG [runs]   (CATALOG: the browser benchmark's, see run.sh)
#include "browser/DisksOverview.h"
#include "browser/Duplicates.h"
#include "catalog/CatalogExport.h"
#include "catalog/CatalogReports.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTableView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Wall-clock and CPU times (of the whole process, the embedded engine's threads included).
struct TTimes {
    std::vector<double> Wall, Cpu;
};

void Time(TTimes& times, const std::function<void()>& f)
{
    QElapsedTimer t;
    const double cpu = CpuMs();
    t.start();
    f();
    times.Wall.push_back(t.nsecsElapsed() / 1e6);
    times.Cpu.push_back(CpuMs() - cpu);
}

// The engine's own time for a query: every row fetched, nothing read out of it.
void FetchOnly(const QString& sql)
{
    TRowReader r;
    if (!r.Open(sql))
        std::fprintf(stderr, "failed: %s\n", qPrintable(r.LastError));
    while (r.Fetch()) {
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_overview CATALOG [runs]\n");
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const int runs = argc > 2 ? std::max(1, atoi(argv[2])) : 5;
    TDM dm;
    DM = &dm;
    if (!dm.OpenCatalog(path)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(dm.LastError()));
        return 1;
    }
    QTemporaryDir temp;
    const QString csv = temp.filePath("catalog.csv");

    // The first call on a catalog without the per-disk sums table builds it (once per catalog).
    TTimes firstOverview;
    Time(firstOverview, [&] {
        QList<TDiskOverviewRow> r;
        QString error;
        if (!ReadDisksOverview(r, error))
            std::fprintf(stderr, "overview failed: %s\n", qPrintable(error));
    });

    TTimes overview, overviewShown, overviewScan, overviewEngine, exportCsv, exportEngine, dups, dupsShown, dupsEngine,
        containing;
    qint64 disks = 0, rows = 0, csvBytes = 0, groups = 0, grouped = 0;
    for (int run = 0; run < runs; ++run) {
        Time(overview, [&] {
            QList<TDiskOverviewRow> r;
            QString error;
            if (!ReadDisksOverview(r, error))
                std::fprintf(stderr, "overview failed: %s\n", qPrintable(error));
            disks = r.size();
        });
        Time(overviewShown, [&] {
            TfDisksOverview dlg(nullptr);
            dlg.LoadDisks();
            dlg.show();
            app.processEvents();
        });
        // The other way to the sums: every file's three numbers fetched and added up here.
        Time(overviewScan, [&] {
            QHash<int, qint64> sums;
            TRowReader r;
            r.Open("select IDDISK, FILESIZE, DURATION from FILES");
            while (r.Fetch())
                sums[r.Int(0)] += r.Int64(1);
        });
        Time(overviewEngine, [&] { FetchOnly("select IDDISK, count(*), sum(FILESIZE), sum(DURATION) from FILES group by IDDISK"); });

        Time(exportCsv, [&] {
            const TExportResult r = ExportCatalogCSV(csv);
            if (!r.Ok)
                std::fprintf(stderr, "export failed: %s\n", qPrintable(r.Error));
            rows = r.Rows;
        });
        csvBytes = QFileInfo(csv).size();
        Time(exportEngine, [&] { FetchOnly("select * from FILES"); });

        Time(dups, [&] {
            QList<TDuplicateGroup> g;
            QString error;
            if (!FindDuplicates(g, error))
                std::fprintf(stderr, "duplicates failed: %s\n", qPrintable(error));
            groups = g.size();
            grouped = 0;
            for (const TDuplicateGroup& x : g)
                grouped += x.size();
        });
        Time(dupsShown, [&] {
            TfDuplicates dlg(nullptr);
            dlg.LoadDuplicates();
            dlg.show();
            app.processEvents();
        });
        Time(dupsEngine, [&] { FetchOnly("select ID, IDDISK, IDFOLDER, DURATION, ARTIST, TITLE, PATH from FILES where ARTIST > '' and TITLE > ''"); });
        // The plain scan the issue names for comparison (four columns searched by CONTAINING).
        Time(containing, [&] {
            FetchOnly("select ID from FILES where TITLE containing 'x' or ARTIST containing 'x' or ALBUM containing 'x' "
                      "or PATH containing 'x'");
        });
    }
    std::printf("%lld disks; CSV: %lld rows, %.1f MB; duplicates: %lld groups of %lld files\n",
                static_cast<long long>(disks), static_cast<long long>(rows), csvBytes / 1048576.0,
                static_cast<long long>(groups), static_cast<long long>(grouped));
    const auto row = [](const char* what, const TTimes& t, const char* goal) {
        std::printf("%-48s %8.1f %8.1f  %s\n", what, Median(t.Wall), Median(t.Cpu), goal);
    };
    std::printf("medians of %d runs, ms                           wall      cpu  goal\n", runs);
    row("disks overview, first call (builds sums if new)", firstOverview, "once");
    row("disks overview (ReadDisksOverview)", overview, "< 200 ms");
    row("disks overview, dialog filled and shown", overviewShown, "< 200 ms");
    row("  sums by a scan of every file instead", overviewScan, "");
    row("  engine: the grouped sums alone", overviewEngine, "");
    row("CSV export of every file", exportCsv, "< 5000 ms");
    row("  engine: select * from FILES, fetched only", exportEngine, "");
    row("duplicates (FindDuplicates)", dups, "< 2000 ms");
    row("duplicates, dialog filled and shown", dupsShown, "< 2000 ms");
    row("  engine: the rows it reads, fetched only", dupsEngine, "");
    row("plain scan: CONTAINING over four columns", containing, "");
    dm.CloseCatalog();
    DM = nullptr;
    return 0;
}
