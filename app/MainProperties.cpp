// The property dialogs of the catalog tab (file, folder, catalog) and the about box.
#include "app/Main.h"

#include "browser/About.h"
#include "browser/CatalogProperties.h"
#include "browser/FileProperties.h"
#include "browser/FolderProperties.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"

#include <QAction>
#include <QTreeWidget>

namespace {

// The first selected row in the list's order (not in the order of selecting); null for none.
QTreeWidgetItem* FirstSelectedRow(QTreeWidget* list)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->isSelected())
            return list->topLevelItem(i);
    return nullptr;
}

} // namespace

void TfMain::CreatePropertyCommands()
{
    WireCommand(menuAbout, &TfMain::menuAboutClick);
    WireCommand(menuCatalogProperties, &TfMain::menuCatalogPropertiesClick);
    WireCommand(menuTreeProperties, &TfMain::menuTreePropertiesClick);
    WireCommand(menuListProperties, &TfMain::menuListPropertiesClick);
}

void TfMain::menuAboutClick()
{
    TfAbout dlg(this);
    dlg.exec();
}

void TfMain::menuCatalogPropertiesClick()
{
    TfCatalogProperties dlg(Icons, this);
    dlg.LoadCatalog();
    dlg.exec();
}

void TfMain::menuTreePropertiesClick()
{
    QTreeWidgetItem* node = TreeView->currentItem();
    if (node && ShowFolderProperties(node) && TreeView->currentItem())
        FillFileList(TreeView->currentItem());
}

void TfMain::menuListPropertiesClick()
{
    QTreeWidgetItem* row = FirstSelectedRow(ListView);
    const TZarnLVItem* item = RowItem(row);
    if (!item)
        return;
    if (!item->IsFolder) {
        ShowFileProperties(item->ID);
        return;
    }
    QTreeWidgetItem* node = item->Node;
    QTreeWidgetItem* listed = TreeView->currentItem();
    if (!node && listed && listed->childCount() > 0)
        node = ZarnTree->FindSiblingByID(listed->child(0), item->ID);
    if (node)
        ShowFolderProperties(node);
}

void TfMain::ShowFileProperties(int fileID)
{
    TfFileProperties dlg(fileID, this);
    dlg.LoadFile();
    dlg.exec();
    // What was written shows in the file's row without a refill, also when the dialog was
    // left with Storno after a part of its writing failed.
    if (!dlg.TagsWritten() && dlg.SavedPopularity() < 0)
        return;
    const TfFileProperties::TTags tags = dlg.WrittenTags();
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        TZarnLVItem* item = RowItem(row);
        if (!item || item->IsFolder || item->ID != fileID)
            continue;
        item->Title = tags.Title;
        item->Album = tags.Album;
        item->Artist = tags.Artist;
        item->Genre = tags.Genre;
        item->Released = tags.Released;
        item->Track = tags.Track;
        item->Comment = tags.Comment;
        if (dlg.SavedPopularity() > 0)
            item->Popularity = dlg.SavedPopularity();
        ZarnListView->RefreshRow(row);
        break;
    }
}

bool TfMain::ShowFolderProperties(QTreeWidgetItem* node)
{
    TfFolderProperties dlg(node, this);
    dlg.LoadFolder();
    return dlg.exec() == QDialog::Accepted && dlg.PopularityChanged();
}
