// The catalog tab of the main window and its catalog file commands, offscreen, with the file
// choosers and dialogs answered by the test.
#include "app/Main.h"
#include "app/SetupObj.h"
#include "browser/CatalogView.h"
#include "browser/ColumnSelection.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "catalog/SearchType.h"
#include "platform/Chooser.h"

#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class MainCatalogTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        // The base class runs first; the responder set below relies on what it prepares.
        MainWindowTest::SetUp();
        // Every message is read and answered with its default.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            // Message texts are kept so tests can count them and look for file names in them.
            FMessages << dlg.Message()->text();
            for (QPushButton* b : dlg.Buttons())
                if (b->isDefault())
                    return b->property("ModalResult").toInt();
            // A dialog with no default button counts as cancelled.
            return mrCancel;
        });
    }
    // The window and the data module as the program makes them; the first search is answered
    // by `answer` when the start-up makes a new catalog.
    TfMain& Start()
    {
        // The pointer is not stored here; the lines after reach the window through fMain.
        new TfMain;
        DM = new TDM;
        // Searches are only recorded, so no disk is scanned and the tree stays as the catalog left
        // it.
        fMain->OnAddDisks = [this](const QStringList& paths, const QString& mask) {
            AddedPaths << paths;
            AddedMask = mask;
        };
        // This either opens the catalog named in Zarn.ini or, as the tests show, makes a new
        // default catalog and asks for its first search.
        fMain->OpenStartupCatalog();
        return *fMain;
    }
    // Zarn.ini names this catalog as the last one opened, with any further [Setup] keys.
    bool RememberCatalog(const QString& path, const QByteArray& moreSetup = {})
    {
        // Must run before Start, because the window reads the file while it starts up.
        QFile ini(FAppDir.filePath("Zarn.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            return false;
        // moreSetup is appended as it is, so each extra key must end with its own newline.
        ini.write("[Setup]\nRecentCatalog=" + path.toUtf8() + "\n" + moreSetup);
        return true;
    }
    void CancelFirstSearch()
    {
        // Rejecting the first-search dialog leaves the new catalog with no disks and AddedPaths
        // empty.
        FDialogs.Expect<TfSearchType>([](TfSearchType& d) { d.reject(); });
    }
    // A catalog with two disks made apart from the window.
    QString MakeCatalog(const QString& name) { return MakeTwoDiskCatalog(name, "o'neil.mp3"); }
    QStringList TopTexts() const
    {
        QStringList t;
        for (int i = 0; i < fMain->TreeView->topLevelItemCount(); ++i)
            t << fMain->TreeView->topLevelItem(i)->text(0);
        return t;
    }
    QStringList ListNames() const
    {
        QStringList t;
        for (int i = 0; i < fMain->ListView->topLevelItemCount(); ++i)
            t << RowItem(fMain->ListView->topLevelItem(i))->FileName;
        return t;
    }
    QString Caption() const { return fMain->PageControl->tabText(fMain->PageControl->indexOf(fMain->TabMain)); }
    QTreeWidgetItem* Node(const QString& text) const
    {
        // Returns the first exact match anywhere in the tree, or nullptr when there is none.
        const auto found = fMain->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }

    QStringList AddedPaths;
    QString AddedMask;
    QStringList FMessages;
};

} // namespace

TEST_F(MainCatalogTest, FirstStartMakesUntitledAndSearchesAllDrives)
{
    // The dialog opens with the automatic search preselected.
    FDialogs.Expect<TfSearchType>([](TfSearchType& d) {
        EXPECT_TRUE(d.chbAutoSearch->isChecked());
        d.accept();
    });
    TfMain& w = Start();
    // The new catalog is made in the Catalogs folder under the program folder, and remembered as
    // the most recent one.
    EXPECT_TRUE(QFile::exists(FAppDir.filePath("Catalogs/untitled.gdb")));
    EXPECT_EQ(Settings->RecentCatalog, FAppDir.filePath("Catalogs/untitled.gdb"));
    EXPECT_EQ(Caption(), "Katalog - untitled");
    // The automatic search covers every drive root known to the test setup, with the default mask.
    EXPECT_EQ(AddedPaths, (QStringList{"c:\\", "d:\\"}));
    EXPECT_EQ(AddedMask, "*.mp3");
    // The tree stays empty because OnAddDisks only records the request.
    EXPECT_EQ(w.TreeView->topLevelItemCount(), 0);
}

TEST_F(MainCatalogTest, NewCatalogTakesTheNextFreeDefaultName)
{
    CancelFirstSearch();
    Start();
    // untitled.gdb exists from the start and an empty untitled1.gdb now takes the next name, so
    // the new catalog must become untitled2.
    ASSERT_TRUE(QFile(FAppDir.filePath("Catalogs/untitled1.gdb")).open(QIODevice::WriteOnly));
    FDialogs.Expect<TfSearchType>([](TfSearchType& d) {
        // Choosing the manual search makes the window ask for a folder instead of using every
        // drive.
        d.chbManualSearch->setChecked(true);
        d.accept();
    });
    SetChooserResponder([this](const TChooserRequest& r) {
        EXPECT_EQ(r.Kind, TChooserRequest::Folder);
        EXPECT_EQ(r.Title, QString::fromUtf8("Vyberte místo pro hledání"));
        return FAppDir.filePath("disk/Music");
    });
    fMain->menuNewCatalog->trigger();
    EXPECT_TRUE(DM->Connected());
    EXPECT_EQ(DM->DatabaseName(), FAppDir.filePath("Catalogs/untitled2.gdb"));
    EXPECT_EQ(Caption(), "Katalog - untitled2");
    EXPECT_EQ(Settings->RecentCatalog, DM->DatabaseName());
    // The folder browser's native choice reaches the scanner as a drive path.
    EXPECT_EQ(AddedPaths, QStringList{"D:\\Music"});
}

TEST_F(MainCatalogTest, OpenShowsTheSortedTreeAndTheCaptionWithoutTheLastExtension)
{
    CancelFirstSearch();
    Start();
    // The name has two dots, so the caption must drop only the final ".gdb".
    const QString music = MakeCatalog("Music.old.gdb");
    SetChooserResponder([&](const TChooserRequest& r) {
        EXPECT_EQ(r.Kind, TChooserRequest::OpenFile);
        // The filter is written as description|pattern pairs.
        EXPECT_EQ(r.Filter, QString::fromUtf8("Katalogy (*.gdb)|*.gdb|Všechny soubory (*.*)|*.*"));
        return music;
    });
    fMain->menuOpenCatalog->trigger();
    EXPECT_EQ(Caption(), "Katalog - Music.old");
    EXPECT_EQ(Settings->RecentCatalog, music);
    // Disks are listed sorted by name.
    EXPECT_EQ(TopTexts(), (QStringList{"Alfa", "Zeta CD"}));
    QTreeWidgetItem* zeta = Node("Zeta CD");
    ASSERT_NE(zeta, nullptr);
    EXPECT_EQ(zeta->child(0)->text(0), "Blues");

    // Selecting the disk lists its folders and counts everything below it.
    fMain->TreeView->setCurrentItem(zeta);
    EXPECT_EQ(ListNames(), (QStringList{"Blues", "Rock"}));
    // Everything below the disk is counted: 4 files, and three subfolders (Blues, Rock and Live).
    EXPECT_EQ(fMain->StatusText(0), QString::fromUtf8("Složka obsahuje: 4 souborů, 3 podsložek, 3.00 MB (03:30 m)"));
    // The second field, which shows the selection, is empty while no rows are selected.
    EXPECT_EQ(fMain->StatusText(1), "");
    fMain->TreeView->setCurrentItem(Node("Rock"));
    EXPECT_EQ(ListNames(), (QStringList{"Live", "o'neil"}));
    fMain->TreeView->setCurrentItem(Node("Live"));
    EXPECT_TRUE(fMain->StatusText(0).contains(QString::fromUtf8("3 souborů, 0 podsložek")));

    // A name that does not exist leads to a new default catalog with the first search.
    CancelFirstSearch();
    SetChooserResponder([&](const TChooserRequest&) { return FAppDir.filePath("missing.gdb"); });
    fMain->menuOpenCatalog->trigger();
    // untitled.gdb exists from the start, so the replacement catalog takes untitled1.
    EXPECT_EQ(DM->DatabaseName(), FAppDir.filePath("Catalogs/untitled1.gdb"));
    EXPECT_EQ(fMain->TreeView->topLevelItemCount(), 0);
    EXPECT_EQ(fMain->ListView->topLevelItemCount(), 0);
    // The missing name is not created by opening it.
    EXPECT_FALSE(QFile::exists(FAppDir.filePath("missing.gdb")));
}

TEST_F(MainCatalogTest, SaveAsCopiesAndSwitchesButRefusesItselfAndUnwritablePlaces)
{
    const QString music = MakeCatalog("Music.gdb");
    // With a remembered catalog the start-up opens it directly and asks no search.
    ASSERT_TRUE(RememberCatalog(music));
    Start();
    ASSERT_EQ(DM->DatabaseName(), music);
    fMain->TreeView->setCurrentItem(Node("Rock"));
    const QStringList before = ListNames();

    struct Case {
        QString target;
        bool switches;
    } cases[] = {
        {music, false},                                  // the open file itself
        {"/nonexistent/folder/Copy.gdb", false},         // unwritable
        {FAppDir.filePath("Copy.gdb"), true},
    };
    for (const Case& c : cases) {
        SetChooserResponder([&](const TChooserRequest& r) {
            EXPECT_EQ(r.Kind, TChooserRequest::SaveFile);
            // The save chooser is asked to confirm before it overwrites a file.
            EXPECT_TRUE(r.OverwritePrompt);
            return c.target;
        });
        // Cleared for each case so the count below covers only this save.
        FMessages.clear();
        fMain->menuSaveCatalog->trigger();
        // A copy that fails says so, naming the place.
        ASSERT_EQ(FMessages.size(), c.switches ? 0 : 1) << c.target.toStdString();
        if (!c.switches) {
            EXPECT_TRUE(FMessages[0].contains(c.target)) << FMessages[0].toStdString();
        }
        // The window switches to the copy only when the copy succeeded.
        EXPECT_EQ(DM->DatabaseName(), c.switches ? c.target : music) << c.target.toStdString();
        EXPECT_EQ(Caption(), c.switches ? "Katalog - Copy" : "Katalog - Music");
        EXPECT_EQ(Settings->RecentCatalog, c.switches ? c.target : music);
        // Tree and list stay, and the catalog still answers.
        EXPECT_EQ(ListNames(), before);
        QVariant n;
        // FILES still holds the catalog's 4 files, whichever database is now open.
        ASSERT_TRUE(ExecSQL("select count(*) from FILES", QVariant(), n));
        EXPECT_EQ(n.toInt(), 4);
    }
    EXPECT_TRUE(QFile::exists(music));
    // The source file still exists and is not empty after each attempt, including the one aimed at
    // itself.
    EXPECT_GT(QFileInfo(music).size(), 0);
}

// Files that are no catalog a user may meet: each is reported with its name and the engine's
// reason, and the catalog that was open stays shown and usable.
TEST_F(MainCatalogTest, AFileThatCannotBeOpenedFromTheMenuLeavesTheOpenCatalog)
{
    const QString music = MakeCatalog("Music.gdb");
    const QString damaged = MakeCatalog("Damaged.gdb");
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Cutting the file to a third of its size gives a damaged catalog.
        ASSERT_TRUE(f.resize(f.size() / 3)); // the end of the file is gone
    }
    const QString text = FAppDir.filePath("notes.gdb");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("These are my notes, not a catalog.\n");
    }
    const QString empty = FAppDir.filePath("empty.gdb");
    // A zero-byte file is the third kind of non-catalog.
    ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
    ASSERT_TRUE(RememberCatalog(music));
    TfMain& w = Start();
    ASSERT_EQ(DM->DatabaseName(), music);

    for (const QString& bad : {damaged, text, empty}) {
        SCOPED_TRACE(bad.toStdString());
        FMessages.clear();
        // Rock is selected before each attempt so the list has rows that a failed open must leave
        // in place.
        w.TreeView->setCurrentItem(Node("Rock"));
        SetChooserResponder([&](const TChooserRequest&) { return bad; });
        w.menuOpenCatalog->trigger();
        ASSERT_EQ(FMessages.size(), 1);
        // The first line of the message names the file and the second gives the reason.
        const QStringList lines = FMessages[0].split('\n');
        EXPECT_TRUE(lines[0].contains(bad)) << FMessages[0].toStdString();
        ASSERT_GE(lines.size(), 2);
        EXPECT_FALSE(lines[1].trimmed().isEmpty()) << "the reason";
        EXPECT_FALSE(w.Closed());
        EXPECT_EQ(DM->DatabaseName(), music);
        EXPECT_EQ(Settings->RecentCatalog, music);
        EXPECT_EQ(Caption(), "Katalog - Music");
        EXPECT_EQ(TopTexts(), (QStringList{"Alfa", "Zeta CD"}));
        // The tree, the list and the catalog still answer.
        w.TreeView->setCurrentItem(Node("Live"));
        EXPECT_EQ(ListNames(), (QStringList{"song 0", "song 1", "song 2"}));
        EXPECT_TRUE(w.StatusText(0).contains(QString::fromUtf8("3 souborů")));
    }
}

// A new catalog (made for a name without a file, or by "Nový katalog...") is shown before its
// first search runs, so that the disks it adds go into its own tree, and nothing of the previous
// catalog stays in the list or the status bar.
TEST_F(MainCatalogTest, ANewCatalogIsShownBeforeItsFirstSearch)
{
    const QString music = MakeCatalog("Music.gdb");
    ASSERT_TRUE(RememberCatalog(music));
    TfMain& w = Start();
    struct Seen {
        QStringList tree;
        int rows = -1;
        QString caption, status;
    } seen;
    // Replaces the recorder for this test, to take a snapshot of the window at the moment the
    // search is asked for.
    w.OnAddDisks = [&](const QStringList&, const QString&) {
        seen = {TopTexts(), w.ListView->topLevelItemCount(), Caption(), w.StatusText(0)};
    };
    // Queued before each command, so the first-search dialog chooses the automatic search and
    // accepts.
    const auto autoSearch = [this] {
        FDialogs.Expect<TfSearchType>([](TfSearchType& d) {
            d.chbAutoSearch->setChecked(true);
            d.accept();
        });
    };
    struct Case {
        const char* what;
        std::function<void()> command;
        QString made;
        bool announced;
    } cases[] = {
        {"open a name without a file",
         [&] {
             SetChooserResponder([&](const TChooserRequest&) { return FAppDir.filePath("missing.gdb"); });
             w.menuOpenCatalog->trigger();
         },
         FAppDir.filePath("Catalogs/untitled.gdb"), true},
        {"new catalog", [&] { w.menuNewCatalog->trigger(); }, FAppDir.filePath("Catalogs/untitled1.gdb"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w.TreeView->setCurrentItem(Node("Rock"));
        ASSERT_FALSE(w.StatusText(0).isEmpty());
        ASSERT_GT(w.ListView->topLevelItemCount(), 0);
        FMessages.clear();
        // `seen = {}` resets rows to -1, so if no search runs the check on rows fails.
        seen = {};
        autoSearch();
        c.command();
        EXPECT_EQ(DM->DatabaseName(), c.made);
        EXPECT_EQ(seen.tree, QStringList());
        EXPECT_EQ(seen.rows, 0);
        EXPECT_EQ(seen.caption, "Katalog - " + QFileInfo(c.made).completeBaseName());
        EXPECT_EQ(seen.status, "");
        EXPECT_EQ(w.StatusText(0), "");
        // Only the missing-file case shows a message, which names both the missing file and the
        // new catalog.
        ASSERT_EQ(FMessages.size(), c.announced ? 1 : 0) << FMessages.join('|').toStdString();
        if (c.announced) {
            EXPECT_TRUE(FMessages[0].contains(FAppDir.filePath("missing.gdb")));
            EXPECT_TRUE(FMessages[0].contains(c.made));
        }
        // Back to the catalog with disks for the next case.
        SetChooserResponder([&](const TChooserRequest&) { return music; });
        w.menuOpenCatalog->trigger();
        ASSERT_EQ(DM->DatabaseName(), music);
    }
}

TEST_F(MainCatalogTest, AFolderOnNoDriveIsNotAddedAndTheUserIsToldWhy)
{
    CancelFirstSearch();
    TfMain& w = Start();
    // Only drive D: is known: the program folder lies on no drive.
    WriteDrivesIni(FAppDir.filePath("drives.ini"), "[D]\nRoot=" + FAppDir.filePath("disk") + "\nType=2\n");
    const QString elsewhere = FAppDir.filePath("elsewhere");
    QDir().mkpath(elsewhere);
    SetChooserResponder([&](const TChooserRequest&) { return elsewhere; });
    FMessages.clear();
    w.menuAddDisk->trigger();
    // Nothing reaches the scanner; the user gets one message naming the folder.
    EXPECT_TRUE(AddedPaths.isEmpty());
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(elsewhere)) << FMessages[0].toStdString();
}

TEST_F(MainCatalogTest, RenamingNeedsASelectedNode)
{
    const QString music = MakeCatalog("Music.gdb");
    ASSERT_TRUE(RememberCatalog(music));
    TfMain& w = Start();
    w.TreeView->setCurrentItem(Node("Rock"));
    // Emitting aboutToShow runs the handler that enables the menu items, without opening the menu.
    emit w.TreePopup->aboutToShow();
    EXPECT_TRUE(w.menuRename->isEnabled());
    EXPECT_TRUE(w.menuAddNewDisk->isEnabled());
    w.TreeView->setCurrentItem(nullptr);
    emit w.TreePopup->aboutToShow();
    EXPECT_FALSE(w.menuRename->isEnabled());
}

TEST_F(MainCatalogTest, NavigationWithTheTreeHidden)
{
    const QString music = MakeCatalog("Music.gdb");
    // ShowTreeView=0 in [Setup] starts the window with the tree panel hidden.
    ASSERT_TRUE(RememberCatalog(music, "ShowTreeView=0\n"));
    TfMain& w = Start();
    // The window must be shown for isVisible to report the panel's real state.
    w.show();
    EXPECT_FALSE(w.PanelTreeView->isVisible());

    // Folder up with no selection lists the disks.
    w.btnFolderUp->trigger();
    EXPECT_EQ(ListNames(), (QStringList{"Alfa", "Zeta CD"}));
    // Double-clicking a folder row goes into it.
    const auto open = [&](const QString& name) {
        for (int i = 0; i < w.ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = w.ListView->topLevelItem(i);
            if (RowItem(row)->FileName == name) {
                w.ListView->setCurrentItem(row);
                // The double-click signal is emitted directly, after the row was made current.
                emit w.ListView->itemDoubleClicked(row, 0);
                return;
            }
        }
        // Fails the test when no row has that name.
        ADD_FAILURE() << name.toStdString();
    };
    open("Zeta CD");
    EXPECT_EQ(ListNames(), (QStringList{"Blues", "Rock"}));
    open("Rock");
    EXPECT_EQ(ListNames(), (QStringList{"Live", "o'neil"}));
    // Up goes to the parent, then to the disk, then to the list of disks.
    w.btnFolderUp->trigger();
    EXPECT_EQ(ListNames(), (QStringList{"Blues", "Rock"}));
    w.btnFolderUp->trigger();
    EXPECT_EQ(ListNames(), (QStringList{"Alfa", "Zeta CD"}));

    // Showing the tree again (F3) refills the list for the selected node.
    w.TreeView->setCurrentItem(Node("Live"));
    w.FillFileList(nullptr);
    w.menuShowTreeView->trigger();
    EXPECT_TRUE(w.PanelTreeView->isVisible());
    EXPECT_EQ(ListNames(), (QStringList{"song 0", "song 1", "song 2"}));
    // With the tree shown, up on a disk does nothing.
    w.TreeView->setCurrentItem(Node("Alfa"));
    w.btnFolderUp->trigger();
    // The current node stays on the disk and does not move to the list of disks.
    EXPECT_EQ(w.TreeView->currentItem(), Node("Alfa"));
}

TEST_F(MainCatalogTest, StatisticsSettingsAndSelectionKeys)
{
    const QString music = MakeCatalog("Music.gdb");
    ASSERT_TRUE(RememberCatalog(music));
    TfMain& w = Start();
    w.TreeView->setCurrentItem(Node("Rock"));
    ASSERT_EQ(ListNames(), (QStringList{"Live", "o'neil"}));
    w.ListView->topLevelItem(0)->setSelected(true);
    w.ListView->topLevelItem(1)->setSelected(true);

    // Selection statistics follow key releases in the list; Left leaves them empty, and Down fills
    // them.
    QKeyEvent left(QEvent::KeyRelease, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(w.ListView, &left);
    EXPECT_EQ(w.StatusText(1), "");
    QKeyEvent down(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(w.ListView, &down);
    // The two selected rows are the folder Live and the file o'neil.
    EXPECT_EQ(w.StatusText(1), QString::fromUtf8("Je vybráno: 1 souborů, 1 složek, 3.00 MB (03:30 m)"));

    // With StatList off, the next key release clears the selection text.
    Settings->StatList = false;
    QApplication::sendEvent(w.ListView, &down);
    EXPECT_EQ(w.StatusText(1), "");
    // With StatTree off, selecting a node leaves the folder text empty.
    Settings->StatTree = false;
    w.TreeView->setCurrentItem(Node("Live"));
    EXPECT_EQ(w.StatusText(0), "");

    // Collapse all selects the disk of the selected node and refills.
    w.menuExpandAll->trigger();
    EXPECT_TRUE(Node("Rock")->isExpanded());
    w.menuCollapseAll->trigger();
    EXPECT_FALSE(Node("Rock")->isExpanded());
    // Collapsing moves the selection from Rock up to its disk, and the list shows that disk's
    // folders.
    EXPECT_EQ(w.TreeView->currentItem(), Node("Zeta CD"));
    EXPECT_EQ(ListNames(), (QStringList{"Blues", "Rock"}));
}

TEST_F(MainCatalogTest, ColumnsChosenInTheDialogSurviveARestart)
{
    CancelFirstSearch();
    Start();
    FDialogs.Expect<TfColumnSelection>([](TfColumnSelection& d) {
        d.ColumnList()->item(0)->setCheckState(Qt::Unchecked); // FILENAME
        d.accept();
    });
    fMain->menuColumns->trigger();
    // With FILENAME hidden, TITLE becomes the first column.
    EXPECT_EQ(fMain->ListView->headerItem()->text(0), QString::fromUtf8("Název"));
    // The window is closed, then the window and the data module are deleted and DM cleared, so the
    // second Start builds both anew from what was stored.
    fMain->close();
    delete fMain;
    delete DM;
    DM = nullptr;
    Start();
    EXPECT_EQ(fMain->ListView->headerItem()->text(0), QString::fromUtf8("Název"));
}

TEST_F(MainCatalogTest, CatalogDeletedWhileOpenKeepsTheWindowUsable)
{
    const QString music = MakeCatalog("Music.gdb");
    ASSERT_TRUE(RememberCatalog(music));
    TfMain& w = Start();
    // The file goes away while its catalog is still open in the window.
    ASSERT_TRUE(QFile::remove(music));
    w.TreeView->setCurrentItem(Node("Rock"));
    w.TreeView->setCurrentItem(Node("Live"));
    SetChooserResponder([&](const TChooserRequest&) { return FAppDir.filePath("Saved.gdb"); });
    w.menuSaveCatalog->trigger(); // the source is gone: nothing but a message
    EXPECT_EQ(FMessages.size(), 1);
    // The failed save leaves the remembered catalog unchanged.
    EXPECT_EQ(Settings->RecentCatalog, music);
    EXPECT_FALSE(w.Closed());
}

TEST_F(MainCatalogTest, SearchTypeDialogStartsOnTheAutomaticSearch)
{
    // Built directly, without a main window.
    TfSearchType d;
    EXPECT_EQ(d.objectName(), "fSearchType");
    EXPECT_EQ(d.windowTitle(), QString::fromUtf8("Vyhledání MP3 souborů"));
    EXPECT_TRUE(d.chbAutoSearch->isChecked());
    EXPECT_FALSE(d.chbManualSearch->isChecked());
    EXPECT_EQ(d.chbManualSearch->text(), QString::fromUtf8("Určit místo pro prohledávání ručně"));
    // "Storno" means no search, "OK" the search chosen.
    const auto click = [&](const char* button) {
        FDialogs.Expect<TfSearchType>([button](TfSearchType& dlg) {
            QPushButton* b = dlg.findChild<QPushButton*>(button);
            ASSERT_NE(b, nullptr) << button;
            b->click();
        });
    };
    click("btnCancel");
    // ExecSearchType runs the dialog, and the queued answer decides its result.
    EXPECT_EQ(ExecSearchType(d), int(QDialog::Rejected));
    click("btnOK");
    EXPECT_EQ(ExecSearchType(d), int(QDialog::Accepted));
    // Both queued answers were used.
    EXPECT_EQ(FDialogs.Answered(), 2);
}

TEST_F(MainCatalogTest, EnglishCoversTheCatalogDialogsAndColumns)
{
    ASSERT_TRUE(QDir(FAppDir.path()).mkpath("Lang"));
    // ZARN_SOURCE_DIR locates the language file that ships with the sources; it is copied into the
    // program's Lang folder.
    ASSERT_TRUE(QFile::copy(ZARN_SOURCE_DIR "/resources/Lang/english.lng", FAppDir.filePath("Lang/english.lng")));
    {
        QFile ini(FAppDir.filePath("Zarn.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // LangFileName=english selects Lang/english.lng at start.
        ini.write("[Setup]\nLangFileName=english\n");
    }
    FDialogs.Expect<TfSearchType>([](TfSearchType& d) {
        EXPECT_EQ(d.windowTitle(), "Searching for MP3 files");
        EXPECT_EQ(d.chbAutoSearch->text(), "Search the available drives automatically");
        d.reject();
    });
    TfMain& w = Start();
    EXPECT_EQ(w.ListView->headerItem()->text(0), "File name");
    TSubtreeStatistics stats;
    stats.FileCount = 3;
    // Only the file count is set, so the size text is empty, which leaves the double space before
    // the duration.
    EXPECT_EQ(FolderStatisticsText(stats), "The folder holds: 3 files, 0 subfolders,  (00:00 m)");
    // The first two arguments appear as the file and folder counts.
    EXPECT_EQ(SelectionStatisticsText(1, 2, 0, 0), "Selected: 1 files, 2 folders,  (00:00 m)");
    FDialogs.Expect<TfColumnSelection>([](TfColumnSelection& d) {
        EXPECT_EQ(d.windowTitle(), "Columns");
        EXPECT_EQ(d.findChild<QLabel*>("labOrder")->text(), "Set the order of the columns:");
        EXPECT_EQ(d.ColumnList()->item(0)->text(), "File name");
        d.reject();
    });
    w.menuColumns->trigger();
}

TEST_F(MainCatalogTest, TheSelectedFolderComesBackAtTheNextStart)
{
    const QString music = MakeCatalog("Music.gdb");
    ASSERT_TRUE(RememberCatalog(music));
    Start();
    EXPECT_EQ(fMain->TreeView->currentItem(), Node("Alfa")); // no folder remembered: the first node
    fMain->TreeView->setCurrentItem(Node("Live"));
    // The folder's catalog ID is what the window is expected to remember.
    const int live = NodeData(Node("Live"))->FolderID;
    fMain->close();
    delete fMain;
    delete DM;
    DM = nullptr;
    Start();
    // Closing the window stored the selected folder's ID in the settings.
    EXPECT_EQ(Settings->RecentFolderID, live);
    EXPECT_EQ(fMain->TreeView->currentItem(), Node("Live"));
    // The restored node is selected and its files are listed.
    EXPECT_EQ(ListNames(), (QStringList{"song 0", "song 1", "song 2"}));
}
