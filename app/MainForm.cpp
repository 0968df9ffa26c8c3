// The main window's components: menus, toolbar, the two tabs and the status bar, with their
// Czech captions, hints and shortcuts. The language file replaces the texts afterwards.
#include "app/Main.h"

#include "player/ETrackBar.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Creates a label owned by `parent` and gives it an object name taken from the ASCII literal
// `name`; an empty `text` leaves the label blank until it is filled later.
QLabel* NewLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// `parent` must not be null, since the icon comes from its style. Icons are 20 by 20 to match the
// toolbar, and a caller may shrink one afterwards, as the search bar does with its close button.
QToolButton* NewToolButton(QWidget* parent, const char* name, const QString& hint, QStyle::StandardPixmap icon)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setAutoRaise(true);
    b->setIconSize(QSize(20, 20));
    return b;
}

// A context menu's shortcuts work while its control has the focus.
void BindShortcuts(QWidget* control, QMenu* menu)
{
    // Only the actions the menu holds at the time of the call are bound, so every action must be
    // added to the menu before this runs. Separators are skipped because they have no shortcut.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        // The tree and the list popups reuse keys: Ctrl+Return plays in both, Insert adds to the
        // playlist and Delete removes from the catalog. Limiting each action to its own control's
        // focus keeps a key from reaching both handlers.
        a->setShortcutContext(Qt::WidgetShortcut);
        control->addAction(a);
    }
}

} // namespace

// The action belongs to `owner`. A tooltip is set only when a hint is given, and the object name
// comes from the ASCII literal `name`.
QAction* TfMain::NewAction(QObject* owner, const char* name, const QString& caption, const QString& hint)
{
    auto* a = new QAction(caption, owner);
    a->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        a->setToolTip(hint);
    a->setEnabled(false); // each command is switched on where it is wired
    return a;
}

// The order of these calls matters. The tabs must exist before their contents are built into them.
// The menus must be built before the find-songs command inserts itself next to
// `menuCatalogProperties`.
void TfMain::CreateComponents()
{
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Zarn"));
    CreateMenus();
    CreateToolBar();

    // Document mode draws the tabs without a frame around the page.
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    PageControl->setDocumentMode(true);
    // Both pages are created without a parent. The tab widget takes ownership of each one when it
    // is added as a tab.
    TabMain = new QWidget;
    TabMain->setObjectName(QStringLiteral("TabMain"));
    TabPlaylist = new QWidget;
    TabPlaylist->setObjectName(QStringLiteral("TabPlaylist"));
    PageControl->addTab(TabMain, QStringLiteral("Katalog"));
    PageControl->addTab(TabPlaylist, QStringLiteral("Přehrávané skladby"));
    setCentralWidget(PageControl);
    CreateCatalogTab();
    CreatePlaylistTab();

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    // Panel 0 and panel 1 are the two indexes `SetStatusText` writes to. Showing a catalog clears
    // both.
    StatusPanel0 = NewLabel(StatusBar, "StatusPanel0", QString());
    // 400 pixels as a floor: the folder statistics are wider than that in most fonts here.
    StatusPanel0->setMinimumWidth(400);
    StatusPanel1 = NewLabel(StatusBar, "StatusPanel1", QString());
    StatusBar->addWidget(StatusPanel0);
    // A stretch of 1 gives panel 1 whatever width is left after panel 0 has taken its own.
    StatusBar->addWidget(StatusPanel1, 1);
    setStatusBar(StatusBar);

    // The tray icon takes the window icon as it is at this point. A QSystemTrayIcon stays hidden
    // until something shows it.
    TrayIcon = new QSystemTrayIcon(windowIcon(), this);
    TrayIcon->setObjectName(QStringLiteral("TrayIcon"));
}

// Top-level menus carry '&' mnemonics, so for example Alt+D opens the disk menu. Menu commands
// begin disabled, like every action made by `NewAction`.
void TfMain::CreateMenus()
{
    MainMenu = new QMenuBar(this);
    MainMenu->setObjectName(QStringLiteral("MainMenu"));
    setMenuBar(MainMenu);

    menuProgram = MainMenu->addMenu(QStringLiteral("&Program"));
    menuProgram->setObjectName(QStringLiteral("menuProgram"));
    menuNewCatalog = NewAction(this, "menuNewCatalog", QStringLiteral("Nový katalog..."));
    menuOpenCatalog = NewAction(this, "menuOpenCatalog", QStringLiteral("Otevřít katalog..."));
    menuSaveCatalog = NewAction(this, "menuSaveCatalog", QStringLiteral("Uložit katalog jako..."));
    // The "save as" command is the one given Ctrl+S, because the catalog has no separate plain
    // save.
    menuSaveCatalog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    menuCatalogProperties = NewAction(this, "menuCatalogProperties", QStringLiteral("Vlastnosti katalogu..."));
    menuExit = NewAction(this, "menuExit", QStringLiteral("Ukončit"));
    menuExit->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
    menuProgram->addAction(menuNewCatalog);
    menuProgram->addAction(menuOpenCatalog);
    menuProgram->addSeparator();
    menuProgram->addAction(menuSaveCatalog);
    menuProgram->addSeparator();
    // This action also marks a position: the find-songs command and a separator are later inserted
    // just before it.
    menuProgram->addAction(menuCatalogProperties);
    menuProgram->addSeparator();
    menuProgram->addAction(menuExit);

    menuDisk = MainMenu->addMenu(QStringLiteral("&Disk"));
    menuDisk->setObjectName(QStringLiteral("menuDisk"));
    // The tree popup's "add new disk" and the toolbar's add button are wired to the same handler
    // as this item.
    menuAddDisk = NewAction(this, "menuAddDisk", QStringLiteral("Přidat nový disk..."));
    // One command covers both cases: a top-level node is removed as a disk, and any other node as
    // a folder.
    menuRemoveDisk = NewAction(this, "menuRemoveDisk", QStringLiteral("Odstranit disk (složku)..."));
    menuExpandAll = NewAction(this, "menuExpandAll", QStringLiteral("Rozbalit všechny složky"));
    menuCollapseAll = NewAction(this, "menuCollapseAll", QStringLiteral("Sbalit všechny složky"));
    menuDisk->addAction(menuAddDisk);
    menuDisk->addAction(menuRemoveDisk);
    menuDisk->addSeparator();
    menuDisk->addAction(menuExpandAll);
    menuDisk->addAction(menuCollapseAll);

    menuSettings = MainMenu->addMenu(QStringLiteral("&Nastavení"));
    menuSettings->setObjectName(QStringLiteral("menuSettings"));
    // F3 toggles the check state of this action.
    menuShowTreeView = NewAction(this, "menuShowTreeView", QStringLiteral("Zobrazit stromovou strukturu"));
    menuShowTreeView->setCheckable(true);
    menuShowTreeView->setShortcut(QKeySequence(Qt::Key_F3));
    menuColumns = NewAction(this, "menuColumns", QStringLiteral("Sloupce..."));
    menuPopularity = NewAction(this, "menuPopularity", QStringLiteral("Oblíbenost..."));
    menuPreferences = NewAction(this, "menuPreferences", QStringLiteral("Nastavení programu..."));
    menuSettings->addAction(menuShowTreeView);
    menuSettings->addSeparator();
    menuSettings->addAction(menuColumns);
    menuSettings->addAction(menuPopularity);
    menuSettings->addSeparator();
    menuSettings->addAction(menuPreferences);

    menuHelp = MainMenu->addMenu(QStringLiteral("N&ápověda"));
    menuHelp->setObjectName(QStringLiteral("menuHelp"));
    menuAbout = NewAction(this, "menuAbout", QStringLiteral("O programu..."));
    menuHelp->addAction(menuAbout);
}

// Each toolbar command is an action whose caption and tooltip are both its hint. The table also
// stores the member each action is written to, so the wiring code can reach it by name.
void TfMain::CreateToolBar()
{
    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ToolBar->setMovable(false);
    ToolBar->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, ToolBar);
    // The style is fetched once here, and every button's icon is drawn from it.
    QStyle* s = style();
    struct TButton {
        QAction** field;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
        bool separatorBefore;
    };
    // `separatorBefore` splits the eleven buttons into five groups: new and open; add, update and
    // remove; up one level; the two play buttons; and the three settings buttons.
    const TButton buttons[] = {
        {&btnNewCatalog, "btnNewCatalog", "Vytvořit nový katalog", QStyle::SP_FileIcon, false},
        {&btnOpenCatalog, "btnOpenCatalog", "Otevřít katalog", QStyle::SP_DialogOpenButton, false},
        {&btnAddDisk, "btnAddDisk", "Přidat disk do katalogu", QStyle::SP_DriveCDIcon, true},
        {&btnUpdateDisk, "btnUpdateDisk", "Aktualizovat obsah disku", QStyle::SP_BrowserReload, false},
        {&btnRemoveDisk, "btnRemoveDisk", "Odstranit složku (disk) z katalogu", QStyle::SP_TrashIcon, false},
        {&btnFolderUp, "btnFolderUp", "O úroveň výš", QStyle::SP_FileDialogToParent, true},
        {&btnPlaySelected, "btnPlaySelected", "Přehrát vybrané soubory", QStyle::SP_MediaPlay, true},
        {&btnPlayAdd, "btnPlayAdd", "Přidat vybrané soubory do playlistu", QStyle::SP_FileDialogNewFolder, false},
        {&btnColumns, "btnColumns", "Nastavení soupců", QStyle::SP_FileDialogDetailedView, true},
        {&btnPopularity, "btnPopularity", "Oblíbenost", QStyle::SP_DialogYesButton, false},
        {&btnPreferences, "btnPreferences", "Nastavení programu", QStyle::SP_FileDialogInfoView, false},
    };
    for (const TButton& b : buttons) {
        if (b.separatorBefore)
            ToolBar->addSeparator();
        // The hints are decoded as UTF-8 because they hold Czech letters, unlike the names, which
        // are ASCII.
        const QString hint = QString::fromUtf8(b.hint);
        *b.field = NewAction(this, b.name, hint, hint);
        (*b.field)->setIcon(s->standardIcon(b.icon));
        ToolBar->addAction(*b.field);
    }
}

// The tree sits on the left and the list on the right, inside a horizontal splitter. Neither panel
// can be collapsed to nothing.
void TfMain::CreateCatalogTab()
{
    auto* layout = new QVBoxLayout(TabMain);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, TabMain);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setHandleWidth(2);
    Splitter1->setChildrenCollapsible(false);
    layout->addWidget(Splitter1);

    CreateTreePanel();
    CreateListPanel();
    Splitter1->addWidget(PanelTreeView);
    Splitter1->addWidget(PanelListView);
    // With these stretch factors, extra window width goes to the list and the tree keeps its
    // width. Both panels start at 245 and 555 pixels.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({245, 555});

    // The popups come last because binding their shortcuts needs `TreeView` and `ListView` to
    // exist already.
    CreateTreePopup();
    CreateListPopup();
}

// The left panel: the search bar (hidden until a key is typed in the tree) above the tree.
void TfMain::CreateTreePanel()
{
    PanelTreeView = new QWidget(Splitter1);
    PanelTreeView->setObjectName(QStringLiteral("PanelTreeView"));
    auto* treeLayout = new QVBoxLayout(PanelTreeView);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    treeLayout->setSpacing(0);

    PanelSearch = new QWidget(PanelTreeView);
    PanelSearch->setObjectName(QStringLiteral("PanelSearch"));
    // The fixed height keeps the tree from shifting by varying amounts when the search bar appears
    // or disappears.
    PanelSearch->setFixedHeight(25);
    auto* searchLayout = new QHBoxLayout(PanelSearch);
    searchLayout->setContentsMargins(2, 0, 0, 0);
    searchLayout->setSpacing(4);
    labSearch = NewLabel(PanelSearch, "labSearch", QStringLiteral("Vyhledat:"));
    EditSearch = new QLineEdit(PanelSearch);
    EditSearch->setObjectName(QStringLiteral("EditSearch"));
    btnCloseSearch = NewToolButton(PanelSearch, "btnCloseSearch", QStringLiteral("Ukončit vyhledávání"),
                                   QStyle::SP_TitleBarCloseButton);
    // This shrinks the close button's icon from the 20 pixels `NewToolButton` gives it to 12
    // pixels, so it fits the 25-pixel bar.
    btnCloseSearch->setIconSize(QSize(12, 12));
    searchLayout->addWidget(labSearch);
    searchLayout->addWidget(EditSearch, 1);
    searchLayout->addWidget(btnCloseSearch);
    PanelSearch->hide();
    treeLayout->addWidget(PanelSearch);

    TreeView = new QTreeWidget(PanelTreeView);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    TreeView->setIndentation(19);
    // Clicking or typing never starts an edit. Renaming works only through `menuRenameClick`,
    // which makes the one item editable and then calls `editItem` itself.
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu); // the window opens TreePopup itself
    // Tree commands act on the current item, so only one node can be chosen at a time.
    TreeView->setSelectionMode(QAbstractItemView::SingleSelection);
    treeLayout->addWidget(TreeView);
}

// The right panel: the file list; its columns come with the list model.
void TfMain::CreateListPanel()
{
    PanelListView = new QWidget(Splitter1);
    PanelListView->setObjectName(QStringLiteral("PanelListView"));
    auto* listLayout = new QVBoxLayout(PanelListView);
    listLayout->setContentsMargins(0, 0, 0, 0);
    ListView = new QTreeWidget(PanelListView);
    ListView->setObjectName(QStringLiteral("ListView"));
    // The list is flat: every row is a top-level item, and the explore command walks the rows in
    // that order.
    ListView->setRootIsDecorated(false);
    // Several rows can be selected at once. Removing from the list takes every selected row, while
    // exploring takes only the first selected row in list order.
    ListView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView->setAllColumnsShowFocus(true);
    ListView->setUniformRowHeights(true);
    // Rows keep the order in which they were filled, because the header cannot be clicked to
    // re-sort them.
    ListView->setSortingEnabled(false);
    ListView->header()->setSectionsClickable(false);
    ListView->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView->setHeaderLabels({QString()}); // the columns come with the list model
    listLayout->addWidget(ListView);
}

void TfMain::CreateTreePopup()
{
    TreePopup = new QMenu(this);
    TreePopup->setObjectName(QStringLiteral("TreePopup"));
    // Both the folder and the list "play" actions use Ctrl+Return. `BindShortcuts` keeps each one
    // tied to its own control.
    memuPlayFolder = NewAction(this, "memuPlayFolder", QStringLiteral("Přehrát"));
    memuPlayFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    menuAddFolderToPlaylist = NewAction(this, "menuAddFolderToPlaylist", QStringLiteral("Přidat do playlistu"));
    menuAddFolderToPlaylist->setShortcut(QKeySequence(Qt::Key_Insert));
    menuTreeExplore = NewAction(this, "menuTreeExplore", QStringLiteral("Otevřít v průzkumníku"));
    menuAddNewDisk = NewAction(this, "menuAddNewDisk", QStringLiteral("Přidat nový disk..."));
    menuRename = NewAction(this, "menuRename", QStringLiteral("Přejmenovat..."));
    menuRename->setShortcut(QKeySequence(Qt::Key_F2));
    menuTreeRemove = NewAction(this, "menuTreeRemove", QStringLiteral("Odstranit z databáze..."));
    menuTreeRemove->setShortcut(QKeySequence(Qt::Key_Delete));
    menuTreePopularity = NewAction(this, "menuTreePopularity", QStringLiteral("Oblíbenost..."));
    menuTreePopularity->setShortcut(QKeySequence(Qt::Key_F7));
    menuTreeProperties = NewAction(this, "menuTreeProperties", QStringLiteral("Vlastnosti..."));
    // Alt+Return opens the properties of the selected node, matching the list popup's properties
    // command.
    menuTreeProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    TreePopup->addAction(memuPlayFolder);
    TreePopup->addAction(menuAddFolderToPlaylist);
    TreePopup->addAction(menuTreeExplore);
    TreePopup->addSeparator();
    TreePopup->addAction(menuAddNewDisk);
    TreePopup->addAction(menuRename);
    TreePopup->addAction(menuTreeRemove);
    TreePopup->addSeparator();
    TreePopup->addAction(menuTreePopularity);
    TreePopup->addSeparator();
    TreePopup->addAction(menuTreeProperties);
    // This runs after every action has been added, so all of the popup's shortcuts are bound to
    // the tree.
    BindShortcuts(TreeView, TreePopup);
}

void TfMain::CreateListPopup()
{
    ListViewPopup = new QMenu(this);
    ListViewPopup->setObjectName(QStringLiteral("ListViewPopup"));
    menuPlay = NewAction(this, "menuPlay", QStringLiteral("Přehrát"));
    menuPlay->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    menuAddToPlaylist = NewAction(this, "menuAddToPlaylist", QStringLiteral("Přidat do playlistu"));
    menuAddToPlaylist->setShortcut(QKeySequence(Qt::Key_Insert));
    menuListExplore = NewAction(this, "menuListExplore", QStringLiteral("Otevřít v průzkumníku"));
    menuListRemove = NewAction(this, "menuListRemove", QStringLiteral("Odstranit z databáze..."));
    menuListRemove->setShortcut(QKeySequence(Qt::Key_Delete));
    menuListPopularity = NewAction(this, "menuListPopularity", QStringLiteral("Oblíbenost..."));
    menuListPopularity->setShortcut(QKeySequence(Qt::Key_F7));
    menuListProperties = NewAction(this, "menuListProperties", QStringLiteral("Vlastnosti..."));
    menuListProperties->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Return));
    ListViewPopup->addAction(menuPlay);
    ListViewPopup->addAction(menuAddToPlaylist);
    ListViewPopup->addAction(menuListExplore);
    ListViewPopup->addSeparator();
    ListViewPopup->addAction(menuListRemove);
    ListViewPopup->addSeparator();
    ListViewPopup->addAction(menuListPopularity);
    ListViewPopup->addSeparator();
    ListViewPopup->addAction(menuListProperties);
    BindShortcuts(ListView, ListViewPopup);
}

// The top row holds the player box, the song details and the playlist summary, with the song
// details taking any spare width. The playlist fills the rest of the tab below.
void TfMain::CreatePlaylistTab()
{
    auto* layout = new QVBoxLayout(TabPlaylist);
    layout->setContentsMargins(4, 4, 4, 4);
    PanelPlaylistPlayer = new QWidget(TabPlaylist);
    PanelPlaylistPlayer->setObjectName(QStringLiteral("PanelPlaylistPlayer"));
    auto* top = new QHBoxLayout(PanelPlaylistPlayer);
    top->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PanelPlaylistPlayer);
    // Each of these boxes is created with `PanelPlaylistPlayer` as its parent, so the panel must
    // exist before they are built.
    top->addWidget(CreatePlayerBox());
    top->addWidget(CreateSongInfoBox(), 1);
    top->addWidget(CreatePlaylistInfoBox());
    CreatePlaylistList();
    layout->addWidget(lvPlaylist, 1);
}

// Position slider, transport buttons and the volume track bar.
QGroupBox* TfMain::CreatePlayerBox()
{
    // Grid layout: the position slider is in row 0, the transport buttons in row 1, and the volume
    // bar spans both rows on the right.
    gbPlayer = new QGroupBox(QStringLiteral("Přehrávání"), PanelPlaylistPlayer);
    gbPlayer->setObjectName(QStringLiteral("gbPlayer"));
    auto* playerLayout = new QGridLayout(gbPlayer);
    Slider = new TETrackBar(Qt::Horizontal, gbPlayer);
    Slider->setObjectName(QStringLiteral("Slider"));
    Slider->setToolTip(QStringLiteral("Pozice přehrávané skladby"));
    // With an empty range the slider sits at 0 and has nowhere to move.
    Slider->setRange(0, 0);
    Slider->setMinimumWidth(220);
    playerLayout->addWidget(Slider, 0, 0);
    auto* buttons = new QHBoxLayout;
    btnPrev = NewToolButton(gbPlayer, "btnPrev", QStringLiteral("Předchozí"), QStyle::SP_MediaSkipBackward);
    btnPlay = NewToolButton(gbPlayer, "btnPlay", QStringLiteral("Start"), QStyle::SP_MediaPlay);
    btnPause = NewToolButton(gbPlayer, "btnPause", QStringLiteral("Pauza"), QStyle::SP_MediaPause);
    btnStop = NewToolButton(gbPlayer, "btnStop", QStringLiteral("Stop"), QStyle::SP_MediaStop);
    btnNext = NewToolButton(gbPlayer, "btnNext", QStringLiteral("Další"), QStyle::SP_MediaSkipForward);
    for (QToolButton* b : {btnPrev, btnPlay, btnPause, btnStop, btnNext}) {
        b->setEnabled(false); // until there is a player
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    playerLayout->addLayout(buttons, 1, 0);
    VolumeTrackBar = new TETrackBar(Qt::Vertical, gbPlayer); // position 0, the loudest, at the top
    VolumeTrackBar->setObjectName(QStringLiteral("VolumeTrackBar"));
    VolumeTrackBar->setToolTip(QStringLiteral("Hlasitost"));
    // The volume range runs from 0 to 255. With a page step of 20, it takes 13 page steps to cross
    // the whole range, since 255 divided by 20 is 12.75.
    VolumeTrackBar->setRange(0, 255);
    VolumeTrackBar->setPageStep(20);
    VolumeTrackBar->setFixedHeight(60);
    playerLayout->addWidget(VolumeTrackBar, 0, 1, 2, 1);
    return gbPlayer;
}

// Title, album, artist and times of the song playing.
QGroupBox* TfMain::CreateSongInfoBox()
{
    // Grid layout: captions sit in column 0. Title, album and artist span columns 1 to 3, and the
    // last row splits into the current time in column 1 and the total length in column 3.
    gbSongInfo = new QGroupBox(QStringLiteral("Informace o přehrávané skladbě"), PanelPlaylistPlayer);
    gbSongInfo->setObjectName(QStringLiteral("gbSongInfo"));
    auto* song = new QGridLayout(gbSongInfo);
    song->setVerticalSpacing(2);
    labelTitle = NewLabel(gbSongInfo, "labelTitle", QString());
    // The pointing cursor and the tooltip make the title look like a link that can be clicked.
    labelTitle->setCursor(Qt::PointingHandCursor);
    labelTitle->setToolTip(QStringLiteral("Vyhledat skladbu v katalogu"));
    labelAlbum = NewLabel(gbSongInfo, "labelAlbum", QString());
    labelArtist = NewLabel(gbSongInfo, "labelArtist", QString());
    labelSongTime = NewLabel(gbSongInfo, "labelSongTime", QString());
    labelSongLength = NewLabel(gbSongInfo, "labelSongLength", QString());
    // The caption labels are not stored in fields, but each still gets its own object name.
    song->addWidget(NewLabel(gbSongInfo, "labSongTitle", QStringLiteral("Skladba:")), 0, 0);
    song->addWidget(labelTitle, 0, 1, 1, 3);
    song->addWidget(NewLabel(gbSongInfo, "labSongAlbum", QStringLiteral("Album:")), 1, 0);
    song->addWidget(labelAlbum, 1, 1, 1, 3);
    song->addWidget(NewLabel(gbSongInfo, "labSongArtist", QStringLiteral("Umělec:")), 2, 0);
    song->addWidget(labelArtist, 2, 1, 1, 3);
    song->addWidget(NewLabel(gbSongInfo, "labSongTime", QStringLiteral("Čas:")), 3, 0);
    song->addWidget(labelSongTime, 3, 1);
    song->addWidget(NewLabel(gbSongInfo, "labSongLength", QStringLiteral("Celkový:")), 3, 2);
    song->addWidget(labelSongLength, 3, 3);
    // Equal stretch on columns 1 and 3 lets the time and the length share any extra width evenly.
    song->setColumnStretch(1, 1);
    song->setColumnStretch(3, 1);
    return gbSongInfo;
}

// Position in the playlist and its total time.
QGroupBox* TfMain::CreatePlaylistInfoBox()
{
    gbPlaylistInfo = new QGroupBox(QStringLiteral("Seznam skladeb"), PanelPlaylistPlayer);
    gbPlaylistInfo->setObjectName(QStringLiteral("gbPlaylistInfo"));
    auto* info = new QGridLayout(gbPlaylistInfo);
    info->setVerticalSpacing(2);
    labelPlaylist = NewLabel(gbPlaylistInfo, "labelPlaylist", QString());
    LabelTotalTime = NewLabel(gbPlaylistInfo, "LabelTotalTime", QString());
    info->addWidget(NewLabel(gbPlaylistInfo, "labPlaylistPosition", QStringLiteral("Pozice:")), 0, 0);
    info->addWidget(labelPlaylist, 0, 1);
    info->addWidget(NewLabel(gbPlaylistInfo, "labPlaylistTotal", QStringLiteral("Celkový čas:")), 1, 0);
    info->addWidget(LabelTotalTime, 1, 1);
    // The stretch on the empty third row keeps the two rows pressed to the top of the box.
    info->setRowStretch(2, 1);
    // A minimum width of 70 pixels stops the value column from resizing as the position and time
    // texts change length.
    info->setColumnMinimumWidth(1, 70);
    return gbPlaylistInfo;
}

// The playlist's list and its pop-up menu.
void TfMain::CreatePlaylistList()
{
    lvPlaylist = new QTreeWidget(TabPlaylist);
    lvPlaylist->setObjectName(QStringLiteral("lvPlaylist"));
    lvPlaylist->setRootIsDecorated(false);
    lvPlaylist->setSelectionMode(QAbstractItemView::SingleSelection);
    lvPlaylist->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPlaylist->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPlaylist->setAllColumnsShowFocus(true);
    lvPlaylist->setUniformRowHeights(true);
    lvPlaylist->header()->setSectionsClickable(false);
    lvPlaylist->setContextMenuPolicy(Qt::CustomContextMenu);
    // A single column with an empty heading, like the catalog list.
    lvPlaylist->setHeaderLabels({QString()});
    // Rows are reordered by dragging them within the list; the window moves them itself.
    lvPlaylist->setDragEnabled(true);
    lvPlaylist->setAcceptDrops(true);
    // In internal-move mode, rows can be dropped only within this list, and a drop moves the row
    // rather than copying it.
    lvPlaylist->setDragDropMode(QAbstractItemView::InternalMove);
    lvPlaylist->setDefaultDropAction(Qt::MoveAction);

    PopupPlaylist = new QMenu(this);
    PopupPlaylist->setObjectName(QStringLiteral("PopupPlaylist"));
    menuPlaylistPlay = NewAction(this, "menuPlaylistPlay", QStringLiteral("Přehrát"));
    menuPlaylistPlay->setShortcut(QKeySequence(Qt::Key_Return));
    menuPlaylistDelete = NewAction(this, "menuPlaylistDelete", QStringLiteral("Vymazat seznam"));
    // Ctrl+Delete is used for clearing the list, so the key cannot be confused with the Delete key
    // used by the catalog popups.
    menuPlaylistDelete->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    menuPlaylistDelete->setVisible(false);
    menuPlaylistFind = NewAction(this, "menuPlaylistFind", QStringLiteral("Vyhledat katalogu"));
    menuPlaylistFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Space));
    PopupPlaylist->addAction(menuPlaylistPlay);
    PopupPlaylist->addAction(menuPlaylistDelete);
    PopupPlaylist->addAction(menuPlaylistFind);
    BindShortcuts(lvPlaylist, PopupPlaylist);
    // A context-menu request from the list reports its position relative to the viewport, so it is
    // mapped from the viewport to screen coordinates before the popup opens there.
    connect(lvPlaylist, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupPlaylist->popup(lvPlaylist->viewport()->mapToGlobal(pos)); });
}
