#pragma once

// Shared pieces of the add/update tests: a real catalog, a drive D: made of a temporary folder
// (ZARN_DRIVES), a hidden catalog tree, and a front end that answers the questions itself.

#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "lang/Msgdlg.h"
#include "scan/DiscScanRun.h"
#include "scan/DiskCaps.h"
#include "scan/mFileScan.h"

#include "ScanTestSupport.h"
#include "tests/support/CatalogFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <functional>
#include <memory>

// Runs each run headless, the way the batch mode does, and records what it was asked.
class TTestHost : public TScanHost, public TScanFrontEnd {
public:
    int ExistsAnswer = mrYes;
    bool EmptyAnswer = false;
    bool SerialAnswer = false;
    int ExistsAsked = 0;
    int EmptyAsked = 0;
    int SerialAsked = 0;
    int Runs = 0;
    QList<TDiskSummary> Summaries;
    QStringList Unstored, Unread;
    // Called for every hit while walking, and after every written file.
    std::function<void(TDiscScanRun&, const QString& folder)> OnWalkHit;
    std::function<void(TDiscScanRun&)> OnProcess;

    int AskDiskExists(const QString&) override
    {
        ++ExistsAsked;
        return ExistsAnswer;
    }
    void Execute(TDiscScanRun& run) override
    {
        ++Runs;
        FRun = &run;
        FDone = false;
        run.Front = this;
        run.Start();
        // A stopped walk never reports; the loop then ends once nothing is pending.
        SpinUntil([&] { return FDone || (run.WalkStopped() && run.Phase() == TDiscScanRun::TPhase::Walking); });
        Drain();
        run.Front = nullptr;
        Summaries += run.Summaries();
        Unstored += run.Unstored();
        Unread += run.Unread();
        FRun = nullptr;
    }
    void ScanFolder(const QString& folder) override
    {
        if (OnWalkHit && FRun && FRun->Phase() == TDiscScanRun::TPhase::Walking)
            OnWalkHit(*FRun, folder);
    }
    void ProcessMessages() override
    {
        if (OnProcess && FRun)
            OnProcess(*FRun);
    }
    void ScanFinished() override { FDone = true; }
    bool ConfirmEmptyUpdate(const QString&) override
    {
        ++EmptyAsked;
        return EmptyAnswer;
    }
    bool ConfirmSerialMismatch(const QString&, const QString&, const QString&) override
    {
        ++SerialAsked;
        return SerialAnswer;
    }

private:
    TDiscScanRun* FRun = nullptr;
    bool FDone = false;
};

// A catalog test with a medium: drive D: is a temporary folder, and a hidden catalog tree.
class ScanCatalogTest : public CatalogTest {
protected:
    void SetUp() override
    {
        CatalogTest::SetUp();
        if (HasFatalFailure())
            return;
        FMedium = FDir.filePath("medium");
        ASSERT_TRUE(QDir().mkpath(FMedium));
        FIni = FDir.filePath("drives.ini");
        UseDrivesIni(FEnv, FIni);
        SetDrive(FMedium, "1A2B3C4D", "MP3_07");
        FView = std::make_unique<QTreeWidget>();
        FTree = std::make_unique<TZarnTree>(FView.get(), nullptr);
        FTree->SetVolumeInfo(&GetVolumeInfo);
    }
    void TearDown() override
    {
        FTree.reset();
        FView.reset();
        CatalogTest::TearDown();
    }

    // Drive D: is the folder root (empty: no medium) with this serial and label.
    void SetDrive(const QString& root, const QString& serial, const QString& label = {})
    {
        WriteDrivesIni(FIni, QStringLiteral("[C]\nRoot=/\n[D]\nRoot=%1\nType=2\nSerial=%2\nLabel=%3\n").arg(root, serial, label));
    }
    // Copies a fixture from tests/data to a path below the medium ("Rock/a.mp3").
    void Put(const QString& rel, const QString& fixture = "cbr128.mp3")
    {
        const QString path = FMedium + "/" + rel;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZARN_TEST_DATA "/") + fixture, path)) << rel.toStdString();
    }
    void PutBytes(const QString& rel, const QByteArray& bytes)
    {
        const QString path = FMedium + "/" + rel;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void Remove(const QString& rel) { ASSERT_TRUE(QFile::remove(FMedium + "/" + rel)); }

    int Count(const QString& table, const QString& where = {})
    {
        return Value("select count(*) from " + table + (where.isEmpty() ? QString() : " where " + where)).toInt();
    }
    // "folder path|file name" of every file row, sorted.
    QStringList Files()
    {
        QStringList out;
        TMyQuery q(DM);
        q.Open("select fo.path, fi.path from files fi left join folders fo on fo.id = fi.idfolder");
        for (q.First(); !q.Eof(); q.Next())
            out << q.Field(0).toString() + "|" + q.Field(1).toString();
        out.sort();
        return out;
    }
    QStringList FolderPaths()
    {
        QStringList out;
        TMyQuery q(DM);
        q.Open("select path from folders");
        for (q.First(); !q.Eof(); q.Next())
            out << q.Field(0).toString();
        out.sort();
        return out;
    }
    void Add(const QStringList& paths) { AddDisks(*FTree, FHost, paths, "*.mp3"); }
    void Update(int topIndex = 0) { UpdateDisk(*FTree, FHost, FView->topLevelItem(topIndex), "*.mp3"); }

    QString FMedium, FIni;
    std::unique_ptr<QTreeWidget> FView;
    std::unique_ptr<TZarnTree> FTree;
    TTestHost FHost;
};
