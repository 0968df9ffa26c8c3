// The views of the whole catalog and taking it along: the disks overview, the duplicates, the
// CSV export of the catalog and the M3U export of the selection.
#include "app/Main.h"

#include "browser/BrowserUtils.h"
#include "browser/DisksOverview.h"
#include "browser/Duplicates.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/CatalogExport.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/AppDir.h"
#include "platform/Chooser.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QTreeWidget>

namespace {

// The save dialog of an export, in the home folder, offering a name made from the open catalog's
// name ("Hudba.csv"). Empty when the user cancels.
QString ChooseExportFile(QWidget* owner, const QString& title, const QString& filter, const QString& ext)
{
    // The base name drops only the catalog file's last suffix, so "a.b.fdb" gives "a.b". When no
    // catalog is open or its name is empty, the fixed name below is used instead.
    QString base = DM ? QFileInfo(DM->DatabaseName()).completeBaseName() : QString();
    if (base.isEmpty())
        base = QStringLiteral("Zarn");
    const QString home = QDir::homePath();
    TChooserRequest request;
    request.Kind = TChooserRequest::SaveFile;
    request.Owner = owner;
    request.Title = title;
    request.Filter = filter;
    request.DefaultExt = ext;
    // When the home path is not a directory, no starting folder is given and the chooser picks its
    // own.
    request.InitialDir = QFileInfo(home).isDir() ? home : QString();
    // The offered name is the base, a dot and the extension: base "a.b" with ext "csv" gives
    // "a.b.csv".
    request.FileName = base + u'.' + ext;
    request.OverwritePrompt = true;
    return RunChooser(request);
}

// Shared by the CSV and the M3U export. The reason goes into the %s of the translated text.
void ShowWriteFailure(const QString& reason)
{
    MsgDlgShow(FormatText(LangString(QStringLiteral("ExportFailed"), QStringLiteral("Export se nepodařil.\r\n%s")), {reason}),
               mtError, mbOK);
}

} // namespace

// Creates the five export and overview actions, places them in the program menu and the list
// popup, and connects them to their handlers.
void TfMain::CreateOverviewCommands()
{
    menuDisksOverview = NewAction(this, "menuDisksOverview", QStringLiteral("Přehled disků..."));
    menuDuplicates = NewAction(this, "menuDuplicates", QStringLiteral("Duplicitní skladby..."));
    menuExportCSV = NewAction(this, "menuExportCSV", QStringLiteral("Exportovat katalog do CSV..."));
    menuExportPlaylist = NewAction(this, "menuExportPlaylist", QStringLiteral("Exportovat výběr do M3U..."));
    menuListExportPlaylist = NewAction(ListViewPopup, "menuListExportPlaylist", QStringLiteral("Exportovat do M3U..."));
    // In the program menu after the catalog's properties, the list's popup at its end.
    QAction* before = nullptr;
    const QList<QAction*> items = menuProgram->actions();
    // When the properties action is missing or is the last item, before stays null and everything
    // below is appended at the menu's end.
    if (const qsizetype at = items.indexOf(menuCatalogProperties); at >= 0 && at + 1 < items.size())
        before = items[at + 1];
    // The separator goes in before the same anchor, so it ends up above the four actions inserted
    // after it.
    menuProgram->insertSeparator(before);
    for (QAction* a : {menuDisksOverview, menuDuplicates, menuExportCSV, menuExportPlaylist})
        menuProgram->insertAction(before, a);
    ListViewPopup->addSeparator();
    ListViewPopup->addAction(menuListExportPlaylist);

    WireCommand(menuDisksOverview, &TfMain::menuDisksOverviewClick);
    WireCommand(menuDuplicates, &TfMain::menuDuplicatesClick);
    WireCommand(menuExportCSV, &TfMain::menuExportCSVClick);
    WireCommand(menuExportPlaylist, &TfMain::menuExportPlaylistClick);
    // Both M3U commands share one handler, which exports the list selection or, failing that, the
    // tree's current folder.
    WireCommand(menuListExportPlaylist, &TfMain::menuExportPlaylistClick);
}

void TfMain::menuDisksOverviewClick()
{
    TfDisksOverview dlg(Icons, this);
    // Picking a disk in the overview moves the tree to that disk's root folder.
    dlg.OnSelectDisk = [this](int rootFolderID) { SelectFolderByID(rootFolderID); };
    dlg.LoadDisks();
    dlg.exec();
}

void TfMain::menuDuplicatesClick()
{
    TfDuplicates dlg(this);
    dlg.OnSelectFile = [this](const TDuplicateFile& f) { SelectFileByID(f.FolderID, f.FileID); };
    {
        // Reading the whole catalog takes a moment on a big one.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor even when LoadDuplicates throws. The block closes
        // before exec, so the dialog runs with the normal cursor.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        dlg.LoadDuplicates();
    }
    dlg.exec();
}

// Selects the folder in the tree, then finds the file among the list rows. It returns quietly when
// the folder cannot be selected or the file has no row.
void TfMain::SelectFileByID(int folderID, int fileID)
{
    QTreeWidgetItem* before = TreeView->currentItem();
    SelectFolderByID(folderID);
    const TTreeObject* d = NodeData(TreeView->currentItem());
    // The tree did not reach the folder, so no list row can belong to it.
    if (!d || d->FolderID != folderID)
        return;
    // The folder was shown already: its list may be older than the file.
    if (TreeView->currentItem() == before)
        FillFileList(before);
    ListView->clearSelection();
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        const TZarnLVItem* item = RowItem(row);
        // Folder rows are skipped, so a folder whose ID happens to equal fileID is never taken for
        // the file.
        if (item && !item->IsFolder && item->ID == fileID) {
            ListView->setCurrentItem(row);
            row->setSelected(true);
            ListView->scrollToItem(row);
            ListView->setFocus();
            ShowSelectionStatistics();
            return;
        }
    }
}

// Returns true only when the file was written. A cancel returns false without a message, and an
// error shows its reason first. The menu passes diskID 0.
bool TfMain::ExportCatalogTo(const QString& file, int diskID)
{
    QProgressDialog progress(this);
    progress.setObjectName(QStringLiteral("dlgExportProgress"));
    progress.setWindowTitle(LangString(QStringLiteral("ExportCaption"), QStringLiteral("Export katalogu")));
    progress.setLabelText(FormatText(LangString(QStringLiteral("ExportWriting"), QStringLiteral("Zapisuje se soubor %s...")),
                                     {QDir::toNativeSeparators(file)}));
    progress.setCancelButtonText(LangString(QStringLiteral("ExportCancel"), QStringLiteral("Přerušit")));
    progress.setWindowModality(Qt::WindowModal);
    // The dialog appears only if the export is still running after 300 ms. Turning off auto close
    // and auto reset keeps reaching the maximum from closing or resetting it, so wasCanceled stays
    // readable.
    progress.setMinimumDuration(300);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    // Setting the first value starts the 300 ms timer.
    progress.setValue(0);
    QElapsedTimer sincePaint;
    sincePaint.start();
    // The rows stream on this thread (the catalog belongs to it); between parts of them the
    // window is painted and the Stop button is looked at.
    const TExportResult r = ExportCatalogCSV(file, diskID, [&](qint64 done, qint64 total) {
        // The dialog is updated at most once every 50 ms, plus once on the final call, so the bar
        // ends full. A 2-second export gets about 40 repaints.
        if (sincePaint.elapsed() >= 50 || done == total) {
            // QProgressDialog takes int, so counts above INT_MAX are clamped. A total of
            // 3,000,000,000 is shown as INT_MAX.
            progress.setMaximum(int(std::min<qint64>(total, INT_MAX)));
            progress.setValue(int(std::min<qint64>(done, INT_MAX)));
            QCoreApplication::processEvents();
            sincePaint.restart();
        }
        // Returning false asks the export to stop; its result then reports Cancelled.
        return !progress.wasCanceled();
    });
    // The dialog is closed before any error message, so the message does not open behind it.
    progress.close();
    if (r.Cancelled)
        return false;
    if (!r.Ok) {
        ShowWriteFailure(r.Error);
        return false;
    }
    SetStatusText(1, FormatText(LangString(QStringLiteral("ExportDone"), QStringLiteral("Exportováno souborů: %d")),
                                {QString::number(r.Rows)}));
    return true;
}

void TfMain::menuExportCSVClick()
{
    const QString file = ChooseExportFile(
        this, LangString(QStringLiteral("ExportCSVTitle"), QStringLiteral("Exportovat katalog do CSV")),
        LangString(QStringLiteral("ExportCSVFilter"), QStringLiteral("Soubory CSV (*.csv)|*.csv|Všechny soubory (*.*)|*.*")),
        QStringLiteral("csv"));
    // A cancelled save dialog writes nothing.
    if (!file.isEmpty())
        ExportCatalogTo(file, 0);
}

QList<int> TfMain::SelectedFileIDs()
{
    // The files of a node's folders, folder by folder in the order they were made, by name within.
    const auto filesBelow = [](QTreeWidgetItem* node, QList<int>& ids) {
        // The IDs are sorted as numbers, not as text: "12,3,40" becomes 3, 12, 40, where a text
        // sort would leave 12 before 3. Ascending parts keep the order across the separate
        // queries.
        QStringList folders = TZarnTree::SubtreeIDList(node).split(u',', Qt::SkipEmptyParts);
        std::sort(folders.begin(), folders.end(),
                  [](const QString& a, const QString& b) { return a.toLongLong() < b.toLongLong(); });
        for (const QString& chunk : SplitInList(folders.join(u','))) {
            TRowReader r;
            if (!r.Open(QStringLiteral("select ID from FILES where IDFOLDER in (") + chunk +
                        QStringLiteral(") order by IDFOLDER, upper(PATH)")))
                throw EDatabaseError(r.LastError.toStdString());
            while (r.Fetch())
                ids << r.Int(0);
        }
    };
    QList<int> ids;
    bool any = false;
    for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = ListView->topLevelItem(i);
        // A selected row without item data is treated as not selected.
        const TZarnLVItem* item = row->isSelected() ? RowItem(row) : nullptr;
        if (!item)
            continue;
        any = true;
        if (!item->IsFolder)
            ids << item->ID;
        else if (item->Node)
            filesBelow(item->Node, ids);
    }
    // Nothing chosen in the list: the folder shown in the tree.
    if (!any && TreeView->currentItem())
        filesBelow(TreeView->currentItem(), ids);
    return ids;
}

void TfMain::menuExportPlaylistClick()
{
    // Database errors in gathering the IDs propagate out of this handler as exceptions.
    const QList<int> ids = SelectedFileIDs();
    QList<TM3UEntry> entries;
    QString error;
    if (!M3UEntries(ids, entries, error))
        throw EDatabaseError(error.toStdString());
    // Checked before the save dialog, so the user is never asked for a file name for an empty
    // playlist.
    if (entries.isEmpty()) {
        MsgDlgShow(LangString(QStringLiteral("ExportNothing"), QStringLiteral("Ve výběru nejsou žádné soubory.")),
                   mtInformation, mbOK);
        return;
    }
    const QString file = ChooseExportFile(
        this, LangString(QStringLiteral("ExportM3UTitle"), QStringLiteral("Exportovat výběr do M3U")),
        LangString(QStringLiteral("ExportM3UFilter"), QStringLiteral("Playlisty M3U (*.m3u)|*.m3u|Všechny soubory (*.*)|*.*")),
        QStringLiteral("m3u"));
    if (file.isEmpty())
        return;
    if (!WriteWholeFile(file, M3UText(entries), error)) {
        ShowWriteFailure(error);
        return;
    }
    // The count shown is of entries written, which can be fewer than the IDs gathered.
    SetStatusText(1, FormatText(LangString(QStringLiteral("ExportDone"), QStringLiteral("Exportováno souborů: %d")),
                                {QString::number(entries.size())}));
}
