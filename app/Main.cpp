// The main window's life: creation in a fixed order, the start-up catalog, the tray, the
// message from a second instance, and the exit order.
#include "app/Main.h"

#include "app/Setup.h"
#include "app/SetupObj.h"
#include "browser/Icons.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/AppDir.h"
#include "platform/IniFile.h"
#include "platform/WindowRegistry.h"
#include "player/ETrackBar.h"
#include "player/Player.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

TfMain* fMain = nullptr;

namespace {
const QString PlacementSection = QStringLiteral("Main");
// Windows' show commands, as the placement facility stores them.
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
} // namespace

TfMain::TfMain(QWidget* parent) : QMainWindow(parent)
{
    fMain = this;
    setWindowIcon(ProgramIcon());
    CreateComponents();
    FormCreate();
}

TfMain::~TfMain()
{
    FormDestroy();
    if (fMain == this)
        fMain = nullptr;
}

void TfMain::FormCreate()
{
    // Numbers are written with "." as decimal separator: QString::number and QString::arg,
    // which the formats use, always do that. The default locale stays the user's, because
    // sorting names follows its collation.

    PageControl->setCurrentWidget(TabMain);
    FIniFileName = AppDir() + QStringLiteral("Zarn.ini");
    LoadPlacement();
    Settings = new TSetupObj(FIniFileName);
    delete Lang;
    Lang = new TLang(LangFilePath(Settings->LangFileName));
    // Qt's own dialogs (files, folders) in the same language as the rest.
    InstallQtTranslations(Lang->Locale());
    // The catalog tree and file list models, the player and the icon cache come to life here.
    CreateCatalogView();
    CreatePlaylistCommands();
    CreateFindSongsCommands();
    // The player takes its volume from the saved setting unless it knows its own.
    CreatePlayer(Settings->UseMediaPlayer);
    SetMinimizeToTray(Settings->MinimizeToTray);
    menuShowTreeView->setChecked(Settings->ShowTreeView);
    ShowTreePanel(Settings->ShowTreeView);
    QDir().mkpath(AppDir() + QStringLiteral("Catalogs")); // a failure shows when a catalog is created
    CatalogFilter = LangString(QStringLiteral("CatalogFilter"),
                               QStringLiteral("Katalogy (*.gdb)|*.gdb|Všechny soubory (*.*)|*.*"));
    Lang->TranslateForm(this);
    // The single-instance search finds this window by the beginning of its title.
    if (!windowTitle().startsWith(QStringLiteral("Zarn")))
        setWindowTitle(QStringLiteral("Zarn"));

    menuExit->setEnabled(true);
    connect(menuExit, &QAction::triggered, this, [this] { Guarded([this] { ExitApplication(); }); });
    WireCommand(menuPreferences, &TfMain::menuPreferencesClick);
    WireCommand(btnPreferences, &TfMain::menuPreferencesClick);
    menuShowTreeView->setEnabled(true);
    connect(menuShowTreeView, &QAction::triggered, this,
            [this](bool checked) { Guarded([this, checked] { ShowTreePanel(checked); }); });
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            Guarded([this] { RestoreFromTray(); });
    });

    FWindow = std::make_unique<TRegisteredWindow>(QStringLiteral("TfMain"), windowTitle());
    FWindow->SetHandler([this](const TWinMessage& m) -> qint64 {
        if (m.Msg == WM_BRINGTOFRONT)
            Guarded([this] { BringToFront(); });
        return 0;
    });
    connect(this, &QWidget::windowTitleChanged, this, [this](const QString& title) {
        if (FWindow)
            FWindow->SetTitle(title);
    });
}

void TfMain::ExitApplication()
{
    close();
}

void TfMain::closeEvent(QCloseEvent* event)
{
    // The window closes unconditionally.
    if (!FClosed) {
        FClosed = true;
        Guarded([this] { FormClose(); });
    }
    event->accept();
    QCoreApplication::quit();
}

void TfMain::FormClose()
{
    if (FInTray)
        RestoreFromTray();
    Settings->ShowTreeView = menuShowTreeView->isChecked();
    Settings->Volume = 255 - VolumeTrackBar->value();
    ClosePlayerAtExit();
    if (const TTreeObject* node = NodeData(TreeView->currentItem()))
        Settings->RecentFolderID = node->FolderID;
    if (DM)
        DM->CloseCatalog();
    SavePlacement();
    FWindow.reset(); // a second start from now on finds no window to wait for
}

void TfMain::FormDestroy()
{
    // The player (after the playlist's updater has ended), then the tree and list models.
    ReleasePlaylistView();
    ReleasePlayer();
    ReleaseCatalogView();
    delete Settings; // saves every setting
    Settings = nullptr;
    FWindow.reset();
    if (TrayIcon)
        TrayIcon->hide();
}

void TfMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (FFirstShow) {
        FFirstShow = false;
        if (FStartMaximized)
            setWindowState(windowState() | Qt::WindowMaximized);
        if (PageControl->currentWidget() == TabMain && TreeView->isVisible())
            TreeView->setFocus();
    }
}

void TfMain::menuPreferencesClick()
{
    TfSetup dlg(this, this);
    if (dlg.exec() == QDialog::Accepted)
        SetMinimizeToTray(Settings->MinimizeToTray);
}

void TfMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized))
        return;
    // Without a tray to come back from, the window only minimizes.
    if (FMinimizeToTray && !FInTray && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] { GoToTray(); });
}

void TfMain::GoToTray()
{
    if (FClosed || !(windowState() & Qt::WindowMinimized))
        return;
    TrayIcon->setToolTip(ApplicationTitle());
    TrayIcon->show();
    FInTray = true;
    hide();
}

void TfMain::RestoreFromTray()
{
    if (!FInTray)
        return;
    FInTray = false;
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    TrayIcon->hide();
}

void TfMain::BringToFront()
{
    if (FInTray) {
        RestoreFromTray();
    } else if (isMinimized() || !isVisible()) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
    }
    raise();
    activateWindow();
}

void TfMain::ShowTreePanel(bool show)
{
    if (show == !PanelTreeView->isHidden())
        return;
    // The splitter's handle follows the panel; the panel's width is kept while it is away.
    if (!show) {
        // Before the window is shown the splitter has not laid anything out yet.
        const int width = Splitter1->sizes().value(0);
        if (width > 0 && Splitter1->isVisible())
            FTreeWidth = width;
        PanelTreeView->setVisible(false);
        return;
    }
    const int total = Splitter1->sizes().value(0) + Splitter1->sizes().value(1);
    PanelTreeView->setVisible(true);
    Splitter1->setSizes({FTreeWidth, qMax(100, total - FTreeWidth)});
}

void TfMain::SetStatusText(int panel, const QString& text)
{
    if (QLabel* l = panel == 0 ? StatusPanel0 : panel == 1 ? StatusPanel1 : nullptr)
        l->setText(text);
}

QString TfMain::StatusText(int panel) const
{
    const QLabel* l = panel == 0 ? StatusPanel0 : panel == 1 ? StatusPanel1 : nullptr;
    return l ? l->text() : QString();
}

void TfMain::SetCatalogCaption(const QString& path)
{
    QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        name.truncate(dot);
    PageControl->setTabText(PageControl->indexOf(TabMain),
                            LangString(QStringLiteral("Catalog"), QStringLiteral("Katalog")) + QStringLiteral(" - ") + name);
}

// ---- window placement in section "Main" ----

void TfMain::LoadPlacement()
{
    const IniFile ini(FIniFileName);
    QRect normal(0, 0, 900, 620);
    bool placed = false;
    const QStringList pos = ini.ReadString(PlacementSection, QStringLiteral("NormPos"), QString()).split(QLatin1Char(','));
    if (pos.size() == 4) {
        bool ok[4];
        const int l = pos[0].trimmed().toInt(&ok[0]), t = pos[1].trimmed().toInt(&ok[1]);
        const int r = pos[2].trimmed().toInt(&ok[2]), b = pos[3].trimmed().toInt(&ok[3]);
        const QRect rect(QPoint(l, t), QPoint(r - 1, b - 1));
        const QScreen* screen = QGuiApplication::screenAt(rect.center());
        // Only a sensible rectangle on a screen that still exists comes back.
        if (ok[0] && ok[1] && ok[2] && ok[3] && rect.width() >= 200 && rect.height() >= 150 &&
            rect.width() <= 20000 && rect.height() <= 20000 && screen) {
            normal = rect;
            placed = true;
        }
    }
    if (!placed) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect avail = screen->availableGeometry();
            normal.setSize(normal.size().boundedTo(avail.size()));
            normal.moveCenter(avail.center());
        }
    }
    setGeometry(normal);
    FStartMaximized = ini.ReadInteger(PlacementSection, QStringLiteral("ShowCmd"), SW_SHOWNORMAL) == SW_SHOWMAXIMIZED;
    const int treeWidth = ini.ReadInteger(PlacementSection, QStringLiteral("PanelTreeView.Width"), 245);
    FTreeWidth = qBound(50, treeWidth, qMax(50, normal.width() - 100));
    Splitter1->setSizes({FTreeWidth, qMax(100, normal.width() - FTreeWidth)});
}

void TfMain::SavePlacement()
{
    IniFile ini(FIniFileName);
    const QRect r = normalGeometry().isValid() ? normalGeometry() : geometry();
    int showCmd = SW_SHOWNORMAL;
    if (windowState() & Qt::WindowMaximized)
        showCmd = SW_SHOWMAXIMIZED;
    else if (windowState() & Qt::WindowMinimized)
        showCmd = SW_SHOWMINIMIZED;
    ini.WriteInteger(PlacementSection, QStringLiteral("ShowCmd"), showCmd);
    ini.WriteInteger(PlacementSection, QStringLiteral("PixelsPerInch"), logicalDpiY());
    ini.WriteString(PlacementSection, QStringLiteral("NormPos"),
                    QStringLiteral("%1,%2,%3,%4").arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1));
    const int treeWidth = PanelTreeView->isHidden() ? FTreeWidth : Splitter1->sizes().value(0);
    ini.WriteInteger(PlacementSection, QStringLiteral("PanelTreeView.Width"), treeWidth > 0 ? treeWidth : FTreeWidth);
    ini.UpdateFile(); // an unwritable folder loses the placement, nothing else
}
