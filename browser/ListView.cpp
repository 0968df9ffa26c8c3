/*
 * Shows catalog and playlist rows in a report-style QTreeWidget with 14 column definitions, each
 * with a default order, width and alignment. A bit mask and the list's ini section decide which
 * columns show. TZarnListView keeps the definitions and builds the header from the visible ones.
 * It mirrors their keys and alignments into a layout that every TZarnListRow reads through a
 * pointer. Each row owns its item and formats a cell only when the view asks for it. Rows added
 * between BeginFill and EndFill wait in a pending list and reach the view in one insertion. The
 * destructor saves the column state before the rows are cleared.
 */
#include "browser/ListView.h"

#include <QDateTime>
#include <QEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "browser/Icons.h"
#include "platform/IniFile.h"

namespace {

// key names the column in the ini file and the layout, width is the default in pixels, and right
// marks the right-aligned numeric columns.
struct TColumnDef {
    const char* key;
    const char* caption;
    int width;
    bool right;
};

// Default order, key, Czech caption, default width and alignment of the 14 columns.
const TColumnDef ColumnDefs[14] = {
    {"FILENAME", "Jméno souboru", 120, false},
    {"TITLE", "Název", 120, false},
    {"ARTIST", "Autor", 120, false},
    {"ALBUM", "Album", 120, false},
    {"CHANMODE", "Kanály", 120, false},
    {"GENRE", "Žánr", 60, false},
    {"COMMENT", "Komentář", 120, false},
    {"DURATION", "Délka", 60, true},
    {"FILESIZE", "Velikost", 60, true},
    {"BITRATE", "Datový tok", 60, true},
    {"SAMPLERATE", "Frekvence", 60, true},
    {"RELEASED", "Rok", 60, false},
    {"TRACK", "#", 30, true},
    {"POPULARITY", "Oblíbenost", 30, true},
};

// Upper bound for a width read from the ini file and for a header section.
constexpr int MaxColumnWidth = 4000;

// Default width of a known key. A name that is not among the definitions keeps the value passed
// in.
int DefaultWidth(const QString& key, int otherwise)
{
    for (const TColumnDef& d : ColumnDefs) {
        if (key == QLatin1String(d.key))
            return d.width;
    }
    return otherwise;
}

bool RightAligned(const QString& key)
{
    for (const TColumnDef& d : ColumnDefs) {
        if (key == QLatin1String(d.key))
            return d.right;
    }
    return false;
}

constexpr int KeyRole = Qt::UserRole;

// With ZARN_PAINT_LOG set in the environment, the first paint of a list that shows rows writes
// "zarn: list painted at <milliseconds since the epoch>" to stderr: how the start-up benchmark
// learns when the window is ready for the user.
class TFirstPaintLog : public QObject {
public:
    // Parented to the viewport so that it is deleted with the list even if no row is ever painted.
    TFirstPaintLog(QTreeWidget* list) : QObject(list->viewport()), FList(list) {}

    static void InstallOn(QTreeWidget* list)
    {
        if (qEnvironmentVariableIsSet("ZARN_PAINT_LOG"))
            list->viewport()->installEventFilter(new TFirstPaintLog(list));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Paints of an empty list are skipped, so the time written is that of the first paint that
        // shows rows.
        if (event->type() == QEvent::Paint && FList->topLevelItemCount() > 0) {
            std::fprintf(stderr, "zarn: list painted at %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
            // The filter removes itself after one line, so each list logs once. Returning false
            // lets the paint go on.
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QTreeWidget* FList;
};

} // namespace

// ---------------------------------------------------------------------------------------------

TZarnListRow::TZarnListRow(std::unique_ptr<TZarnLVItem> item, const TZarnListLayout* layout)
    : FItem(std::move(item)), FLayout(layout)
{
}

// A value set on the row itself wins over one made from the item; Refresh clears the set texts so
// the made ones return. Columns past the layout and all other roles fall through to the stored
// data.
QVariant TZarnListRow::data(int column, int role) const
{
    if (!FItem || !FLayout || column < 0)
        return QTreeWidgetItem::data(column, role);
    const size_t c = size_t(column);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (c < FLayout->Keys.size()) {
            QVariant set = QTreeWidgetItem::data(column, role);
            return set.isValid() ? set : QVariant(TZarnListView::ColumnText(FLayout->Keys[c], *FItem));
        }
        break;
    case Qt::TextAlignmentRole:
        if (c < FLayout->Right.size() && FLayout->Right[c] && !QTreeWidgetItem::data(column, role).isValid())
            return QVariant(int(Qt::AlignRight | Qt::AlignVCenter));
        break;
    case Qt::DecorationRole:
        // Only the first column has an icon, taken from the image list by the item's ImageIndex;
        // an index outside the list gives an empty icon.
        if (column == 0 && FLayout->Images && !QTreeWidgetItem::data(column, role).isValid())
            return FLayout->Images->Icon(FItem->ImageIndex);
        break;
    default:
        break;
    }
    return QTreeWidgetItem::data(column, role);
}

void TZarnListRow::Refresh()
{
    // Null display values make data() fall back to ColumnText; emitDataChanged makes the view
    // repaint the row.
    for (int i = 0; i < columnCount(); ++i)
        setData(i, Qt::DisplayRole, QVariant());
    emitDataChanged();
}

bool TZarnListRow::operator<(const QTreeWidgetItem& other) const
{
    // A row of another item class, such as a plain QTreeWidgetItem, falls back to Qt's text
    // comparison.
    const TZarnLVItem* b = RowItem(&other);
    if (!FItem || !b)
        return QTreeWidgetItem::operator<(other);
    return TZarnListView::CompareRows(*FItem, *b) < 0;
}

TZarnLVItem* RowItem(const QTreeWidgetItem* row)
{
    // Any row that is not a TZarnListRow, or a null row, gives null.
    auto* r = dynamic_cast<const TZarnListRow*>(row);
    return r ? r->Item() : nullptr;
}

// ---------------------------------------------------------------------------------------------

TZarnListView::TZarnListView(QTreeWidget* listView, uint16_t mask, const QString& iniFileName,
                             TImageList* images, bool sorted)
    : FListView(listView), FImages(images), FIniFileName(iniFileName), FSorted(sorted)
{
    FListView->setRootIsDecorated(false);
    FListView->setUniformRowHeights(true);
    FListView->setItemsExpandable(false);
    FListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The definitions must exist before the ini is read, because SetColumnState changes only keys
    // it already has and ignores unknown names.
    DefaultColumns(mask);
    if (FIniFileName.isEmpty())
        BuildColumns();
    else
        LoadColumnState(IniFile(FIniFileName));
    // setSortingEnabled(true) makes the header clickable and shows the sort indicator, which is
    // why both are turned off again below. The sort key is CompareRows, whatever the column.
    if (FSorted) {
        FListView->setSortingEnabled(true);
        FListView->sortByColumn(0, Qt::AscendingOrder);
    }
    // The order is the rows' own; a header click must not sort.
    FListView->header()->setSectionsClickable(false);
    FListView->header()->setSortIndicatorShown(false);
    // The column order is chosen in the column dialog and kept there; a header dragged into
    // another order would show one order and save another.
    FListView->header()->setSectionsMovable(false);
    TFirstPaintLog::InstallOn(FListView);
}

TZarnListView::~TZarnListView()
{
    // Saved before ClearRows while the header still exists, because SaveColumnState reads the
    // dragged widths from it.
    if (!FIniFileName.isEmpty()) {
        IniFile ini(FIniFileName);
        SaveColumnState(ini);
        ini.UpdateFile();
    }
    ClearRows();
}

QString TZarnListView::SectionName() const
{
    // An objectName of "Files" gives the section "ListView_Files"; lists need distinct names to
    // keep distinct state.
    return QStringLiteral("ListView_") + FListView->objectName();
}

void TZarnListView::DefaultColumns(uint16_t mask)
{
    FColumns.clear();
    // Bit i of mask shows definition i: mask 5, binary 101, shows only FILENAME and ARTIST. Order
    // numbers start at 1 in definition order.
    for (int i = 0; i < 14; ++i) {
        TZarnLVColumn c;
        c.Key = QLatin1String(ColumnDefs[i].key);
        c.Caption = BrowserText(c.Key, QString::fromUtf8(ColumnDefs[i].caption));
        c.Width = ColumnDefs[i].width;
        c.Order = i + 1;
        c.Visible = (mask >> i) & 1;
        FColumns.push_back(c);
    }
}

QString TZarnListView::ColumnText(const QString& key, const TZarnLVItem& item)
{
    if (key == u"FILENAME")
        return item.FileName;
    if (key == u"TITLE")
        return item.Title;
    if (key == u"ARTIST")
        return item.Artist;
    if (key == u"ALBUM")
        return item.Album;
    if (key == u"CHANMODE")
        return item.ChanMode;
    if (key == u"GENRE")
        return item.Genre;
    // Only the first 50 characters of a comment are shown.
    if (key == u"COMMENT")
        return item.Comment.left(50);
    if (key == u"DURATION")
        return FormatDuration(item.Duration, false);
    if (key == u"FILESIZE")
        return FormatFileSize(item.FileSize);
    if (key == u"BITRATE")
        return FormatPositive(item.BitRate);
    if (key == u"SAMPLERATE")
        return FormatPositive(item.SampleRate);
    if (key == u"RELEASED")
        return item.Released;
    if (key == u"TRACK")
        return item.Track;
    if (key == u"POPULARITY")
        return FormatPopularity(item.Popularity);
    return QString();
}

int TZarnListView::CompareRows(const TZarnLVItem& a, const TZarnLVItem& b)
{
    // Folders come before files whatever their names; two rows of the same kind are ordered by
    // LocaleCompareText on FileName.
    if (a.IsFolder != b.IsFolder)
        return a.IsFolder ? -1 : 1;
    return LocaleCompareText(a.FileName, b.FileName);
}

QTreeWidgetItem* TZarnListView::AddRow(std::unique_ptr<TZarnLVItem> item)
{
    // When returning null, the unique_ptr parameter destroys the item.
    if (FColumns.empty() || !item)
        return nullptr;
    // The row keeps a pointer to FLayout, so later column changes reach it; the list must outlive
    // its rows, which the destructor's ClearRows deletes.
    auto* row = new TZarnListRow(std::move(item), &FLayout);
    // During a fill the rows go to the view together at its end: one insertion instead of one
    // per row.
    if (FFillDepth > 0)
        FPending.append(row);
    else
        FListView->addTopLevelItem(row);
    return row;
}

void TZarnListView::RefreshRow(QTreeWidgetItem* row)
{
    if (auto* r = dynamic_cast<TZarnListRow*>(row); r && r->Item())
        r->Refresh();
}

void TZarnListView::ClearRows()
{
    // Pending rows belong to no view yet and are deleted here; clearing during a fill drops them,
    // and EndFill then adds nothing.
    qDeleteAll(FPending);
    FPending.clear();
    // Signals from the view are blocked while it deletes its rows, so handlers of selection or
    // current-item changes do not run on rows being deleted.
    const QSignalBlocker block(FListView);
    FListView->clear(); // the rows own their items
}

void TZarnListView::SetColumns(const std::vector<TZarnLVColumn>& columns)
{
    // Within a fill bracket, the header is rebuilt without repainting. Inside an outer fill, the
    // pending rows wait for the outer EndFill.
    BeginFill();
    FColumns = columns;
    BuildColumns();
    EndFill();
}

void TZarnListView::SetColumnState(const QString& key, int order, int visible, int width)
{
    for (TZarnLVColumn& c : FColumns) {
        if (c.Key != key)
            continue;
        // An order of 0 or less keeps the present order, and visible below 0 keeps the visibility;
        // SaveColumnState uses this to write back only widths. The width is always taken.
        if (order > 0)
            c.Order = order;
        c.Width = width;
        if (visible >= 0)
            c.Visible = visible != 0;
        return;
    }
}

void TZarnListView::ParseColumnState(const QString& value, int& order, int& width, int& visible)
{
    // Values parsed before a fault stay: "3;abc;1" gives order 3, width 100, visible 1. A value
    // without exactly three pieces keeps all three defaults.
    order = 0;
    width = 100;
    visible = 1;
    QStringList pieces;
    SplitString(QStringLiteral(";"), value, pieces);
    if (pieces.size() != 3)
        return;
    int* targets[3] = {&order, &width, &visible};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const int v = pieces[i].toInt(&ok, 10);
        if (!ok)
            return;
        *targets[i] = v;
    }
}

void TZarnListView::LoadColumnState(const IniFile& ini)
{
    for (const QString& line : ini.ReadSectionValues(SectionName())) {
        // A line without '=' is a name with an empty value, which parses to the defaults.
        const qsizetype eq = line.indexOf(u'=');
        const QString name = eq < 0 ? line : line.left(eq);
        const QString value = eq < 0 ? QString() : line.mid(eq + 1);
        int order, width, visible;
        // "TITLE=2;0;1" reads width 0, which becomes TITLE's default 120; an order of 0 from a
        // damaged value keeps the definition's order.
        ParseColumnState(value, order, width, visible);
        // A column no one can see or grab (0 pixels) or wider than any screen is a damaged
        // value: the column's own default width takes its place.
        if (width <= 0 || width > MaxColumnWidth)
            width = DefaultWidth(name, width);
        SetColumnState(name, order, visible, width);
    }
    BuildColumns();
}

void TZarnListView::SaveColumnState(IniFile& ini)
{
    // Widths the user dragged live in the header only.
    const QTreeWidgetItem* header = FListView->headerItem();
    // Only visible columns have header sections, so hidden ones keep their last known width.
    for (int i = 0; i < FListView->columnCount(); ++i) {
        const QString key = header->data(i, KeyRole).toString();
        if (!key.isEmpty())
            SetColumnState(key, -1, -1, FListView->header()->sectionSize(i));
    }
    for (const TZarnLVColumn& c : FColumns) {
        // Written as "order;width;visible", for example "TITLE=2;120;1", the form ParseColumnState
        // reads.
        ini.WriteString(SectionName(), c.Key,
                        QStringLiteral("%1;%2;%3").arg(c.Order).arg(c.Width).arg(c.Visible ? 1 : 0));
    }
}

void TZarnListView::BuildColumns()
{
    // The stable sort keeps definition order among equal Order values, such as two columns both
    // loaded with order 3.
    std::stable_sort(FColumns.begin(), FColumns.end(),
                     [](const TZarnLVColumn& a, const TZarnLVColumn& b) { return a.Order < b.Order; });
    QStringList captions;
    std::vector<const TZarnLVColumn*> shown;
    for (const TZarnLVColumn& c : FColumns) {
        if (c.Visible) {
            captions << c.Caption;
            shown.push_back(&c);
        }
    }
    // A report list always has one column, even when every definition is hidden.
    FListView->setColumnCount(std::max<int>(1, int(shown.size())));
    // Each section carries its key under KeyRole, which is how SaveColumnState maps header widths
    // back to definitions.
    auto* header = new QTreeWidgetItem();
    for (int i = 0; i < int(shown.size()); ++i) {
        header->setText(i, shown[i]->Caption);
        header->setData(i, KeyRole, shown[i]->Key);
        header->setTextAlignment(i, RightAligned(shown[i]->Key) ? Qt::AlignRight | Qt::AlignVCenter
                                                                : Qt::AlignLeft | Qt::AlignVCenter);
    }
    FListView->setHeaderItem(header);
    FLayout.Keys.clear();
    FLayout.Right.clear();
    for (const TZarnLVColumn* c : shown) {
        FLayout.Keys.push_back(c->Key);
        FLayout.Right.push_back(RightAligned(c->Key));
    }
    // Refreshed on every build so that rows made later still find the image list.
    FLayout.Images = FImages;
    // The rows read the new layout at their next paint.
    FListView->viewport()->update();
    // Without stretch the last section keeps its own width, so the width saved is the one the user
    // set rather than the view's leftover space.
    FListView->header()->setStretchLastSection(false);
    for (int i = 0; i < int(shown.size()); ++i)
        FListView->header()->resizeSection(i, std::clamp(shown[i]->Width, 0, MaxColumnWidth));
}

void TZarnListView::BeginFill()
{
    // Only the outermost BeginFill turns off updates and sorting; nested calls only count.
    if (FFillDepth++ == 0) {
        FListView->setUpdatesEnabled(false);
        // Sorting is turned off so each insertion does not re-sort the rows.
        if (FSorted)
            FListView->setSortingEnabled(false);
    }
}

void TZarnListView::EndFill()
{
    // An EndFill without a BeginFill does nothing, and inner ones only decrease the depth.
    if (FFillDepth == 0 || --FFillDepth > 0)
        return;
    FListView->addTopLevelItems(FPending);
    FPending.clear();
    if (FSorted) {
        FListView->setSortingEnabled(true);
        // One sort for all the new rows, then the header is made unclickable again because turning
        // sorting back on made it clickable.
        FListView->sortByColumn(0, Qt::AscendingOrder);
        FListView->header()->setSectionsClickable(false);
        FListView->header()->setSortIndicatorShown(false);
    }
    FListView->setUpdatesEnabled(true);
}
