// Playing from the catalog: what the tree and list selections hand to the player, the
// popularity filter and shuffle, and the questions for a missing disc, over a real catalog
// and the built-in player (silent driver).
#include "PlayFixture.h"

#include <QAction>
#include <QTabWidget>

namespace {

// Uses the play fixture unchanged; every test works on its catalog, settings and recorded
// messages.
class MainPlayTest : public PlayTest {};

} // namespace

TEST_F(MainPlayTest, FolderFilesComeByFolderIdThenByName)
{
    QStringList files;
    // Files of the node and of all its subfolders are appended to the list.
    fMain->CollectFolderFiles(Node("Rock"), files);
    // Live was catalogued first, so its files lead; names sort without regard to order of entry.
    EXPECT_EQ(files, (QStringList{"D:\\Music\\Rock\\Live\\live1.mp3", "D:\\Music\\Rock\\Live\\live2.mp3",
                                  "D:\\Music\\Rock\\a.mp3", "D:\\Music\\Rock\\b.mp3", "D:\\Music\\Rock\\c.mp3"}));
}

TEST_F(MainPlayTest, ManyFoldersComeInTheOrderOfOneStatement)
{
    // More folders than one in-list takes: ids out of tree order, files in each.
    QTreeWidgetItem* rock = Node("Rock");
    QStringList expected;
    for (int i = 0; i < 130; ++i) {
        // Zero-padded to three digits: i = 0 gives f129 and i = 129 gives f000, so folders are
        // created with names descending.
        const QString name = QString("f%1").arg(129 - i, 3, 10, QChar('0'));
        QTreeWidgetItem* node = fMain->ZarnTree->AddFolder(rock, name, "D:\\Music\\Rock\\" + name);
        ASSERT_NE(node, nullptr);
        File(NodeData(node)->FolderID, RockDisk, "z.mp3", 3);
        File(NodeData(node)->FolderID, RockDisk, "Y.mp3", 3);
        // Expected order is creation order by folder, and within a folder Y before z.
        expected << "D:\\Music\\Rock\\" + name + "\\Y.mp3" << "D:\\Music\\Rock\\" + name + "\\z.mp3";
    }
    QStringList files;
    fMain->CollectFolderFiles(rock, files);
    // Rock's own 5 files plus 2 files in each of 130 folders: 5 + 260, and mid(5) skips Rock's
    // five.
    ASSERT_EQ(files.size(), 5 + 260);
    EXPECT_EQ(files.mid(5), expected);
}

TEST_F(MainPlayTest, PopularityFilterAppliesToFoldersAndSelectionsButNotToOneFile)
{
    Settings->PopularityCheck = true;
    Settings->PopularityEdit = 3;
    fMain->TreeView->setCurrentItem(Node("Rock"));
    fMain->TreeView->setFocus();
    // With the tree focused, playing the selection plays the whole folder, filtered: c falls to
    // the limit of 3.
    fMain->btnPlaySelected->trigger();
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/Live/live1.mp3", "disk/Music/Rock/Live/live2.mp3",
                                     "disk/Music/Rock/a.mp3", "disk/Music/Rock/b.mp3"}));

    SelectRows("Rock", {"a", "c"});
    fMain->menuPlay->trigger();
    // A selection of two is filtered too, leaving only a.
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/a.mp3"}));

    SelectRows("Rock", {"c"});
    fMain->menuPlay->trigger();
    // A single file plays even though the limit drops it elsewhere.
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/c.mp3"}));
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
}

TEST_F(MainPlayTest, SelectionKeepsDisplayOrderWithFoldersInPlaceAndAddAppends)
{
    // The list shows the folder Live first, then a, b, c.
    SelectRows("Rock", {"Live", "a", "c"});
    fMain->menuPlay->trigger();
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/Live/live1.mp3", "disk/Music/Rock/Live/live2.mp3",
                                     "disk/Music/Rock/a.mp3", "disk/Music/Rock/c.mp3"}));
    SelectRows("Rock", {"b"});
    fMain->menuAddToPlaylist->trigger();
    // Adding appends: 4 files already queued plus b makes 5.
    EXPECT_EQ(Played().size(), 5);
    EXPECT_EQ(Played().last(), "disk/Music/Rock/b.mp3");
    // A folder alone goes through the folder command.
    SelectRows("Music", {"Rock"});
    // A lone folder in the selection goes through the folder command, adding Rock's 5 files for a
    // total of 10.
    fMain->btnPlayAdd->trigger();
    EXPECT_EQ(Played().size(), 10);
}

TEST_F(MainPlayTest, ShuffleKeepsEveryEntryAndOneFilePlaysAtOnce)
{
    Settings->RandomPlay = true;
    SelectRows("Rock", {"b"});
    fMain->menuPlay->trigger();
    // With shuffle on, one file still plays at once.
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/b.mp3"}));

    QStringList list;
    for (int i = 0; i < 200; ++i)
        list << QString::number(i);
    QStringList shuffled = list;
    TfMain::ShuffleList(shuffled);
    // With 200 entries the shuffle ending in the same order is too unlikely to make this check
    // flaky.
    EXPECT_NE(shuffled, list);
    QStringList sorted = shuffled;
    // Sorted numerically back, the shuffled list equals the original: no entry lost or doubled.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(sorted, list);
}

TEST_F(MainPlayTest, DoubleClicksFollowTheSettings)
{
    SelectRows("Rock", {"a"});
    fMain->ListView->setCurrentItem(Row("a"));
    // By default a double-click in the list plays the row.
    fMain->ListViewDblClick();
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/a.mp3"}));
    Settings->PlayOnListDblClick = false;
    SelectRows("Rock", {"b"});
    fMain->ListView->setCurrentItem(Row("b"));
    fMain->ListViewDblClick();
    // With the setting off the list double-click leaves the playlist as it was.
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/a.mp3"}));

    fMain->TreeView->setCurrentItem(Node("Live"));
    fMain->TreeViewDblClick();
    // A tree double-click plays nothing until PlayOnTreeDblClick is set.
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/a.mp3"}));
    Settings->PlayOnTreeDblClick = true;
    fMain->TreeViewDblClick();
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/Live/live1.mp3", "disk/Music/Rock/Live/live2.mp3"}));
}

TEST_F(MainPlayTest, MissingDiscIsAskedForAndPlaysOnceItArrives)
{
    int asked = 0;
    FAnswer = [&](const QString& text) {
        EXPECT_TRUE(text.contains("Vložte disk \"Far CD\"")) << text.toStdString();
        // The user inserts the disc, then answers OK.
        if (++asked == 2)
            InsertFarDisc();
        return mrOk;
    };
    fMain->TreeView->setCurrentItem(Node("Songs"));
    // Songs lies on Far CD, which isn't inserted until the second question.
    fMain->memuPlayFolder->trigger();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Played(), (QStringList{"far/Songs/x.mp3", "far/Songs/y.mp3"}));
}

TEST_F(MainPlayTest, CancelEndsTheQuestionAndTheListStays)
{
    SelectRows("Rock", {"a"});
    fMain->menuPlay->trigger();
    // Cancel is given to every question from here on.
    FAnswer = [](const QString&) { return mrCancel; };
    SelectRows("Songs", {"x", "y"});
    fMain->menuPlay->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains("Far CD"));
    // After the cancel one message names Far CD, and the playlist from the first play is left as
    // it was.
    EXPECT_EQ(Played(), (QStringList{"disk/Music/Rock/a.mp3"}));
}

TEST_F(MainPlayTest, NothingToPlayIsNoMissingDisc)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        std::function<void()> command;
        const char* disk;
    };
    const Case cases[] = {
        {"an empty folder", [] {}, [this] { fMain->PlayFolder(Node("Empty"), false); }, "Rock CD"},
        {"a popularity limit that leaves nothing",
         [] {
             Settings->PopularityCheck = true;
             // A limit of 1 filters out every file in the folder.
             Settings->PopularityEdit = 1;
         },
         [this] { fMain->PlayFolder(Node("Songs"), false); }, "Far CD"},
        {"a selection the limit empties",
         [] {
             Settings->PopularityCheck = true;
             Settings->PopularityEdit = 1;
         },
         [this] {
             SelectRows("Rock", {"b", "c"});
             fMain->PlaySelectedFiles(false);
         },
         "Rock CD"},
        // The disc is in a drive (its serial is there), but the files are gone from it.
        {"a disc in the drive without the files",
         [this] {
             // The disc is present by its serial, but its two files are removed.
             InsertFarDisc();
             QFile::remove(FAppDir.filePath("far/Songs/x.mp3"));
             QFile::remove(FAppDir.filePath("far/Songs/y.mp3"));
         },
         [this] { fMain->PlayFolder(Node("Songs"), false); }, "Far CD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no messages and the popularity check off, then its own setup may
        // turn it on.
        FMessages.clear();
        Settings->PopularityCheck = false;
        c.setup();
        c.command();
        ASSERT_EQ(FMessages.size(), 1);
        // Each case ends in exactly one message saying no files were found in the folder, naming
        // the case's disk.
        EXPECT_TRUE(FMessages[0].contains("nebyly ve vybrané složce nalezeny")) << FMessages[0].toStdString();
        EXPECT_TRUE(FMessages[0].contains(QString::fromUtf8(c.disk)));
    }
}

TEST_F(MainPlayTest, FixedDriveFilesGoneAreNotAskedFor)
{
    ExecSQL("update DISKS set PATH='C:\\' where ID=?", RockDisk);
    ExecSQL("update FOLDERS set PATH='C:\\nonexistent-zarn\\Rock' where ID=?", Rock);
    fMain->ZarnTree->ClearTree();
    // The tree is rebuilt from the changed rows so the Rock node carries the new folder path.
    fMain->ZarnTree->LoadTree();
    fMain->PlayFolder(Node("Rock"), false);
    // Live still lies on D: and plays; Rock alone finds nothing and names its disk.
    FMessages.clear();
    fMain->TreeView->setCurrentItem(Node("Rock"));
    SelectRows("Rock", {"a"});
    fMain->PlaySelectedFiles(false);
    ASSERT_EQ(FMessages.size(), 1);
    // Rock CD now lies on fixed drive C:, so the missing file gives one message naming the disk
    // rather than a question asking for the disc.
    EXPECT_TRUE(FMessages[0].contains("\"Rock CD\""));
}
