// Catalog files: new, open and save as, and the first search for music in a new catalog.
#include "app/Main.h"

#include "app/SetupObj.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SearchType.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "platform/Chooser.h"
#include "platform/Drives.h"
#include "scan/DiscScanner.h"

#include <QAction>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QSaveFile>
#include <QTreeWidget>

namespace {

const QString Mp3Mask = QStringLiteral("*.mp3");

// Copies a file byte for byte over `target`. The copy is written beside the target first and
// takes its place only when complete, so a failure leaves an existing target as it was.
bool CopyCatalogFile(const QString& source, const QString& target)
{
    const QFileInfo from(source), to(target);
    if (!from.exists())
        return false;
    // Copying the open catalog onto itself would truncate it.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer;
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Ends a dialog when the main window closes under it (a logout at the first search), so that
// the program can follow the window out.
class TCloseWithWindow : public QObject {
public:
    TCloseWithWindow(QWidget* window, QDialog* dialog) : QObject(dialog), FWindow(window), FDialog(dialog)
    {
        window->installEventFilter(this);
    }
    ~TCloseWithWindow() override { FWindow->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FWindow && event->type() == QEvent::Close)
            FDialog->reject();
        return false;
    }

private:
    QWidget* FWindow;
    QDialog* FDialog;
};

} // namespace

void TfMain::CreateCatalogFileCommands()
{
    WireCommand(menuNewCatalog, &TfMain::menuNewCatalogClick);
    WireCommand(btnNewCatalog, &TfMain::menuNewCatalogClick);
    WireCommand(menuOpenCatalog, &TfMain::menuOpenCatalogClick);
    WireCommand(btnOpenCatalog, &TfMain::menuOpenCatalogClick);
    WireCommand(menuSaveCatalog, &TfMain::menuSaveCatalogClick);
    WireCommand(menuAddDisk, &TfMain::menuAddDiskClick);
    WireCommand(menuAddNewDisk, &TfMain::menuAddDiskClick);
    WireCommand(btnAddDisk, &TfMain::menuAddDiskClick);
    WireCommand(btnUpdateDisk, &TfMain::btnUpdateDiskClick);
}

QString TfMain::OpenOrCreateCatalog(QString path)
{
    QString opened;
    if (!DM)
        return opened;
    Guarded([&] {
        bool created = false;
        if (!QFileInfo::exists(path))
            created = CreateCatalog(path); // the new file gets the default name, not the asked one
        DM->CloseCatalog();
        // A failed open has shown "DBOpenFailed" and is closing the window.
        if (DM->OpenCatalog(path))
            opened = path;
        if (created && !opened.isEmpty())
            FirstSearch();
    });
    return opened;
}

void TfMain::OpenAndShowCatalog(const QString& path)
{
    const QString p = OpenOrCreateCatalog(path);
    if (p.isEmpty())
        return;
    TTreeChangeGuard unbound(this);
    Settings->RecentCatalog = p;
    SetCatalogCaption(p);
    TreeView->setSortingEnabled(false);
    ZarnTree->ClearTree();
    struct SortAfterwards {
        TZarnTree* tree;
        ~SortAfterwards() { tree->SortAll(); }
    } sort{ZarnTree};
    ZarnTree->LoadTree();
}

void TfMain::menuNewCatalogClick()
{
    QString path;
    CreateCatalog(path);
    ZarnListView->ClearRows();
    OpenAndShowCatalog(path);
    if (DM->Connected())
        FirstSearch();
}

void TfMain::menuOpenCatalogClick()
{
    TChooserRequest r;
    r.Kind = TChooserRequest::OpenFile;
    r.Owner = this;
    r.Title = QStringLiteral("Open file");
    r.Filter = CatalogFilter;
    r.DefaultExt = QStringLiteral("*.gdb");
    const QString chosen = RunChooser(r);
    if (chosen.isEmpty())
        return;
    ZarnListView->ClearRows();
    OpenAndShowCatalog(chosen);
}

void TfMain::menuSaveCatalogClick()
{
    TChooserRequest r;
    r.Kind = TChooserRequest::SaveFile;
    r.Owner = this;
    r.Title = QStringLiteral("Save file");
    r.Filter = CatalogFilter;
    r.DefaultExt = QStringLiteral("gdb");
    r.OverwritePrompt = true;
    const QString chosen = RunChooser(r);
    if (chosen.isEmpty() || !DM->Connected())
        return;
    if (!CopyCatalogFile(DM->DatabaseName(), chosen))
        return; // nothing changes and nothing is reported
    // The copy holds the same rows and identifiers: the tree and the list stay as they are.
    DM->CloseCatalog();
    if (!DM->OpenCatalog(chosen))
        return;
    Settings->RecentCatalog = chosen;
    SetCatalogCaption(chosen);
}

void TfMain::FirstSearch()
{
    TfSearchType dlg(this);
    new TCloseWithWindow(this, &dlg);
    if (ExecSearchType(dlg) != QDialog::Accepted || Closed())
        return;
    if (dlg.chbAutoSearch->isChecked())
        SearchAllDrives();
    else if (dlg.chbManualSearch->isChecked())
        BrowseAndAddDisk();
}

void TfMain::SearchAllDrives()
{
    AddDisks(Icons->DriveRoots(), Mp3Mask);
}

void TfMain::BrowseAndAddDisk()
{
    TChooserRequest r;
    r.Kind = TChooserRequest::Folder;
    r.Owner = this;
    r.Title = LangString(QStringLiteral("BrowseDisk"), QStringLiteral("Vyberte místo pro hledání"));
    const QString chosen = RunChooser(r);
    if (chosen.isEmpty())
        return;
    // The catalog keeps drive paths: the folder's place on its drive (a root ends with "\").
    const QString path = Drives::ToCatalog(chosen);
    if (path.isEmpty())
        return;
    AddDisks({path}, Mp3Mask);
}

void TfMain::menuAddDiskClick()
{
    struct Updates {
        QTreeWidget* t;
        explicit Updates(QTreeWidget* tree) : t(tree) { t->setUpdatesEnabled(false); }
        ~Updates() { t->setUpdatesEnabled(true); }
    } suspended(TreeView);
    BrowseAndAddDisk();
}

void TfMain::AddDisks(const QStringList& paths, const QString& mask)
{
    if (OnAddDisks) {
        OnAddDisks(paths, mask);
        return;
    }
    {
        // New nodes arrive one by one; the list is refilled once at the end.
        TTreeChangeGuard guard(this);
        ::AddDisks(*ZarnTree, paths, mask, this);
        ZarnTree->SortAll();
    }
    TreeViewChange();
}

void TfMain::btnUpdateDiskClick()
{
    struct Updates {
        QTreeWidget* t;
        explicit Updates(QTreeWidget* tree) : t(tree) { t->setUpdatesEnabled(false); }
        ~Updates() { t->setUpdatesEnabled(true); }
    } suspended(TreeView);
    {
        // The selected folder may go with the files it held; the list follows once at the end.
        TTreeChangeGuard guard(this);
        ::UpdateDisk(*ZarnTree, TreeView->currentItem(), Mp3Mask, this);
        ZarnTree->SortAll();
    }
    TreeViewChange();
}
