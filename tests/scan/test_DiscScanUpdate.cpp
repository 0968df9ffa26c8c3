// Updates that must keep every row whose file is still on the medium.
#include "ScanUiSupport.h"

#include <QDateTime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TUpdateKeeps : public ScanCatalogTest {
protected:
    // Starts again from an empty catalog and an empty medium.
    void Reset()
    {
        // Child tables are emptied before the tables they refer to: files first, then folders,
        // then disks.
        ASSERT_TRUE(ExecSQL("delete from files"));
        ASSERT_TRUE(ExecSQL("delete from folders"));
        ASSERT_TRUE(ExecSQL("delete from disks"));
        FTree->ClearTree();
        // Removing and recreating the medium folder leaves it present but empty, so Put writes
        // each case's files into a clean tree.
        ASSERT_TRUE(QDir(FMedium).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(FMedium));
        // Host recordings are cleared so that Summaries.last() and Unread in a case describe only
        // that case's runs.
        FHost.Summaries.clear();
        FHost.Unstored.clear();
        FHost.Unread.clear();
    }
    // Gives every file row a note of its own, so that a row deleted and inserted again shows.
    int MarkAll()
    {
        // Each note is built from the row's own id, e.g. row 7 gets 'f7'; a row deleted and
        // inserted again gets a new id, so its note no longer matches 'f' || id.
        EXPECT_TRUE(ExecSQL("update files set popularity=1, notes='f' || id"));
        EXPECT_TRUE(ExecSQL("update folders set notes='d' || id"));
        // The returned count of marked file rows is what tests later compare with Marked().
        return Count("files");
    }
    // A row counts only while both its id-based note and popularity 1 survive, which holds only if
    // the update left that row in place.
    int Marked() { return Count("files", "notes = 'f' || id and popularity = 1"); }
    // Renames below the disk's folder D:\M.
    void RenameOnMedium(const QString& from, const QString& to)
    {
        // The rename is relative to the folder M on the medium, so "Rock" to "ROCK" changes only
        // letter case; a failed rename prints the source name.
        ASSERT_TRUE(QDir(FMedium + "/M").rename(from, to)) << from.toStdString();
    }
    void ReloadTree()
    {
        // Clearing before loading rebuilds the tree from the rows as they stand, after a test has
        // changed rows directly by SQL.
        FTree->ClearTree();
        FTree->LoadTree();
    }
    // Rows as an earlier version or a killed run left them.
    void InsertFolder(const QString& path, const QString& parentPath)
    {
        // The parent must already be stored under its path; the new row's name is the last
        // backslash part, e.g. "D:\M\Empty\Deeper" gives "Deeper".
        const QVariant parent = Value("select id from folders where path=?", parentPath);
        ASSERT_FALSE(parent.isNull()) << parentPath.toStdString();
        ASSERT_TRUE(ExecSQL("insert into folders (name, path, parentid) values (?, ?, ?)",
                            QVariantList{path.section('\\', -1), path, parent}));
    }
    void InsertFile(const QString& name, const QString& folderPath)
    {
        // The disk id comes from a subquery over the whole disks table, so this helper fits tests
        // that hold one disk.
        const QVariant folder = Value("select id from folders where path=?", folderPath);
        ASSERT_FALSE(folder.isNull()) << folderPath.toStdString();
        ASSERT_TRUE(ExecSQL("insert into files (idfolder, iddisk, path) values (?, (select id from disks), ?)",
                            QVariantList{folder, name}));
    }
};

TEST_F(TUpdateKeeps, EachChangeOnTheMediumKeepsTheRowsOfFilesStillThere)
{
    struct Case {
        const char* Name;
        QStringList Medium;           // below D:\M
        std::function<void()> Change; // between the add and the update
        QStringList Files;            // afterwards
        QStringList Folders;
        int Removed;
    };
    // Each case fills the medium, adds D:\M, applies Change, marks all rows and updates; Files
    // lists "folder|file" in sorted order and Removed is the count the update reports.
    const Case cases[] = {
        {"unchanged: a folder named like the mask, a name that extends another",
         {"Live.mp3/10 Track.mp3", "a.mp3", "a.mp3.mp3"},
         {},
         {"D:\\M\\Live.mp3|10 Track.mp3", "D:\\M|a.mp3", "D:\\M|a.mp3.mp3"},
         {"D:\\M", "D:\\M\\Live.mp3"},
         0},
        {"a folder renamed only in case, with a subfolder",
         {"Rock/a.mp3", "Rock/Sub/b.mp3"},
         [&] { RenameOnMedium("Rock", "ROCK"); },
         {"D:\\M\\ROCK\\Sub|b.mp3", "D:\\M\\ROCK|a.mp3"},
         {"D:\\M", "D:\\M\\ROCK", "D:\\M\\ROCK\\Sub"},
         0},
        {"a folder renamed only in case, with a new file",
         {"Rock/a.mp3"},
         [&] {
             RenameOnMedium("Rock", "rock");
             Put("M/rock/new.mp3");
         },
         {"D:\\M\\rock|a.mp3", "D:\\M\\rock|new.mp3"},
         {"D:\\M", "D:\\M\\rock"},
         0},
        {"a case rename onto a name that another folder differs from only in case",
         {"Rock/r.mp3", "Rock/Sub/s.mp3", "rock/o.mp3"},
         [&] { RenameOnMedium("Rock", "ROCK"); },
         {"D:\\M\\ROCK\\Sub|s.mp3", "D:\\M\\ROCK|r.mp3", "D:\\M\\rock|o.mp3"},
         {"D:\\M", "D:\\M\\ROCK", "D:\\M\\ROCK\\Sub", "D:\\M\\rock"},
         2},
        {"two folders whose names differ only in case",
         {"Rock/a.mp3", "rock/b.mp3"},
         {},
         {"D:\\M\\Rock|a.mp3", "D:\\M\\rock|b.mp3"},
         {"D:\\M", "D:\\M\\Rock", "D:\\M\\rock"},
         0},
        {"a file renamed only in case",
         {"a.mp3"},
         [&] { RenameOnMedium("a.mp3", "A.mp3"); },
         {"D:\\M|A.mp3"},
         {"D:\\M"},
         0},
        {"a file gone empties its folders",
         {"a.mp3", "X/Y/b.mp3"},
         [&] { Remove("M/X/Y/b.mp3"); },
         {"D:\\M|a.mp3"},
         {"D:\\M"},
         1},
        {"a folder row stored as a file, empty folders left by a killed run",
         {"Live.mp3/t.mp3"},
         [&] {
             // A file row named like the folder Live.mp3 is the one row the update removes; the
             // two empty folder rows go as well, but Removed stays 1, as X and Y do in the case
             // before.
             InsertFile("Live.mp3", "D:\\M");
             InsertFolder("D:\\M\\Empty", "D:\\M");
             InsertFolder("D:\\M\\Empty\\Deeper", "D:\\M\\Empty");
             // The tree is reloaded so it shows the inserted rows before the update starts.
             ReloadTree();
         },
         {"D:\\M\\Live.mp3|t.mp3"},
         {"D:\\M", "D:\\M\\Live.mp3"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A failed ASSERT inside a helper only returns from that helper, so
        // ASSERT_NO_FATAL_FAILURE is what stops this loop.
        ASSERT_NO_FATAL_FAILURE(Reset());
        for (const QString& f : c.Medium)
            ASSERT_NO_FATAL_FAILURE(Put("M/" + f));
        Add({"D:\\M"});
        // An empty std::function is false, so cases written with {} skip the change.
        if (c.Change) {
            ASSERT_NO_FATAL_FAILURE(c.Change());
        }
        // Marking comes after Change, so rows that Change inserted are marked too, and their
        // removal shows in Marked().
        const int marked = MarkAll();
        Update();
        EXPECT_EQ(Files(), c.Files);
        EXPECT_EQ(FolderPaths(), c.Folders);
        // Guards the .last() calls below, which need at least one recorded summary.
        ASSERT_FALSE(FHost.Summaries.isEmpty());
        EXPECT_EQ(FHost.Summaries.last().Removed, c.Removed);
        EXPECT_FALSE(FHost.Summaries.last().Failed);
        // Every row still on the medium kept its identifier, popularity and note.
        EXPECT_EQ(Marked(), marked - c.Removed);
        // The tree shows the same folders as the rows.
        QStringList shown;
        // The iterator visits each node below the first top-level item and collects its path; once
        // sorted, the list must equal the folder rows.
        TTreeViewIterator it(FView->topLevelItem(0));
        it.OnNode = [&](QTreeWidgetItem* n) { shown << NodeData(n)->Path; };
        it.Run();
        shown.sort();
        EXPECT_EQ(shown, c.Folders);
        // And the next update finds nothing to do.
        Update();
        EXPECT_EQ(FHost.Summaries.last().Added, 0);
        EXPECT_EQ(FHost.Summaries.last().Removed, 0);
        EXPECT_EQ(Files(), c.Files);
    }
}

TEST_F(TUpdateKeeps, FolderRenamedInCaseTakesTheNameUnlessTheUserGaveOne)
{
    Put("M/Rock/a.mp3");
    Put("M/Jazz/b.mp3");
    Add({"D:\\M"});
    // The stored name now differs from the folder's last path part, which the update must keep
    // through the case rename.
    ASSERT_TRUE(ExecSQL("update folders set name='My jazz' where path='D:\\M\\Jazz'"));
    // The tree is reloaded so it carries the changed name before the update.
    ReloadTree();
    RenameOnMedium("Rock", "ROCK");
    RenameOnMedium("Jazz", "JAZZ");
    Update();
    EXPECT_EQ(Value("select name from folders where path='D:\\M\\ROCK'"), "ROCK");
    EXPECT_EQ(Value("select name from folders where path='D:\\M\\JAZZ'"), "My jazz");
}

TEST_F(TUpdateKeeps, AnotherVolumeInTheDriveIsAskedAbout)
{
    struct Case {
        const char* Name;
        QString Stored, Found;
        bool Answer;
        int Asked;
        int Files; // afterwards; the medium holds one of the two stored files
    };
    // Stored is the serial at the add and Found the serial at the update; b.mp3 leaves the medium,
    // so one file afterwards means the update ran and two mean it was refused.
    const Case cases[] = {
        {"same serial", "1A2B3C4D", "1A2B3C4D", false, 0, 1},
        {"another, No", "1A2B3C4D", "99999999", false, 1, 2},
        {"another, Yes", "1A2B3C4D", "99999999", true, 1, 1},
        {"stored unknown", "00000000", "99999999", false, 0, 1},
        {"medium unknown", "1A2B3C4D", "00000000", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_NO_FATAL_FAILURE(Reset());
        // The first SetDrive fixes the serial saved with the disk; the one after Add changes what
        // the update finds in the drive.
        SetDrive(FMedium, c.Stored, "MP3_07");
        Put("M/a.mp3");
        Put("M/b.mp3");
        Add({"D:\\M"});
        Remove("M/b.mp3");
        SetDrive(FMedium, c.Found, "OTHER");
        // Reset does not touch these host fields, so each case sets them itself.
        FHost.SerialAsked = 0;
        FHost.SerialAnswer = c.Answer;
        Update();
        EXPECT_EQ(FHost.SerialAsked, c.Asked);
        EXPECT_EQ(Count("files"), c.Files);
        // A failed run is expected exactly when the user was asked and answered No.
        EXPECT_EQ(FHost.Summaries.last().Failed, c.Asked == 1 && !c.Answer);
    }
}

TEST_F(TUpdateKeeps, AFolderThatCannotBeListedKeepsWhatIsBelowIt)
{
    Put("M/a.mp3");
    Put("M/Sub/b.mp3");
    Put("M/Sub/Deep/c.mp3");
    Put("M/Other/d.mp3");
    Add({"D:\\M"});
    const int marked = MarkAll();
    Remove("M/Other/d.mp3");
    // The folder goes away while the walk is in the disk's own folder, before it is listed.
    bool moved = false;
    // The hook fires on each walk hit, but renames only once, moving Sub away before it is listed
    // so the walk cannot read it.
    FHost.OnWalkHit = [&](TDiscScanRun&, const QString&) {
        if (!moved)
            moved = QDir(FMedium).rename("M/Sub", "elsewhere");
    };
    Update();
    ASSERT_TRUE(moved);
    EXPECT_EQ(Files(), (QStringList{"D:\\M\\Sub\\Deep|c.mp3", "D:\\M\\Sub|b.mp3", "D:\\M|a.mp3"}));
    EXPECT_EQ(FolderPaths(), (QStringList{"D:\\M", "D:\\M\\Sub", "D:\\M\\Sub\\Deep"}));
    // Only d.mp3's row goes; b.mp3 and c.mp3 keep their marks although their folder could not be
    // listed.
    EXPECT_EQ(Marked(), marked - 1);
    // The unread folder is reported once, as its path with a trailing backslash.
    EXPECT_EQ(FHost.Unread, QStringList{"D:\\M\\Sub\\"});
    EXPECT_TRUE(FHost.Summaries.last().Failed);
}

// Stop at any moment of an update: no file gets two rows, nothing still on the medium is lost,
// and the next update completes the disk.
TEST_F(TUpdateKeeps, StopAtAnyPointOfAnUpdate)
{
    // Each pass stops the run at the stopAt-th OnProcess call; if the run never reaches that
    // count, it ends normally.
    for (int stopAt = 1; stopAt <= 8; ++stopAt) {
        SCOPED_TRACE(stopAt);
        ASSERT_NO_FATAL_FAILURE(Reset());
        for (int i = 0; i < 4; ++i) {
            Put(QString("M/keep%1.mp3").arg(i));
            Put(QString("M/Gone/gone%1.mp3").arg(i));
        }
        Add({"D:\\M"});
        const int marked = MarkAll();
        // At this point 8 rows are marked; the 4 files under Gone leave the medium and 4 new ones
        // arrive.
        ASSERT_TRUE(QDir(FMedium + "/M/Gone").removeRecursively());
        for (int i = 0; i < 4; ++i)
            Put(QString("M/New/new%1.mp3").arg(i));
        int calls = 0;
        // The hook is cleared after the first update so that the second one runs to the end.
        FHost.OnProcess = [&](TDiscScanRun& run) {
            if (++calls == stopAt)
                run.Stop();
        };
        Update();
        FHost.OnProcess = nullptr;
        // The subquery takes the lowest id of each (folder, path) group with more than one row; a
        // count of 0 means no file has two rows.
        EXPECT_EQ(Count("files", "id in (select min(id) from files group by idfolder, path having count(*) > 1)"), 0);
        // All four keep files must still carry their marks after the stopped update.
        EXPECT_EQ(Count("files", "path starting with 'keep' and notes = 'f' || id"), 4);
        Update();
        EXPECT_EQ(Files(), (QStringList{"D:\\M\\New|new0.mp3", "D:\\M\\New|new1.mp3", "D:\\M\\New|new2.mp3",
                                        "D:\\M\\New|new3.mp3", "D:\\M|keep0.mp3", "D:\\M|keep1.mp3",
                                        "D:\\M|keep2.mp3", "D:\\M|keep3.mp3"}));
        // 8 marked rows less the 4 gone files leaves 4 marks.
        EXPECT_EQ(Marked(), marked - 4);
    }
}

TEST_F(TUpdateKeeps, TheMaskOfAddDisksReachesTheUpdate)
{
    Put("M/a.mp3");
    Put("M/b.ogg");
    Add({"D:\\M"});
    ASSERT_EQ(Files(), QStringList{"D:\\M|a.mp3"});
    // Yes answers the question about the existing disk; a.mp3 leaving and b.ogg arriving shows the
    // *.ogg mask drove the update.
    FHost.ExistsAnswer = mrYes;
    AddDisks(*FTree, FHost, {"D:\\M"}, "*.ogg");
    EXPECT_EQ(FHost.ExistsAsked, 1);
    EXPECT_EQ(Files(), QStringList{"D:\\M|b.ogg"});
}

TEST_F(TUpdateKeeps, PathFormsNameOneDisk)
{
    struct Case {
        const char* Given;
        const char* Normal;
    };
    // Dot parts and doubled separators collapse, and trailing separators drop except at a drive
    // root, which "D:" gains; a path climbing above its root or lacking a drive gives an empty
    // result.
    const Case cases[] = {
        {"D:\\Rock\\Sub", "D:\\Rock\\Sub"},
        {"D:\\Rock\\.\\Sub", "D:\\Rock\\Sub"},
        {"d:/rock/../Rock/Sub/", "d:\\Rock\\Sub"},
        {"D:\\\\Rock\\\\Sub\\\\", "D:\\Rock\\Sub"},
        {"D:", "D:\\"},
        {"d:\\", "d:\\"},
        {"D:\\..", ""},
        {"Rock\\Sub", ""},
        {"E:\\Hudba čeština\\", "E:\\Hudba čeština"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeDiskPath(QString::fromUtf8(c.Given)), QString::fromUtf8(c.Normal)) << c.Given;

    // Every form of one folder, and a name outside ASCII in any letter case, finds the disk.
    Put("Rock/Sub/a.mp3");
    Put("Hudba čeština/b.mp3");
    for (const char* given : {"D:\\Rock\\Sub", "D:\\Rock\\.\\Sub", "d:/rock/../Rock/Sub/", "D:\\\\Rock\\\\Sub",
                              "D:\\Hudba čeština", "d:\\HUDBA ČEŠTINA"}) {
        SCOPED_TRACE(given);
        Add({QString::fromUtf8(given)});
    }
    // Six adds of two folders: the first add of each creates its disk, and the four repeats each
    // ask once whether to update it.
    EXPECT_EQ(FHost.ExistsAsked, 4);
    EXPECT_EQ(Count("disks"), 2);
    // The disk is stored under the normalized form of the first path given.
    EXPECT_EQ(Count("disks", "path='D:\\Rock\\Sub'"), 1);
    EXPECT_EQ(Count("files"), 2);
}

TEST_F(TUpdateKeeps, ADiskWithoutItsRootFolderIsRepaired)
{
    Put("M/a.mp3");
    Add({"D:\\M"});
    // The disk id is remembered so the repaired root folder can be checked against it.
    const int disk = Value("select id from disks").toInt();
    // As a run killed between the two rows leaves it.
    ASSERT_TRUE(ExecSQL("delete from files"));
    ASSERT_TRUE(ExecSQL("delete from folders"));
    ReloadTree();
    ASSERT_EQ(FView->topLevelItemCount(), 0);
    Add({"D:\\M"});
    EXPECT_EQ(FHost.ExistsAsked, 1);
    EXPECT_EQ(Count("disks"), 1);
    // ExistsAsked 1 shows the second add found the disk row, and the new root folder row points to
    // that same disk.
    EXPECT_EQ(Value("select iddisk from folders where parentid is null"), disk);
    EXPECT_EQ(Files(), QStringList{"D:\\M|a.mp3"});
    EXPECT_EQ(FView->topLevelItemCount(), 1);
}

TEST_F(TUpdateKeeps, TheWalkStaysOnItsMedium)
{
    // C: holds the mount point of D:, as "/" holds /media/usb; a link on C: leads elsewhere.
    const QString c = FDir.filePath("c");
    const auto put = [](const QString& path) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path())) << path.toStdString();
        ASSERT_TRUE(QFile::copy(QStringLiteral(ZARN_TEST_DATA "/cbr128.mp3"), path)) << path.toStdString();
    };
    ASSERT_NO_FATAL_FAILURE(put(c + "/own.mp3"));
    ASSERT_NO_FATAL_FAILURE(put(c + "/media/usb/stick.mp3"));
    ASSERT_NO_FATAL_FAILURE(put(FDir.filePath("outside/far.mp3")));
    // Linked leads out of C's tree, and far.mp3 on D leads outside it; near.mp3 is a relative link
    // to a file in the same folder.
    ASSERT_TRUE(QFile::link(FDir.filePath("outside"), c + "/Linked"));
    ASSERT_TRUE(QFile::link(FDir.filePath("outside/far.mp3"), c + "/media/usb/far.mp3"));
    ASSERT_TRUE(QFile::link("stick.mp3", c + "/media/usb/near.mp3")); // stays on the medium
    // D's root lies inside C's root, so a walk of C would meet D's files unless it stops at D's
    // mount point.
    ASSERT_NO_FATAL_FAILURE(WriteDrivesIni(
        FIni, QStringLiteral("[C]\nRoot=%1\nSerial=11111111\n[D]\nRoot=%1/media/usb\nType=2\nSerial=1A2B3C4D\n").arg(c)));
    Add({"C:\\"});
    Add({"D:\\"});
    // C keeps only own.mp3, and D keeps stick.mp3 and near.mp3 but not far.mp3.
    EXPECT_EQ(Files(), (QStringList{"C:\\|own.mp3", "D:\\|near.mp3", "D:\\|stick.mp3"}));
}

// Odd media: long names, a path longer than the system takes in one piece, many empty folders.
TEST_F(TUpdateKeeps, BadInputKeepsWhatIsStored)
{
    // 251 ASCII characters plus ".mp3" make 255 bytes in UTF-8.
    const QString longFile = QString(251, 'f') + ".mp3";                   // 255 bytes
    // č takes 2 bytes in UTF-8, so 127 × 2 + 1 = 255 bytes.
    const QString longFolder = QString(127, QChar(0x10D)) + "a";           // č: 255 bytes
    Put("M/" + longFile);
    Put("M/" + longFolder + "/a.mp3");
    // 20,000 empty folders in 200 groups of 100; none holds a file, so no folder row is expected
    // for them.
    for (int i = 0; i < 20000; ++i)
        ASSERT_TRUE(QDir().mkpath(QString("%1/M/Empty/%2/%3").arg(FMedium).arg(i / 100).arg(i % 100)));
    // A folder chain deeper than 4,096 bytes, made step by step below an open folder.
    int fd = ::open(QFile::encodeName(FMedium + "/M").constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    const QByteArray step(250, 'd');
    for (int i = 0; i < 18; ++i) {
        ASSERT_EQ(::mkdirat(fd, step.constData(), 0700), 0);
        // The next folder is opened before the current descriptor is closed, since the relative
        // name needs it.
        const int next = ::openat(fd, step.constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, "deep.mp3", O_WRONLY | O_CREAT, 0600);
    ::close(fd);
    ASSERT_GE(file, 0);
    ::close(file);

    Add({"D:\\M"});
    EXPECT_EQ(Files(), (QStringList{"D:\\M\\" + longFolder + "|a.mp3", "D:\\M|" + longFile}));
    EXPECT_EQ(FolderPaths(), (QStringList{"D:\\M", "D:\\M\\" + longFolder}));
    // The stored name keeps only the first 100 characters, while the path keeps the whole name.
    EXPECT_EQ(Value("select name from folders where path=?", "D:\\M\\" + longFolder), longFolder.left(100));
    // The deep folder could not be read: it is named, and the run says it is incomplete.
    ASSERT_EQ(FHost.Unread.size(), 1);
    EXPECT_GT(FHost.Unread.first().size(), 4000);
    EXPECT_TRUE(FHost.Summaries.last().Failed);

    const int marked = MarkAll();
    Update();
    // Though the add reported a failure, the update keeps every marked row and removes nothing.
    EXPECT_EQ(Marked(), marked);
    EXPECT_EQ(FHost.Summaries.last().Removed, 0);
    EXPECT_EQ(FHost.Summaries.last().Added, 0);
    EXPECT_EQ(Count("folders"), 2);
}

} // namespace
