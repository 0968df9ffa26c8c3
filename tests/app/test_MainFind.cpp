// Finding in the catalog: the search bar above the tree, and the way from a file's path (a
// catalog path or the native one the player holds) to its folder and row.
#include "PlayFixture.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace {

class MainFindTest : public PlayTest {
protected:
    void Key(QWidget* w, int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QCoreApplication::sendEvent(w, &press);
    }
    QString Current() const
    {
        return fMain->TreeView->currentItem() ? fMain->TreeView->currentItem()->text(0) : QString();
    }
    QStringList SelectedNames() const
    {
        QStringList names;
        for (QTreeWidgetItem* r : fMain->ListView->selectedItems())
            names << RowItem(r)->FileName;
        return names;
    }
};

} // namespace

TEST_F(MainFindTest, TypingInTheTreeSearchesAndArrowsWalk)
{
    fMain->TreeView->setCurrentItem(Node("Far CD"));
    Key(fMain->TreeView, Qt::Key_L, "L");
    EXPECT_FALSE(fMain->PanelSearch->isHidden());
    EXPECT_EQ(fMain->EditSearch->text(), "L");
    EXPECT_EQ(Current(), "Live"); // collapsed, found all the same
    EXPECT_TRUE(Node("Rock")->isExpanded());
    EXPECT_EQ(fMain->ListView->topLevelItemCount(), 2) << "the list follows";
    Key(fMain->EditSearch, Qt::Key_I, "i");
    EXPECT_EQ(fMain->EditSearch->text(), "Li");
    EXPECT_EQ(Current(), "Live");
    Key(fMain->EditSearch, Qt::Key_X, "x"); // "lix" is nowhere: the selection stays
    EXPECT_EQ(Current(), "Live");

    // Up and Down among siblings, with Shift through the tree; the box never sees them.
    fMain->TreeView->setCurrentItem(Node("Empty"));
    Key(fMain->EditSearch, Qt::Key_Down);
    EXPECT_EQ(Current(), "Rock");
    Key(fMain->EditSearch, Qt::Key_Down);
    EXPECT_EQ(Current(), "Rock");
    Key(fMain->EditSearch, Qt::Key_Down, {}, Qt::ShiftModifier);
    EXPECT_EQ(Current(), "Live");
    Key(fMain->EditSearch, Qt::Key_Up);
    EXPECT_EQ(Current(), "Live");
    Key(fMain->EditSearch, Qt::Key_Up, {}, Qt::ShiftModifier);
    EXPECT_EQ(Current(), "Rock");
    EXPECT_EQ(fMain->EditSearch->text(), "Lix");

    Key(fMain->EditSearch, Qt::Key_Escape);
    EXPECT_TRUE(fMain->PanelSearch->isHidden());
    EXPECT_EQ(Current(), "Rock");
}

TEST_F(MainFindTest, FileFoundAcrossDriveLettersCasesAndNativePaths)
{
    struct Case {
        QString path;
        bool result;
        const char* folder;
        const char* row;
    };
    const QString apostrophe = QString::fromUtf8("O'Brien 100%_");
    QTreeWidgetItem* music = Node("Music");
    QTreeWidgetItem* odd = fMain->ZarnTree->AddFolder(music, apostrophe, "D:\\Music\\" + apostrophe);
    QTreeWidgetItem* decoy = fMain->ZarnTree->AddFolder(music, "O'Brien 100ab", "D:\\Music\\O'Brien 100ab");
    ASSERT_TRUE(odd && decoy);
    File(NodeData(odd)->FolderID, RockDisk, "so_ng%.mp3", 3);
    File(NodeData(decoy)->FolderID, RockDisk, "soXngX.mp3", 3);
    File(NodeData(decoy)->FolderID, RockDisk, "straße.mp3", 3);
    const Case cases[] = {
        // b's id is also the id of the folder Live, which the list shows as a row first.
        {"D:\\Music\\Rock\\b.mp3", true, "Rock", "b"},
        {"G:\\MUSIC\\rock\\B.MP3", false, "Rock", "b"},
        {FAppDir.filePath("disk/Music/Rock/c.mp3"), true, "Rock", "c"},
        {"D:\\Music\\" + apostrophe + "\\so_ng%.mp3", true, "O'Brien 100%_", "so_ng%"},
        {"E:\\Music\\" + apostrophe + "\\SO_NG%.mp3", false, "O'Brien 100%_", "so_ng%"},
        {"D:\\Music\\O'Brien 100ab\\STRASSE.mp3", false, nullptr, nullptr}, // folding is no spelling rule
        {"D:\\Music\\O'Brien 100ab\\so_ng%.mp3", false, nullptr, nullptr},
        {"D:\\Music\\O'Brien 100__\\soXngX.mp3", false, nullptr, nullptr},
        {"E:\\Songs\\x.mp3", true, "Songs", "x"},
        {"D:\\Music\\Rock", false, nullptr, nullptr},
        {"", false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        fMain->TreeView->setCurrentItem(Node("Far CD"));
        EXPECT_EQ(fMain->FindFileInCatalog(c.path), c.result);
        EXPECT_EQ(Current(), c.folder ? QString::fromUtf8(c.folder) : QString("Far CD"));
        EXPECT_EQ(SelectedNames(), c.row ? QStringList{QString::fromUtf8(c.row)} : QStringList{});
    }
}

TEST_F(MainFindTest, PlaylistFindSwitchesToTheCatalogOnlyOnTheSameDrive)
{
    fMain->PlayFolder(Node("Live"), false);
    fMain->PageControl->setCurrentWidget(fMain->TabPlaylist);
    fMain->lvPlaylist->setCurrentItem(fMain->lvPlaylist->topLevelItem(1));
    fMain->menuPlaylistFind->trigger();
    EXPECT_EQ(fMain->PageControl->currentWidget(), fMain->TabMain);
    EXPECT_EQ(Current(), "Live");
    EXPECT_EQ(SelectedNames(), QStringList{"live2"});
    EXPECT_EQ(fMain->PlaylistView, nullptr);

    fMain->PageControl->setCurrentWidget(fMain->TabPlaylist);
    fMain->Player()->UpdateStatus(false); // the poll reports the playing song: live1
    fMain->labelTitleClick();
    EXPECT_EQ(fMain->PageControl->currentWidget(), fMain->TabMain);
    // The folder was shown already: its list is not refilled, and the earlier row stays selected.
    EXPECT_EQ(SelectedNames(), (QStringList{"live2", "live1"}));
}
