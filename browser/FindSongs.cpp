/*
 * Lists catalog files that match the typed words while the user types, without blocking the
 * window. Each keystroke restarts a short typing-pause timer. When it fires, StartSearch clears
 * the rows, makes sure a word index (TSongIndex) exists and starts a zero-interval slice timer.
 * Its Step calls first bring the index up to date, then pull hits from a TSongSearch into
 * TSongHitModel, each within about SliceMs milliseconds. A new search or CatalogChanged drops the
 * running search, and the status label is rewritten after every slice. Enter passes the chosen
 * rows to OnPlay; a double-click passes one row to OnShowFile.
 */
#include "browser/FindSongs.h"

#include "audio/Utils.h"
#include "catalog/DatMod.h"
#include "lang/Language.h"

#include <QCollator>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// ColCount is the number of columns and sizes the width table in the constructor; the order here
// is the on-screen column order.
enum TColumn { ColTitle, ColArtist, ColAlbum, ColDuration, ColDisk, ColPath, ColCount };

// A slice of work between two looks at the event queue; short enough that typing never waits.
constexpr int SliceMs = 30;
// Milliseconds without typing before a search starts; each keystroke restarts the countdown, so
// typing four letters quickly starts one search, not four.
constexpr int TypingPauseMs = 120;

// Any section past ColDisk, ColPath included, takes the path caption.
QString ColumnCaption(int column)
{
    switch (column) {
    case ColTitle: return LangString(QStringLiteral("FindColumnTitle"), QStringLiteral("Název"));
    case ColArtist: return LangString(QStringLiteral("FindColumnArtist"), QStringLiteral("Interpret"));
    case ColAlbum: return LangString(QStringLiteral("FindColumnAlbum"), QStringLiteral("Album"));
    case ColDuration: return LangString(QStringLiteral("FindColumnDuration"), QStringLiteral("Délka"));
    case ColDisk: return LangString(QStringLiteral("FindColumnDisk"), QStringLiteral("Disk"));
    default: return LangString(QStringLiteral("FindColumnPath"), QStringLiteral("Cesta"));
    }
}

// The main Return key and the keypad Enter both count, so either one plays the chosen rows.
bool IsEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// ---- TSongHitModel ----

int TSongHitModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has children, one per hit.
    return parent.isValid() ? 0 : int(FHits.size());
}

int TSongHitModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColCount;
}

QVariant TSongHitModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value rather than reading outside FHits.
    if (!index.isValid() || index.row() >= FHits.size())
        return QVariant();
    const TSongHit& h = FHits.at(index.row());
    // Durations are right-aligned so their digits line up; the other columns keep the view's
    // default alignment.
    if (role == Qt::TextAlignmentRole && index.column() == ColDuration)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The tooltip carries the same text as the cell, so a value cut off by a narrow column can
    // still be read.
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return QVariant();
    switch (index.column()) {
    case ColTitle: return h.Title;
    case ColArtist: return h.Artist;
    case ColAlbum: return h.Album;
    case ColDuration: return FormatDuration(h.Duration, false);
    case ColDisk: return h.DiskName;
    default: return h.Path;
    }
}

QVariant TSongHitModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return ColumnCaption(section);
    return QVariant();
}

// Numeric mode puts "Track 2" before "Track 10", and case is ignored; duration is compared as a
// number, not as its formatted text.
void TSongHitModel::sort(int column, Qt::SortOrder order)
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    const auto key = [column](const TSongHit& h) -> QString {
        switch (column) {
        case ColTitle: return h.Title;
        case ColArtist: return h.Artist;
        case ColAlbum: return h.Album;
        case ColDisk: return h.DiskName;
        default: return h.Path;
        }
    };
    emit layoutAboutToBeChanged();
    // Descending uses the reversed comparison instead of reversing the result, so the stable sort
    // keeps hits with equal keys in fetch order both ways.
    std::stable_sort(FHits.begin(), FHits.end(), [&](const TSongHit& a, const TSongHit& b) {
        const bool less = column == ColDuration ? a.Duration < b.Duration : collator.compare(key(a), key(b)) < 0;
        const bool greater = column == ColDuration ? b.Duration < a.Duration : collator.compare(key(b), key(a)) < 0;
        return order == Qt::AscendingOrder ? less : greater;
    });
    emit layoutChanged();
}

void TSongHitModel::Clear()
{
    beginResetModel();
    FHits.clear();
    endResetModel();
}

// Takes the caller's list: its items are moved to the end of FHits inside one insert notification,
// and the list is emptied so the caller can fill it again; an empty list signals nothing.
void TSongHitModel::Append(QList<TSongHit>& hits)
{
    if (hits.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(FHits.size()), int(FHits.size() + hits.size() - 1));
    FHits.append(std::move(hits));
    endInsertRows();
    hits.clear();
}

// ---- TfFindSongs ----

TfFindSongs::TfFindSongs(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fFindSongs"));
    setWindowTitle(QStringLiteral("Najít skladby"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("&Slova z názvu, interpreta, alba nebo jména souboru:"), this);
    label->setObjectName(QStringLiteral("LabelFind"));
    EditFind = new QLineEdit(this);
    EditFind->setObjectName(QStringLiteral("EditFind"));
    EditFind->setClearButtonEnabled(true);
    label->setBuddy(EditFind);
    Model = new TSongHitModel(this);
    ResultView = new QTreeView(this);
    ResultView->setObjectName(QStringLiteral("ResultView"));
    ResultView->setModel(Model);
    ResultView->setRootIsDecorated(false);
    ResultView->setUniformRowHeights(true); // 400,000 rows are laid out without measuring each
    ResultView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ResultView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ResultView->setAllColumnsShowFocus(true);
    ResultView->header()->setSortIndicatorShown(true);
    ResultView->header()->setSectionsClickable(true);
    // No column is sorted at first, so rows appear in the order the search delivers them.
    ResultView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // A click on a header section re-sorts the rows already found.
    connect(ResultView->header(), &QHeaderView::sortIndicatorChanged, Model, &TSongHitModel::sort);
    // Initial pixel widths, one per TColumn in order.
    const int widths[ColCount] = {220, 160, 180, 60, 160, 360};
    for (int c = 0; c < ColCount; ++c)
        ResultView->setColumnWidth(c, widths[c]);
    LabelStatus = new QLabel(this);
    LabelStatus->setObjectName(QStringLiteral("LabelStatus"));
    layout->addWidget(label);
    layout->addWidget(EditFind);
    layout->addWidget(ResultView, 1);
    layout->addWidget(LabelStatus);
    resize(1000, 560);

    FDelay = new QTimer(this);
    FDelay->setSingleShot(true);
    FDelay->setInterval(TypingPauseMs);
    connect(FDelay, &QTimer::timeout, this, &TfFindSongs::StartSearch);
    FSlices = new QTimer(this);
    // Interval zero: Step runs whenever the event queue is empty, so keystrokes and repaints get
    // through between slices.
    FSlices->setInterval(0);
    connect(FSlices, &QTimer::timeout, this, &TfFindSongs::Step);
    // FText keeps the latest text, and restarting the single-shot timer on each change delays the
    // search until TypingPauseMs after the last keystroke.
    connect(EditFind, &QLineEdit::textChanged, this, [this](const QString& text) {
        FText = text;
        FDelay->start();
    });
    connect(ResultView, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && OnShowFile)
            OnShowFile(Model->Hit(index.row()));
    });
    // Both widgets are watched so that Enter plays the chosen rows from the text box as well as
    // from the list.
    EditFind->installEventFilter(this);
    ResultView->installEventFilter(this);
    LangTranslateForm(this);
}

TfFindSongs::~TfFindSongs() = default;

void TfFindSongs::Search(const QString& text)
{
    FText = text;
    // Stopping the pause timer keeps a keystroke still waiting from starting the same search
    // again.
    FDelay->stop();
    StartSearch();
}

void TfFindSongs::CatalogChanged()
{
    FDelay->stop();
    FSlices->stop();
    FSearch.reset();
    // Dropping the index makes StartSearch build a new one for the new catalog; the search
    // restarts only when words are typed.
    FIndex.reset();
    Model->Clear();
    LabelStatus->clear();
    if (!FText.trimmed().isEmpty())
        FDelay->start();
}

bool TfFindSongs::Finished() const
{
    // Step stops the slice timer once the fetch reports nothing more, and StartSearch leaves both
    // timers stopped when there is nothing to search.
    return !FDelay->isActive() && !FSlices->isActive();
}

QList<TSongHit> TfFindSongs::ChosenHits() const
{
    QList<TSongHit> hits;
    QModelIndexList rows = ResultView->selectionModel()->selectedRows();
    // selectedRows follows the order of selection; sorting by row plays the files in the order
    // shown.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    for (const QModelIndex& i : std::as_const(rows))
        hits << Model->Hit(i.row());
    // With nothing selected, Enter still plays the first row.
    if (hits.isEmpty() && Model->rowCount() > 0)
        hits << Model->Hit(0);
    return hits;
}

bool TfFindSongs::eventFilter(QObject* watched, QEvent* event)
{
    if (IsEnter(event)) {
        const QList<TSongHit> hits = ChosenHits();
        if (!hits.isEmpty() && OnPlay)
            OnPlay(hits);
        return true; // never the dialog's own Enter, which would close it
    }
    // Down or Page Down in the text box moves into the results and puts the cursor on the first
    // row when none is current; with no rows, the key stays with the text box.
    if (watched == EditFind && event->type() == QEvent::KeyPress && Model->rowCount() > 0) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Down || key == Qt::Key_PageDown) {
            ResultView->setFocus();
            if (!ResultView->currentIndex().isValid())
                ResultView->setCurrentIndex(Model->index(0, 0));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfFindSongs::StartSearch()
{
    FSlices->stop();
    FSearch.reset();
    Model->Clear();
    // New hits arrive unsorted, so the header shows no sort column.
    ResultView->header()->setSortIndicator(-1, Qt::AscendingOrder);
    // No typed words or no open catalog: nothing to search, and both timers stay stopped, so
    // Finished reports true.
    if (TypedWords(FText).isEmpty() || !DM || !DM->Connected()) {
        LabelStatus->clear();
        return;
    }
    // The index is looked at again for each search (another program may have changed the
    // catalog since), unless its first build is under way: that goes on where it is.
    if (!FIndex || !FIndex->Building()) {
        FIndex = std::make_unique<TSongIndex>(DM);
        // When Prepare fails, FScanning is set and the search reads the files without the word
        // table; otherwise FPending records how many files need updating, for the progress text.
        FScanning = !FIndex->Prepare();
        FPending = FScanning ? 0 : FIndex->Pending();
    }
    // The first slice at once, the rest from the timer, which the last slice stops.
    FSlices->start();
    Step();
}

void TfFindSongs::Step()
{
    // One clock covers both the index refresh and the fetch, so together they stay within one
    // slice.
    QElapsedTimer clock;
    clock.start();
    if (!FSearch) {
        // Until RefreshIndex returns true, each slice only refreshes the index; FSearch is created
        // only after that.
        if (!FScanning && !RefreshIndex()) {
            if (FIndex->Usable()) {
                ShowStatus(); // more files to bring up to date
                return;
            }
            FScanning = true; // the table cannot be written: read every file instead
        }
        // The last argument tells the search whether it may use the word table.
        FSearch = std::make_unique<TSongSearch>(DM, FText, !FScanning);
    }
    QList<TSongHit> hits;
    // Fetch gets what is left of the slice, but at least 5 ms: after a refresh that took 12 ms it
    // gets 18, after one that took 40 ms it gets 5.
    const bool more = FSearch->Fetch(hits, std::max<int>(5, SliceMs - int(clock.elapsed())));
    Model->Append(hits);
    if (!more)
        FSlices->stop();
    ShowStatus();
}

// The last step of a first build keeps the engine busy for seconds: the window says so and
// shows the wait cursor before it, since it cannot repaint until that call returns.
bool TfFindSongs::RefreshIndex()
{
    // An ordinary refresh step within one slice; true once the index is current.
    if (!FIndex->Finishing())
        return FIndex->Refresh(SliceMs);
    ShowStatus();
    // The label is painted at once, because the event loop cannot run again until Refresh returns.
    LabelStatus->repaint();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const bool done = FIndex->Refresh(SliceMs);
    QGuiApplication::restoreOverrideCursor();
    return done;
}

void TfFindSongs::ShowStatus()
{
    const QString count = QString::number(Model->rowCount());
    // Without a search the index is still being refreshed, and its last step has its own message;
    // an error is checked before progress, so a failed search shows no count.
    if (!FSearch && FIndex && FIndex->Finishing()) {
        LabelStatus->setText(LangString(QStringLiteral("FindFinishing"), QStringLiteral("Dokončuji rejstřík skladeb…")));
    } else if (!FSearch) {
        LabelStatus->setText(FormatText(LangString(QStringLiteral("FindPreparing"),
                                                   QStringLiteral("Připravuji rejstřík skladeb: %d z %d souborů…")),
                                        {QString::number(FIndex ? FIndex->Refreshed() : 0), QString::number(FPending)}));
    } else if (!FSearch->LastError.isEmpty()) {
        LabelStatus->setText(FormatText(LangString(QStringLiteral("FindFailed"), QStringLiteral("Hledání selhalo: %s")),
                                        {FSearch->LastError}));
    } else if (!FSearch->Done()) {
        LabelStatus->setText(FormatText(LangString(QStringLiteral("FindSearching"), QStringLiteral("Hledám… nalezeno %d")),
                                        {count}));
    } else {
        LabelStatus->setText(FormatText(LangString(QStringLiteral("FindFound"), QStringLiteral("Nalezeno skladeb: %d")),
                                        {count}));
    }
}
