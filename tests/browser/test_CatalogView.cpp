/*
 * Tests how the catalog browser fills its file list and computes statistics from a catalog built
 * inside each test. CatalogViewTest adds a TZarnListView over its own QTreeWidget to the
 * BrowserTest fixture. A test inserts rows and calls LoadTree, then hands a tree node to
 * FillCatalogList, SubtreeStatistics or SelectionStatistics and reads the results back, for the
 * list through RowItem. SplitInList is checked on its own with plain strings.
 */
#include "browser/BrowserUtils.h"
#include "browser/CatalogView.h"
#include "browser/ListView.h"
#include "tests/browser/BrowserFixture.h"

namespace {

class CatalogViewTest : public BrowserTest {
protected:
    void SetUp() override
    {
        BrowserTest::SetUp();
        ListWidget.setObjectName("ListView");
        List = std::make_unique<TZarnListView>(&ListWidget, CatalogListMask, QString(), &Images);
    }
    void TearDown() override
    {
        // The list view is destroyed before the base teardown, mirroring SetUp.
        List.reset();
        BrowserTest::TearDown();
    }
    // Collects the file names of the top-level rows, top to bottom.
    QStringList Names()
    {
        QStringList n;
        for (int i = 0; i < ListWidget.topLevelItemCount(); ++i)
            n << RowItem(ListWidget.topLevelItem(i))->FileName;
        return n;
    }
    QTreeWidget ListWidget;
    std::unique_ptr<TZarnListView> List;
};

} // namespace

TEST(SplitInList, ChunksKeepEveryValueOnce)
{
    // Values are joined by commas into chunks of at most max values, keeping their order: five
    // values with max 2 give "1,2", "3,4" and "5", and an empty list gives no chunk at all.
    struct Case {
        QString list;
        int max;
        QStringList chunks;
    } cases[] = {
        {"", 2, {}},
        {"7", 2, {"7"}},
        {"1,2,3,4", 2, {"1,2", "3,4"}},
        {"1,2,3,4,5", 2, {"1,2", "3,4", "5"}},
        {"1,2,3", 1500, {"1,2,3"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitInList(c.list, c.max), c.chunks) << c.list.toStdString();
}

TEST_F(CatalogViewTest, FillListsFoldersThenFilesWithTheirValues)
{
    // The ID returned for the disk is its root folder, so files put in disk sit directly under the
    // root node.
    const int disk = Disk("CD", "E:\\");
    const int zeta = Folder("Zeta", "E:\\Zeta", disk);
    Folder("alpha", "E:\\alpha", disk);
    File(disk, "Alpha.mp3", 205, 1500000);
    File(disk, "o'brien.tar.MP3", 0, 0);
    // A row with NULL everywhere the schema allows it.
    ASSERT_TRUE(ExecSQL("insert into FILES (IDFOLDER, PATH) values (?, 'bare')", disk));
    File(zeta, "inside.mp3", 1, 1);
    Tree->LoadTree();
    QTreeWidgetItem* node = TreeWidget.topLevelItem(0);

    FillCatalogList(*List, Icons.get(), &TreeWidget, node);
    // Folders come first, then files shown without their extension, each group ordered without
    // regard to case: "alpha" before "Zeta", and "Alpha" before "bare". The apostrophe and the
    // inner dot of "o'brien.tar.MP3" survive; only ".MP3" is removed.
    EXPECT_EQ(Names(), (QStringList{"alpha", "Zeta", "Alpha", "bare", "o'brien.tar"}));
    const TZarnLVItem* folder = RowItem(ListWidget.topLevelItem(1));
    EXPECT_TRUE(folder->IsFolder);
    EXPECT_EQ(folder->ID, zeta);
    EXPECT_EQ(folder->Node, Tree->FindNodeByID(zeta));
    // Folder rows use image 0 and point back to their own tree node.
    EXPECT_EQ(folder->ImageIndex, 0);

    const QTreeWidgetItem* row = ListWidget.topLevelItem(2);
    const TZarnLVItem* file = RowItem(row);
    EXPECT_FALSE(file->IsFolder);
    EXPECT_EQ(file->Path, "Alpha.mp3");
    EXPECT_EQ(file->FolderID, disk);
    EXPECT_EQ(file->DiskID, 1);
    EXPECT_EQ(file->Popularity, 3);
    EXPECT_EQ(file->ImageIndex, Icons->IconIndex(".mp3"));
    EXPECT_EQ(row->text(0), "Alpha");
    EXPECT_EQ(row->text(6), "03:25");   // DURATION
    EXPECT_EQ(row->text(7), "1.43 MB"); // FILESIZE
    EXPECT_EQ(RowItem(ListWidget.topLevelItem(4))->ImageIndex, Icons->IconIndex(".mp3")); // .MP3 shares it

    // The row with NULLs reads as zero and empty text, and a zero duration shows no time at all,
    // just as FormatDuration(0, false) gives.
    const TZarnLVItem* bare = RowItem(ListWidget.topLevelItem(3));
    EXPECT_EQ(bare->Duration, 0);
    EXPECT_EQ(bare->Title, "");
    EXPECT_EQ(ListWidget.topLevelItem(3)->text(6), "");

    // A leaf folder lists its files only; nil lists the disks. Texts that repeat from row to
    // row and those that change each keep their own row's value.
    for (const char* sql : {"insert into FILES (IDFOLDER, PATH, ARTIST, ALBUM) values (?, 'b.mp3', 'Yes', 'Live')",
                            "insert into FILES (IDFOLDER, PATH, ARTIST, ALBUM) values (?, 'c.mp3', 'Yes', '')",
                            "insert into FILES (IDFOLDER, PATH, ARTIST, ALBUM) values (?, 'd.mp3', 'No', null)"})
        ASSERT_TRUE(ExecSQL(sql, zeta));
    FillCatalogList(*List, Icons.get(), &TreeWidget, Tree->FindNodeByID(zeta));
    EXPECT_EQ(Names(), (QStringList{"b", "c", "d", "inside"}));
    QStringList artists, albums;
    for (int i = 0; i < 3; ++i) {
        artists << RowItem(ListWidget.topLevelItem(i))->Artist;
        albums << RowItem(ListWidget.topLevelItem(i))->Album;
    }
    EXPECT_EQ(artists, (QStringList{"Yes", "Yes", "No"}));
    EXPECT_EQ(albums, (QStringList{"Live", "", ""}));
    ExecSQL("delete from FILES where IDFOLDER = ? and PATH <> 'inside.mp3'", zeta);
    FillCatalogList(*List, Icons.get(), &TreeWidget, Tree->FindNodeByID(zeta));
    EXPECT_EQ(Names(), QStringList{"inside"});
    // With no node the list shows the disks; the expected icon is the one looked up by the
    // lowercased disk path.
    FillCatalogList(*List, Icons.get(), &TreeWidget, nullptr);
    EXPECT_EQ(Names(), QStringList{"CD"});
    EXPECT_EQ(RowItem(ListWidget.topLevelItem(0))->ImageIndex, Icons->IconIndex("e:\\"));
}

TEST_F(CatalogViewTest, FailedFileQueryKeepsFolderRowsAndAUsableList)
{
    const int disk = Disk("CD", "E:\\");
    Folder("sub", "E:\\sub", disk);
    Tree->LoadTree();
    QTreeWidgetItem* node = TreeWidget.topLevelItem(0);
    ASSERT_TRUE(ExecSQL("drop index IDX_FILES_IDFOLDER"));
    ASSERT_TRUE(ExecSQL("drop table FILES"));
    // The file query fails after the folder rows are in. The exception must reach the caller, yet
    // the folder row stays, and the list is left with updates and sorting enabled.
    EXPECT_THROW(FillCatalogList(*List, Icons.get(), &TreeWidget, node), EDatabaseError);
    EXPECT_EQ(Names(), QStringList{"sub"});
    EXPECT_TRUE(ListWidget.updatesEnabled());
    EXPECT_TRUE(ListWidget.isSortingEnabled());
}

TEST_F(CatalogViewTest, FolderStatisticsCountTheWholeSubtree)
{
    const int disk = Disk("CD", "E:\\");
    const int a = Folder("a", "E:\\a", disk);
    const int b = Folder("b", "E:\\a\\b", a);
    Folder("c", "E:\\c", disk);
    File(a, "1.mp3", 1500, 1000000);
    File(b, "2.mp3", 1332, 56948000);
    // Files outside the tree do not count.
    File(-1, "stray.mp3", 999, 999);
    Tree->LoadTree();

    TSubtreeStatistics s;
    // The whole subtree counts, so a, b below a, and c make 3 subfolders. Durations are 1500 +
    // 1332 = 2832 s, shown as "47:12 m", and sizes are 1000000 + 56948000 = 57948000 bytes, or
    // 55.26 MB. The stray file with folder -1 lies outside the tree.
    ASSERT_TRUE(SubtreeStatistics(TreeWidget.topLevelItem(0), s));
    EXPECT_EQ(s.FileCount, 2);
    EXPECT_EQ(s.SubfolderCount, 3);
    EXPECT_EQ(s.DurationSum, 2832);
    EXPECT_EQ(FolderStatisticsText(s), QString::fromUtf8("Složka obsahuje: 2 souborů, 3 podsložek, 55.26 MB (47:12 m)"));

    ASSERT_TRUE(SubtreeStatistics(Tree->FindNodeByID(b), s));
    EXPECT_EQ(s.SubfolderCount, 0);
    // The root's second child is c; with no files its size text is empty, which leaves two spaces
    // before the time.
    ASSERT_TRUE(SubtreeStatistics(Tree->FindNodeByID(disk)->child(1), s)); // c: no files
    EXPECT_EQ(FolderStatisticsText(s), QString::fromUtf8("Složka obsahuje: 0 souborů, 0 podsložek,  (00:00 m)"));
    // Totals of an hour or more show hours, minutes and seconds.
    s.DurationSum = 3900;
    EXPECT_EQ(FolderStatisticsText(s), QString::fromUtf8("Složka obsahuje: 0 souborů, 0 podsložek,  (1:05:00 h)"));
    EXPECT_EQ(SelectionStatisticsText(3, 1, 1500000, 3900),
              QString::fromUtf8("Je vybráno: 3 souborů, 1 složek, 1.43 MB (1:05:00 h)"));
    // A null node yields false.
    EXPECT_FALSE(SubtreeStatistics(nullptr, s));
    // A catalog that no longer answers: no statistics, and no exception either.
    DM->CloseCatalog();
    s.FileCount = 42;
    // After the catalog closes, s keeps the 42 it held.
    EXPECT_FALSE(SubtreeStatistics(TreeWidget.topLevelItem(0), s));
    EXPECT_EQ(s.FileCount, 42);
}

TEST_F(CatalogViewTest, StatisticsOfADiskWithMoreFoldersThanOneInListTakes)
{
    const int disk = Disk("Big", "E:\\");
    // 1,700 folders, each with one file of 2 s and 1,000 bytes, written in two statements.
    ASSERT_TRUE(ExecSQL("insert into FOLDERS (NAME, PATH, PARENTID) select first 1700 'f' || r, 'E:\\f' || r, " +
                        QString::number(disk) +
                        " from (select row_number() over () as r from rdb$fields a cross join rdb$fields b)"))
        << LastSQLError().toStdString();
    ASSERT_TRUE(ExecSQL("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE) "
                        "select ID, 1, 'x.mp3', 2, 1000 from FOLDERS where PARENTID is not null"))
        << LastSQLError().toStdString();
    Tree->LoadTree();
    const QString ids = TZarnTree::SubtreeIDList(TreeWidget.topLevelItem(0));
    // The premise: the server refuses the list in one piece.
    EXPECT_FALSE(ExecSQL("select count(*) from files where idfolder in (" + ids + ")"));

    TSubtreeStatistics s;
    // The totals are 1700 files × 2 s = 3400 s and 1700 × 1000 bytes = 1700000 bytes, matching
    // what one query would give.
    ASSERT_TRUE(SubtreeStatistics(TreeWidget.topLevelItem(0), s));
    EXPECT_EQ(s.FileCount, 1700);
    EXPECT_EQ(s.SubfolderCount, 1700);
    EXPECT_EQ(s.DurationSum, 3400);
    EXPECT_DOUBLE_EQ(s.SizeSum, 1700000.0);
}

TEST_F(CatalogViewTest, SelectionStatisticsAddFolderSubtreesButNotTheirFileCount)
{
    const int disk = Disk("CD", "E:\\");
    const int a = Folder("a", "E:\\a", disk);
    File(a, "deep.mp3", 600, 2 * 1048576);
    File(disk, "one.mp3", 60, 1048576);
    File(disk, "two.mp3", 60, 1048576);
    Tree->LoadTree();
    FillCatalogList(*List, Icons.get(), &TreeWidget, TreeWidget.topLevelItem(0));
    ASSERT_EQ(Names(), (QStringList{"a", "one", "two"}));

    QString text = "unchanged";
    // With no selected row the call returns false and leaves the text untouched.
    EXPECT_FALSE(SelectionStatistics(&ListWidget, text));
    EXPECT_EQ(text, "unchanged");
    ListWidget.topLevelItem(0)->setSelected(true);
    ListWidget.topLevelItem(2)->setSelected(true);
    // Folder a and file two are selected. Folder a adds its subtree's 2 MiB and 600 s but not
    // deep.mp3 to the file count, giving 1 file, 1 folder, 2 + 1 MiB = 3.00 MB and 600 + 60 = 660
    // s, shown as 11:00.
    ASSERT_TRUE(SelectionStatistics(&ListWidget, text));
    EXPECT_EQ(text, QString::fromUtf8("Je vybráno: 1 souborů, 1 složek, 3.00 MB (11:00 m)"));
}
