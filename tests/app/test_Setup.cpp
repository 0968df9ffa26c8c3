// The preferences dialog over the real main window: settings in and out, the popularity limit,
// the player program's browser, the player switch, the tray and the language.
#include "PlayFixture.h"

#include "app/Setup.h"
#include "lang/Language.h"
#include "platform/Chooser.h"
#include "player/Winamp.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

// Every setting the dialog edits, for comparing before and after.
struct TEdited {
    // Fields in the order Edited fills them; the defaulted == compares them member by member, so a
    // new field has to be added both here and in Edited.
    QString WinampDir;
    bool MinimizeToTray, PopularityCheck, RandomPlay, ShutdownWinamp, StatTree, StatList, PlayOnTreeDblClick,
        PlayOnListDblClick, UseMediaPlayer, UseWinamp;
    int PopularityEdit;
    bool operator==(const TEdited&) const = default;
};

// A snapshot of the global Settings, taken before and after a dialog so a single comparison shows
// whether it wrote anything.
TEdited Edited()
{
    const TSetupObj& s = *Settings;
    return {s.WinampDir,      s.MinimizeToTray,     s.PopularityCheck,    s.RandomPlay,     s.ShutdownWinamp,
            s.StatTree,       s.StatList,           s.PlayOnTreeDblClick, s.PlayOnListDblClick,
            s.UseMediaPlayer, s.UseWinamp,          s.PopularityEdit};
}

// Fixture whose tray probe always reports a tray, so the tray checkbox behaves alike on hosts with
// or without one.
class SetupTest : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // The original probe is saved in FTray before being replaced so TearDown can restore it;
        // otherwise the stub would stay in force for later tests.
        FTray = TfSetup::TrayAvailable;
        TfSetup::TrayAvailable = [] { return true; };
    }
    void TearDown() override
    {
        TfSetup::TrayAvailable = FTray;
        PlayTest::TearDown();
    }
    std::function<bool()> FTray;
    // Opens the preferences from the menu and lets `answer` work the dialog and close it.
    void Preferences(std::function<void(TfSetup&)> answer)
    {
        // The count of answered dialogs shows the menu opened exactly one TfSetup and the
        // expectation was used.
        const int answered = FDialogs.Answered();
        FDialogs.Expect<TfSetup>(std::move(answer));
        fMain->menuPreferences->trigger();
        EXPECT_EQ(FDialogs.Answered(), answered + 1);
    }
    // A program file of the program folder that the browser can choose.
    QString MakeProgram(const QString& relative)
    {
        // FAppDir is the test's program folder; missing parent folders are made, and the file gets
        // a shell header and the owner's execute bit so it is an executable file.
        const QString path = FAppDir.filePath(relative);
        EXPECT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        return path;
    }
};

TEST_F(SetupTest, OkWithoutChangesKeepsEverySettingAndThePlayer)
{
    // Values away from the defaults on both pages, so an OK that wrote defaults or swapped fields
    // would fail the comparison.
    Settings->WinampDir = FAppDir.path();
    Settings->StatTree = false;
    Settings->RandomPlay = true;
    Settings->PopularityCheck = true;
    Settings->PopularityEdit = 2;
    Settings->PlayOnTreeDblClick = true;
    Settings->MinimizeToTray = true;
    const TEdited before = Edited();
    TCustomPlayer* player = fMain->Player();
    Preferences([](TfSetup& dlg) {
        EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
        EXPECT_EQ(dlg.EditPopularityCheck->text(), QStringLiteral("2"));
        EXPECT_FALSE(dlg.chbStatTree->isChecked());
        EXPECT_TRUE(dlg.rbUseMediaPlayer->isChecked());
        // PlayerChanged stays false as long as no player button has been clicked.
        EXPECT_FALSE(dlg.PlayerChanged);
        dlg.btnOK->click();
    });
    EXPECT_TRUE(Edited() == before);
    EXPECT_EQ(fMain->Player(), player);
    // The tray setting also reaches the window, not only Settings.
    EXPECT_TRUE(fMain->MinimizeToTray());
}

TEST_F(SetupTest, CancelAfterChangesLeavesSettingsAndPlayer)
{
    const TEdited before = Edited();
    TCustomPlayer* player = fMain->Player();
    Preferences([](TfSetup& dlg) {
        // Changes on the second page, the player switch included; the click on the button alone
        // sets PlayerChanged.
        dlg.PageControl->setCurrentIndex(1);
        dlg.rbUseWinamp->click();
        dlg.chbRandomPlay->click();
        dlg.chbStatList->click();
        dlg.EditWinampPath->setText(QStringLiteral("/nowhere"));
        EXPECT_TRUE(dlg.PlayerChanged);
        // Cancel must write none of these into Settings and must keep the same player object.
        dlg.btnCancel->click();
    });
    EXPECT_TRUE(Edited() == before);
    EXPECT_EQ(fMain->Player(), player);
}

TEST_F(SetupTest, ClickingTheChosenPlayerStopsItAndMakesTheSameKindAgain)
{
    QStringList log;
    // A recording player stands in for the built-in one so the Stop sent to it can be seen.
    fMain->AdoptPlayer(std::make_unique<TRecordingPlayer>(log));
    log.clear();
    Preferences([](TfSetup& dlg) {
        dlg.PageControl->setCurrentIndex(1);
        ASSERT_TRUE(dlg.rbUseMediaPlayer->isChecked());
        // Clicking the already checked button still counts as a switch: OK stops the recording
        // player and makes a new TWindowsPlayer.
        dlg.rbUseMediaPlayer->click();
        dlg.btnOK->click();
    });
    EXPECT_EQ(log, QStringList{"Stop"});
    EXPECT_NE(dynamic_cast<TWindowsPlayer*>(fMain->Player()), nullptr);
    EXPECT_TRUE(Settings->UseMediaPlayer);
}

TEST_F(SetupTest, SwitchingWithoutAPlayerMakesOne)
{
    // No player at all, the state a failed creation leaves; OK must still create the chosen one.
    fMain->AdoptPlayer(nullptr); // a failed creation leaves none
    ASSERT_EQ(fMain->Player(), nullptr);
    const QString program = MakeProgram(QStringLiteral("bin/myplayer"));
    Preferences([&](TfSetup& dlg) {
        dlg.rbUseWinamp->click();
        dlg.EditWinampPath->setText(program);
        dlg.btnOK->click();
    });
    // The new external player uses the path typed into the edit.
    auto* winamp = dynamic_cast<TWinampPlayer*>(fMain->Player());
    ASSERT_NE(winamp, nullptr);
    EXPECT_EQ(winamp->WinampExe(), program);
    EXPECT_FALSE(Settings->UseMediaPlayer);
    EXPECT_TRUE(Settings->UseWinamp);
}

TEST_F(SetupTest, SwitchingWithThePlaylistShownRebuildsItsRows)
{
    QStringList files = {FAppDir.filePath("disk/Music/Rock/a.mp3"), FAppDir.filePath("disk/Music/Rock/b.mp3")};
    // Two songs in the built-in player, stopped, and shown as two rows once the tab is opened.
    ASSERT_TRUE(fMain->Player()->PlayList(files));
    fMain->Player()->Stop();
    fMain->PageControl->setCurrentWidget(fMain->TabPlaylist);
    ASSERT_EQ(fMain->lvPlaylist->topLevelItemCount(), 2);
    // The external player's list file holds one other song.
    QFile list(FAppDir.filePath("winamp.m3u"));
    // winamp.m3u in the program folder holds one path, x.mp3, different from both songs now
    // listed.
    ASSERT_TRUE(list.open(QIODevice::WriteOnly));
    list.write(FAppDir.filePath("far/Songs/x.mp3").toUtf8() + "\n");
    list.close();
    Preferences([](TfSetup& dlg) {
        dlg.rbUseWinamp->click();
        dlg.btnOK->click();
    });
    ASSERT_NE(dynamic_cast<TWinampPlayer*>(fMain->Player()), nullptr);
    // After the switch the rows come from the new player's list, so only x remains.
    ASSERT_EQ(fMain->lvPlaylist->topLevelItemCount(), 1);
    EXPECT_EQ(RowItem(fMain->lvPlaylist->topLevelItem(0))->FileName, QStringLiteral("x"));
}

TEST_F(SetupTest, PopularityLimitTakesOneDigitFromOneToFive)
{
    Settings->PopularityCheck = false;
    Settings->PopularityEdit = 0;
    TfSetup dlg(fMain, fMain);
    dlg.show();
    dlg.PageControl->setCurrentIndex(1);
    QLineEdit* edit = dlg.EditPopularityCheck;
    EXPECT_EQ(edit->text(), QString()); // a limit of 0 is none
    // Checking the box while no limit is stored fills in 4.
    dlg.chbPopularityCheck->click();
    EXPECT_EQ(edit->text(), QStringLiteral("4"));

    struct {
        const char* keys;
        const char* shown;
    } const cases[] = {
        {"7", "4"}, {"a", "4"}, {"0", "4"}, {" ", "4"}, {"2", "2"}, {"5", "5"}, {"1", "1"}, {"\b", ""}, {"\b3", "3"},
        {"39", "3"},
    };
    // Each case starts from "4" with the cursor after it: a digit from 1 to 5 replaces it, any
    // other character is refused, Backspace empties the edit, and "39" ends as 3 because the 9 is
    // refused.
    for (const auto& c : cases) {
        edit->setText(QStringLiteral("4"));
        edit->setFocus();
        edit->end(false); // the cursor behind the digit: a new one still replaces it
        for (const char* k = c.keys; *k; ++k) {
            // '\b' in a case string stands for Backspace; every other character is typed as one
            // key.
            if (*k == '\b')
                QTest::keyClick(edit, Qt::Key_Backspace);
            else
                QTest::keyClicks(edit, QString(QChar(*k)));
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.keys;
    }

    // Pasted text obeys the same rule.
    for (const char* pasted : {"0", "x", "12", "6"}) {
        // Each paste replaces the whole text; 0, a letter, two digits and 6 are all refused and 4
        // stays.
        edit->setText(QStringLiteral("4"));
        QGuiApplication::clipboard()->setText(QString::fromLatin1(pasted));
        edit->selectAll();
        edit->paste();
        EXPECT_EQ(edit->text(), QStringLiteral("4")) << pasted;
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("3"));
    edit->selectAll();
    edit->paste();
    EXPECT_EQ(edit->text(), QStringLiteral("3"));

    // Accepting stores the checked box and the last accepted digit, 3.
    dlg.accept();
    EXPECT_TRUE(Settings->PopularityCheck);
    EXPECT_EQ(Settings->PopularityEdit, 3);
}

TEST_F(SetupTest, AnEmptyLimitLeavesTheStoredOneAndUncheckingKeepsTheDigit)
{
    Settings->PopularityCheck = true;
    // With -1 stored the edit shows nothing, and accepting the empty edit keeps -1 rather than
    // writing a new limit.
    Settings->PopularityEdit = -1;
    {
        TfSetup dlg(fMain, fMain);
        EXPECT_EQ(dlg.EditPopularityCheck->text(), QString());
        dlg.accept();
        EXPECT_EQ(Settings->PopularityEdit, -1);
    }
    Settings->PopularityEdit = 2;
    TfSetup dlg(fMain, fMain);
    dlg.show();
    // Unchecking leaves the digit and the edit enabled, so accepting keeps 2 with the check off.
    dlg.chbPopularityCheck->click(); // unchecked: the digit stays and stays editable
    EXPECT_EQ(dlg.EditPopularityCheck->text(), QStringLiteral("2"));
    EXPECT_TRUE(dlg.EditPopularityCheck->isEnabled());
    dlg.accept();
    EXPECT_FALSE(Settings->PopularityCheck);
    EXPECT_EQ(Settings->PopularityEdit, 2);
}

TEST_F(SetupTest, BrowserChoosesThePlayerProgramFromTheSettingsPlace)
{
    // Two programs: one directly under players, the other a folder deeper.
    const QString program = MakeProgram(QStringLiteral("players/zarn-player"));
    const QString other = MakeProgram(QStringLiteral("players/other/myplayer"));
    const QString folder = QFileInfo(program).absolutePath();
    // Without a setting the player found now is offered: here the one of the registry's folder.
    QFile registry(FAppDir.filePath("Registry.ini"));
    // An uninstall entry whose UninstallString lies in the players folder; with no setting the
    // browser starts in that folder.
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write("[\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Winamp]\nUninstallString=" + folder.toUtf8()
                   + "/uninstall\n");
    registry.close();
    QList<TChooserRequest> asked;
    QString answer;
    // The responder records each request and returns answer; an empty answer acts as the user
    // cancelling.
    SetChooserResponder([&](const TChooserRequest& r) {
        asked << r;
        return answer;
    });
    TfSetup dlg(fMain, fMain);
    // (setting, folder the browser starts in, file name it offers)
    struct {
        // Settings tried: empty, the folder, the other program, and a missing file inside the
        // folder; each names the folder and the file name the browser must offer.
        QString setting, folder, fileName;
    } const cases[] = {
        {QString(), folder, QStringLiteral("zarn-player")},
        {folder, folder, QStringLiteral("zarn-player")},
        {other, QFileInfo(other).absolutePath(), QStringLiteral("myplayer")},
        {folder + QStringLiteral("/gone"), folder, QStringLiteral("zarn-player")},
    };
    for (const auto& c : cases) {
        asked.clear();
        answer.clear(); // the user cancels: the edit stays
        dlg.EditWinampPath->setText(c.setting);
        // Each click must make exactly one request, to open a file that has to exist.
        dlg.btnBrowseWinamp->click();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0].Kind, TChooserRequest::OpenFile);
        EXPECT_TRUE(asked[0].MustExist);
        EXPECT_EQ(asked[0].InitialDir, c.folder) << c.setting.toStdString();
        EXPECT_EQ(asked[0].FileName, c.fileName) << c.setting.toStdString();
        EXPECT_EQ(dlg.EditWinampPath->text(), c.setting);
    }
    // A non-empty answer fills the edit; with the switch and accept, both the stored path and the
    // new player take it.
    answer = other;
    dlg.btnBrowseWinamp->click();
    EXPECT_EQ(dlg.EditWinampPath->text(), other);
    dlg.rbUseWinamp->click();
    dlg.accept();
    EXPECT_EQ(Settings->WinampDir, other);
    auto* winamp = dynamic_cast<TWinampPlayer*>(fMain->Player());
    ASSERT_NE(winamp, nullptr);
    EXPECT_EQ(winamp->WinampExe(), other);
}

TEST_F(SetupTest, MinimizeToTrayNeedsATray)
{
    Settings->MinimizeToTray = true;
    {
        TfSetup dlg(fMain, fMain);
        EXPECT_TRUE(dlg.chbMinimizeToTray->isEnabled());
    }
    // Swapped only after the first dialog; TearDown restores the original probe.
    TfSetup::TrayAvailable = [] { return false; };
    TfSetup dlg(fMain, fMain);
    EXPECT_FALSE(dlg.chbMinimizeToTray->isEnabled());
    // Without a tray the box is disabled but still shows the stored value, and accepting keeps it.
    EXPECT_TRUE(dlg.chbMinimizeToTray->isChecked()); // the setting is shown, and kept
    dlg.accept();
    EXPECT_TRUE(Settings->MinimizeToTray);
}

TEST_F(SetupTest, ChangesThroughTheMenuSurviveARestart)
{
    const QString program = MakeProgram(QStringLiteral("bin/myplayer"));
    // Every checkbox and the player switch are changed through the menu's dialog, then checked
    // against Settings.
    EXPECT_TRUE(fMain->btnPreferences->isEnabled());
    Preferences([&](TfSetup& dlg) {
        dlg.chbStatTree->click();
        dlg.chbMinimizeToTray->click();
        dlg.chbShutdownWinamp->click();
        dlg.rbUseWinamp->click();
        dlg.EditWinampPath->setText(program);
        dlg.chbPopularityCheck->click();
        dlg.EditPopularityCheck->setText(QStringLiteral("2"));
        dlg.chbRandomPlay->click();
        dlg.chbPlayOnTreeDblClick->click();
        dlg.chbPlayOnListDblClick->click();
        dlg.btnOK->click();
    });
    EXPECT_TRUE(fMain->MinimizeToTray());
    const TEdited changed = Edited();
    EXPECT_EQ(changed.WinampDir, program);
    EXPECT_FALSE(changed.StatTree);
    EXPECT_TRUE(changed.ShutdownWinamp);
    EXPECT_TRUE(changed.RandomPlay);
    EXPECT_EQ(changed.PopularityEdit, 2);
    // The external player is not running: the exit does not start it to close it.
    fMain->close();
    // Deleting the window and DM and calling Start rebuilds both, so everything below is read back
    // from what was stored.
    delete fMain;
    delete DM;
    DM = nullptr;
    Start();
    EXPECT_TRUE(Edited() == changed);
    EXPECT_NE(dynamic_cast<TWinampPlayer*>(fMain->Player()), nullptr);
    // The reopened dialog must show the stored values, not the defaults.
    Preferences([](TfSetup& dlg) {
        EXPECT_TRUE(dlg.rbUseWinamp->isChecked());
        EXPECT_EQ(dlg.EditPopularityCheck->text(), QStringLiteral("2"));
        EXPECT_FALSE(dlg.chbStatTree->isChecked());
        dlg.btnCancel->click();
    });
}

TEST_F(SetupTest, TheDialogSpeaksTheLanguageOfTheProgram)
{
    // The global Lang is saved and swapped for an English file from the resources; dialogs built
    // while it is set take their texts from it.
    TLang* czech = Lang;
    TLang english(QStringLiteral(ZARN_SOURCE_DIR "/resources/Lang/english.lng"));
    Lang = &english;
    {
        TfSetup dlg(fMain, fMain);
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Preferences"));
        EXPECT_EQ(dlg.PageControl->tabText(0), QStringLiteral("General"));
        EXPECT_EQ(dlg.PageControl->tabText(1), QStringLiteral("Playing"));
        EXPECT_EQ(dlg.btnCancel->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(dlg.chbPopularityCheck->text(), QStringLiteral("with a popularity mark greater than"));
    }
    // Restored before the next dialog, which then shows the original language's texts again.
    Lang = czech;
    TfSetup dlg(fMain, fMain);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Nastavení programu"));
    EXPECT_EQ(dlg.PageControl->tabText(1), QStringLiteral("Přehrávání"));
}

} // namespace
