// A search without an OnFileFound handler hands no single hits over, but reports the same list
// and still obeys Stop.
#include "scan/mFileScan.h"

#include "ScanTestSupport.h"

namespace {

using QuietSearch = DriveFixture;

TEST_F(QuietSearch, SameHitsWithoutSingleHandOversAndStopStaysFinal)
{
    // 40 files spread over folders 0 to 3, ten each.
    for (int i = 0; i < 40; ++i)
        File(QString("M/%1/%2.mp3").arg(i % 4).arg(i));
    // D: is rooted at the temporary folder itself, so "D:\M" is its M folder.
    WriteIni(QString("[D]\nRoot=%1\n").arg(FTmp.path()));

    QStringList loud, quiet;
    for (bool withHandler : {true, false}) {
        TmFileScan scan;
        QStringList& out = withHandler ? loud : quiet;
        int found = 0;
        bool ready = false;
        if (withHandler)
            scan.OnFileFound = [&](QObject*, const QString&) { ++found; };
        scan.OnReady = [&](QObject*, const QStringList& r) {
            out = r;
            ready = true;
        };
        scan.Paths = {"D:\\M"};
        scan.Filters = {"*.mp3"};
        scan.Start();
        ASSERT_TRUE(SpinUntil([&] { return ready; }));
        // With no handler, no single hits are handed over; the final list must still be complete.
        EXPECT_EQ(found, withHandler ? 40 : 0);
    }
    // Both runs give the same list in the same order.
    EXPECT_EQ(quiet, loud);
    EXPECT_EQ(quiet.size(), 40);

    TmFileScan scan;
    int readyCalls = 0;
    scan.OnReady = [&](QObject*, const QStringList&) { ++readyCalls; };
    scan.Paths = {"D:\\M"};
    scan.Filters = {"*.mp3"};
    scan.Start();
    // Stop right after Start, before any event is handled.
    scan.Stop();
    Drain();
    QThread::msleep(50);
    Drain();
    EXPECT_EQ(readyCalls, 0);
    // No OnReady ever comes, and the stopped component stays Busy.
    EXPECT_TRUE(scan.Busy());
}

} // namespace
