/*
 * Drives the program's startup in-process. StartProgram builds fMain, DM, Settings and Lang from
 * the files in the app folder, and Exit or FinishProgram close the window and tear them down
 * again. StartupTest answers every message dialog with 1 through SetMsgDlgResponder and records
 * its text and title, so tests can count and inspect errors. The cases cover first and second
 * starts, recent catalogs that fail to open, unwritable folders, window placement, language files,
 * the bring-to-front message and a failing query caught by Guarded. Settings are checked on disk
 * only after exit, because they are written then.
 */
#include "AppFixture.h"

#include "app/Main.h"
#include "app/SetupObj.h"
#include "app/Startup.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "catalog/SearchType.h"
#include "lang/AppError.h"
#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "platform/IniFile.h"
#include "platform/WindowRegistry.h"
#include "player/ETrackBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace {

void Write(const QString& path, const QByteArray& bytes)
{
    // Unlike the settings tests' helper, this one creates missing parent folders first, so files
    // can go straight into Catalogs, Lang or deeper paths.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath())) << path.toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size()) << path.toStdString();
}

// Runs the program's start steps with every message answered and recorded.
class StartupTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Answers each dialog with 1 without waiting for a user, and keeps its text and title for
        // the assertions.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            FMessages << dlg.Message()->text();
            FTitles << dlg.windowTitle();
            return 1;
        });
    }
    void TearDown() override
    {
        // Finishes a program that a test left running, for example after a failed ASSERT.
        if (fMain)
            FinishProgram();
        // The responder captures this fixture, so it is cleared before the fixture goes away.
        SetMsgDlgResponder({});
        AppTest::TearDown();
    }
    void Exit()
    {
        // Closing the window runs the program's own exit path, which disconnects the catalog and
        // leads to the saved settings. FinishProgram then tears down what StartProgram made.
        fMain->close();
        FinishProgram();
    }
    QString Setup(const QString& key) const
    {
        return IniFile(AppPath(QStringLiteral("Zarn.ini"))).ReadString(QStringLiteral("Setup"), key, QStringLiteral("<none>"));
    }

    QStringList FMessages;
    QStringList FTitles;
};

TEST_F(StartupTest, FirstStartCreatesTheDefaultCatalogAndExitSavesTheSettings)
{
    // The first-run question comes up over the shown window and its new catalog.
    int asked = 0;
    // The search-type dialog is the first-run question. Rejecting it lets the start carry on
    // without a choice, and the checks inside prove the window and catalog already exist.
    SetSearchTypeResponder([&](TfSearchType&) {
        ++asked;
        EXPECT_TRUE(fMain->isVisible());
        EXPECT_EQ(fMain->PageControl->tabText(0), QStringLiteral("Katalog - untitled"));
        return int(QDialog::Rejected);
    });
    StartProgram();
    EXPECT_EQ(asked, 1);
    ASSERT_NE(fMain, nullptr);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    const QString catalog = AppPath(QStringLiteral("Catalogs/untitled.gdb"));
    EXPECT_TRUE(QFile::exists(catalog));
    EXPECT_TRUE(DM->Connected());
    EXPECT_EQ(DM->DatabaseName(), catalog);
    EXPECT_EQ(Settings->RecentCatalog, catalog);
    EXPECT_EQ(Lang->FileName(), AppPath(QStringLiteral("Lang/czech.lng")));
    EXPECT_EQ(fMain->PageControl->currentWidget(), fMain->TabMain);
    EXPECT_EQ(fMain->PageControl->tabText(0), QStringLiteral("Katalog - untitled"));
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Zarn"));
    EXPECT_EQ(fMain->VolumeTrackBar->value(), 127);
    EXPECT_TRUE(fMain->menuShowTreeView->isChecked());
    EXPECT_FALSE(fMain->Closed());
    EXPECT_FALSE(QFile::exists(AppPath(QStringLiteral("Zarn.ini")))) << "settings are written at exit only";

    // After the slider is set to 55 the saved Volume must read 200. The menu trigger turns
    // ShowTreeView from its default 1 into 0.
    fMain->VolumeTrackBar->setValue(55);
    fMain->menuShowTreeView->trigger();
    fMain->close();
    EXPECT_TRUE(fMain->Closed());
    // Closing the window alone disconnects the catalog, before FinishProgram runs.
    EXPECT_FALSE(DM->Connected());
    FinishProgram();
    EXPECT_EQ(Setup(QStringLiteral("RecentCatalog")), catalog);
    EXPECT_EQ(Setup(QStringLiteral("LangFileName")), QStringLiteral("czech"));
    EXPECT_EQ(Setup(QStringLiteral("Volume")), QStringLiteral("200"));
    EXPECT_EQ(Setup(QStringLiteral("ShowTreeView")), QStringLiteral("0"));
    EXPECT_EQ(Setup(QStringLiteral("RecentFolderID")), QStringLiteral("-1"));
}

TEST_F(StartupTest, SecondStartOpensTheRecentCatalog)
{
    StartProgram();
    Exit();
    // untitled.gdb is the recent catalog now: the next start opens it and makes nothing new.
    StartProgram();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    EXPECT_TRUE(DM->Connected());
    EXPECT_EQ(DM->DatabaseName(), AppPath(QStringLiteral("Catalogs/untitled.gdb")));
    // No untitled1.gdb exists, so no further default catalog was made.
    EXPECT_FALSE(QFile::exists(AppPath(QStringLiteral("Catalogs/untitled1.gdb"))));
    Exit();
}

// A recent catalog that cannot be opened at start-up is named with the reason, and the program
// goes on with a new default catalog, which becomes the recent one, so that the next start is
// not stopped by the same file again. A server that cannot be reached stays the recent one.
TEST_F(StartupTest, ARecentCatalogThatCannotBeOpenedIsReplacedByANewOne)
{
    QString made;
    ASSERT_TRUE(QDir().mkpath(AppPath(QStringLiteral("Catalogs"))));
    // CreateCatalog chooses the path of the new file and returns it in made.
    ASSERT_TRUE(CreateCatalog(made));
    const QString damaged = AppPath(QStringLiteral("Damaged.gdb"));
    ASSERT_TRUE(QFile::rename(made, damaged));
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Cutting the file to a third of its size damages a catalog that the program's own code
        // created.
        ASSERT_TRUE(f.resize(f.size() / 3));
    }
    const QString junk = AppPath(QStringLiteral("Music.old.gdb"));
    ASSERT_NO_FATAL_FAILURE(Write(junk, QByteArray(4096, 'x')));
    struct Case {
        QString recent;
        QString remembered; // empty: the new catalog
    } cases[] = {
        {damaged, {}},
        {junk, {}},
        {AppPath(QStringLiteral("gone/Music.gdb")), {}},
        // No server listens on port 1 here.
        {QStringLiteral("127.0.0.1/1:/srv/music.gdb"), QStringLiteral("127.0.0.1/1:/srv/music.gdb")},
    };
    // n counts the default catalogs made so far. Case 0 gets untitled.gdb and case 2 gets
    // untitled2.gdb, because each case leaves its new catalog on disk.
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recent.toStdString());
        FMessages.clear();
        FTitles.clear();
        // Volume=10 has to survive every case, which shows the rest of the settings still load and
        // save when the catalog fails.
        ASSERT_NO_FATAL_FAILURE(Write(AppPath(QStringLiteral("Zarn.ini")), "[Setup]\nRecentCatalog=" + c.recent.toUtf8() + "\nVolume=10\n"));
        StartProgram();
        const QString fresh = AppPath(n == 0 ? QStringLiteral("Catalogs/untitled.gdb")
                                             : QStringLiteral("Catalogs/untitled%1.gdb").arg(n));
        ++n;
        // Exactly one message is expected. It starts with the failed path and then gives the
        // reason and the new catalog on further lines.
        ASSERT_EQ(FMessages.size(), 1);
        EXPECT_TRUE(FMessages[0].startsWith(QStringLiteral("Katalog \"") + c.recent + QStringLiteral("\"")))
            << FMessages[0].toStdString();
        EXPECT_GE(FMessages[0].count(u'\n'), 2) << "the reason and the new catalog";
        EXPECT_TRUE(FMessages[0].contains(fresh)) << FMessages[0].toStdString();
        EXPECT_FALSE(fMain->Closed());
        EXPECT_TRUE(fMain->isVisible());
        EXPECT_EQ(DM->DatabaseName(), fresh);
        EXPECT_EQ(fMain->PageControl->tabText(0), QStringLiteral("Katalog - ") + QFileInfo(fresh).completeBaseName());
        Exit();
        EXPECT_EQ(Setup(QStringLiteral("RecentCatalog")), c.remembered.isEmpty() ? fresh : c.remembered);
        EXPECT_EQ(Setup(QStringLiteral("Volume")), QStringLiteral("10"));
    }
    EXPECT_TRUE(QFile::exists(damaged)) << "nothing is deleted";
    EXPECT_TRUE(QFile::exists(junk));
}

TEST_F(StartupTest, AProgramFolderThatCannotBeWrittenEndsCleanly)
{
    // A program folder below a plain file: no catalog, no settings can come into being.
    ASSERT_NO_FATAL_FAILURE(Write(AppPath(QStringLiteral("plain")), "x"));
    // ZARN_APPDIR moves the program folder below a plain file, where neither folders nor files can
    // be created.
    FEnv.Set("ZARN_APPDIR", AppPath(QStringLiteral("plain/app")).toUtf8());
    StartProgram();
    ASSERT_EQ(FMessages.size(), 1);
    // The one message is the failure, and the window ends up closed instead of the program
    // carrying on.
    EXPECT_TRUE(fMain->Closed());
    FinishProgram();
    EXPECT_FALSE(QFile::exists(AppPath(QStringLiteral("plain/app/Zarn.ini"))));
}

TEST_F(StartupTest, SettingsThatCannotBeSavedDoNotStopTheProgram)
{
    // A folder where the settings file belongs: nothing can be read or written there.
    ASSERT_TRUE(QDir().mkpath(AppPath(QStringLiteral("Zarn.ini"))));
    StartProgram();
    EXPECT_TRUE(FMessages.isEmpty());
    EXPECT_TRUE(DM->Connected());
    EXPECT_EQ(Settings->LangFileName, QStringLiteral("czech"));
    Exit();
    EXPECT_TRUE(QFileInfo(AppPath(QStringLiteral("Zarn.ini"))).isDir());
}

TEST_F(StartupTest, WindowPlacementAndTreePanelComeBack)
{
    ASSERT_NO_FATAL_FAILURE(Write(AppPath(QStringLiteral("Zarn.ini")),
                                  "[Setup]\nShowTreeView=0\n[Main]\nShowCmd=1\nNormPos=40,30,840,630\nPanelTreeView.Width=300\n"));
    StartProgram();
    EXPECT_FALSE(fMain->menuShowTreeView->isChecked());
    fMain->show();
    EXPECT_FALSE(fMain->PanelTreeView->isVisible());
    // NormPos holds left, top, right and bottom, so 40,30,840,630 gives an 800 by 600 rectangle at
    // 40,30.
    EXPECT_EQ(fMain->geometry(), QRect(40, 30, 800, 600));
    fMain->menuShowTreeView->trigger();
    EXPECT_TRUE(fMain->PanelTreeView->isVisible());
    // The stored panel width comes back when the hidden panel is shown again.
    EXPECT_EQ(fMain->Splitter1->sizes().value(0), 300);
    fMain->Splitter1->setSizes({260, 540});
    fMain->move(50, 60);
    const QRect moved = fMain->geometry(); // the client area, inside the frame
    Exit();
    const IniFile ini(AppPath(QStringLiteral("Zarn.ini")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Main"), QStringLiteral("PanelTreeView.Width"), 0), 260);
    // The saved right and bottom edges are exclusive, hence QRect's inclusive right() and bottom()
    // plus one.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Main"), QStringLiteral("NormPos"), QString()), QStringLiteral("%1,%2,%3,%4").arg(moved.left()).arg(moved.top()).arg(moved.right() + 1).arg(moved.bottom() + 1));
    EXPECT_EQ(Setup(QStringLiteral("ShowTreeView")), QStringLiteral("1"));

    // Junk placement values give a default window on the screen.
    ASSERT_NO_FATAL_FAILURE(Write(AppPath(QStringLiteral("Zarn.ini")), "[Main]\nNormPos=-99999,x,5,5\nPanelTreeView.Width=abc\n"));
    StartProgram();
    fMain->show();
    EXPECT_GE(fMain->width(), 200);
    // 245 is the splitter width used when PanelTreeView.Width cannot be read.
    EXPECT_EQ(fMain->Splitter1->sizes().value(0), 245);
    Exit();
}

// Texts of every named component of the main window, by objectName.
QMap<QString, QString> Texts(const QWidget* w)
{
    // Keeps the visible texts of actions, menus, group boxes and labels, and the tooltip of every
    // other widget. Unnamed objects and Qt's internal qt_ children are skipped.
    QMap<QString, QString> texts;
    for (const QObject* o : w->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
            continue;
        // QLabel and QGroupBox are QWidgets too, so the plain QWidget branch has to stay last or
        // their texts would be missed.
        if (auto* a = qobject_cast<const QAction*>(o)) {
            texts[name + ".text"] = a->text();
            texts[name + ".tip"] = a->toolTip();
        } else if (auto* m = qobject_cast<const QMenu*>(o)) {
            texts[name + ".title"] = m->title();
        } else if (auto* g = qobject_cast<const QGroupBox*>(o)) {
            texts[name + ".title"] = g->title();
        } else if (auto* l = qobject_cast<const QLabel*>(o)) {
            texts[name + ".text"] = l->text();
            texts[name + ".tip"] = l->toolTip();
        } else if (auto* wid = qobject_cast<const QWidget*>(o)) {
            texts[name + ".tip"] = wid->toolTip();
        }
    }
    for (auto it = texts.begin(); it != texts.end();)
        it = it.value().isEmpty() ? texts.erase(it) : std::next(it);
    return texts;
}

TEST_F(StartupTest, EnglishLanguageFileCoversTheWholeMainWindow)
{
    StartProgram();
    const QMap<QString, QString> czech = Texts(fMain);
    const QStringList czechTabs = {fMain->PageControl->tabText(0), fMain->PageControl->tabText(1)};
    Exit();

    ASSERT_TRUE(QDir().mkpath(AppPath(QStringLiteral("Lang"))));
    // english.lng is copied from the source tree into the test's Lang folder. The settings name
    // the language without a path or extension.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZARN_SOURCE_DIR "/resources/Lang/english.lng"), AppPath(QStringLiteral("Lang/english.lng"))));
    ASSERT_NO_FATAL_FAILURE(Write(AppPath(QStringLiteral("Zarn.ini")), "[Setup]\nLangFileName=english\n"));
    StartProgram();
    const QMap<QString, QString> english = Texts(fMain);
    // Words that read the same in both languages.
    const QStringList same = {QStringLiteral("&Program"), QStringLiteral("&Disk"), QStringLiteral("Album:"),
                              QStringLiteral("Stop")};
    // Every Czech text has to differ in English, except the words in same.
    for (auto it = czech.begin(); it != czech.end(); ++it) {
        if (same.contains(it.value()))
            continue;
        EXPECT_NE(english.value(it.key()), it.value()) << "not translated: " << it.key().toStdString();
    }
    // The new settings file names no catalog: a second one came into being.
    EXPECT_EQ(fMain->PageControl->tabText(0), QStringLiteral("Catalog - untitled1"));
    EXPECT_NE(fMain->PageControl->tabText(1), czechTabs[1]);
    EXPECT_EQ(fMain->windowTitle(), QStringLiteral("Zarn"));
    // The pipe-separated filter string is translated as well.
    EXPECT_EQ(fMain->CatalogFilter, QStringLiteral("Catalogs (*.gdb)|*.gdb|All files (*.*)|*.*"));
    Exit();
}

TEST_F(StartupTest, TheOpenFailureMessageSpeaksTheChosenLanguage)
{
    ASSERT_TRUE(QDir().mkpath(AppPath(QStringLiteral("Lang"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZARN_SOURCE_DIR "/resources/Lang/english.lng"), AppPath(QStringLiteral("Lang/english.lng"))));
    const QString junk = AppPath(QStringLiteral("junk.gdb"));
    ASSERT_NO_FATAL_FAILURE(Write(junk, "not a database"));
    ASSERT_NO_FATAL_FAILURE(Write(AppPath(QStringLiteral("Zarn.ini")), "[Setup]\nLangFileName=english\nRecentCatalog=" + junk.toUtf8() + "\n"));
    StartProgram();
    ASSERT_EQ(FMessages.size(), 1);
    // The English wording replaces the Czech "Katalog" form of the same message.
    EXPECT_TRUE(FMessages[0].startsWith(QStringLiteral("The catalog \"%1\" could not be opened.").arg(junk)))
        << FMessages[0].toStdString();
    EXPECT_TRUE(FMessages[0].contains(QStringLiteral("A new catalog")));
    EXPECT_EQ(FTitles[0], QStringLiteral("Error"));
    FinishProgram();
}

} // namespace

namespace {

TEST_F(StartupTest, TheMessageOfASecondStartRestoresTheWindow)
{
    StartProgram();
    fMain->show();
    // The window is minimized first so that the restore can be observed.
    fMain->showMinimized();
    ASSERT_TRUE(fMain->isMinimized());
    const QString handle = FindWindow(QStringLiteral("TfMain"));
    ASSERT_FALSE(handle.isEmpty());
    // WM_BRINGTOFRONT is the message a second start sends, and handling it has to restore the
    // minimized window.
    ASSERT_TRUE(SendMessage(handle, TWinMessage{WM_BRINGTOFRONT, 0, 0, {}}, nullptr, 1000));
    EXPECT_FALSE(fMain->isMinimized());
    EXPECT_TRUE(fMain->isVisible());
    // The registry follows the title the player sets while playing.
    fMain->setWindowTitle(QStringLiteral("Zarn | Artist - Song"));
    // A title change reaches the registry straight away.
    EXPECT_EQ(EnumWindows().value(0).Title, QStringLiteral("Zarn | Artist - Song"));
    Exit();
    // Closing the window removes it from the registry.
    EXPECT_TRUE(FindWindow(QStringLiteral("TfMain")).isEmpty());
}

} // namespace

namespace {

TEST_F(StartupTest, AQueryOnAMissingTableEndsInTheErrorHandler)
{
    StartProgram();
    ASSERT_TRUE(DM->Connected());
    bool reachedTheEnd = false;
    // Guarded returns false when the lambda ended in the error handler. The failing query leaves
    // the lambda before reachedTheEnd is set.
    EXPECT_FALSE(Guarded([&] {
        TMyQuery q(DM);
        q.Open(QStringLiteral("select * from NOSUCHTABLE"));
        q.First();
        reachedTheEnd = true;
    }));
    EXPECT_FALSE(reachedTheEnd);
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_FALSE(FMessages[0].isEmpty());
    // The title is in Czech because Czech is the default language here.
    EXPECT_EQ(FTitles[0], QStringLiteral("Chyba"));
    EXPECT_TRUE(DM->Connected()); // the program runs on
    Exit();
}

} // namespace
