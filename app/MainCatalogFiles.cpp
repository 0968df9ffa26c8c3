// Catalog files: new, open and save as, and the first search for music in a new catalog.
#include "app/Main.h"

#include "browser/FindSongs.h"

#include "app/SetupObj.h"
#include "browser/BrowserUtils.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SearchType.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/Chooser.h"
#include "platform/Drives.h"
#include "scan/DiscScanner.h"

#include <QAction>
#include <QDir>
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
// On failure `reason` says why.
bool CopyCatalogFile(const QString& source, const QString& target, QString& reason)
{
    const QFileInfo from(source), to(target);
    if (!from.exists()) {
        reason = LangString(QStringLiteral("CatalogFileGone"), QStringLiteral("Soubor otevřeného katalogu již neexistuje."));
        return false;
    }
    // Copying the open catalog onto itself would truncate it.
    if (to.exists() && from.canonicalFilePath() == to.canonicalFilePath()) {
        reason = LangString(QStringLiteral("CatalogSameFile"), QStringLiteral("Jde o soubor právě otevřeného katalogu."));
        return false;
    }
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        reason = in.errorString();
        return false;
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        reason = out.errorString();
        return false;
    }
    QByteArray buffer;
    while (!(buffer = in.read(1 << 20)).isEmpty()) {
        if (out.write(buffer) != buffer.size()) {
            reason = out.errorString();
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        reason = in.errorString();
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        reason = out.errorString();
        return false;
    }
    return true;
}

QString OpenFailedText(const QString& path, const QString& reason)
{
    return FormatText(LangString(QStringLiteral("CatalogOpenFailed"), QStringLiteral("Katalog \"%s\" se nepodařilo otevřít.\r\n%s")),
                  {QDir::toNativeSeparators(path), FirstLine(reason)});
}

QString CreateFailedText(const QString& path, const QString& reason)
{
    return FormatText(LangString(QStringLiteral("CatalogCreateFailed"),
                             QStringLiteral("Nový katalog \"%s\" se nepodařilo vytvořit.\r\n%s")),
                  {QDir::toNativeSeparators(path), FirstLine(reason)});
}

QString MissingText(const QString& path)
{
    return FormatText(LangString(QStringLiteral("CatalogMissing"), QStringLiteral("Katalog \"%s\" nebyl nalezen.")),
                  {QDir::toNativeSeparators(path)});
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

bool TfMain::OpenCatalogFile(const QString& path, QString& reason)
{
    if (!DM)
        return false;
    if (DM->OpenCatalog(path)) { // closes the current catalog first
        if (FFindSongs)
            FFindSongs->CatalogChanged();
        return true;
    }
    reason = DM->LastError();
    return false;
}

TfMain::TCatalogOpen TfMain::OpenOrCreateCatalog(QString path)
{
    TCatalogOpen result;
    // A server catalog is never replaced by a new file: the server may only be away.
    if (!IsServerCatalogName(path) && !QFileInfo::exists(path)) {
        // The new file gets the default name, not the asked one.
        if (!CreateCatalog(path, &result.Reason)) {
            result.CreateFailed = true;
            return result;
        }
        result.Created = true;
    }
    if (OpenCatalogFile(path, result.Reason))
        result.Path = path;
    return result;
}

void TfMain::ShowCatalog(const QString& path)
{
    TTreeChangeGuard unbound(this);
    // The rows point at tree nodes that are about to go.
    ZarnListView->ClearRows();
    SetStatusText(0, QString());
    SetStatusText(1, QString());
    Settings->RecentCatalog = path;
    SetCatalogCaption(path);
    const TZarnTree::TSortAfterwards sort(*ZarnTree);
    ZarnTree->ClearTree();
    ZarnTree->LoadTree();
}

bool TfMain::OpenAndShowCatalog(const QString& path)
{
    const QString previous = DM && DM->Connected() ? DM->DatabaseName() : QString();
    const TCatalogOpen r = OpenOrCreateCatalog(path);
    if (r.Path.isEmpty()) {
        MsgDlgShow(r.CreateFailed ? CreateFailedText(DefaultCatalogName(), r.Reason) : OpenFailedText(path, r.Reason),
                   mtError, mbOK, -1);
        // A catalog that could not be made left the open one alone; a failed open closed it.
        if (!DM->Connected())
            ReturnToCatalog(previous);
        return false;
    }
    ShowCatalog(r.Path);
    if (r.Created) {
        MsgDlgShow(MissingText(path) + QStringLiteral("\r\n\r\n") + NewCatalogText(r.Path), mtWarning, mbOK, -1);
        // The first search of a new catalog adds its disks to the tree just shown.
        FirstSearch();
    }
    return true;
}

QString TfMain::NewCatalogText(const QString& path)
{
    return FormatText(LangString(QStringLiteral("CatalogCreatedInstead"), QStringLiteral("Byl vytvořen nový katalog \"%s\".")),
                  {QDir::toNativeSeparators(path)});
}

bool TfMain::StartNewCatalog(const QString& notice, bool lastResort, quint8 noticeType)
{
    QString path, reason;
    QString failure;
    if (!CreateCatalog(path, &reason))
        failure = CreateFailedText(DefaultCatalogName(), reason);
    else if (!OpenCatalogFile(path, reason))
        failure = OpenFailedText(path, reason);
    if (!failure.isEmpty()) {
        if (!notice.isEmpty())
            failure = notice + QStringLiteral("\r\n\r\n") + failure;
        // Without any catalog there is nothing left to work on.
        if (lastResort)
            failure += QStringLiteral("\r\n\r\n") +
                       LangString(QStringLiteral("NoCatalogExit"),
                                  QStringLiteral("Bez katalogu nemůže program pokračovat a bude ukončen."));
        MsgDlgShow(failure, mtError, mbOK, -1);
        if (lastResort)
            close();
        return false;
    }
    ShowCatalog(path);
    if (!notice.isEmpty())
        MsgDlgShow(notice + QStringLiteral("\r\n\r\n") + NewCatalogText(path), noticeType, mbOK, -1);
    FirstSearch();
    return true;
}

void TfMain::ReturnToCatalog(const QString& previous)
{
    // The tree still shows the previous catalog: opened again, it fits the tree as it is.
    QString reason;
    if (!previous.isEmpty() && OpenCatalogFile(previous, reason)) {
        Settings->RecentCatalog = previous;
        SetCatalogCaption(previous);
        return;
    }
    StartNewCatalog(QString(), true);
}

void TfMain::OpenStartupCatalog()
{
    // The window is up before anything is said or asked.
    if (!isVisible())
        show();
    const QString recent = Settings->RecentCatalog;
    QString notice;
    quint8 noticeType = mtWarning;
    bool shown = false;
    if (!recent.isEmpty()) {
        QString reason;
        if (!IsServerCatalogName(recent) && !QFileInfo::exists(recent)) {
            notice = MissingText(recent);
        } else if (OpenCatalogFile(recent, reason)) {
            ShowCatalog(recent);
            shown = true;
        } else {
            notice = OpenFailedText(recent, reason);
            noticeType = mtError;
        }
    }
    if (!shown) {
        // A catalog that cannot be opened is not tried again at every start; a server that
        // cannot be reached today may be back tomorrow.
        if (!StartNewCatalog(notice, true, noticeType))
            return;
        if (IsServerCatalogName(recent))
            Settings->RecentCatalog = recent;
    }
    if (Settings->RecentFolderID > 0)
        SelectFolderByID(Settings->RecentFolderID);
    else if (TreeView->topLevelItemCount() > 0)
        TreeView->setCurrentItem(TreeView->topLevelItem(0));
}

void TfMain::menuNewCatalogClick()
{
    // A catalog that cannot be made leaves the open one as it is.
    StartNewCatalog(QString(), !DM->Connected());
}

void TfMain::menuOpenCatalogClick()
{
    TChooserRequest r;
    r.Kind = TChooserRequest::OpenFile;
    r.Owner = this;
    // A title of its own language, like every other text of the window.
    r.Title = LangString(QStringLiteral("OpenCatalogTitle"), QStringLiteral("Otevřít katalog"));
    r.Filter = CatalogFilter;
    r.DefaultExt = QStringLiteral("*.gdb");
    const QString chosen = RunChooser(r);
    if (chosen.isEmpty())
        return;
    OpenAndShowCatalog(chosen);
}

void TfMain::menuSaveCatalogClick()
{
    TChooserRequest r;
    r.Kind = TChooserRequest::SaveFile;
    r.Owner = this;
    r.Title = LangString(QStringLiteral("SaveCatalogTitle"), QStringLiteral("Uložit katalog jako"));
    r.Filter = CatalogFilter;
    r.DefaultExt = QStringLiteral("gdb");
    r.OverwritePrompt = true;
    const QString chosen = RunChooser(r);
    if (chosen.isEmpty() || !DM->Connected())
        return;
    const QString current = DM->DatabaseName();
    QString reason;
    if (!CopyCatalogFile(current, chosen, reason)) {
        MsgDlgShow(FormatText(LangString(QStringLiteral("CatalogSaveFailed"),
                                     QStringLiteral("Katalog se nepodařilo uložit jako \"%s\".\r\n%s")),
                          {QDir::toNativeSeparators(chosen), reason}),
                   mtError, mbOK, -1);
        return;
    }
    // The copy holds the same rows and identifiers: the tree and the list stay as they are.
    if (!OpenCatalogFile(chosen, reason)) {
        MsgDlgShow(OpenFailedText(chosen, reason), mtError, mbOK, -1);
        ReturnToCatalog(current);
        return;
    }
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
    if (path.isEmpty()) {
        MsgDlgShow(FormatText(LangString(QStringLiteral("NotOnDrive"),
                                     QStringLiteral("Složka \"%s\" neleží na žádném disku, který program zná, "
                                                    "a nelze ji proto přidat.")),
                          {QDir::toNativeSeparators(chosen)}),
                   mtWarning, mbOK, -1);
        return;
    }
    AddDisks({path}, Mp3Mask);
}

void TfMain::menuAddDiskClick()
{
    const TUpdatesOff updatesOff(TreeView);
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
        const TZarnTree::TSortAfterwards sort(*ZarnTree);
        ::AddDisks(*ZarnTree, paths, mask, this);
    }
    TreeViewChange();
}

void TfMain::btnUpdateDiskClick()
{
    const TUpdatesOff updatesOff(TreeView);
    {
        // The selected folder may go with the files it held; the list follows once at the end.
        TTreeChangeGuard guard(this);
        const TZarnTree::TSortAfterwards sort(*ZarnTree);
        ::UpdateDisk(*ZarnTree, TreeView->currentItem(), Mp3Mask, this);
    }
    TreeViewChange();
}
