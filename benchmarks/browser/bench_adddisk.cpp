// Adds one disk to a catalog the way the user does: the main window open on the catalog with its
// tree loaded, sorted and shown, the command's own path through the scanning window. Times the
// add alone (opening the catalog is not counted).
// Usage: bench_adddisk CATALOG DISKPATH    (ZARN_DRIVES must map DISKPATH's drive)
// Prints: <wall ms> <cpu ms> <folders added> <files added> <tree nodes before>
#include "app/Main.h"
#include "browser/BrowserUtils.h"
#include "browser/TreeView.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>
#include <ctime>

namespace {

double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int Count(const char* sql)
{
    QVariant v;
    ExecSQL(QString::fromLatin1(sql), QVariant(), v);
    return v.toInt();
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_adddisk CATALOG DISKPATH\n");
        return 2;
    }
    QTemporaryDir dir;
    qputenv("ZARN_APPDIR", dir.path().toUtf8() + "/");
    qputenv("ZARN_RUNTIME_DIR", dir.path().toUtf8());
    qputenv("SDL_AUDIODRIVER", "dummy");
    QFile ini(dir.filePath("Zarn.ini"));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Setup]\nRecentCatalog=" + QByteArray(argv[1]) + "\n");
    ini.close();
    QApplication app(argc, argv);

    new TfMain;
    DM = new TDM;
    fMain->OpenStartupCatalog();
    if (!DM->Connected()) {
        std::fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    fMain->show();
    app.processEvents();
    int nodes = 0;
    for (QTreeWidgetItem* n = fMain->TreeView->topLevelItem(0); n; n = NextNode(n))
        ++nodes;
    const int folders = Count("select count(*) from FOLDERS");
    const int files = Count("select count(*) from FILES");

    QElapsedTimer t;
    const double cpu = CpuMs();
    t.start();
    {
        // As the menu command does it.
        const TUpdatesOff updatesOff(fMain->TreeView);
        fMain->AddDisks({QString::fromLocal8Bit(argv[2])}, QStringLiteral("*.mp3"));
    }
    app.processEvents();
    const double wall = t.nsecsElapsed() / 1e6;
    std::printf("%.0f %.0f %d %d %d\n", wall, CpuMs() - cpu, Count("select count(*) from FOLDERS") - folders,
                Count("select count(*) from FILES") - files, nodes);
    fMain->close();
    delete fMain;
    delete DM;
    return 0;
}
