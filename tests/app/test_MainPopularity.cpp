// Popularity marks: the dialog's average, the commands of the list and the tree, and writes
// over long id lists that go all or nothing.
#include "PlayFixture.h"

#include "browser/Popularity.h"

#include <QAction>
#include <QKeyEvent>
#include <QSlider>

namespace {

class MainPopularityTest : public PlayTest {
protected:
    QList<int> Marks(int folder)
    {
        QList<int> marks;
        TMyQuery q(DM);
        q.Open("select popularity from files where idfolder=? order by path", folder);
        for (q.First(); !q.Eof(); q.Next())
            marks << q.Field(0).toInt();
        return marks;
    }
    // The dialog comes up at `expected` and is closed with `value` (0: Cancel).
    void AnswerDialog(int expected, int value)
    {
        FDialogs.Expect<TfPopularity>([expected, value](TfPopularity& d) {
            EXPECT_EQ(d.TrackBar->value(), expected);
            if (value <= 0) {
                d.reject();
                return;
            }
            d.TrackBar->setValue(value);
            EXPECT_TRUE(d.Modified);
            d.accept();
        });
    }
};

} // namespace

TEST_F(MainPopularityTest, FilesOpenAtTheirAverageAndTakeTheChosenMark)
{
    // a 2, b 3, c 4 -> 3; chosen 1, written to the three and shown in their rows.
    SelectRows("Rock", {"a", "b", "c"});
    AnswerDialog(3, 1);
    fMain->menuListPopularity->trigger();
    EXPECT_EQ(Marks(Rock), (QList<int>{1, 1, 1}));
    for (const char* name : {"a", "b", "c"})
        EXPECT_EQ(RowItem(Row(name))->Popularity, 1) << name;

    // Cancel writes nothing.
    AnswerDialog(1, 0);
    fMain->menuListPopularity->trigger();
    EXPECT_EQ(Marks(Rock), (QList<int>{1, 1, 1}));
}

TEST_F(MainPopularityTest, OneDialogForTheFirstFolderAndTheMarkForEverythingElse)
{
    // The folder Live (marks 3, 3) and the files a and c: one dialog, at Live's average.
    SelectRows("Rock", {"Live", "a", "c"});
    AnswerDialog(3, 5);
    fMain->btnPopularity->trigger();
    EXPECT_EQ(Marks(Live), (QList<int>{5, 5}));
    EXPECT_EQ(Marks(Rock), (QList<int>{5, 3, 5}));

    // Cancelling the first folder's dialog leaves everything.
    SelectRows("Rock", {"Live", "b"});
    AnswerDialog(5, 0);
    fMain->menuPopularity->trigger();
    EXPECT_EQ(Marks(Live), (QList<int>{5, 5}));
    EXPECT_EQ(Marks(Rock), (QList<int>{5, 3, 5}));
}

TEST_F(MainPopularityTest, TreeBranchRatesEveryFolderBelowAndEmptyOnesOpenAtThree)
{
    fMain->TreeView->setCurrentItem(Node("Empty"));
    fMain->TreeView->setFocus();
    AnswerDialog(3, 0);
    fMain->menuTreePopularity->trigger();

    fMain->TreeView->setCurrentItem(Node("Rock CD"));
    AnswerDialog(3, 1);
    fMain->menuTreePopularity->trigger();
    EXPECT_EQ(Marks(Rock), (QList<int>{1, 1, 1}));
    EXPECT_EQ(Marks(Live), (QList<int>{1, 1}));
    EXPECT_EQ(Marks(Songs), (QList<int>{3, 3}));
}

TEST_F(MainPopularityTest, LongListsAverageOverAllAndWriteAllOrNothing)
{
    // 3,000 files: more than the server takes in one in-list.
    QStringList ids;
    {
        TCatalogWork work;
        for (int i = 0; i < 3000; ++i)
            ids << QString::number(File(Songs, FarDisk, QString("m%1.mp3").arg(i), i < 1000 ? 1 : 2));
    }
    // (1000 * 1 + 2000 * 2) / 3000 = 1.67: the catalog's AVG truncates to 1.
    EXPECT_EQ(TfPopularity::AverageOf("id", ids.join(',')), 1);
    EXPECT_EQ(EditFilesPopularity(ids.join(','), 4), 4);
    QVariant n;
    ExecSQL("select count(*) from files where idfolder=? and popularity=4", Songs, n);
    EXPECT_EQ(n.toInt(), 3000);

    // A part that fails undoes the parts before it, and the user is told.
    EXPECT_EQ(EditFilesPopularity(ids.join(',') + ",x", 5), -1);
    ExecSQL("select count(*) from files where idfolder=? and popularity=4", Songs, n);
    EXPECT_EQ(n.toInt(), 3000);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains("Oblíbenost se nepodařilo uložit")) << FMessages[0].toStdString();

    // Folders the same way, and the panel of the folder dialog.
    EXPECT_EQ(EditFoldersPopularity(QString::number(Songs), 2), 2);
    TfPopularity* panel = OpenFolderPopularityPanel(QString::number(Songs));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->TrackBar->value(), 2);
    EXPECT_FALSE(panel->Modified);
    panel->TrackBar->setValue(5);
    EXPECT_TRUE(panel->Modified);
    EXPECT_TRUE(CloseFolderPopularityPanel(true));
    EXPECT_EQ(fPopularity, nullptr);
    ExecSQL("select count(*) from files where idfolder=? and popularity=5", Songs, n);
    EXPECT_EQ(n.toInt(), 3002);
}

TEST_F(MainPopularityTest, MarkOneIsAtTheTopAndUpMovesTowardsIt)
{
    TfPopularity d;
    // Qt draws a vertical slider's minimum at the bottom unless its appearance is inverted.
    EXPECT_EQ(d.TrackBar->orientation(), Qt::Vertical);
    EXPECT_TRUE(d.TrackBar->invertedAppearance());
    EXPECT_EQ(d.TrackBar->minimum(), 1);
    EXPECT_EQ(d.TrackBar->maximum(), 5);
    EXPECT_EQ(d.TrackBar->value(), 3);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(d.TrackBar, &up);
    EXPECT_EQ(d.TrackBar->value(), 2);
}
