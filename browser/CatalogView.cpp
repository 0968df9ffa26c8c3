/*
 * Fills the browser's file list from the folder tree and the catalog, and computes the statistics
 * shown for a folder or a selection. FillCatalogList adds one row for each child node of the tree,
 * then the files of the node's folder from a single query, all inside a BeginFill/EndFill bracket.
 * SubtreeStatistics sums the files of a node's whole subtree through IN-list queries split into
 * chunks. SelectionStatistics combines those sums for selected folders with the row values of
 * selected files, and the two text functions format the results in the current language.
 */
#include "browser/CatalogView.h"

#include <QTreeWidget>
#include <limits>
#include <memory>

#include "audio/Utils.h"
#include "browser/BrowserUtils.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/Language.h"

namespace {

// A folder row takes its name from the node's first column and keeps a pointer to the node;
// without tree data, only the name, the folder flag and the node are set.
std::unique_ptr<TZarnLVItem> FolderRow(QTreeWidgetItem* node)
{
    auto item = std::make_unique<TZarnLVItem>();
    item->IsFolder = true;
    item->FileName = node->text(0);
    item->Node = node;
    if (const TTreeObject* d = NodeData(node)) {
        item->ID = d->FolderID;
        item->FolderID = d->FolderID;
        item->ImageIndex = d->ImageIndex;
    }
    return item;
}

int ClampToInt(qint64 v)
{
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

void FillCatalogList(TZarnListView& list, TIcons* icons, QTreeWidget* tree, QTreeWidgetItem* node)
{
    // Declared before the bracket, so it is destroyed after it: EndFill runs first, also when a
    // throw leaves the function.
    TRowReader q(DM);
    struct Bracket {
        TZarnListView& l;
        explicit Bracket(TZarnListView& lv) : l(lv) { l.BeginFill(); }
        // Every way out, including the database exceptions thrown below, ends the fill.
        ~Bracket() { l.EndFill(); }
    } bracket(list);

    list.ClearRows();

    // With a node its children are listed; without one, the tree's top-level nodes; with neither,
    // the list stays empty.
    if (node) {
        for (int i = 0; i < node->childCount(); ++i)
            list.AddRow(FolderRow(node->child(i)));
    } else if (tree) {
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            list.AddRow(FolderRow(tree->topLevelItem(i)));
    }

    const TTreeObject* data = NodeData(node);
    // With no node, or a node without data, only the folder rows are shown and no files query
    // runs.
    if (!data)
        return;
    // The columns a row shows, not every column: the message of a fetched row is as long as
    // the declared lengths of what it selects, and LYRICS and NOTES alone are 6 KB a row.
    if (!q.Open(QStringLiteral("Select ID, IDDISK, PATH, TITLE, ARTIST, ALBUM, CHANMODE, GENRE, COMMENT, RELEASED, "
                               "TRACK, DURATION, FILESIZE, BITRATE, SAMPLERATE, POPULARITY from FILES "
                               "where IDFOLDER=:IDFOLDER"),
                data->FolderID))
        throw EDatabaseError(q.LastError.toStdString());
    // The columns' positions once, not a lookup per field of every row.
    const auto column = [&q](const char* name) { return q.IndexOf(QLatin1String(name)); };
    const int cPath = column("PATH"), cTitle = column("TITLE"), cArtist = column("ARTIST"),
              cAlbum = column("ALBUM"), cChanMode = column("CHANMODE"), cGenre = column("GENRE"),
              cComment = column("COMMENT"), cReleased = column("RELEASED"), cTrack = column("TRACK"),
              cDuration = column("DURATION"), cFileSize = column("FILESIZE"), cBitRate = column("BITRATE"),
              cSampleRate = column("SAMPLERATE"), cPopularity = column("POPULARITY"), cID = column("ID"),
              cDisk = column("IDDISK");
    // The files of one folder mostly share their album, artist, genre, year and channel mode:
    // a text equal to the previous row's shares its string instead of making another.
    struct TRepeated {
        QByteArray Bytes;
        QString Text;
        bool Valid = false;
    };
    TRepeated album, artist, genre, released, chanMode;
    // Compares the raw UTF-8 bytes with the previous row's. On a match the stored QString is
    // returned, sharing its data with the earlier rows; empty bytes are always decoded again.
    const auto repeated = [&q](int col, TRepeated& last) {
        const QByteArrayView bytes = q.Utf8(col);
        if (bytes.isEmpty() || !last.Valid || bytes != last.Bytes) {
            last.Text = q.Text(col);
            last.Bytes = bytes.toByteArray();
            last.Valid = true;
        }
        return last.Text;
    };
    // A folder's files mostly share one extension: its icon is looked up once.
    QString lastExtension;
    int lastImage = 0;
    bool haveImage = false;
    while (q.Fetch()) {
        auto item = std::make_unique<TZarnLVItem>();
        item->Path = q.Text(cPath);
        // The name is what follows the last backslash, or the whole path when there is none
        // (lastIndexOf gives -1, so mid starts at 0).
        const QString name = item->Path.mid(item->Path.lastIndexOf(u'\\') + 1);
        item->FileName = StripExtension(name);
        item->Title = q.Text(cTitle);
        item->Artist = repeated(cArtist, artist);
        item->Album = repeated(cAlbum, album);
        item->ChanMode = repeated(cChanMode, chanMode);
        item->Genre = repeated(cGenre, genre);
        item->Comment = q.Text(cComment);
        item->Released = repeated(cReleased, released);
        item->Track = q.Text(cTrack);
        item->Duration = q.Int(cDuration);
        item->FileSize = q.Int(cFileSize);
        item->BitRate = q.Int(cBitRate);
        item->SampleRate = q.Int(cSampleRate);
        item->Popularity = q.Int(cPopularity);
        item->ID = q.Int(cID);
        item->DiskID = q.Int(cDisk);
        // The folder ID comes from the tree node, not from the row.
        item->FolderID = data->FolderID;
        item->IsFolder = false;
        const qsizetype dot = name.lastIndexOf(u'.');
        // The extension keeps its dot, as in ".mp3"; a name without a dot has an empty one.
        const QStringView extension = dot >= 0 ? QStringView(name).mid(dot) : QStringView();
        // Looked up for the first file and whenever the extension differs from the previous
        // file's; without an icon cache, index 0 is used.
        if (!haveImage || extension != lastExtension) {
            lastExtension = extension.toString();
            lastImage = icons ? icons->IconIndex(lastExtension) : 0;
            haveImage = true;
        }
        item->ImageIndex = lastImage;
        list.AddRow(std::move(item));
    }
    // A non-empty LastError means fetching stopped early; the rows already added stay, and the
    // error is thrown.
    if (!q.LastError.isEmpty())
        throw EDatabaseError(q.LastError.toStdString());
}

bool SubtreeStatistics(QTreeWidgetItem* node, TSubtreeStatistics& stats)
{
    if (!node)
        return false;
    const QString ids = TZarnTree::SubtreeIDList(node);
    if (ids.isEmpty())
        return false;
    QStringList entries;
    SplitString(QStringLiteral(","), ids, entries);

    // The server accepts at most 1500 values in one in-list, and long ones are slow: the
    // subtree is summed in parts. An aggregate always has its one row; a part that fails fails
    // the whole.
    TSubtreeStatistics sum;
    for (const QString& chunk : SplitInList(ids)) {
        TRowReader q(DM);
        if (!q.Open(QStringLiteral("select count(id), sum(duration), sum(filesize) from files where idfolder in (")
                    + QuotedSQL(chunk) + u')')
            || !q.Fetch())
            return false;
        sum.FileCount += q.Int64(0);
        sum.DurationSum += q.Int64(1);
        sum.SizeSum += q.Double(2);
    }
    // Subtracting 1 counts the node's own folder out of the ID list, so the IDs of a folder and
    // its two subfolders give 2.
    sum.SubfolderCount = int(entries.size()) - 1;
    // stats is written only on success, so after a failure the caller's values are as they were.
    stats = sum;
    return true;
}

QString FolderStatisticsText(const TSubtreeStatistics& stats)
{
    // The language's text is filled in order: file count, subfolder count, size, then duration.
    return FormatText(LangString(QStringLiteral("FolderStatistics"),
                                 QStringLiteral("Složka obsahuje: %d souborů, %d podsložek, %s (%s)")),
                      {QString::number(stats.FileCount), QString::number(stats.SubfolderCount),
                       FormatFileSize(stats.SizeSum), FormatDuration(ClampToInt(stats.DurationSum), true)});
}

QString SelectionStatisticsText(qint64 files, qint64 folders, double size, qint64 duration)
{
    return FormatText(LangString(QStringLiteral("SelectionStatistics"),
                                 QStringLiteral("Je vybráno: %d souborů, %d složek, %s (%s)")),
                      {QString::number(files), QString::number(folders), FormatFileSize(size),
                       FormatDuration(ClampToInt(duration), true)});
}

bool SelectionStatistics(QTreeWidget* list, QString& text)
{
    // With no list or no selected row it returns false and leaves text untouched.
    if (!list || list->selectedItems().isEmpty())
        return false;
    qint64 files = 0, folders = 0, duration = 0;
    double size = 0;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = list->topLevelItem(i);
        const TZarnLVItem* item = RowItem(row);
        if (!row->isSelected() || !item)
            continue;
        if (item->IsFolder) {
            ++folders;
            TSubtreeStatistics s;
            // A folder adds its whole subtree's duration and size, but counts only itself as a
            // folder; its files do not raise the file count. If its statistics fail, it still
            // counts as a folder and adds nothing.
            if (SubtreeStatistics(item->Node, s)) {
                duration += s.DurationSum;
                size += s.SizeSum;
            }
        } else {
            ++files;
            duration += item->Duration;
            size += item->FileSize;
        }
    }
    // Once a row is selected the answer is true, with zeros if no selected row had item data.
    text = SelectionStatisticsText(files, folders, size, duration);
    return true;
}
