// Playing from the catalog: the selection of the tree or the list becomes a list of paths for
// the player, and the right disc is asked for when nothing of it can be found. Also the
// popularity commands, which rate the same selections.
#include "app/Main.h"

#include "app/SetupObj.h"
#include "browser/BrowserUtils.h"
#include "browser/ListView.h"
#include "browser/Popularity.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/Drives.h"
#include "player/Player.h"

#include <QAction>
#include <QRandomGenerator>
#include <QTreeWidget>
#include <algorithm>
#include <random>

namespace {

QString WithName(const QString& text, const QString& name)
{
    QString s = text;
    return s.replace(QStringLiteral("%s"), name);
}

// The selected rows of a list in display order.
QList<QTreeWidgetItem*> SelectedRows(QTreeWidget* list)
{
    QList<QTreeWidgetItem*> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* row = list->topLevelItem(i); row->isSelected())
            rows << row;
    return rows;
}

// The disk a tree node belongs to, by its top-level folder; 0 when it cannot be read.
int DiskOfNode(QTreeWidgetItem* node)
{
    const TTreeObject* root = NodeData(TZarnTree::RootOf(node));
    if (!root)
        return 0;
    QVariant id;
    if (!ExecSQL(QStringLiteral("select iddisk from folders where id=:id"), root->FolderID, id) || id.isNull())
        return 0;
    bool ok = false;
    const int disk = id.toInt(&ok);
    return ok ? disk : 0;
}

// A disc of this serial number is in one of the drives now.
bool DiscPresent(const QString& serial)
{
    const QString wanted = serial.trimmed().toUpper();
    // Without a serial of its own the disc cannot be told from any other.
    if (wanted.isEmpty() || wanted == QStringLiteral("00000000"))
        return false;
    for (const Drives::Drive& d : Drives::List()) {
        Drives::VolumeInfo info;
        if (d.HasMedium() && Drives::ReadVolume(d.Letter, info) && info.Serial.toUpper() == wanted)
            return true;
    }
    return false;
}

void FilesNotFound(const QString& diskName)
{
    MsgDlgShow(WithName(LangString(QStringLiteral("FilesNotFound"),
                                   QStringLiteral("Na disku \"%s\" nebyly ve vybrané složce nalezeny žádné "
                                                  "vhodné soubory k přehrání.")),
                        diskName),
               mtInformation, mbOK);
}

bool PathOnFixedDrive(const QString& path)
{
    return !path.isEmpty() && Drives::DriveType(path.at(0)) == Drives::DriveFixed;
}

} // namespace

void TfMain::CreatePlayCommands()
{
    // The handlers take arguments; each command gets its own small binding.
    const auto wire = [this](QAction* action, std::function<void()> f) {
        action->setEnabled(true);
        action->setProperty("Wired", true);
        connect(action, &QAction::triggered, this, [f] { Guarded(f); });
    };
    wire(menuPlay, [this] { PlaySelectedFiles(false); });
    wire(menuAddToPlaylist, [this] { PlaySelectedFiles(true); });
    wire(memuPlayFolder, [this] { PlayFolder(TreeView->currentItem(), false); });
    wire(menuAddFolderToPlaylist, [this] { PlayFolder(TreeView->currentItem(), true); });
    wire(btnPlaySelected, [this] { btnPlaySelectedClick(); });
    wire(btnPlayAdd, [this] { btnPlayAddClick(); });
    wire(btnPopularity, [this] { menuPopularityClick(); });
    wire(menuPopularity, [this] { menuPopularityClick(); });
    wire(menuListPopularity, [this] { menuPopularityClick(); });
    wire(menuTreePopularity, [this] { menuTreePopularityClick(); });
}

bool TfMain::ListHasFocus() const
{
    // The window's focus child, also while another window (a menu) is active.
    return ListView->hasFocus() || focusWidget() == ListView;
}

QString TfMain::SelectedFolderPath() const
{
    const TTreeObject* d = NodeData(TreeView->currentItem());
    if (!d)
        return QString();
    QString path = d->Path;
    if (!path.endsWith(u'\\'))
        path += u'\\';
    return path;
}

void TfMain::btnPlaySelectedClick()
{
    if (ListHasFocus())
        PlaySelectedFiles(false);
    else
        PlayFolder(TreeView->currentItem(), false);
}

void TfMain::btnPlayAddClick()
{
    if (ListHasFocus())
        PlaySelectedFiles(true);
    else
        PlayFolder(TreeView->currentItem(), true);
}

void TfMain::PlaySelectedFiles(bool add)
{
    // Repeated for as long as the user inserts a disc and answers OK.
    for (;;) {
        const QList<QTreeWidgetItem*> rows = SelectedRows(ListView);
        if (rows.isEmpty() || !FPlayer)
            return;
        bool result = false;
        int diskId = 0;
        if (rows.size() == 1) {
            const TZarnLVItem* item = RowItem(rows.first());
            if (!item)
                return;
            if (item->IsFolder) {
                PlayFolder(item->Node, add); // asks for its disc itself
                return;
            }
            const QString path = SelectedFolderPath() + item->Path;
            result = add ? FPlayer->AddFile(path) : FPlayer->PlayFile(path);
            diskId = item->DiskID;
        } else {
            QStringList files;
            for (QTreeWidgetItem* row : rows) {
                const TZarnLVItem* item = RowItem(row);
                if (!item)
                    continue;
                if (item->IsFolder) {
                    if (item->Node)
                        CollectFolderFiles(item->Node, files);
                    // The disc of a folder entry is that of its branch.
                    diskId = item->Node ? DiskOfNode(item->Node) : 0;
                } else {
                    if (!Settings->PopularityCheck || item->Popularity <= Settings->PopularityEdit)
                        files << SelectedFolderPath() + item->Path;
                    diskId = item->DiskID;
                }
            }
            if (files.isEmpty()) {
                // Nothing chosen to play is no missing disc.
                ShowFilesNotFound(diskId);
                return;
            }
            if (Settings->RandomPlay)
                ShuffleList(files);
            result = add ? FPlayer->AddList(files) : FPlayer->PlayList(files);
        }
        if (result || !AskForDisk(diskId))
            return;
    }
}

void TfMain::PlayFolder(QTreeWidgetItem* node, bool add)
{
    for (;;) {
        if (!node || !FPlayer)
            return;
        QStringList files;
        CollectFolderFiles(node, files);
        if (files.isEmpty()) {
            ShowFilesNotFound(DiskOfNode(node));
            return;
        }
        if (Settings->RandomPlay)
            ShuffleList(files);
        const bool result = add ? FPlayer->AddList(files) : FPlayer->PlayList(files);
        if (result)
            return;
        const TTreeObject* root = NodeData(TZarnTree::RootOf(node));
        if (!root)
            return;
        QVariant id;
        if (!ExecSQL(QStringLiteral("select iddisk from folders where id=:id"), root->FolderID, id) || id.isNull())
            return;
        bool ok = false;
        const int diskId = id.toInt(&ok);
        if (!ok || !AskForDisk(diskId))
            return;
    }
}

void TfMain::CollectFolderFiles(QTreeWidgetItem* node, QStringList& files)
{
    const QString list = TZarnTree::SubtreeIDList(node);
    if (list.isEmpty())
        return;
    // The rows come in the order of one statement over the whole list (by folder id, then by
    // name): the ids are sorted and cut into ascending parts, since the server takes only
    // short in-lists, and within a folder the server's order stands.
    QList<qint64> ids;
    for (const QString& s : list.split(u',', Qt::SkipEmptyParts))
        ids << s.toLongLong();
    std::sort(ids.begin(), ids.end());
    QStringList sorted;
    for (qint64 id : ids)
        sorted << QString::number(id);
    const QString filter = Settings->PopularityCheck
                               ? QStringLiteral("and popularity <= ") + QString::number(Settings->PopularityEdit)
                               : QString();
    for (const QString& chunk : SplitInList(sorted.join(u','))) {
        TRowReader q(DM);
        if (!q.Open(QStringLiteral("select files.idfolder, UPPER(files.path), files.path, folders.path from files "
                                   "left outer join folders on folders.id = files.idfolder where files.idfolder in (")
                    + chunk + QStringLiteral(") ") + filter + QStringLiteral(" order by 1, 2")))
            throw EDatabaseError(q.LastError.toStdString());
        // One folder's files come together: its path is made once for all of them.
        QString dir;
        int dirOf = 0;
        while (q.Fetch()) {
            if (dir.isNull() || q.Int(0) != dirOf) {
                dirOf = q.Int(0);
                dir = q.Text(3);
                if (!dir.endsWith(u'\\'))
                    dir += u'\\';
            }
            files << dir + q.Text(2);
        }
        if (!q.LastError.isEmpty())
            throw EDatabaseError(q.LastError.toStdString());
    }
}

void TfMain::ShuffleList(QStringList& files)
{
    // Every order equally likely, as drawing the entries one by one at random gives.
    std::mt19937 generator(QRandomGenerator::global()->generate());
    std::shuffle(files.begin(), files.end(), generator);
}

void TfMain::ShowFilesNotFound(int diskId)
{
    QVariant name;
    if (!ExecSQL(QStringLiteral("select name from disks where id=:id"), diskId, name) || IsSQLError(name))
        name = QString();
    FilesNotFound(name.toString());
}

bool TfMain::AskForDisk(int diskId)
{
    try {
        TMyQuery q(DM);
        q.Open(QStringLiteral("select path, name, serial from disks where id=:id"), diskId);
        if (!q.Active())
            return false;
        QString path, name, serial;
        q.First();
        if (!q.Eof()) {
            path = q.FieldByName(QStringLiteral("PATH")).toString();
            name = q.FieldByName(QStringLiteral("NAME")).toString();
            serial = q.FieldByName(QStringLiteral("SERIAL")).toString();
        }
        q.Close();
        // On a fixed drive, or with the disc in a drive, inserting it again cannot help: the
        // files are not there.
        if (PathOnFixedDrive(path) || DiscPresent(serial)) {
            FilesNotFound(name);
            return false;
        }
        return MsgDlgShow(WithName(LangString(QStringLiteral("InsertDisk"),
                                              QStringLiteral("Disk nebyl nalezen.\r\nVložte disk \"%s\".")),
                                   name),
                          mtInformation, mbOKCancel)
               == mrOk;
    } catch (...) {
        return false;
    }
}

// ---- popularity ----

int TfMain::SetFolderPopularity(QTreeWidgetItem* node, int value)
{
    if (!node)
        return -1;
    const QString ids = TZarnTree::SubtreeIDList(node);
    if (ids.isEmpty())
        return -1;
    return EditFoldersPopularity(ids, value);
}

int TfMain::SetListPopularity()
{
    int value = -1;
    QStringList fileIds;
    const QList<QTreeWidgetItem*> rows = SelectedRows(ListView);
    for (QTreeWidgetItem* row : rows) {
        const TZarnLVItem* item = RowItem(row);
        if (!item)
            continue;
        if (item->IsFolder) {
            value = SetFolderPopularity(item->Node, value);
            if (value == -1)
                return -1; // cancelled (or not written): the rest stays as it was
        } else {
            fileIds << QString::number(item->ID);
        }
    }
    if (!fileIds.isEmpty())
        value = EditFilesPopularity(fileIds.join(u','), value);
    if (value >= 0) {
        for (QTreeWidgetItem* row : rows) {
            TZarnLVItem* item = RowItem(row);
            if (item && !item->IsFolder) {
                item->Popularity = value;
                ZarnListView->RefreshRow(row);
            }
        }
    }
    return value;
}

void TfMain::menuPopularityClick()
{
    if (ListHasFocus()) {
        if (!SelectedRows(ListView).isEmpty())
            SetListPopularity();
        return;
    }
    if (TreeView->currentItem())
        menuTreePopularityClick();
}

void TfMain::menuTreePopularityClick()
{
    if (SetFolderPopularity(TreeView->currentItem(), -1) >= 0)
        FillFileList(TreeView->currentItem());
}
