// Editing the catalog from the catalog tab: renaming a disk or folder in place, and removing
// disks, folders and files from the catalog (the files on the media are never touched).
#include "app/Main.h"

#include "browser/BrowserUtils.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/Drives.h"
#include "platform/Launcher.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QFileInfo>
#include <QTreeWidget>
#include <algorithm>
#include <utility>

namespace {

// Runs `sql` with "%1" replaced by each chunk of the IDs (the server limits an in-list's
// length, and short lists run faster); stops at the first failure.
bool ExecChunked(const QString& sql, const QList<int>& ids)
{
    QStringList all;
    all.reserve(ids.size());
    for (const int id : ids)
        all << QString::number(id);
    for (const QString& chunk : SplitInList(all.join(u',')))
        if (!ExecSQL(sql.arg(chunk)))
            return false;
    return true;
}

// The folder IDs of a subtree, every folder after its children.
void CollectChildrenFirst(QTreeWidgetItem* node, QList<int>& ids)
{
    for (int i = 0; i < node->childCount(); ++i)
        CollectChildrenFirst(node->child(i), ids);
    if (const TTreeObject* d = NodeData(node))
        ids << d->FolderID;
}

// Ends a change that happens whole or not at all: commits it when every statement succeeded,
// else undoes it. On failure, reason is the message of the statement or commit that failed.
bool FinishWork(TCatalogWork& work, bool ok, QString& reason)
{
    if (!ok) {
        reason = LastSQLError();
        work.Rollback();
        return false;
    }
    if (!work.Commit()) {
        reason = DM ? DM->LastError() : QString();
        return false;
    }
    return true;
}

bool Confirm(const QString& text)
{
    return MsgDlgShowDefault(text, mtConfirmation, mbYesNo, mrNo) == mrYes;
}

} // namespace

void TfMain::CreateEditCommands()
{
    WireCommand(menuRename, &TfMain::menuRenameClick);
    WireCommand(menuTreeRemove, &TfMain::menuRemoveDiskClick);
    WireCommand(menuRemoveDisk, &TfMain::menuRemoveDiskClick);
    WireCommand(btnRemoveDisk, &TfMain::menuRemoveDiskClick);
    WireCommand(menuListRemove, &TfMain::menuListRemoveClick);
    WireCommand(menuTreeExplore, &TfMain::menuTreeExploreClick);
    WireCommand(menuListExplore, &TfMain::menuListExploreClick);

    // The edit is written when the editor commits its text; an edit that was cancelled (or
    // committed) makes the labels read-only again.
    connect(TreeView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (item == FRenameNode && column == 0)
            Guarded([this, item] { TreeViewEdited(item); });
    });
    connect(TreeView->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] { EndRename(); });
}

void TfMain::menuRenameClick()
{
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node || !NodeData(node))
        return;
    EndRename();
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    FRenameNode = node;
    FRenameOld = node->text(0);
    TreeView->editItem(node, 0);
}

void TfMain::EndRename()
{
    // Cleared first: changing the flags raises itemChanged.
    QTreeWidgetItem* node = std::exchange(FRenameNode, nullptr);
    if (node)
        node->setFlags(node->flags() & ~Qt::ItemIsEditable);
}

bool TfMain::RenameNode(QTreeWidgetItem* node, const QString& name, QString& error)
{
    const TTreeObject* data = NodeData(node);
    if (!data)
        return false;
    if (name.size() > MaxNameLength) {
        error = FormatText(LangString(QStringLiteral("NameTooLong"), QStringLiteral("Název může mít nejvýše %s znaků.")),
                           {QString::number(MaxNameLength)});
        return false;
    }
    TCatalogWork work;
    bool ok = work.Owner() && ExecSQL(QStringLiteral("update FOLDERS set NAME=:NAME where ID=:ID"), QVariantList{name, data->FolderID});
    if (ok && !node->parent()) {
        QVariant disk;
        ok = ExecSQL(QStringLiteral("select IDDISK from FOLDERS where ID=:ID"), data->FolderID, disk);
        if (ok && !disk.isNull())
            ok = ExecSQL(QStringLiteral("update DISKS set NAME=:NAME where ID=:ID"), QVariantList{name, disk.toInt()});
    }
    QString reason;
    if (!FinishWork(work, ok, reason)) {
        error = FormatText(LangString(QStringLiteral("RenameFailed"), QStringLiteral("Název se nepodařilo uložit.\r\n%s")),
                           {reason});
        return false;
    }
    return true;
}

void TfMain::TreeViewEdited(QTreeWidgetItem* node)
{
    const QString name = node->text(0);
    const QString old = FRenameOld;
    EndRename();
    if (name == old)
        return;
    QString error;
    if (!RenameNode(node, name, error)) {
        // The tree never shows a name that was not stored.
        node->setText(0, old);
        MsgDlgShow(error, mtError, mbOK);
        return;
    }
    QTreeWidgetItem* parent = node->parent() ? node->parent() : TreeView->invisibleRootItem();
    parent->sortChildren(0, Qt::AscendingOrder);
    TreeView->setCurrentItem(node);
    TreeView->scrollToItem(node);
}

bool TfMain::RemoveFromCatalog(const QList<QTreeWidgetItem*>& nodes, const QList<int>& fileIDs, QString& error)
{
    TCatalogWork work;
    bool ok = work.Owner();
    if (ok)
        ok = ExecChunked(QStringLiteral("delete from FILES where ID in (%1)"), fileIDs);
    for (QTreeWidgetItem* node : nodes) {
        if (!ok)
            break;
        const TTreeObject* data = NodeData(node);
        if (!data)
            continue;
        // A top-level node is a disk: its row is looked up while its root folder still exists
        // and deleted after everything below it.
        QVariant disk;
        if (!node->parent())
            ok = ExecSQL(QStringLiteral("select IDDISK from FOLDERS where ID=:ID"), data->FolderID, disk);
        QList<int> folders;
        CollectChildrenFirst(node, folders);
        // Each chunk's files before its folders, and the chunks run from the leaves upwards.
        for (qsizetype i = 0; ok && i < folders.size(); i += InListChunk) {
            const QList<int> part = folders.mid(i, InListChunk);
            ok = ExecChunked(QStringLiteral("delete from FILES where IDFOLDER in (%1)"), part) &&
                 ExecChunked(QStringLiteral("delete from FOLDERS where ID in (%1)"), part);
        }
        if (ok && !disk.isNull())
            ok = ExecSQL(QStringLiteral("delete from DISKS where ID=:ID"), disk.toInt());
    }
    QString reason;
    if (!FinishWork(work, ok, reason)) {
        error = FormatText(LangString(QStringLiteral("RemoveFailed"),
                                      QStringLiteral("Odstranění se nepodařilo, katalog zůstal beze změny.\r\n%s")),
                           {reason});
        return false;
    }
    return true;
}

void TfMain::menuRemoveDiskClick()
{
    QTreeWidgetItem* node = TreeView->currentItem();
    if (node && NodeData(node)) {
        const bool disk = node->parent() == nullptr;
        const QString question =
            disk ? LangString(QStringLiteral("RemoveDisk"), QStringLiteral("Opravdu chcete odstranit disk \"%s\" z databáze?"))
                 : LangString(QStringLiteral("RemoveFolder"),
                              QStringLiteral("Opravdu chcete odstranit složku \"%s\" z databáze?"));
        if (Confirm(FormatText(question, {node->text(0)}))) {
            QString error;
            if (RemoveFromCatalog({node}, {}, error))
                delete node; // the node owns its data; its rows are gone already
            else
                MsgDlgShow(error, mtError, mbOK);
        }
    }
    if (!TreeView->currentItem() && TreeView->topLevelItemCount() == 0)
        ZarnListView->ClearRows();
}

void TfMain::menuListRemoveClick()
{
    QList<QTreeWidgetItem*> rows = ListView->selectedItems();
    if (rows.isEmpty())
        return;
    if (!Confirm(LangString(QStringLiteral("RemoveFiles"), QStringLiteral("Opravdu chcete odstranit vybrané soubory z databáze?"))))
        return;

    QList<int> fileIDs;
    QList<QTreeWidgetItem*> nodes;
    QList<QTreeWidgetItem*> gone;
    QTreeWidgetItem* listed = TreeView->currentItem();
    for (QTreeWidgetItem* row : rows) {
        const TZarnLVItem* item = RowItem(row);
        if (!item)
            continue;
        if (!item->IsFolder) {
            fileIDs << item->ID;
            gone << row;
            continue;
        }
        // A folder row goes through its own node; a disk row (the list shows the disks when
        // the tree is hidden) thereby loses its disk row as well.
        QTreeWidgetItem* node = item->Node;
        if (!node && listed && listed->childCount() > 0)
            node = ZarnTree->FindSiblingByID(listed->child(0), item->ID);
        if (node && !nodes.contains(node)) {
            nodes << node;
            gone << row;
        }
    }
    QString error;
    if (!RemoveFromCatalog(nodes, fileIDs, error)) {
        MsgDlgShow(error, mtError, mbOK);
        return;
    }
    // The rows first (folder rows point at their nodes), then the nodes.
    qDeleteAll(gone);
    for (QTreeWidgetItem* node : nodes)
        delete node;
    if (!TreeView->currentItem() && TreeView->topLevelItemCount() == 0)
        ZarnListView->ClearRows();
}

bool TfMain::ExploreFolder(const QString& catalogPath)
{
    if (catalogPath.isEmpty())
        return false;
    // The stored path keeps the letter the disk was scanned under; a drive without a medium
    // has no native path, and a folder another disc lacks is not shown either.
    const QString native = Drives::ToNative(catalogPath);
    if (native.isEmpty() || !QFileInfo(native).isDir())
        return false;
    return OpenFolderView(native).Started();
}

void TfMain::menuTreeExploreClick()
{
    if (QTreeWidgetItem* node = TreeView->currentItem())
        ExploreFolder(ZarnTree->NodePath(node));
}

void TfMain::menuListExploreClick()
{
    // The first selected row in the list's order, not in the order of selecting.
    const TZarnLVItem* item = nullptr;
    for (int i = 0; i < ListView->topLevelItemCount() && !item; ++i)
        if (ListView->topLevelItem(i)->isSelected())
            item = RowItem(ListView->topLevelItem(i));
    if (!item)
        return;
    QTreeWidgetItem* listed = TreeView->currentItem();
    QTreeWidgetItem* node = listed;
    if (item->IsFolder) {
        node = item->Node;
        if (!node && listed && listed->childCount() > 0)
            node = ZarnTree->FindSiblingByID(listed->child(0), item->ID);
    }
    if (node)
        ExploreFolder(ZarnTree->NodePath(node));
}
