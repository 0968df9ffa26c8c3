// The find-songs window in the main window: found rows with their disc, a double-click that shows
// the file in the tree and list, and Enter that plays through the player (asking for a missing disc).
#include "PlayFixture.h"

#include "browser/FindSongs.h"

#include <QAction>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

namespace {

class MainFindSongsTest : public PlayTest {
protected:
    TfFindSongs* Open(const QString& text)
    {
        fMain->menuFindSongs->trigger();
        TfFindSongs* w = fMain->FFindSongs;
        EXPECT_NE(w, nullptr);
        // If the menu action made no window, the failed expectation is already recorded and
        // callers stop on their ASSERT_NE of the null result.
        if (!w)
            return nullptr;
        // Setting the text stands in for typing: the window starts the search by itself, and the
        // wait of up to 30000 ms ends once Finished() is true, so the rows are complete when Open
        // returns.
        w->EditFind->setText(text); // as typed: the search starts after the pause
        WaitFor([w] { return w->Finished(); }, 30000);
        EXPECT_TRUE(w->Finished());
        return w;
    }
    QStringList Rows(TfFindSongs* w) const
    {
        QStringList rows;
        for (int i = 0; i < w->Model->rowCount(); ++i)
            rows << w->Model->Hit(i).DiskName + ": " + w->Model->Hit(i).Path;
        // Sorted, so the comparisons don't depend on the order in which the search delivers its
        // hits.
        rows.sort();
        return rows;
    }
    int RowOf(TfFindSongs* w, const QString& path) const
    {
        // The first row whose path equals the whole given path; -1 when none does, which callers
        // assert against before using the row.
        for (int i = 0; i < w->Model->rowCount(); ++i)
            if (w->Model->Hit(i).Path == path)
                return i;
        return -1;
    }
};

} // namespace

TEST_F(MainFindSongsTest, FoundWhileTypingWithTheirDisc)
{
    EXPECT_EQ(fMain->menuFindSongs->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    TfFindSongs* w = Open("LIVE");
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(Rows(w), (QStringList{"Rock CD: D:\\Music\\Rock\\Live\\live1.mp3", "Rock CD: D:\\Music\\Rock\\Live\\live2.mp3"}))
        << w->LabelStatus->text().toStdString();
    // The same window is searched again directly, and the rows are read only after waiting once
    // more for Finished().
    w->Search("y.mp3");
    WaitFor([w] { return w->Finished(); }, 30000);
    EXPECT_EQ(Rows(w), (QStringList{"Far CD: E:\\Songs\\y.mp3"}));
    // A quote, percent sign and underscore in the text still end the search with no rows at all.
    w->Search("'%_ nothing");
    WaitFor([w] { return w->Finished(); }, 30000);
    EXPECT_EQ(Rows(w), QStringList{});
}

TEST_F(MainFindSongsTest, DoubleClickShowsTheFileInTreeAndList)
{
    TfFindSongs* w = Open("b");
    ASSERT_NE(w, nullptr);
    const int row = RowOf(w, "D:\\Music\\Rock\\b.mp3");
    ASSERT_GE(row, 0);
    // Starting from Songs means the later check for Rock shows the tree really moved.
    fMain->TreeView->setCurrentItem(Node("Songs"));
    // The signal is emitted straight on the model index of the found row, as a double-click on it
    // would.
    emit w->ResultView->doubleClicked(w->Model->index(row, 0));
    ASSERT_NE(fMain->TreeView->currentItem(), nullptr);
    EXPECT_EQ(fMain->TreeView->currentItem()->text(0), "Rock");
    ASSERT_EQ(fMain->ListView->selectedItems().size(), 1);
    EXPECT_EQ(RowItem(fMain->ListView->selectedItems().first())->FileName, "b");
}

TEST_F(MainFindSongsTest, EnterPlaysAndAsksForAMissingDisc)
{
    TfFindSongs* w = Open("x");
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->Model->rowCount(), 1);
    int asked = 0;
    // The first question is answered OK with the disc still absent; the second inserts it first,
    // so exactly two questions show the player asks again until the disc is there.
    FAnswer = [&](const QString& text) {
        EXPECT_TRUE(text.contains("Vložte disk \"Far CD\"")) << text.toStdString();
        if (++asked == 2)
            InsertFarDisc();
        return mrOk;
    };
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(w->EditFind, &enter);
    // Two questions and one played file, so the second answer was enough.
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Played(), QStringList{"far/Songs/x.mp3"});
    EXPECT_TRUE(w->isVisible()); // Enter does not close the window
}
