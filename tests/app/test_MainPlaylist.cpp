// The playlist tab: the rows and their details from the updater, dragging rows, the song
// information and title, the sliders, and the player's creation.
#include "PlayFixture.h"

#include "app/PlaylistUpdator.h"
#include "player/ETrackBar.h"

#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {

// Fixture for the playlist tab; every helper works on fMain, the main window the PlayTest base
// provides, and reads the tree lvPlaylist and the player's own list side by side.
class MainPlaylistTest : public PlayTest {
protected:
    // Switching the page is what brings the playlist view into being; the ASSERT stops the test at
    // once if the tab did not create PlaylistView.
    void ShowPlaylist()
    {
        fMain->PageControl->setCurrentWidget(fMain->TabPlaylist);
        ASSERT_NE(fMain->PlaylistView, nullptr);
    }
    // File names of the tree's rows from top to bottom, read from the item data RowItem returns
    // rather than from the shown text.
    QStringList RowNames() const
    {
        QStringList names;
        for (int i = 0; i < fMain->lvPlaylist->topLevelItemCount(); ++i)
            names << RowItem(fMain->lvPlaylist->topLevelItem(i))->FileName;
        return names;
    }
    // completeBaseName drops only the last suffix, so "/x/live1.mp3" gives "live1", the same form
    // RowNames uses, and the two lists can be compared directly.
    QStringList PlayedNames() const
    {
        QStringList names;
        for (const QString& p : fMain->Player()->Playlist().Items())
            names << QFileInfo(p).completeBaseName();
        return names;
    }
};

} // namespace

TEST_F(MainPlaylistTest, TabFillsWithDetailsAndDraggingMovesRowsAndEntries)
{
    // Playing the folder Rock fills the list with its two live songs first, then a, b and c.
    fMain->PlayFolder(Node("Rock"), false);
    ShowPlaylist();
    EXPECT_EQ(RowNames(), (QStringList{"live1", "live2", "a", "b", "c"}));
    // Durations, bit rates and sample rates arrive from the updater after the rows exist, so the
    // checks wait until PlaylistUpdating drops; the ASSERT stops the test if the wait timed out.
    WaitFor([] { return !fMain->PlaylistUpdating; });
    ASSERT_FALSE(fMain->PlaylistUpdating);
    for (int i = 0; i < 5; ++i) {
        const TZarnLVItem* item = RowItem(fMain->lvPlaylist->topLevelItem(i));
        EXPECT_EQ(item->Duration, 2) << i;
        EXPECT_EQ(item->BitRate, 128) << i;
        EXPECT_EQ(item->SampleRate, 44100) << i;
    }
    // Five songs of 2 seconds each give the total of 10 in LabelTotalTime.
    EXPECT_EQ(fMain->LabelTotalTime->text(), FormatDuration(10, true));
    EXPECT_EQ(fMain->PlaylistCurrentRow(), 0);

    // Row 0 onto row 2, then row 4 onto row 0; the playing song's mark follows it.
    const auto drag = [](int from, int to) {
        // Selects only the source row and drops on the centre of the target row's rectangle, the
        // point a real drag would deliver.
        QTreeWidget* lv = fMain->lvPlaylist;
        lv->clearSelection();
        lv->topLevelItem(from)->setSelected(true);
        fMain->lvPlaylistDragDrop(lv->visualItemRect(lv->topLevelItem(to)).center());
    };
    // The item pointer is kept to show later that the row object is moved, not rebuilt.
    QTreeWidgetItem* first = fMain->lvPlaylist->topLevelItem(0);
    // Row 0 (live1) is taken out and put at index 2, giving live2, a, live1; the current row
    // follows live1 from 0 to 2.
    drag(0, 2);
    EXPECT_EQ(RowNames(), (QStringList{"live2", "a", "live1", "b", "c"}));
    EXPECT_EQ(fMain->lvPlaylist->topLevelItem(2), first) << "the row itself moves";
    EXPECT_EQ(PlayedNames(), RowNames());
    EXPECT_EQ(fMain->PlaylistCurrentRow(), 2);
    // Row 4 (c) dropped on row 0 becomes first, which pushes live1 from 2 to 3.
    drag(4, 0);
    EXPECT_EQ(RowNames(), (QStringList{"c", "live2", "a", "live1", "b"}));
    EXPECT_EQ(PlayedNames(), RowNames());
    EXPECT_EQ(fMain->PlaylistCurrentRow(), 3);
    EXPECT_EQ(RowItem(fMain->lvPlaylist->topLevelItem(0))->Duration, 2) << "details travel with the row";
    // labelPlaylist counts from one: current row 3 of 5 rows shows as "4/5".
    EXPECT_EQ(fMain->labelPlaylist->text(), "4/5");

    // A drop below the last row does nothing.
    fMain->lvPlaylist->clearSelection();
    fMain->lvPlaylist->topLevelItem(0)->setSelected(true);
    // Two pixels above the viewport's bottom edge, below the last of the five rows.
    fMain->lvPlaylistDragDrop(QPoint(5, fMain->lvPlaylist->viewport()->height() - 2));
    EXPECT_EQ(RowNames(), (QStringList{"c", "live2", "a", "live1", "b"}));
}

TEST_F(MainPlaylistTest, LeavingTheTabStopsTheUpdaterFirst)
{
    // 300 catalog entries n000 to n299 join the folder's two songs, making 302, enough that the
    // updater is still busy when the tab is left.
    for (int i = 0; i < 300; ++i)
        File(Songs, FarDisk, QString("n%1.mp3").arg(i, 3, 10, QChar('0')), 3);
    InsertFarDisc();
    // Each entry gets a real copy of the sample mp3 so the updater can read details for every row.
    for (int i = 0; i < 300; ++i)
        QFile::copy(ZARN_TEST_DATA "/cbr128.mp3", FAppDir.filePath(QString("far/Songs/n%1.mp3").arg(i, 3, 10, QChar('0'))));
    fMain->PlayFolder(Node("Songs"), false);
    ASSERT_EQ(fMain->Player()->Playlist().Count(), 302);
    ShowPlaylist();
    ASSERT_TRUE(fMain->PlaylistUpdating);
    // QPointer turns null if the updater is deleted, so the check after leaving the tab holds
    // whether it was deleted or only finished.
    QPointer<TPlaylistUpdator> updator = fMain->Updator();
    ASSERT_FALSE(updator.isNull());
    // Leaving the tab must clear the flag and drop the view within this same call, not later from
    // an event.
    fMain->PageControl->setCurrentWidget(fMain->TabMain);
    EXPECT_FALSE(fMain->PlaylistUpdating);
    EXPECT_EQ(fMain->PlaylistView, nullptr);
    EXPECT_TRUE(updator.isNull() || updator->isFinished());

    // A rebuild while one runs replaces it; the old one's end leaves the new one's flag.
    ShowPlaylist();
    TPlaylistUpdator* older = fMain->Updator();
    // A rebuild while the older updater still runs must install a different updater and leave the
    // flag set.
    fMain->RebuildPlaylistView();
    EXPECT_NE(fMain->Updator(), older);
    EXPECT_TRUE(fMain->PlaylistUpdating);
    // Lets queued events run, such as the older updater's end; that end must not clear the flag,
    // which now belongs to the new updater.
    QCoreApplication::processEvents();
    EXPECT_TRUE(fMain->PlaylistUpdating || fMain->Updator() == nullptr);
    EXPECT_EQ(fMain->lvPlaylist->topLevelItemCount(), 302);
    // With 302 rows to read, the longer timeout of 20000 gives the last row time to get its
    // details.
    WaitFor([] { return !fMain->PlaylistUpdating; }, 20000);
    EXPECT_EQ(RowItem(fMain->lvPlaylist->topLevelItem(301))->BitRate, 128);
}

TEST_F(MainPlaylistTest, SongChangeShowsTitleLabelsAndPosition)
{
    TMP3Info info;
    struct Case {
        const char* title;
        const char* artist;
        int index, count;
        const char* caption;
        const char* label;
        const char* position;
    };
    // The caption reads "Artist - Title" when both are given, the title alone when only it is, and
    // the file's base name when the title is empty; an index above the count shows as the count,
    // so 7 of 5 gives "5/5".
    const Case cases[] = {
        {"", "", 2, 5, "Zarn | Song Name", "Song Name", "2/5"},
        {"Title", "Artist", 1, 1, "Zarn | Artist - Title", "Title", "1/1"},
        {"Title", "", 7, 5, "Zarn | Title", "Title", "5/5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Clearing first keeps fields from the previous case out of this one.
        ClearMP3Info(info);
        info.Title = c.title;
        info.Artist = c.artist;
        info.Album = "Album";
        info.Duration = 125;
        fMain->PlayerSongChange("/music/Song Name.mp3", c.index, c.count, &info);
        EXPECT_EQ(fMain->windowTitle(), c.caption);
        EXPECT_EQ(fMain->labelTitle->text(), c.label);
        EXPECT_EQ(fMain->labelAlbum->text(), "Album");
        EXPECT_EQ(fMain->labelSongLength->text(), FormatDuration(125, false));
        EXPECT_EQ(fMain->Slider->maximum(), 125);
        EXPECT_EQ(fMain->labelPlaylist->text(), c.position);
    }
    // Only the counters change with an empty name.
    fMain->PlayerSongChange(QString(), 3, 4, nullptr);
    // With an empty name and no info, the caption keeps the last case's text while the counters
    // become 3/4.
    EXPECT_EQ(fMain->windowTitle(), "Zarn | Title");
    EXPECT_EQ(fMain->labelPlaylist->text(), "3/4");
}

TEST_F(MainPlaylistTest, SlidersSeekOnlyWhenTheUserSaysSo)
{
    QStringList log;
    // The recording player appends each call it receives to log; the clear drops what adopting it
    // already wrote.
    fMain->AdoptPlayer(std::make_unique<TRecordingPlayer>(log));
    log.clear();
    fMain->Slider->setMaximum(100);
    // The position is in milliseconds and the slider in seconds: 42001 shows as 42.
    fMain->PlayerPosition(42001);
    EXPECT_EQ(fMain->Slider->value(), 42);
    EXPECT_EQ(fMain->labelSongTime->text(), FormatDuration(42, false));
    // While the thumb is dragged the song's position leaves it alone; the release seeks.
    fMain->SliderTrack();
    fMain->Slider->setValue(70);
    fMain->PlayerPosition(43001);
    EXPECT_EQ(fMain->Slider->value(), 70);
    // Only the release seeks, and with the value the thumb holds then, 70.
    fMain->SliderEndTrack();
    EXPECT_EQ(log, (QStringList{"SetPosition 70"}));
    fMain->PlayerPosition(44001);
    EXPECT_EQ(fMain->Slider->value(), 44);
    EXPECT_EQ(log.size(), 1) << "a position set by the player never seeks";

    // A press beside the thumb seeks by the formula.
    fMain->Slider->resize(236, 20);
    // At width 236 and maximum 100, a press at the middle, x 118, seeks to 50.
    fMain->SliderMouseDown(QPoint(118, 10));
    EXPECT_EQ(log.last(), "SetPosition 50");

    struct Press {
        int x, width, max, position;
    };
    // Each case is x, width, maximum and expected position; the cases fit an 18-pixel margin at
    // each end: at width 236 the span is 200, so x 118 gives 100/200 * 100 = 50, and at width 38 x
    // 19 gives 1/2 * 5 = 2.5, rounded half to even to 2.
    const Press presses[] = {
        {18, 236, 100, 0},  {218, 236, 100, 100}, {118, 236, 100, 50}, {0, 236, 100, 0},
        {500, 236, 100, 100}, {100, 236, 0, 0},
        {19, 38, 5, 2},     // 2.5: halves to even
        {20, 40, 1, 0},     // 0.5
        {20, 40, 3, 2},     // 1.5
        {24, 40, 3, 3},     // 4.5, within the range
        {20, 36, 100, 100}, {10, 36, 100, 0}, {20, 30, 100, 100}, // too narrow: by the side of the middle
    };
    for (const Press& p : presses)
        EXPECT_EQ(TETrackBar::PositionAt(p.x, p.width, p.max), p.position) << p.x << " " << p.width << " " << p.max;

    // Volume: top is loud.
    log.clear();
    // The volume slider at 0, its top, maps to the loudest volume, 255.
    fMain->VolumeTrackBar->setValue(0);
    EXPECT_EQ(log, (QStringList{"SetVolume 255"}));
}

TEST_F(MainPlaylistTest, VerticalSlidersHaveTheirMinimumAtTheTop)
{
    // A bare slider outside the window, with the volume's range of 0 to 255, on a 200-pixel
    // height.
    TETrackBar bar(Qt::Vertical);
    bar.setRange(0, 255);
    bar.resize(30, 200);
    bar.setValue(0);
    // Points 3 pixels from either end: value 0 must put the thumb at the top, value 255 at the
    // bottom.
    EXPECT_TRUE(bar.IsPointOnThumb(QPoint(15, 3)));
    EXPECT_FALSE(bar.IsPointOnThumb(QPoint(15, 196)));
    bar.setValue(255);
    EXPECT_FALSE(bar.IsPointOnThumb(QPoint(15, 3)));
    EXPECT_TRUE(bar.IsPointOnThumb(QPoint(15, 196)));
    bar.setValue(100);
    // A single step down still subtracts from the value, 100 to 99, whatever the drawn direction.
    bar.triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(bar.value(), 99);
}

TEST_F(MainPlaylistTest, EveryNewPlayerGetsTheSlidersVolume)
{
    QStringList log;
    // Slider 55 becomes player volume 200 on the same inverted scale as above: 255 - 55 = 200.
    fMain->VolumeTrackBar->setValue(55);
    fMain->AdoptPlayer(std::make_unique<TRecordingPlayer>(log, 10));
    // The new player gets Refresh before the volume, and the slider keeps 55 instead of reading
    // the player's value back.
    EXPECT_EQ(log, (QStringList{"Refresh", "SetVolume 200"}));
    EXPECT_EQ(fMain->VolumeTrackBar->value(), 55);
    // The transport buttons drive the player.
    log.clear();
    // Each button must be enabled and, clicked in this order, forward exactly one call to the
    // player.
    for (QToolButton* b : {fMain->btnPlay, fMain->btnPause, fMain->btnStop, fMain->btnNext, fMain->btnPrev}) {
        EXPECT_TRUE(b->isEnabled());
        b->click();
    }
    EXPECT_EQ(log, (QStringList{"Play", "Pause", "Stop", "Next", "Previous"}));
    // Back to the built-in player, which keeps the slider's volume too.
    fMain->CreatePlayer(true);
    EXPECT_EQ(fMain->Player()->GetVolume(), 200);
}
