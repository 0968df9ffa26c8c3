/*
 * Tests of adding and updating disks through AddDisks and UpdateDisk, run headless by the
 * fixture's TTestHost against a temporary folder that stands behind drive D:. Each test lays out
 * files on the medium, runs one or more scans, then reads back the disks, folders and files rows
 * and sometimes the tree widget. The host's OnWalkHit and OnProcess hooks let a test act in the
 * middle of a run: stop it, delete a file or take the medium out. Summaries, Unstored, Runs and
 * the Asked counters record what the runs reported and asked. The resync tests build a
 * TDiscScanRun by hand and call SortHits and Resync on rows written directly.
 */
#include "ScanUiSupport.h"

#include "../audio/Mp3Bytes.h"

#include <QDateTime>

namespace {

using TDiscScan = ScanCatalogTest;

// cover.jpg does not match the "*.mp3" filter, so three file rows are expected; the disk's name
// joins the drive label and the last path component.
TEST_F(TDiscScan, AddWritesDiskFoldersAndFilesWithTheirColumns)
{
    Put("Music/top.mp3", "tag_v23.mp3");
    Put("Music/Rock/Live/a.mp3");
    Put("Music/Rock/Live/B.MP3", "vbr_xing.mp3");
    Put("Music/Rock/Live/cover.jpg");
    Add({"D:\\Music"});

    // A single new path with no stored disk of that serial never asks whether to update.
    EXPECT_EQ(FHost.ExistsAsked, 0);
    ASSERT_EQ(Count("disks"), 1);
    EXPECT_EQ(Value("select name from disks"), "MP3_07 - Music");
    EXPECT_EQ(Value("select serial from disks"), "1A2B3C4D");
    EXPECT_EQ(Value("select path from disks"), "D:\\Music");
    EXPECT_FALSE(Value("select scanned from disks").isNull());
    EXPECT_EQ(FolderPaths(), (QStringList{"D:\\Music", "D:\\Music\\Rock", "D:\\Music\\Rock\\Live"}));
    EXPECT_EQ(Value("select name from folders where path='D:\\Music\\Rock'"), "Rock");
    EXPECT_EQ(Value("select name from folders where iddisk is not null"), "MP3_07 - Music");
    // Files() sorts plain strings, so "\\" (0x5C) sorts before "|" (0x7C) and the Live folder's
    // rows come first; within Live, "B.MP3" precedes "a.mp3" because upper case sorts first.
    EXPECT_EQ(Files(), (QStringList{"D:\\Music\\Rock\\Live|B.MP3", "D:\\Music\\Rock\\Live|a.mp3",
                                    "D:\\Music|top.mp3"}));
    // Every file row belongs to the disk; the tag texts, numbers and defaults of one of them.
    EXPECT_EQ(Count("files", "iddisk = (select id from disks)"), 3);
    TMyQuery q(DM);
    // Field indexes below follow this column order, from TITLE as 0 to NOTES as 11.
    q.Open("select TITLE, ARTIST, ALBUM, TRACK, RELEASED, BITRATE, SAMPLERATE, DURATION, POPULARITY, "
           "CHANMODE, FILESIZE, NOTES from files where path='top.mp3'");
    ASSERT_FALSE(q.Eof());
    EXPECT_EQ(q.Field(0), "Title v2");
    EXPECT_EQ(q.Field(1), "Artist v2");
    EXPECT_EQ(q.Field(2), "Album v2");
    EXPECT_EQ(q.Field(3), "3");
    EXPECT_EQ(q.Field(4), "2001");
    EXPECT_EQ(q.Field(5).toInt(), 128);
    EXPECT_EQ(q.Field(6).toInt(), 44100);
    EXPECT_EQ(q.Field(7).toInt(), 2);
    // A newly added file gets popularity 3; the update test expects the same for new rows.
    EXPECT_EQ(q.Field(8).toInt(), 3);
    EXPECT_FALSE(q.Field(9).toString().isEmpty());
    EXPECT_EQ(q.Field(10).toInt(), QFileInfo(FMedium + "/Music/top.mp3").size());
    EXPECT_TRUE(q.Field(11).isNull());
    q.Close();
    // The tree shows the disk with its folders.
    ASSERT_EQ(FView->topLevelItemCount(), 1);
    // The disk item has one child, Rock, whose child is Live, so the root folder D:\Music is shown
    // by the disk item itself, not by a node of its own.
    EXPECT_EQ(FView->topLevelItem(0)->text(0), "MP3_07 - Music");
    ASSERT_EQ(FView->topLevelItem(0)->childCount(), 1);
    EXPECT_EQ(FView->topLevelItem(0)->child(0)->child(0)->text(0), "Live");
}

TEST_F(TDiscScan, SameDiskAsksAndDifferentSerialAddsANewDisk)
{
    Put("Music/a.mp3");
    Add({"D:\\Music"});
    ASSERT_EQ(Count("disks"), 1);

    struct Case {
        const char* Name;
        QString Serial;
        int Answer;
        int Asked;
        int Disks;
        int Runs;
    };
    // The cases run in order on the same catalog: No and Cancel start no run, Yes updates the
    // stored disk, and a serial not yet stored adds a second disk without asking.
    const Case cases[] = {
        {"No", "1A2B3C4D", mrNo, 1, 1, 0},
        {"Cancel", "1A2B3C4D", mrCancel, 1, 1, 0},
        {"Yes updates the disk", "1A2B3C4D", mrYes, 1, 1, 1},
        {"new serial, no question", "99999999", mrYes, 0, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        SetDrive(FMedium, c.Serial, "MP3_07");
        // The counters are reset per case so each case's Asked and Runs count only its own Add.
        FHost.ExistsAsked = 0;
        FHost.Runs = 0;
        FHost.Summaries.clear();
        FHost.ExistsAnswer = c.Answer;
        Add({"D:\\Music"});
        EXPECT_EQ(FHost.ExistsAsked, c.Asked);
        EXPECT_EQ(Count("disks"), c.Disks);
        EXPECT_EQ(FHost.Runs, c.Runs);
    }
    // The update found the file in place; the new disk got its own copy of it.
    EXPECT_EQ(Count("files"), 2);
}

TEST_F(TDiscScan, SeveralPathsMakeOneDiskPerPathWithFilesAndStampTheLast)
{
    Put("One/a.mp3");
    Put("Two/readme.txt");
    Put("Three/Song.MP3");
    // A lower-case drive root comes from the automatic search.
    Add({"D:\\One", "D:\\Two", "D:\\Three"});
    EXPECT_EQ(FHost.ExistsAsked, 0);
    EXPECT_EQ(Count("disks"), 2);
    EXPECT_EQ(Count("disks", "path='D:\\Two'"), 0);
    // Only the last path of the batch gets its scanned stamp.
    EXPECT_TRUE(Value("select scanned from disks where path='D:\\One'").isNull());
    EXPECT_FALSE(Value("select scanned from disks where path='D:\\Three'").isNull());
    ASSERT_EQ(FHost.Summaries.size(), 3);
    EXPECT_EQ(FHost.Summaries[1].Added, 0);
    EXPECT_EQ(FHost.Summaries[2].Added, 1);

    // Several paths never ask, even for disks already there.
    Add({"D:\\One", "D:\\Three"});
    EXPECT_EQ(FHost.ExistsAsked, 0);
    EXPECT_EQ(Count("disks"), 4);
}

TEST_F(TDiscScan, PathWithoutMp3MakesNoDisk)
{
    Put("Empty/notes.txt");
    // A path with no matching file leaves neither a disk row nor folder rows.
    Add({"D:\\Empty"});
    EXPECT_EQ(Count("disks"), 0);
    EXPECT_EQ(Count("folders"), 0);
}

TEST_F(TDiscScan, DriveRootDiskPaths)
{
    Put("Rock/a.mp3");
    Put("b.mp3");
    // The path keeps its lower-case drive letter in every row, and a drive-root disk is named by
    // the label alone.
    Add({"d:\\"});
    EXPECT_EQ(Value("select name from disks"), "MP3_07");
    EXPECT_EQ(FolderPaths(), (QStringList{"d:\\", "d:\\Rock"}));
    EXPECT_EQ(Files(), (QStringList{"d:\\Rock|a.mp3", "d:\\|b.mp3"}));
}

TEST_F(TDiscScan, OddFilesAreStoredTextsCutAndVanishedFilesSkipped)
{
    using namespace mp3;
    // The 250-character title is expected back cut to 100 characters; the 246-character comment is
    // kept longer than 200.
    const QByteArray longTitle(250, 'T');
    const QByteArray audio = Cbr128(40);
    PutBytes("M/long.mp3", Id3v2(3, {Frame("TIT2", QByteArray(1, '\0') + longTitle),
                                     Frame("COMM", QByteArray("\0eng\0", 5) + QByteArray(246, 'c'))}) + audio);
    // A file with the right extension but no audio is still stored, with bitrate 0 and track "0".
    PutBytes("M/fake.mp3", "this is not audio at all");
    Put("M/gone.mp3");
    Put("M/zz.mp3");
    // The file vanishes between the walk and the writing.
    FHost.OnWalkHit = [&](TDiscScanRun&, const QString&) { QFile::remove(FMedium + "/M/gone.mp3"); };
    // Of four hits, three are added and one skipped.
    Add({"D:\\M"});

    EXPECT_EQ(Files(), (QStringList{"D:\\M|fake.mp3", "D:\\M|long.mp3", "D:\\M|zz.mp3"}));
    const QString title = Value("select title from files where path='long.mp3'").toString();
    EXPECT_EQ(title, QString(100, 'T'));
    EXPECT_GT(Value("select char_length(comment) from files where path='long.mp3'").toInt(), 200);
    EXPECT_EQ(Value("select bitrate from files where path='fake.mp3'").toInt(), 0);
    EXPECT_EQ(Value("select track from files where path='fake.mp3'"), "0");
    ASSERT_EQ(FHost.Summaries.size(), 1);
    EXPECT_EQ(FHost.Summaries[0].Added, 3);
    EXPECT_EQ(FHost.Summaries[0].Skipped, 1);
}

TEST_F(TDiscScan, RowsThatCannotBeStoredAreSkippedWithTheirFilesAndReported)
{
    // A disk path over its column, then a normal one: the second disk's rows are its own.
    const QString longDir = QString(120, 'x');
    Put(longDir + "/a.mp3");
    Put("Fine/b.mp3");
    // A folder name over its column is cut; a folder path over its column is not stored.
    const QString longName = QString(150, 'n');
    Put("Fine/" + longName + "/c.mp3");
    // The deep path is "D:\Fine" (7 characters) plus five segments of 201 characters each, 1012 in
    // all, too long to store; its folder and both files d.mp3 and e.mp3 are skipped.
    QString deep = "Fine";
    for (int i = 0; i < 5; ++i)
        deep += "/" + QString(200, QChar(u'a' + i));
    Put(deep + "/d.mp3");
    Put(deep + "/e.mp3");

    Add({"D:\\" + longDir, "D:\\Fine"});

    EXPECT_EQ(Count("disks"), 1);
    EXPECT_EQ(Count("disks", "path='D:\\Fine'"), 1);
    const int disk = Value("select id from disks").toInt();
    // Only the root folder row carries the disk id.
    EXPECT_EQ(Count("folders", "iddisk is not null"), 1);
    EXPECT_EQ(Value("select iddisk from folders where parentid is null"), disk);
    EXPECT_EQ(Files(), (QStringList{"D:\\Fine\\" + longName + "|c.mp3", "D:\\Fine|b.mp3"}));
    EXPECT_EQ(Value("select name from folders where path=?", "D:\\Fine\\" + longName), QString(100, 'n'));
    // No file row may point at a folder that was never stored.
    EXPECT_EQ(Count("files", "idfolder = -1"), 0);
    ASSERT_EQ(FHost.Unstored.size(), 2);
    EXPECT_EQ(FHost.Unstored[0], "D:\\" + longDir);
    EXPECT_GT(FHost.Unstored[1].size(), 1000);
    ASSERT_EQ(FHost.Summaries.size(), 2);
    EXPECT_TRUE(FHost.Summaries[0].Failed);
    EXPECT_EQ(FHost.Summaries[1].Skipped, 2);
}

TEST_F(TDiscScan, LongDiskNameIsCutNotRefused)
{
    const QString dir = QString(90, 'L');
    Put(dir + "/a.mp3");
    // With an empty label the disk name comes from the long path alone and is cut to 100
    // characters instead of refusing the disk.
    SetDrive(FMedium, "00000001", "");
    Add({"D:\\" + dir});
    ASSERT_EQ(Count("disks"), 1);
    EXPECT_EQ(Value("select char_length(name) from disks").toInt(), 100);
    EXPECT_EQ(Count("files"), 1);
}

TEST_F(TDiscScan, FailedExistenceLookupAsksNothing)
{
    TDM other;
    // The global DM is swapped for an unopened TDM so the lookup fails, then restored before the
    // test ends so the fixture's teardown works on its own catalog.
    DM = &other; // no catalog open: every statement fails
    EXPECT_EQ(CheckDiskExists(FHost, "D:\\Music"), 0);
    EXPECT_EQ(FHost.ExistsAsked, 0);
    DM = FDM.get();
}

TEST_F(TDiscScan, StopWhileWalkingWritesNothingOfThatPath)
{
    Put("One/a.mp3");
    for (int i = 0; i < 20; ++i)
        Put(QString("Two/%1.mp3").arg(i));
    // Stopping as soon as a hit in Two is seen means that path's disk is never written, while
    // One's disk stays.
    FHost.OnWalkHit = [&](TDiscScanRun& run, const QString& folder) {
        if (folder.startsWith("D:\\Two"))
            run.Stop();
    };
    Add({"D:\\One", "D:\\Two"});
    EXPECT_EQ(Count("disks"), 1);
    EXPECT_EQ(Files(), QStringList{"D:\\One|a.mp3"});
    // The stamp belongs to the last path, which was stopped, so no stamp is written.
    EXPECT_TRUE(Value("select scanned from disks").isNull());
}

TEST_F(TDiscScan, StopWhileInsertingKeepsWhatWasWrittenAndStamps)
{
    for (int i = 0; i < 10; ++i)
        Put(QString("M/%1.mp3").arg(i));
    int written = 0;
    // ProcessMessages runs after every written file, so stopping on the fourth call leaves exactly
    // four rows, and a stop while inserting still stamps the disk.
    FHost.OnProcess = [&](TDiscScanRun& run) {
        if (++written == 4)
            run.Stop();
    };
    Add({"D:\\M"});
    EXPECT_EQ(Count("files"), 4);
    EXPECT_FALSE(Value("select scanned from disks").isNull());
}

// ---- Update -------------------------------------------------------------------------------------

TEST_F(TDiscScan, UnchangedUpdateChangesNothingButTheStamp)
{
    Put("M/a.mp3");
    Put("M/Sub/b.mp3");
    Add({"D:\\M"});
    // An old stamp makes the update's new stamp visible by its year.
    ASSERT_TRUE(ExecSQL("update disks set scanned='2001-01-01 00:00:00'"));
    const QStringList before = Files();
    // An unchanged max(id) shows that rows were kept, not deleted and inserted again.
    const QVariant maxID = Value("select max(id) from files");
    Update();
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Value("select max(id) from files"), maxID);
    EXPECT_GT(Value("select scanned from disks").toDateTime().date().year(), 2001);
    // Two summaries: the Add and then the Update.
    ASSERT_EQ(FHost.Summaries.size(), 2);
    EXPECT_EQ(FHost.Summaries[1].Kept, 2);
    EXPECT_EQ(FHost.Summaries[1].Added + FHost.Summaries[1].Removed, 0);
}

TEST_F(TDiscScan, UpdateFollowsDeletedAddedAndRenamedFilesAndKeepsMarks)
{
    Put("M/keep.mp3");
    Put("M/old name.mp3");
    Put("M/A/B/C/only.mp3");
    Put("M/A/other.mp3");
    Add({"D:\\M"});
    // Marks on a file that stays and on a file about to be renamed show that a rename counts as a
    // removal plus a new file.
    ASSERT_TRUE(ExecSQL("update files set popularity=1, notes='mine' where path='keep.mp3'"));
    ASSERT_TRUE(ExecSQL("update files set popularity=5 where path='old name.mp3'"));
    ASSERT_TRUE(ExecSQL("update folders set notes='folder note' where path='D:\\M\\A'"));

    ASSERT_NO_FATAL_FAILURE(Remove("M/A/B/C/only.mp3"));
    ASSERT_TRUE(QFile::rename(FMedium + "/M/old name.mp3", FMedium + "/M/new name.mp3"));
    ASSERT_NO_FATAL_FAILURE(Put("M/X/Y/new.mp3"));
    Update();

    EXPECT_EQ(Files(), (QStringList{"D:\\M\\A|other.mp3", "D:\\M\\X\\Y|new.mp3", "D:\\M|keep.mp3",
                                    "D:\\M|new name.mp3"}));
    // B and C held nothing else; A keeps its other file; new folders are made.
    EXPECT_EQ(FolderPaths(), (QStringList{"D:\\M", "D:\\M\\A", "D:\\M\\X", "D:\\M\\X\\Y"}));
    EXPECT_EQ(Value("select popularity from files where path='keep.mp3'").toInt(), 1);
    EXPECT_EQ(Value("select notes from files where path='keep.mp3'"), "mine");
    // The renamed file is a new row with the default popularity 3, not the 5 set on its old name.
    EXPECT_EQ(Value("select popularity from files where path='new name.mp3'").toInt(), 3);
    EXPECT_EQ(Value("select popularity from files where path='new.mp3'").toInt(), 3);
    EXPECT_EQ(Value("select notes from folders where path='D:\\M\\A'"), "folder note");
    // The tree follows the rows.
    QTreeWidgetItem* disk = FView->topLevelItem(0);
    // Only A and the new X remain below the disk; the emptied B, and C with it, are gone from the
    // tree as well as from the rows.
    ASSERT_EQ(disk->childCount(), 2);
    EXPECT_EQ(FTree->FindNodeByPath(disk->child(0), "D:\\M\\A\\B"), nullptr);
}

TEST_F(TDiscScan, EmptiedDiskKeepsItsRootFolder)
{
    Put("M/A/a.mp3");
    Put("M/b.mp3");
    Add({"D:\\M"});
    Remove("M/A/a.mp3");
    Remove("M/b.mp3");
    Put("M/c.mp3");
    Update();
    // Even with every old file and subfolder gone, the root folder row survives for the new file.
    EXPECT_EQ(FolderPaths(), QStringList{"D:\\M"});
    EXPECT_EQ(Files(), QStringList{"D:\\M|c.mp3"});
}

TEST_F(TDiscScan, TagChangesOnTheMediumAreNotPickedUp)
{
    Put("M/a.mp3", "tag_v23.mp3");
    Add({"D:\\M"});
    // The update matches files by path only, so a file still present keeps its stored tag texts.
    Put("M/a.mp3", "tag_v11.mp3");
    Update();
    EXPECT_EQ(Value("select title from files"), "Title v2");
}

TEST_F(TDiscScan, MediumMissingAsksAndNoDeletesNothing)
{
    Put("M/a.mp3");
    Put("M/Sub/b.mp3");
    Add({"D:\\M"});
    const QStringList before = Files();
    // Clearing the stamp lets the test see that the refused update writes none.
    ASSERT_TRUE(ExecSQL("update disks set scanned=null"));

    // An empty root means no medium; the update asks whether to empty the disk, and No leaves
    // every row and marks the summary Failed.
    SetDrive("", "1A2B3C4D"); // no medium in the drive
    FHost.EmptyAnswer = false;
    Update();
    EXPECT_EQ(FHost.EmptyAsked, 1);
    EXPECT_EQ(Files(), before);
    EXPECT_EQ(Count("folders"), 2);
    EXPECT_TRUE(Value("select scanned from disks").isNull());
    EXPECT_TRUE(FHost.Summaries.last().Failed);

    // Yes empties the disk as the resync would, root folder kept.
    FHost.EmptyAnswer = true;
    Update();
    EXPECT_EQ(FHost.EmptyAsked, 2);
    EXPECT_EQ(Count("files"), 0);
    EXPECT_EQ(FolderPaths(), QStringList{"D:\\M"});
}

TEST_F(TDiscScan, AFolderNodeUpdatesItsWholeDiskAndNoNodeNothing)
{
    Put("M/a.mp3");
    Put("M/Sub/b.mp3");
    Add({"D:\\M"});
    ASSERT_EQ(FView->topLevelItem(0)->childCount(), 1);
    // The node below the disk leads to its disk: a file beside the folder, not in it, is found.
    ASSERT_NO_FATAL_FAILURE(Put("M/c.mp3"));
    // Starting from the Sub node still updates the whole disk, so c.mp3 beside Sub is found; Runs
    // 2 counts the Add and this update.
    UpdateDisk(*FTree, FHost, FView->topLevelItem(0)->child(0), "*.mp3");
    EXPECT_EQ(FHost.Runs, 2);
    EXPECT_EQ(Files(), (QStringList{"D:\\M\\Sub|b.mp3", "D:\\M|a.mp3", "D:\\M|c.mp3"}));
    // A null node starts no run.
    UpdateDisk(*FTree, FHost, nullptr, "*.mp3");
    EXPECT_EQ(FHost.Runs, 2);
}

// The present test of the resync, on rows written by hand: a hit names the stored file itself
// (never merely starts with its path), the exact spelling wins, a spelling that differs only in
// case counts when it is the only one in its folder, and each hit stands for one row.
TEST_F(TDiscScan, ResyncMatchingRules)
{
    // One Add supplies the disk and its root folder; each case then replaces the file rows by
    // hand.
    Put("M/seed.mp3");
    Add({"D:\\M"});
    const int disk = Value("select id from disks").toInt();
    const int root = Value("select id from folders").toInt();
    struct Case {
        const char* Name;
        QStringList Stored;
        QStringList Hits;
        QStringList Left;  // hits that remain to be inserted
        QStringList After; // stored names afterwards
    };
    const Case cases[] = {
        {"exact", {"a.mp3"}, {"D:\\M\\a.mp3"}, {}, {"a.mp3"}},
        {"other drive letter", {"a.mp3"}, {"X:\\M\\a.mp3"}, {}, {"a.mp3"}},
        {"case differs, the only one: the row follows", {"A.mp3"}, {"D:\\M\\a.mp3"}, {}, {"a.mp3"}},
        {"case differs, two candidates", {"A.mp3"}, {"D:\\M\\a.mp3", "D:\\M\\a.MP3"},
         {"D:\\M\\a.MP3", "D:\\M\\a.mp3"}, {}},
        {"exact wins over case", {"A.mp3", "a.mp3"}, {"D:\\M\\a.mp3"}, {}, {"a.mp3"}},
        {"a longer name is another file", {"a.mp3"}, {"D:\\M\\a.mp3.mp3"}, {"D:\\M\\a.mp3.mp3"}, {}},
        {"a file in a folder of that name is another file", {"Live.mp3"}, {"D:\\M\\Live.mp3\\10 Track.mp3"},
         {"D:\\M\\Live.mp3\\10 Track.mp3"}, {}},
        {"one hit per row", {"a.mp3", "a.mp3"}, {"D:\\M\\a.mp3"}, {}, {"a.mp3"}},
        {"gone", {"b.mp3"}, {"D:\\M\\a.mp3"}, {"D:\\M\\a.mp3"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(ExecSQL("delete from files"));
        for (const QString& s : c.Stored)
            ASSERT_TRUE(ExecSQL("insert into files (idfolder, iddisk, path) values (?, ?, ?)", QVariantList{root, disk, s}));
        TScanJob job;
        job.Paths = {"D:\\M\\"};
        job.Update = true;
        job.DiskID = disk;
        job.RootNode = FView->topLevelItem(0);
        TDiscScanRun run(*FTree, job);
        QStringList hits = c.Hits;
        // The hits go through SortHits before Resync; the plain sort afterwards is only so the
        // comparison with Left does not depend on the order Resync leaves them in.
        TDiscScanRun::SortHits(hits);
        // Resync removes matched hits from the list and deletes rows no hit names.
        ASSERT_TRUE(run.Resync(hits));
        hits.sort();
        EXPECT_EQ(hits, c.Left);
        QStringList after;
        for (const QString& f : Files())
            after << f.section('|', 1);
        EXPECT_EQ(after, c.After);
    }
}

TEST_F(TDiscScan, SortIgnoresCase)
{
    // A plain sort would put "C.mp3" before "a2.mp3"; SortHits compares without case.
    QStringList hits{"D:\\b.mp3", "D:\\A.mp3", "D:\\a2.mp3", "D:\\C.mp3"};
    TDiscScanRun::SortHits(hits);
    EXPECT_EQ(hits, (QStringList{"D:\\A.mp3", "D:\\a2.mp3", "D:\\b.mp3", "D:\\C.mp3"}));
}

} // namespace

namespace {

// The medium taken out while the walk runs: the partial list writes nothing and deletes nothing.
TEST_F(TDiscScan, MediumRemovedDuringTheWalk)
{
    Put("M/a.mp3");
    Put("M/b.mp3");
    // The medium vanishes on the first hit, so the walk's list is partial: no disk is written and
    // the path is reported as unstored.
    FHost.OnWalkHit = [&](TDiscScanRun&, const QString&) { SetDrive("", "1A2B3C4D"); };
    Add({"D:\\M"});
    EXPECT_EQ(Count("disks"), 0);
    EXPECT_EQ(FHost.Unstored, QStringList{"D:\\M"});

    FHost.OnWalkHit = nullptr;
    SetDrive(FMedium, "1A2B3C4D", "MP3_07");
    Add({"D:\\M"});
    ASSERT_EQ(Count("files"), 2);
    Remove("M/b.mp3");
    // Removing the medium mid-walk during an update deletes nothing, b.mp3 included, and does not
    // ask the empty-disk question, because the medium was there when the run began.
    FHost.OnWalkHit = [&](TDiscScanRun&, const QString&) { SetDrive("", "1A2B3C4D"); };
    Update();
    EXPECT_EQ(Count("files"), 2);
    EXPECT_EQ(FHost.EmptyAsked, 0);
    EXPECT_TRUE(FHost.Summaries.last().Failed);
}

} // namespace
