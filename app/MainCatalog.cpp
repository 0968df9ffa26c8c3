// The catalog tab: the tree of disks and folders beside the file list, the statistics in the
// status bar, and the tab's navigation commands.
#include "app/Main.h"

#include "app/EventHook.h"
#include "app/SetupObj.h"
#include "browser/BrowserUtils.h"
#include "browser/CatalogView.h"
#include "browser/ColumnSelection.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "lang/AppError.h"
#include "platform/AppDir.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QTreeWidget>

namespace {

void CollapseSubtree(QTreeWidgetItem* node)
{
    node->setExpanded(false);
    for (int i = 0; i < node->childCount(); ++i)
        CollapseSubtree(node->child(i));
}

} // namespace

// Unbinds the tree's change handler for a bulk change and binds it again afterwards, also when
// the change ends in an error.
TfMain::TTreeChangeGuard::TTreeChangeGuard(TfMain* w) : FMain(w)
{
    ++FMain->FTreeChangeLocks;
}

TfMain::TTreeChangeGuard::~TTreeChangeGuard()
{
    --FMain->FTreeChangeLocks;
}

void TfMain::WireCommand(QAction* action, void (TfMain::*handler)())
{
    action->setEnabled(true);
    action->setProperty("Wired", true);
    connect(action, &QAction::triggered, this, [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

void TfMain::CreateCatalogView()
{
    MainImageList = new TImageList;
    Icons = new TIcons(MainImageList);
    ZarnTree = new TZarnTree(TreeView, Icons);
    ZarnListView = new TZarnListView(ListView, CatalogListMask, AppDir() + QStringLiteral("Zarn.ini"), MainImageList);
    Icons->LoadDriveIcons();

    TreeView->setSortingEnabled(false);
    connect(TreeView, &QTreeWidget::currentItemChanged, this, [this] {
        if (FTreeChangeLocks == 0)
            Guarded([this] { TreeViewChange(); });
    });
    connect(TreeView, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { Guarded([this, pos] { TreeViewContextPopup(pos); }); });
    connect(TreeView, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { TreeViewDblClick(); }); });
    connect(ListView, &QTreeWidget::itemDoubleClicked, this, [this] { Guarded([this] { ListViewDblClick(); }); });
    connect(ListView, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ListViewPopup->popup(ListView->viewport()->mapToGlobal(pos));
    });

    // Selection statistics follow clicks and the vertical navigation keys, not Left or Right.
    ListView->viewport()->installEventFilter(new TEventHook(ListView, [this](QEvent* e) {
        if (e->type() == QEvent::MouseButtonRelease)
            Guarded([this] { ShowSelectionStatistics(); });
    }));
    ListView->installEventFilter(new TEventHook(ListView, [this](QEvent* e) {
        if (e->type() != QEvent::KeyRelease)
            return;
        switch (static_cast<QKeyEvent*>(e)->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_End:
        case Qt::Key_Home:
        case Qt::Key_Up:
        case Qt::Key_Down:
            Guarded([this] { ShowSelectionStatistics(); });
            break;
        default:
            break;
        }
    }));

    WireCommand(btnFolderUp, &TfMain::btnFolderUpClick);
    WireCommand(menuExpandAll, &TfMain::menuExpandAllClick);
    WireCommand(menuCollapseAll, &TfMain::menuCollapseAllClick);
    WireCommand(menuColumns, &TfMain::menuColumnsClick);
    WireCommand(btnColumns, &TfMain::menuColumnsClick);
    // The check item itself shows and hides the panel; here the list follows.
    connect(menuShowTreeView, &QAction::triggered, this, [this](bool checked) {
        Guarded([this, checked] {
            if (checked && TreeView->currentItem())
                FillFileList(TreeView->currentItem());
        });
    });
    // Renaming needs a node; a command that has no action yet stays disabled.
    connect(TreePopup, &QMenu::aboutToShow, this, [this] {
        menuRename->setEnabled(menuRename->property("Wired").toBool() && TreeView->currentItem() != nullptr);
    });
    CreateCatalogFileCommands();
    CreatePlayCommands();
    CreateSearchCommands();
    CreateEditCommands();
    CreatePropertyCommands();
    CreateOverviewCommands();
}

void TfMain::ReleaseCatalogView()
{
    delete ZarnTree; // releases the nodes' data, deletes no catalog rows
    ZarnTree = nullptr;
    delete ZarnListView; // writes the column state
    ZarnListView = nullptr;
    delete Icons;
    Icons = nullptr;
    delete MainImageList;
    MainImageList = nullptr;
}

void TfMain::TreeViewChange()
{
    FillFileList(TreeView->currentItem());
    ShowFolderStatistics();
}

void TfMain::FillFileList(QTreeWidgetItem* node)
{
    FillCatalogList(*ZarnListView, Icons, TreeView, node);
}

bool TfMain::SubtreeStatistics(QTreeWidgetItem* node, TSubtreeStatistics& stats)
{
    return ::SubtreeStatistics(node, stats);
}

void TfMain::ShowFolderStatistics()
{
    // Panel 1 is emptied in every case, also when the statistics fail.
    struct ClearPanel1 {
        TfMain* w;
        ~ClearPanel1() { w->SetStatusText(1, QString()); }
    } clear{this};
    if (!Settings->StatTree) {
        SetStatusText(0, QString());
        return;
    }
    // Without a selected folder there is nothing to describe; the text of a folder that was
    // selected before (perhaps in another catalog) must not stay.
    QTreeWidgetItem* node = TreeView->currentItem();
    if (!node) {
        SetStatusText(0, QString());
        return;
    }
    TSubtreeStatistics stats;
    if (SubtreeStatistics(node, stats))
        SetStatusText(0, FolderStatisticsText(stats));
}

void TfMain::ShowSelectionStatistics()
{
    if (!Settings->StatList) {
        SetStatusText(1, QString());
        return;
    }
    QString text;
    if (SelectionStatistics(ListView, text))
        SetStatusText(1, text);
}

void TfMain::btnFolderUpClick()
{
    QTreeWidgetItem* node = TreeView->currentItem();
    if (node && node->parent()) {
        QTreeWidgetItem* parent = node->parent();
        TreeView->setCurrentItem(parent); // refills the list
        CollapseSubtree(parent);
    } else if (!PanelTreeView->isVisible()) {
        FillFileList(nullptr);
    }
}

void TfMain::menuExpandAllClick()
{
    {
        TTreeChangeGuard unbound(this);
        const TUpdatesOff updatesOff(TreeView);
        TreeView->expandAll();
    }
}

void TfMain::menuCollapseAllClick()
{
    {
        TTreeChangeGuard unbound(this);
        const TUpdatesOff updatesOff(TreeView);
        TreeView->collapseAll();
        // A collapsed tree shows only the disks: the selection moves to the selected node's disk.
        if (QTreeWidgetItem* node = TreeView->currentItem())
            TreeView->setCurrentItem(TZarnTree::RootOf(node));
    }
    TreeViewChange();
}

void TfMain::TreeViewContextPopup(const QPoint& pos)
{
    if (QTreeWidgetItem* node = TreeView->itemAt(pos))
        TreeView->setCurrentItem(node);
    TreePopup->popup(TreeView->viewport()->mapToGlobal(pos));
}

void TfMain::TreeViewDblClick()
{
    if (Settings->PlayOnTreeDblClick)
        PlayFolder(TreeView->currentItem(), false);
}

void TfMain::ListViewDblClick()
{
    QTreeWidgetItem* row = ListView->currentItem();
    const TZarnLVItem* item = RowItem(row);
    if (!item || !row->isSelected())
        return;
    if (item->IsFolder) {
        if (!item->Node)
            return;
        if (item->Node == TreeView->currentItem())
            FillFileList(item->Node);
        else
            TreeView->setCurrentItem(item->Node); // shows its contents
        return;
    }
    if (Settings->PlayOnListDblClick)
        PlaySelectedFiles(false);
}

void TfMain::menuColumnsClick()
{
    {
        TfColumnSelection dlg(ZarnListView, this);
        dlg.exec();
    }
    TreeViewChange();
}

void TfMain::SelectFolderByID(int id)
{
    for (QTreeWidgetItem* node = TreeView->topLevelItem(0); node; node = NextNode(node)) {
        const TTreeObject* d = NodeData(node);
        if (d && d->FolderID == id) {
            TreeView->setCurrentItem(node);
            return;
        }
    }
}
