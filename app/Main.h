#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QSlider;
class QSplitter;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QKeyEvent;
class TCustomPlayer;
class TETrackBar;
class TMediaControl;
class TPlaylistUpdator;
struct TMP3Info;
class TIcons;
class TImageList;
class TRegisteredWindow;
class TZarnListView;
class TZarnTree;
class TfFindSongs;
struct TSongHit;
struct TSubtreeStatistics;

// The message a second instance sends to bring the running one to the front.
constexpr unsigned WM_BRINGTOFRONT = 0x0400 + 1;

// The main window: the catalog tab (tree, file list, search bar), the playlist tab, the main
// menu, the toolbar and the status bar. Its start-up and exit (Main.cpp) fix the order in which
// the program's objects live; the tabs' behaviour lives in further Main*.cpp files.
//
// Every component carries its name as objectName, because the language files address it by
// that name. Menu items and toolbar buttons are QActions; those whose command is not built yet
// are disabled.
class TfMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfMain(QWidget* parent = nullptr);
    ~TfMain() override;

    // Start-up step 6: the catalog of the last run, or a new default catalog. The window is
    // shown first. A recent catalog that is missing or cannot be opened is named with the
    // reason and replaced by a new default catalog (a server catalog stays the recent one);
    // the window closes only when no catalog can be made at all.
    void OpenStartupCatalog();
    // Shows or hides the tree panel and its splitter.
    void ShowTreePanel(bool show);
    // Brings the window to the front, out of the tray if it is there (WM_USER + 1).
    void BringToFront();
    // The tray: minimizing hides the window and shows the tray icon when on.
    void SetMinimizeToTray(bool on) { FMinimizeToTray = on; }
    bool MinimizeToTray() const { return FMinimizeToTray; }
    bool InTray() const { return FInTray; }
    void RestoreFromTray();
    // The preferences dialog; OK also sets the tray behaviour (the dialog switches the player).
    void menuPreferencesClick();
    // Status bar panels: 0 the folder statistics, 1 the selection statistics.
    void SetStatusText(int panel, const QString& text);
    QString StatusText(int panel) const;
    // Sets the catalog tab's caption: "Katalog - " and the file name without folder and extension.
    void SetCatalogCaption(const QString& path);
    // The window went through its exit steps (also when it was never shown).
    bool Closed() const { return FClosed; }

    // Filter of the catalog open and save dialogs, from the language at start-up.
    QString CatalogFilter;

    // Main menu.
    QMenuBar* MainMenu = nullptr;
    QMenu* menuProgram = nullptr;
    QMenu* menuDisk = nullptr;
    QMenu* menuSettings = nullptr;
    QMenu* menuHelp = nullptr;
    QAction* menuNewCatalog = nullptr;
    QAction* menuOpenCatalog = nullptr;
    QAction* menuSaveCatalog = nullptr;
    QAction* menuCatalogProperties = nullptr;
    QAction* menuExit = nullptr;
    QAction* menuAddDisk = nullptr;
    QAction* menuRemoveDisk = nullptr;
    QAction* menuExpandAll = nullptr;
    QAction* menuCollapseAll = nullptr;
    QAction* menuShowTreeView = nullptr;
    QAction* menuColumns = nullptr;
    QAction* menuPopularity = nullptr;
    QAction* menuPreferences = nullptr;
    QAction* menuAbout = nullptr;

    // Toolbar.
    QToolBar* ToolBar = nullptr;
    QAction* btnNewCatalog = nullptr;
    QAction* btnOpenCatalog = nullptr;
    QAction* btnAddDisk = nullptr;
    QAction* btnUpdateDisk = nullptr;
    QAction* btnRemoveDisk = nullptr;
    QAction* btnFolderUp = nullptr;
    QAction* btnPlaySelected = nullptr;
    QAction* btnPlayAdd = nullptr;
    QAction* btnColumns = nullptr;
    QAction* btnPopularity = nullptr;
    QAction* btnPreferences = nullptr;

    // Pages.
    QTabWidget* PageControl = nullptr;
    QWidget* TabMain = nullptr;
    QWidget* TabPlaylist = nullptr;

    // Catalog tab.
    QSplitter* Splitter1 = nullptr;
    QWidget* PanelTreeView = nullptr;
    QWidget* PanelSearch = nullptr;
    QLabel* labSearch = nullptr;
    QLineEdit* EditSearch = nullptr;
    QToolButton* btnCloseSearch = nullptr;
    QTreeWidget* TreeView = nullptr;
    QWidget* PanelListView = nullptr;
    QTreeWidget* ListView = nullptr;
    QMenu* TreePopup = nullptr;
    QAction* memuPlayFolder = nullptr;
    QAction* menuAddFolderToPlaylist = nullptr;
    QAction* menuTreeExplore = nullptr;
    QAction* menuAddNewDisk = nullptr;
    QAction* menuRename = nullptr;
    QAction* menuTreeRemove = nullptr;
    QAction* menuTreePopularity = nullptr;
    QAction* menuTreeProperties = nullptr;
    QMenu* ListViewPopup = nullptr;
    QAction* menuPlay = nullptr;
    QAction* menuAddToPlaylist = nullptr;
    QAction* menuListExplore = nullptr;
    QAction* menuListRemove = nullptr;
    QAction* menuListPopularity = nullptr;
    QAction* menuListProperties = nullptr;
    QStatusBar* StatusBar = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QLabel* StatusPanel1 = nullptr;

    // Playlist tab.
    QWidget* PanelPlaylistPlayer = nullptr;
    QGroupBox* gbPlayer = nullptr;
    TETrackBar* Slider = nullptr;
    QToolButton* btnPrev = nullptr;
    QToolButton* btnPlay = nullptr;
    QToolButton* btnPause = nullptr;
    QToolButton* btnStop = nullptr;
    QToolButton* btnNext = nullptr;
    TETrackBar* VolumeTrackBar = nullptr;
    QGroupBox* gbSongInfo = nullptr;
    QLabel* labelTitle = nullptr;
    QLabel* labelAlbum = nullptr;
    QLabel* labelArtist = nullptr;
    QLabel* labelSongTime = nullptr;
    QLabel* labelSongLength = nullptr;
    QGroupBox* gbPlaylistInfo = nullptr;
    QLabel* labelPlaylist = nullptr;
    QLabel* LabelTotalTime = nullptr;
    QTreeWidget* lvPlaylist = nullptr;
    QMenu* PopupPlaylist = nullptr;
    QAction* menuPlaylistPlay = nullptr;
    QAction* menuPlaylistDelete = nullptr;
    QAction* menuPlaylistFind = nullptr;

    QSystemTrayIcon* TrayIcon = nullptr;

    // Catalog tab (MainCatalog.cpp): the tree and list models over TreeView and ListView, and
    // the icon cache over the main image list. They live from the creation handler to the
    // destruction handler.
    TImageList* MainImageList = nullptr;
    TIcons* Icons = nullptr;
    TZarnTree* ZarnTree = nullptr;
    TZarnListView* ZarnListView = nullptr;
    void CreateCatalogView();
    void ReleaseCatalogView();
    // Refills the list for a tree node (null: the disks).
    void FillFileList(QTreeWidgetItem* node);
    bool SubtreeStatistics(QTreeWidgetItem* node, TSubtreeStatistics& stats);
    void ShowFolderStatistics();
    void ShowSelectionStatistics();
    // The tree's selection change: refill and folder statistics.
    void TreeViewChange();
    void SelectFolderByID(int id);
    void btnFolderUpClick();
    void menuExpandAllClick();
    void menuCollapseAllClick();
    void menuColumnsClick();
    void TreeViewContextPopup(const QPoint& pos);
    void TreeViewDblClick();
    void ListViewDblClick();

    // Catalog files (MainCatalogFiles.cpp). No failure ends the program while a catalog is
    // open or can be made: it is reported with the file and the engine's reason, and the
    // catalog that was open stays (or is opened again).
    struct TCatalogOpen {
        QString Path;              // the catalog now open; empty on failure
        bool Created = false;      // no file had the name: a new default-named catalog was made
        bool CreateFailed = false; // that new catalog could not be made (the open one stays)
        QString Reason;            // the engine's message of the failure
    };
    // Opens `path` as the current catalog; a missing file gives a new default-named catalog.
    // Reports nothing, shows nothing.
    TCatalogOpen OpenOrCreateCatalog(QString path);
    // Opens and shows a catalog; a new one (for a missing file) is announced and gets its
    // first search once its tree is shown. False when it failed (reported).
    bool OpenAndShowCatalog(const QString& path);
    // Clears the list and the status bar and shows the open catalog's tree under its name.
    void ShowCatalog(const QString& path);
    // Creates, opens and shows a new default catalog with its first search; `notice` (why a
    // new one was needed) is shown with its name. A failure is reported; with lastResort the
    // window then closes, because no catalog is left.
    bool StartNewCatalog(const QString& notice, bool lastResort, quint8 noticeType = 0 /* warning */);
    void menuNewCatalogClick();
    void menuOpenCatalogClick();
    void menuSaveCatalogClick();
    void menuAddDiskClick();
    void FirstSearch();
    void SearchAllDrives();
    void BrowseAndAddDisk();
    // Adds disks from these catalog paths with the file mask: the disk scanner's entry.
    void AddDisks(const QStringList& paths, const QString& mask);
    // When set, AddDisks hands the paths here instead of to the disk scanner (tests).
    std::function<void(const QStringList& paths, const QString& mask)> OnAddDisks;
    // "Aktualizovat obsah disku": updates the disk of the selected tree node.
    void btnUpdateDiskClick();

    // ---- Playing from the catalog (MainPlay.cpp) ----
    // Plays (or appends to the playlist) the file list's selection: one file as it is, several
    // entries with their folders' files in display order, filtered by popularity and shuffled
    // when the settings say so. When nothing can be found the right disc is asked for.
    void PlaySelectedFiles(bool add);
    // Plays or appends every file below the node.
    void PlayFolder(QTreeWidgetItem* node, bool add);
    // Appends the full paths of the files below node, popularity-filtered, grouped by folder in
    // ascending folder id and sorted by name within each folder.
    void CollectFolderFiles(QTreeWidgetItem* node, QStringList& files);
    static void ShuffleList(QStringList& files);
    // Nothing of the disk could be played: "FilesNotFound" when the disc cannot be the reason
    // (a fixed drive, or the disc is in a drive), else "InsertDisk". True: try again.
    bool AskForDisk(int diskId);
    // The selected node's folder path with a trailing backslash; empty without a selection.
    QString SelectedFolderPath() const;
    // The file list, not the tree, is the control the user works in.
    bool ListHasFocus() const;
    void btnPlaySelectedClick();
    void btnPlayAddClick();
    // Popularity of the selection or a branch.
    void menuPopularityClick();
    void menuTreePopularityClick();
    int SetFolderPopularity(QTreeWidgetItem* node, int value);
    int SetListPopularity();

    // ---- The playlist tab and the player (MainPlaylist.cpp) ----
    // The control the built-in player plays through.
    TMediaControl* MediaPlayer = nullptr;
    // The player, or null after a creation failed (every control then does nothing).
    TCustomPlayer* Player() const { return FPlayer.get(); }
    // Replaces the player: the built-in one or the external program. Errors are swallowed.
    void CreatePlayer(bool useMediaPlayer);
    // Makes player the window's player (CreatePlayer's second half; tests hand in their own).
    void AdoptPlayer(std::unique_ptr<TCustomPlayer> player);
    void btnPlayClick();
    void btnPauseClick();
    void btnStopClick();
    void btnPrevClick();
    void btnNextClick();
    void SliderTrack();
    void SliderEndTrack();
    void SliderMouseDown(const QPoint& pos);
    void VolumeTrackBarChange();
    void PlayerPosition(int position);
    void PlayerSongChange(const QString& fileName, int index, int count, const TMP3Info* info);
    void UpdateTotalTime();
    void PageControlChange();
    void RebuildPlaylistView();
    void ReleasePlaylistView();
    void lvPlaylistDblClick();
    // A row dropped at pos (the list's viewport coordinates).
    void lvPlaylistDragDrop(const QPoint& pos);
    void menuPlaylistDeleteClick();
    void menuPlaylistFindClick();
    void labelTitleClick();
    // The playlist view's wrapper while the tab is shown.
    TZarnListView* PlaylistView = nullptr;
    // True from an updater's start until its end.
    bool PlaylistUpdating = false;
    TPlaylistUpdator* Updator() const { return FUpdator; }
    // Asks the running updater to stop and waits (processing messages) until it has ended.
    void StopPlaylistUpdator();
    // Starts an updater for the rows that still lack their audio details.
    void StartPlaylistUpdator();
    // The index of the row drawn bold (the player's current entry); -1 without a player.
    int PlaylistCurrentRow() const;

    // ---- Finding in the catalog (MainSearch.cpp) ----
    // Opens the search bar with text, the focus in its box.
    void ShowSearchBar(const QString& text);
    // A key for the search box; true when it was consumed.
    bool EditSearchKeyPress(QKeyEvent* event);
    // Selects the first node in tree order whose text contains text (without regard to case).
    bool SearchTree(const QString& text);
    // Selects the folder of a file (a catalog path or a native one) in the tree and its row in
    // the list. True when it was found on the same drive letter.
    bool FindFileInCatalog(const QString& path);

    // ---- Finding songs (MainFindSongs.cpp) ----
    QAction* menuFindSongs = nullptr;
    // Opens the find-songs window (or brings it forward), the focus in its text box.
    void menuFindSongsClick();
    // Plays found files through the player; a missing disc brings the insert-disc question.
    void PlayFoundSongs(const QList<TSongHit>& hits);
    QPointer<TfFindSongs> FFindSongs;

    // Editing the catalog (MainEdit.cpp). Changes happen whole or not at all; a failure is
    // reported and leaves the tree and the list as they were.
    static constexpr int MaxNameLength = 100; // FOLDERS.NAME and DISKS.NAME
    void menuRenameClick();
    // The end of a rename: writes the committed text, or restores the old one when refused.
    void TreeViewEdited(QTreeWidgetItem* node);
    // Writes a node's new name (a disk node also names its disk row); false with error otherwise.
    bool RenameNode(QTreeWidgetItem* node, const QString& name, QString& error);
    // The selected tree node: a disk with its disk row, or a folder, with all below it.
    void menuRemoveDiskClick();
    // The selected list rows: files, and folders (or disks) through their own nodes.
    void menuListRemoveClick();
    // Deletes the files and the rows of the nodes' subtrees (children before parents) in one
    // transaction; the tree and the list are not touched.
    bool RemoveFromCatalog(const QList<QTreeWidgetItem*>& nodes, const QList<int>& fileIDs, QString& error);
    // The folder of the selected node, or of the first selected list row (a file row: the folder
    // listed), in the desktop's file manager.
    void menuTreeExploreClick();
    void menuListExploreClick();
    // Shows a catalog folder in the file manager, by the native path of its drive letter. False,
    // and nothing started, when the drive has no medium or the folder is not there.
    bool ExploreFolder(const QString& catalogPath);

    // ---- Property dialogs (MainProperties.cpp) ----
    void menuAboutClick();
    void menuCatalogPropertiesClick();
    // The selected node's folder properties; the list is refilled when its marks changed.
    void menuTreePropertiesClick();
    // The first selected row: a folder row's folder properties, a file row's file properties.
    void menuListPropertiesClick();
    // The file properties of a file; after OK its list row shows the written texts at once.
    void ShowFileProperties(int fileID);
    // The folder properties of a node; true when closed with OK and the marks below changed.
    bool ShowFolderProperties(QTreeWidgetItem* node);

    // ---- The whole catalog at a glance and taken along (MainOverview.cpp) ----
    QAction* menuDisksOverview = nullptr;
    QAction* menuDuplicates = nullptr;
    QAction* menuExportCSV = nullptr;
    QAction* menuExportPlaylist = nullptr;
    QAction* menuListExportPlaylist = nullptr;
    // One row per disk; a double-click selects the disk in the tree.
    void menuDisksOverviewClick();
    // The songs that sit on several discs; a double-click selects the file in the tree and list.
    void menuDuplicatesClick();
    // The whole catalog as CSV, with progress and a Stop button.
    void menuExportCSVClick();
    // The list's selection (or the tree's folder) as an M3U playlist of catalog paths.
    void menuExportPlaylistClick();
    // Writes the catalog (diskID 0) or one disk as CSV with the progress dialog; a failure is
    // shown. False when it failed or was stopped.
    bool ExportCatalogTo(const QString& file, int diskID);
    // The files of the list's selection, folders with all their files, in the list's order; the
    // tree's folder when nothing is selected.
    QList<int> SelectedFileIDs();
    // Selects a folder in the tree and one of its files in the list.
    void SelectFileByID(int folderID, int fileID);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Holds the tree's change handler off while it lives (bulk changes of the tree).
    struct TTreeChangeGuard {
        explicit TTreeChangeGuard(TfMain* w);
        ~TTreeChangeGuard();
        TfMain* FMain;
    };
    int FTreeChangeLocks = 0;
    void CreateCatalogFileCommands();
    void CreateEditCommands();
    void CreatePropertyCommands();
    void CreateOverviewCommands();
    void EndRename();
    QTreeWidgetItem* FRenameNode = nullptr;
    QString FRenameOld;
    bool OpenCatalogFile(const QString& path, QString& reason);
    // After a failed open: the previous catalog again, else a new one, else the end.
    void ReturnToCatalog(const QString& previous);
    QString NewCatalogText(const QString& path);
    // Enables a command and runs its handler through Guarded when it is triggered.
    void WireCommand(QAction* action, void (TfMain::*handler)());

    // MainForm.cpp: the components, their captions, hints and shortcuts.
    void CreateComponents();
    void CreateMenus();
    void CreateToolBar();
    void CreateCatalogTab();
    void CreateTreePanel();
    void CreateListPanel();
    void CreateTreePopup();
    void CreateListPopup();
    void CreatePlaylistTab();
    QGroupBox* CreatePlayerBox();
    QGroupBox* CreateSongInfoBox();
    QGroupBox* CreatePlaylistInfoBox();
    void CreatePlaylistList();
    QAction* NewAction(QObject* owner, const char* name, const QString& caption, const QString& hint = QString());

    // Main.cpp.
    void FormCreate();
    void FormClose();
    void FormDestroy();
    void ExitApplication();
    void LoadPlacement();
    void SavePlacement();
    void GoToTray();

    // MainPlay.cpp, MainPlaylist.cpp, MainSearch.cpp.
    void CreatePlayCommands();
    void CreatePlaylistCommands();
    void CreateSearchCommands();
    void CreateFindSongsCommands();
    void ReleasePlayer();
    // At exit: closes the external player when the settings ask for it.
    void ClosePlayerAtExit();
    void ShowFilesNotFound(int diskId);
    std::unique_ptr<TCustomPlayer> FPlayer;
    TPlaylistUpdator* FUpdator = nullptr;
    bool FRebuilding = false;
    bool FRebuildAgain = false;
    bool FPlayerMade = false;
    bool FSliderDragging = false; // the slider's tag: the user drags the thumb

    std::unique_ptr<TRegisteredWindow> FWindow;
    QString FIniFileName;
    bool FMinimizeToTray = false;
    bool FInTray = false;
    bool FClosed = false;
    bool FFirstShow = true;
    bool FStartMaximized = false;
    int FTreeWidth = 245;
};

// The program's main window, while it exists.
extern TfMain* fMain;
