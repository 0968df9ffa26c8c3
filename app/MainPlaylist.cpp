// The playlist tab: the player and its transport controls, the song information, and the list
// of the player's entries whose audio details a worker thread fills in.
#include "app/Main.h"

#include "app/EventHook.h"
#include "app/PlaylistUpdator.h"
#include "app/SetupObj.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "lang/AppError.h"
#include "platform/AppDir.h"
#include "platform/MediaControl.h"
#include "player/ETrackBar.h"
#include "player/Player.h"
#include "player/Winamp.h"

#include <QAction>
#include <QCoreApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Draws the row of the player's current entry in bold.
class TCurrentRowDelegate : public QStyledItemDelegate {
public:
    // The delegate asks FCurrent for the current row each time a cell is styled, so the bold row
    // moves with the song without the delegate being told; the callback must stay valid as long as
    // the delegate lives.
    TCurrentRowDelegate(QObject* parent, std::function<int()> current)
        : QStyledItemDelegate(parent), FCurrent(std::move(current))
    {
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Only top-level rows can be bold, and a current row of -1 (no player) matches no row at
        // all.
        if (!index.parent().isValid() && index.row() == FCurrent())
            option->font.setBold(true);
    }

private:
    std::function<int()> FCurrent;
};

} // namespace

// Connects the playlist tab's buttons, seek slider, volume slider, tab switch, list and menu items
// to their handlers, each run inside Guarded, and installs the list's drag filter and the title
// label's hover and click filter.
void TfMain::CreatePlaylistCommands()
{
    // Turns a member-function pointer into a clicked handler on this window; the pointer is
    // captured by value, so one helper serves all five buttons.
    const auto click = [this](QToolButton* b, void (TfMain::*handler)()) {
        connect(b, &QToolButton::clicked, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    click(btnPlay, &TfMain::btnPlayClick);
    click(btnPause, &TfMain::btnPauseClick);
    click(btnStop, &TfMain::btnStopClick);
    click(btnPrev, &TfMain::btnPrevClick);
    click(btnNext, &TfMain::btnNextClick);
    // The seek slider reports drag start, drag end and a mouse press through callbacks rather than
    // signals; the press passes its point so the handler can jump there.
    Slider->OnTrack = [this] { Guarded([this] { SliderTrack(); }); };
    Slider->OnEndTrack = [this] { Guarded([this] { SliderEndTrack(); }); };
    Slider->OnMouseDown = [this](const QPoint& pos) { Guarded([this, pos] { SliderMouseDown(pos); }); };
    connect(VolumeTrackBar, &QSlider::valueChanged, this, [this] { Guarded([this] { VolumeTrackBarChange(); }); });
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { Guarded([this] { PageControlChange(); }); });

    // The delegate is parented to the list and goes with it; its callback reads the player only at
    // paint time, so it works before any player exists.
    lvPlaylist->setItemDelegate(new TCurrentRowDelegate(lvPlaylist, [this] { return PlaylistCurrentRow(); }));
    connect(lvPlaylist, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { lvPlaylistDblClick(); }); });
    menuPlaylistPlay->setEnabled(true);
    // Playing from the menu reuses the double-click handler, which plays the current row only if
    // it is also selected.
    connect(menuPlaylistPlay, &QAction::triggered, this, [this] { Guarded([this] { lvPlaylistDblClick(); }); });
    menuPlaylistDelete->setEnabled(true);
    connect(menuPlaylistDelete, &QAction::triggered, this, [this] { Guarded([this] { menuPlaylistDeleteClick(); }); });
    menuPlaylistFind->setEnabled(true);
    connect(menuPlaylistFind, &QAction::triggered, this, [this] { Guarded([this] { menuPlaylistFindClick(); }); });

    // Rows are only moved within the list; the window moves them itself (the view's own move
    // would copy the row and delete the original).
    lvPlaylist->viewport()->installEventFilter(TEventHook::Consuming(lvPlaylist, [this](QEvent* e) {
        switch (e->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* d = static_cast<QDropEvent*>(e);
            // A drag from the list itself passes on to the view, so the view can show where the
            // row would land; drags from anywhere else are refused.
            if (d->source() == lvPlaylist)
                return false;
            d->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            // The drop point is in viewport coordinates, which is what itemAt in
            // lvPlaylistDragDrop expects.
            if (d->source() == lvPlaylist) {
                const QPoint pos = d->position().toPoint();
                Guarded([this, pos] { lvPlaylistDragDrop(pos); });
            }
            d->ignore(); // nothing for the view left to do
            // Every drop ends here, so the view never runs its own move and never takes outside
            // data.
            return true;
        }
        default:
            return false;
        }
    }));

    // A release with any button counts as a click; entering and leaving the label turn its
    // underline on and off as a hover cue.
    labelTitle->installEventFilter(new TEventHook(labelTitle, [this](QEvent* e) {
        switch (e->type()) {
        case QEvent::MouseButtonRelease:
            Guarded([this] { labelTitleClick(); });
            break;
        case QEvent::Enter:
        case QEvent::Leave: {
            QFont f = labelTitle->font();
            f.setUnderline(e->type() == QEvent::Enter);
            labelTitle->setFont(f);
            break;
        }
        default:
            break;
        }
    }));
}

// ---- the player ----

void TfMain::CreatePlayer(bool useMediaPlayer)
{
    try {
        // The old player is released first; if the new one then throws, the window is left with no
        // player and the transport buttons disabled.
        ReleasePlayer();
        std::unique_ptr<TCustomPlayer> player;
        if (useMediaPlayer) {
            // The media control is made once, parented to the window, and kept across player
            // switches; every later TWindowsPlayer is given the same one.
            if (!MediaPlayer)
                MediaPlayer = new TMediaControl(this);
            player = std::make_unique<TWindowsPlayer>(MediaPlayer);
        } else {
            player = std::make_unique<TWinampPlayer>(Settings->WinampDir);
        }
        AdoptPlayer(std::move(player));
    } catch (...) {
        // Without a player every control does nothing until the next creation succeeds.
    }
}

void TfMain::AdoptPlayer(std::unique_ptr<TCustomPlayer> player)
{
    // Any current player goes first; a null argument just leaves the window without a player.
    ReleasePlayer();
    if (!player)
        return;
    // FPlayerMade tells the first adoption apart from later switches, and that decides where the
    // volume comes from.
    const bool first = !FPlayerMade;
    FPlayerMade = true;
    FPlayer = std::move(player);
    // The callbacks are set before Refresh, so whatever Refresh reports already reaches the
    // window's labels.
    FPlayer->OnPosition = [this](int position) { PlayerPosition(position); };
    FPlayer->OnSongChange = [this](const QString& fileName, int index, int count, const TMP3Info* info) {
        PlayerSongChange(fileName, index, count, info);
    };
    for (QToolButton* b : {btnPrev, btnPlay, btnPause, btnStop, btnNext})
        b->setEnabled(true);
    FPlayer->Refresh();
    // The first player brings its own volume if it knows one, else the saved one; every
    // later player gets the slider's (each player keeps a volume of its own).
    int position = VolumeTrackBar->value();
    if (first) {
        const int volume = FPlayer->GetVolume();
        // The slider runs upside down: its value is 255 minus the volume. A player volume of 200
        // gives slider 55; a negative (unknown) volume falls back to the saved one, so a saved 300
        // is clamped to 255 and gives slider 0.
        position = 255 - (volume >= 0 ? qBound(0, volume, 255) : qBound(0, Settings->Volume, 255));
    }
    {
        // The blocker keeps setValue from raising valueChanged; the explicit call below then sends
        // the volume exactly once, even when the slider value did not change.
        const QSignalBlocker quiet(VolumeTrackBar);
        VolumeTrackBar->setValue(position);
    }
    VolumeTrackBarChange();
}

void TfMain::ReleasePlayer()
{
    if (!FPlayer)
        return;
    for (QToolButton* b : {btnPrev, btnPlay, btnPause, btnStop, btnNext})
        b->setEnabled(false);
    // The callbacks are cleared before the player is destroyed, so nothing it reports while going
    // away calls into the window.
    FPlayer->OnPosition = nullptr;
    FPlayer->OnSongChange = nullptr;
    FPlayer.reset(); // the built-in player saves its list
}

void TfMain::ClosePlayerAtExit()
{
    if (!Settings->ShutdownWinamp)
        return;
    // qobject_cast yields null for any other kind of player and for no player, so only Winamp is
    // closed, and only when the setting asks for it.
    if (auto* winamp = qobject_cast<TWinampPlayer*>(FPlayer.get()))
        winamp->CloseWinamp();
}

void TfMain::btnPlayClick()
{
    if (FPlayer)
        FPlayer->Play();
}

void TfMain::btnPauseClick()
{
    if (FPlayer)
        FPlayer->Pause();
}

void TfMain::btnStopClick()
{
    if (FPlayer)
        FPlayer->Stop();
}

void TfMain::btnPrevClick()
{
    if (FPlayer)
        FPlayer->Previous();
}

void TfMain::btnNextClick()
{
    if (FPlayer)
        FPlayer->Next();
}

void TfMain::SliderTrack()
{
    // While this flag is set, PlayerPosition leaves the thumb alone; the player is sought once,
    // when the drag ends.
    FSliderDragging = true;
}

void TfMain::SliderEndTrack()
{
    FSliderDragging = false;
    if (FPlayer)
        FPlayer->SetPosition(Slider->value());
}

void TfMain::SliderMouseDown(const QPoint& pos)
{
    // A press jumps straight to the pressed point: the x is mapped over the slider's width and
    // maximum, the value is set without the slider's signals, and the player is told directly.
    const int position = TETrackBar::PositionAt(pos.x(), Slider->width(), Slider->maximum());
    {
        const QSignalBlocker quiet(Slider);
        Slider->setValue(position);
    }
    if (FPlayer)
        FPlayer->SetPosition(position);
}

void TfMain::VolumeTrackBarChange()
{
    if (FPlayer)
        FPlayer->SetVolume(255 - VolumeTrackBar->value());
}

void TfMain::PlayerPosition(int position)
{
    // The player reports milliseconds while the slider and labels work in seconds: 125400 ms gives
    // 125.
    const int seconds = position / 1000;
    // While the user drags the thumb, the song's position does not move it.
    if (!FSliderDragging && !Slider->isSliderDown()) {
        const QSignalBlocker quiet(Slider);
        Slider->setValue(seconds);
    }
    labelSongTime->setText(FormatDuration(seconds, false));
}

void TfMain::PlayerSongChange(const QString& fileName, int index, int count, const TMP3Info* info)
{
    // An empty file name updates only the counter, the list and the total time; the labels keep
    // the previous song.
    if (!fileName.isEmpty()) {
        QString title = info ? info->Title : QString();
        if (title.isEmpty())
            title = StripExtension(QFileInfo(fileName).fileName());
        labelTitle->setText(title);
        labelAlbum->setText(info ? info->Album : QString());
        labelArtist->setText(info ? info->Artist : QString());
        const int duration = info ? info->Duration : 0;
        labelSongLength->setText(FormatDuration(duration, false));
        {
            const QSignalBlocker quiet(Slider);
            Slider->setMaximum(qMax(0, duration));
        }
        const QString artist = info ? info->Artist : QString();
        const QString songTitle = info ? info->Title : QString();
        // The caption shows "artist - title" only when both tags are present; otherwise it falls
        // back to the title label's text, which may be the file name.
        const QString text = !artist.isEmpty() && !songTitle.isEmpty() ? artist + QStringLiteral(" - ") + songTitle
                                                                        : labelTitle->text();
        const QString caption = QStringLiteral("Zarn | ") + text;
        SetApplicationTitle(caption);
        setWindowTitle(caption);
    }
    // An index above the count is shown as the count: index 7 of 5 shows "5/5".
    labelPlaylist->setText(QStringLiteral("%1/%2").arg(index > count ? count : index).arg(count));

    // List work happens only while the playlist tab is showing and its view exists.
    if (PageControl->currentWidget() != TabPlaylist || !PlaylistView)
        return;
    if (!fileName.isEmpty() && FPlayer) {
        const TPlaylist& list = FPlayer->Playlist();
        const int rows = lvPlaylist->topLevelItemCount();
        const TZarnLVItem* last = rows > 0 ? RowItem(lvPlaylist->topLevelItem(rows - 1)) : nullptr;
        // A cheap check: the rows are rebuilt when the list or the view is empty, the last row's
        // path differs from the last entry, or the row count differs. A list whose last entry and
        // length both match the rows is left as it is.
        bool rebuild = list.Count() == 0 || rows == 0 || !last || list.GetEntry(list.Count() - 1) != last->Path;
        if (!rebuild)
            rebuild = rows != list.Count();
        if (rebuild)
            RebuildPlaylistView();
    }
    UpdateTotalTime();
    lvPlaylist->viewport()->update(); // the bold row follows the song
}

void TfMain::UpdateTotalTime()
{
    // The sum is kept in 64 bits and clamped to INT_MAX before formatting; rows that have not been
    // read add zero, and a total of zero leaves the label blank.
    qint64 sum = 0;
    for (int i = 0; i < lvPlaylist->topLevelItemCount(); ++i)
        if (const TZarnLVItem* item = RowItem(lvPlaylist->topLevelItem(i)))
            sum += item->Duration;
    LabelTotalTime->setText(sum <= 0 ? QString() : FormatDuration(int(qMin<qint64>(sum, INT_MAX)), true));
}

int TfMain::PlaylistCurrentRow() const
{
    // -1 without a player, which matches no row in the delegate.
    return FPlayer ? FPlayer->Playlist().GetCurrent() : -1;
}

// ---- the tab and its list ----

void TfMain::PageControlChange()
{
    // The tabs stay disabled while the switch runs; the Enable guard turns them back on at every
    // exit, including an exception from building the view.
    PageControl->setEnabled(false);
    struct Enable {
        QTabWidget* p;
        ~Enable() { p->setEnabled(true); }
    } enable{PageControl};
    if (PageControl->currentWidget() == TabPlaylist) {
        // The view is built only the first time the tab is shown, from a cleared list, and is
        // released whenever another tab is chosen.
        if (!PlaylistView) {
            lvPlaylist->clear();
            PlaylistView = new TZarnListView(lvPlaylist, PlaylistListMask, AppDir() + QStringLiteral("Zarn.ini"),
                                             MainImageList, false);
            lvPlaylist->setSelectionMode(QAbstractItemView::SingleSelection); // one row is dragged
        }
        RebuildPlaylistView();
    } else {
        ReleasePlaylistView();
    }
}

void TfMain::RebuildPlaylistView()
{
    if (!PlaylistView)
        return;
    // A poll that comes in while the rows are made (the updater is waited for with messages
    // running) asks for one more round instead of adding the rows a second time.
    if (FRebuilding) {
        FRebuildAgain = true;
        return;
    }
    // Done resets FRebuilding at every exit, including the early return when the view has gone.
    FRebuilding = true;
    struct Done {
        TfMain* w;
        ~Done() { w->FRebuilding = false; }
    } done{this};
    // Rounds repeat while a nested call has set FRebuildAgain; each round clears the rows and
    // starts over.
    do {
        FRebuildAgain = false;
        // The rows an older updater works on are about to go.
        StopPlaylistUpdator();
        // Stopping the updater runs queued events, which may release the view, so the view is
        // checked again.
        if (!PlaylistView)
            return;
        // The EndFill guard closes every round's fill, whether it ends normally, early or by an
        // exception.
        PlaylistView->BeginFill();
        struct EndFill {
            TZarnListView* v;
            ~EndFill() { v->EndFill(); }
        } endFill{PlaylistView};
        PlaylistView->ClearRows();
        if (FPlayer) {
            const TPlaylist& list = FPlayer->Playlist();
            for (int i = 0; i < list.Count(); ++i) {
                auto item = std::make_unique<TZarnLVItem>();
                item->Path = list.GetEntry(i);
                const QString name = QFileInfo(item->Path).fileName();
                item->FileName = StripExtension(name);
                const qsizetype dot = name.lastIndexOf(u'.');
                // The icon is picked by the extension with its dot, such as ".mp3"; a name with no
                // dot passes an empty string, and with no icon list the index is 0.
                item->ImageIndex = Icons ? Icons->IconIndex(dot >= 0 ? name.mid(dot) : QString()) : 0;
                item->IsFolder = false;
                PlaylistView->AddRow(std::move(item));
            }
        }
    } while (FRebuildAgain);
    // The updater starts only after the last round, so it reads the final rows.
    StartPlaylistUpdator();
    UpdateTotalTime();
}

void TfMain::StartPlaylistUpdator()
{
    StopPlaylistUpdator();
    const int total = lvPlaylist->topLevelItemCount();
    if (!PlaylistView || total == 0)
        return;
    // The updater gets the row count and two callbacks: fetch gives the path for a row index or
    // declines it, and store writes the read details back by index.
    auto fetch = [this](int index, QString& path) {
        const TZarnLVItem* item = RowItem(lvPlaylist->topLevelItem(index));
        // Rows read before (a row moved by dragging) are not read again.
        if (!item || item->Duration > 0 || item->BitRate > 0)
            return false;
        path = item->Path;
        return true;
    };
    auto store = [this](int index, const QString& path, const TMP3Info& info) {
        QTreeWidgetItem* row = lvPlaylist->topLevelItem(index);
        TZarnLVItem* item = RowItem(row);
        // Only into the row that was read, if it is still there.
        if (!item || item->Path != path || !PlaylistView)
            return;
        // A duration or bit rate above zero afterwards marks the row as read, so fetch skips it
        // next time.
        item->BitRate = info.BitRate;
        item->FileSize = info.FileSize;
        item->Duration = info.Duration;
        item->ChanMode = info.ChannelMode;
        item->SampleRate = info.SampleRate;
        PlaylistView->RefreshRow(row);
    };
    auto* updator = new TPlaylistUpdator(this, total, fetch, store);
    // FUpdator names the current updater; the finished handler and StopPlaylistUpdator both
    // compare against it.
    FUpdator = updator;
    PlaylistUpdating = true;
    connect(updator, &QThread::finished, this, [this, updator] {
        // An older updater's end leaves a newer one's flag alone.
        if (FUpdator == updator) {
            FUpdator = nullptr;
            PlaylistUpdating = false;
            UpdateTotalTime();
        }
        // Every updater is deleted later, whether or not it was still the current one.
        updator->deleteLater();
    });
    updator->start();
}

void TfMain::StopPlaylistUpdator()
{
    // The pointer is kept locally because the finished handler, run by processEvents during the
    // wait, may clear FUpdator.
    TPlaylistUpdator* updator = FUpdator;
    if (!updator)
        return;
    updator->requestInterruption();
    // Its pending call runs here (and does nothing now); user input waits meanwhile, so that
    // nothing releases the list under the caller.
    while (!updator->isFinished()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // Each wait lasts at most 10 ms, so queued events keep being served between checks.
        updator->wait(10);
    }
    // Resets the state here only if the finished handler has not already done it.
    if (FUpdator == updator) {
        FUpdator = nullptr;
        PlaylistUpdating = false;
        UpdateTotalTime();
    }
}

void TfMain::ReleasePlaylistView()
{
    StopPlaylistUpdator();
    delete PlaylistView; // saves the columns' layout
    PlaylistView = nullptr;
}

void TfMain::lvPlaylistDblClick()
{
    QTreeWidgetItem* row = lvPlaylist->currentItem();
    // Rows mirror the player's list one to one, so a row's top-level index is its entry index.
    if (!row || !row->isSelected() || !FPlayer)
        return;
    FPlayer->PlayIndex(lvPlaylist->indexOfTopLevelItem(row));
}

void TfMain::lvPlaylistDragDrop(const QPoint& pos)
{
    QTreeWidgetItem* target = lvPlaylist->itemAt(pos);
    const QList<QTreeWidgetItem*> selected = lvPlaylist->selectedItems();
    // A drop below the last row has no target and does nothing.
    if (!target || selected.isEmpty() || !FPlayer)
        return;
    QTreeWidgetItem* row = selected.first();
    const int from = lvPlaylist->indexOfTopLevelItem(row);
    const int to = lvPlaylist->indexOfTopLevelItem(target);
    if (from < 0 || to < 0 || from == to)
        return;
    StopPlaylistUpdator(); // it works by row index
    // The player's entry moves first, and the row is then moved the same way so the two stay in
    // step.
    FPlayer->MoveEntry(from, to);
    // The row itself moves, with its details: after taking it out, index `to` is the place
    // before the target when moving up and after it when moving down.
    lvPlaylist->takeTopLevelItem(from);
    // With five rows, moving 1 to 3: after row 1 is taken out the target sits at 2, so inserting
    // at 3 puts the row after it. Moving 3 to 1: the target stays at 1, so the row lands before
    // it.
    lvPlaylist->insertTopLevelItem(to, row);
    lvPlaylist->clearSelection();
    lvPlaylist->setCurrentItem(row);
    row->setSelected(true);
    // The restarted updater skips rows already read and reads only the rest.
    StartPlaylistUpdator();
}

void TfMain::menuPlaylistDeleteClick()
{
    // The updater is stopped first, because clearing the rows takes away the indexes it works by.
    StopPlaylistUpdator();
    if (FPlayer)
        FPlayer->ClearList();
    if (PlaylistView)
        PlaylistView->ClearRows();
    UpdateTotalTime();
}

void TfMain::menuPlaylistFindClick()
{
    QTreeWidgetItem* row = lvPlaylist->currentItem();
    const TZarnLVItem* item = RowItem(row);
    if (!item || !row->isSelected())
        return;
    // FindFileInCatalog returns true only when the file was found in a folder on the same drive;
    // only then is the catalog tab shown.
    if (FindFileInCatalog(item->Path))
        PageControl->setCurrentWidget(TabMain);
}

void TfMain::labelTitleClick()
{
    // The same lookup for the song that is playing now, reached by clicking its title.
    if (FPlayer && FindFileInCatalog(FPlayer->GetCurrentFile()))
        PageControl->setCurrentWidget(TabMain);
}
