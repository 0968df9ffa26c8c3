// Times finding songs on the browser benchmark's catalog (400,000 files): building the word
// table on first use, the first rows and the whole answer of searches through it, a search
// without it (every file read), and a plain CONTAINING scan over the four columns for comparison.
// Usage: bench_find CATALOG [runs [TEXT]] (0 runs: the build alone; a TEXT alone through the word table)
// CATALOG is left as it is: the benchmark works on a copy beside it (CATALOG.find.gdb), made once
// and kept, so that the word table is built only on the first run.
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "catalog/SongIndex.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct TResult {
    std::vector<double> First, All, Cpu;
    qsizetype Hits = 0;
};

// The process's CPU time (the embedded engine's threads included): the figure to compare on a
// machine that others are loading.
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// The first rows as the search window shows them (the first slice with at least one row), then
// the rest.
void TimeSearch(TDM& dm, const QString& text, bool useIndex, TResult& r)
{
    QElapsedTimer t;
    const double cpu = CpuMs();
    t.start();
    TSongSearch search(&dm, text, useIndex);
    QList<TSongHit> hits;
    double first = -1;
    while (search.Fetch(hits, 20)) {
        if (first < 0 && !hits.isEmpty())
            first = t.nsecsElapsed() / 1e6;
    }
    const double all = t.nsecsElapsed() / 1e6;
    r.First.push_back(first < 0 ? all : first);
    r.All.push_back(all);
    r.Cpu.push_back(CpuMs() - cpu);
    r.Hits = hits.size();
    if (!search.LastError.isEmpty())
        std::fprintf(stderr, "failed: %s\n", qPrintable(search.LastError));
}

// The engine alone: every row of a CONTAINING scan over the four columns fetched, nothing read.
double TimeContaining(TDM& dm, const QString& word, qsizetype& rows, double& cpu)
{
    cpu = CpuMs();
    QElapsedTimer t;
    t.start();
    TRowReader r(&dm);
    if (!r.Open(QStringLiteral("select ID, TITLE, ARTIST, ALBUM, PATH from FILES where TITLE containing ? or "
                               "ARTIST containing ? or ALBUM containing ? or PATH containing ?"),
                QVariantList{word, word, word, word}))
        std::fprintf(stderr, "failed: %s\n", qPrintable(r.LastError));
    rows = 0;
    while (r.Fetch())
        ++rows;
    cpu = CpuMs() - cpu;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_find CATALOG [runs]\n");
        return 2;
    }
    const QString source = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // 0 runs: the word table's build alone.
    const int runs = argc > 2 ? std::max(0, atoi(argv[2])) : 5;
    const QString path = source + QStringLiteral(".find.gdb");
    if (!QFile::exists(path) && !QFile::copy(source, path)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(source));
        return 1;
    }
    TDM dm;
    DM = &dm;
    if (!dm.OpenCatalog(path)) {
        std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(path), qPrintable(dm.LastError()));
        return 1;
    }

    {
        QElapsedTimer t;
        t.start();
        const double cpu = CpuMs();
        TSongIndex index(&dm);
        if (!index.Prepare()) {
            std::fprintf(stderr, "no word table: %s\n", qPrintable(index.LastError()));
            return 1;
        }
        const int pending = index.Pending();
        // SLICE_MS=n builds in slices of n ms, each its own call, as the find window does.
        const int slice = qEnvironmentVariableIntValue("SLICE_MS");
        while (!index.Refresh(slice > 0 ? slice : INT_MAX)) {
            if (!index.Usable()) {
                std::fprintf(stderr, "refresh failed: %s\n", qPrintable(index.LastError()));
                return 1;
            }
        }
        QVariant words;
        ExecSQL(QStringLiteral("select count(*) from FIND_WORDS"), QVariant(), words);
        std::printf("word table: %d files brought up to date in %.0f ms (cpu %.0f ms); %lld words in all; "
                    "catalog %lld MB\n",
                    pending, t.nsecsElapsed() / 1e6, CpuMs() - cpu, words.toLongLong(),
                    QFileInfo(path).size() / (1024 * 1024));
    }

    if (runs == 0)
        return 0;

    // One title changed, as a tag edit does: the next search refreshes that file alone.
    std::vector<double> refresh;
    for (int run = 0; run < runs; ++run) {
        ExecSQL(QStringLiteral("update FILES set TITLE = ? where ID = 1"), QStringLiteral("Změněno %1").arg(run));
        QElapsedTimer t;
        t.start();
        TSongIndex index(&dm);
        index.Prepare();
        index.Refresh(INT_MAX);
        refresh.push_back(t.nsecsElapsed() / 1e6);
    }

    // A text given after the runs is timed alone, through the word table only (for profiling).
    const bool one = argc > 3;
    const QStringList texts = one ? QStringList{QString::fromLocal8Bit(argv[3])}
                                  : QStringList{QStringLiteral("17"), QStringLiteral("umělec 17"),
                                                QStringLiteral("album 5 umělec 3"), QString::fromUtf8("píseň"),
                                                QStringLiteral("nic takového")};
    std::printf("medians of %d runs, ms            hits   first     all     cpu   goal: first < 100, all < 300\n", runs);
    std::printf("%-34s %7s %7s %7.1f\n", "refresh after one tag edit", "", "", Median(refresh));
    for (const QString& text : texts) {
        TResult indexed, scanned;
        std::vector<double> containing, containingCpu;
        qsizetype containingRows = 0;
        for (int run = 0; run < runs; ++run) {
            TimeSearch(dm, text, true, indexed);
            if (one)
                continue;
            TimeSearch(dm, text, false, scanned);
            double cpu = 0;
            containing.push_back(TimeContaining(dm, text.section(u' ', 0, 0), containingRows, cpu));
            containingCpu.push_back(cpu);
        }
        std::printf("%-34s %7lld %7.1f %7.1f %7.1f\n", qPrintable(QStringLiteral("\"%1\" word table").arg(text)),
                    static_cast<long long>(indexed.Hits), Median(indexed.First), Median(indexed.All), Median(indexed.Cpu));
        if (one)
            break;
        std::printf("%-34s %7lld %7.1f %7.1f %7.1f\n", qPrintable(QStringLiteral("\"%1\" without it").arg(text)),
                    static_cast<long long>(scanned.Hits), Median(scanned.First), Median(scanned.All), Median(scanned.Cpu));
        std::printf("%-34s %7lld %7s %7.1f %7.1f\n",
                    qPrintable(QStringLiteral("  CONTAINING \"%1\", engine").arg(text.section(u' ', 0, 0))),
                    static_cast<long long>(containingRows), "", Median(containing), Median(containingCpu));
    }
    return 0;
}
