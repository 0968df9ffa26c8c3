// The property dialogs and the about box, opened from the catalog tab on a real catalog, with
// the dialogs answered by the test.
#include "app/Main.h"
#include "browser/About.h"
#include "browser/BrowserUtils.h"
#include "browser/CatalogProperties.h"
#include "browser/FileProperties.h"
#include "browser/FolderProperties.h"
#include "browser/ListView.h"
#include "browser/Popularity.h"
#include "browser/TreeView.h"
#include "catalog/SQL.h"
#include "platform/Launcher.h"

#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Gives gtest a readable form of QString for failed comparisons: the text in double quotes,
// converted with toStdString, instead of raw object bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Each test gets its own two-disk catalog, opened as the startup catalog of a fresh main window.
// Every message dialog is answered at once and its text recorded, so a test can check what the
// user would have been told.
class MainPropertiesTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Every message gets mrOk, whatever it asks. Nothing ever waits for a click, and FMessages
        // keeps the texts in the order they were shown.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            FMessages << dlg.Message()->text();
            return int(mrOk);
        });
        // The file name here is the one CatalogPropertiesCountAndSumTheCatalog expects to see as
        // the catalog name "Props".
        FCatalog = MakeTwoDiskCatalog("Props.gdb", "intro.mp3");
        QFile ini(FAppDir.filePath("Zarn.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The ini names the new catalog as the recent one. It is written and closed before the
        // window is made, so OpenStartupCatalog below finds this catalog.
        ini.write("[Setup]\nRecentCatalog=" + FCatalog.toUtf8() + "\n");
        ini.close();
        // The pointer is not kept here; the tests reach the window through fMain.
        new TfMain;
        DM = new TDM;
        fMain->OpenStartupCatalog();
        // A fatal failure in SetUp stops the test, so no test runs against a different catalog.
        ASSERT_EQ(DM->DatabaseName(), FCatalog);
    }

    // Runs one statement on the open catalog and returns its single value. A failed statement is
    // reported with the last SQL error but does not stop the test.
    static QVariant Value(const QString& sql, const QVariant& params = {})
    {
        QVariant r;
        EXPECT_TRUE(ExecSQL(sql, params, r)) << LastSQLError().toStdString();
        return r;
    }
    // MatchRecursive also searches child nodes, but only the ones already loaded; tests call
    // expandAll first where they need deeper nodes. With several equal texts the first found wins,
    // and no match gives nullptr.
    QTreeWidgetItem* Node(const QString& text) const
    {
        const auto found = fMain->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    // Matches on the row's FileName field, not on any column text. Rows are scanned in list order,
    // and nullptr means the name is not listed.
    QTreeWidgetItem* Row(const QString& name) const
    {
        for (int i = 0; i < fMain->ListView->topLevelItemCount(); ++i)
            if (RowItem(fMain->ListView->topLevelItem(i))->FileName == name)
                return fMain->ListView->topLevelItem(i);
        return nullptr;
    }
    // Lists the node and selects the one row.
    void SelectRow(const QString& node, const QString& row)
    {
        // Making the node current lists it. The selection is then cleared so that the property
        // action sees exactly one selected row.
        fMain->TreeView->setCurrentItem(Node(node));
        fMain->ListView->clearSelection();
        // An ASSERT in a helper only leaves the helper, which is why callers wrap SelectRow in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(Row(row), nullptr) << row.toStdString();
        Row(row)->setSelected(true);
    }
    // The texts a row shows, by its column caption.
    QString Shown(QTreeWidgetItem* row, const QString& caption) const
    {
        // Finds the column by its header caption, so the tests do not depend on column order. The
        // first column with that caption is used.
        QTreeWidgetItem* header = fMain->ListView->headerItem();
        for (int c = 0; c < fMain->ListView->columnCount(); ++c)
            if (header->text(c) == caption)
                return row->text(c);
        // A missing caption is a non-fatal failure and gives an empty string, so the test
        // continues and reports both problems.
        ADD_FAILURE() << "no column " << caption.toStdString();
        return {};
    }

    QString FCatalog;
    QStringList FMessages;
};

// Types text into a box key by key, as the keyboard does (any alphabet).
void TypeText(QWidget* box, const QString& text)
{
    // Each character is sent as a press and a release with Qt::Key_unknown and the character as
    // the event text. The widget therefore inserts it as typed text, also for letters that have no
    // key code, such as č. sendEvent is synchronous, so the text has changed when this returns.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &release);
    }
}

} // namespace

// What the user types can never make a text longer than its limit; what the program put there
// is never cut, and an edit may shorten an over-long text.
TEST(TypingLimit, CutsOnlyWhatAnEditAddsBeyondTheLimit)
{
    // This code point lies outside the Basic Multilingual Plane. That is why Max, which counts
    // characters, and End, which counts UTF-16 positions, differ in the surrogate case below.
    const QString pair = QString::fromUcs4(U"\U0001F3B5"); // one character, two UTF-16 units
    // Old is the text before an edit and Now the text after it, and Max is the limit in
    // characters. Expected is what CutInsertion keeps. End is the cursor position after the kept
    // insertion, or -1 when nothing was cut. For "ab" to "abXYZW" with Max 5, XYZ fits, W is
    // dropped and End is 5. For "abcd" plus two pairs, one pair fits and End is 4+2=6.
    struct Case {
        QString Old, Now;
        int Max;
        QString Expected;
        int End;
    } cases[] = {
        {"abc", "abcd", 5, "abcd", -1},          // within the limit
        {"abcde", "abcdeX", 5, "abcde", 5},      // typed at the end, refused
        {"abcde", "abXcde", 5, "abcde", 2},      // typed in the middle
        {"ab", "abXYZW", 5, "abXYZ", 5},         // pasted: as much as fits
        {"abcdefg", "abcdefgX", 5, "abcdefg", 7}, // an over-long text grows no further
        {"abcdefg", "abXg", 5, "abXg", -1},      // but may be replaced by a shorter one
        {"abcdefg", "abcdef", 5, "abcdef", -1},  // and shortened
        {"abcd", "abcd" + pair + pair, 5, "abcd" + pair, 6}, // a character is a surrogate pair
        {QString(4, u'č'), QString(5, u'č'), 5, QString(5, u'č'), -1}, // characters, not bytes
    };
    for (const Case& c : cases) {
        // -2 matches no expected End, so a case where CutInsertion leaves end unwritten fails
        // visibly.
        int end = -2;
        EXPECT_EQ(CutInsertion(c.Old, c.Now, c.Max, end), c.Expected) << c.Old.toStdString() << " -> " << c.Now.toStdString();
        EXPECT_EQ(end, c.End) << c.Old.toStdString() << " -> " << c.Now.toStdString();
    }
    // Four UTF-16 units, but three characters.
    EXPECT_EQ(CharCount("ab" + pair), 3);
}

TEST(TypingLimit, BoxesTakeLongTextsFromTheProgramAndLimitTheUser)
{
    // A plain TEST has no fixture, so the application object is ensured here before any widget is
    // made.
    EnsureTestApp();
    QLineEdit edit;
    LimitTyping(&edit, 5);
    // Text set by the program is not cut, even though it is beyond the limit.
    edit.setText("1234567"); // an older catalog's text
    EXPECT_EQ(edit.text(), "1234567");
    edit.end(false);
    TypeText(&edit, "8");
    EXPECT_EQ(edit.text(), "1234567");
    // Three backspaces leave "1234". Of "xyz" only x fits, which gives "1234x"; y and z are
    // refused.
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    TypeText(&edit, "xyz");
    EXPECT_EQ(edit.text(), "1234x");
    edit.clear();
    TypeText(&edit, "abcdefgh");
    EXPECT_EQ(edit.text(), "abcde");
    // The box is full, so a paste in the middle adds nothing.
    edit.setCursorPosition(2);
    QApplication::clipboard()->setText("PASTED");
    edit.paste();
    EXPECT_EQ(edit.text(), "abcde");
    edit.setText("ab");
    edit.end(false);
    // With "ab" at the limit of 5, three characters of the clipboard fit: "abPAS".
    edit.paste();
    EXPECT_EQ(edit.text(), "abPAS");

    // The same rules apply to a multi-line box.
    QPlainTextEdit memo;
    LimitTyping(&memo, 5);
    memo.setPlainText("1234567");
    EXPECT_EQ(memo.toPlainText(), "1234567");
    // TypeText inserts at the cursor, so the cursor is moved to the end first.
    memo.moveCursor(QTextCursor::End);
    TypeText(&memo, "8");
    EXPECT_EQ(memo.toPlainText(), "1234567");
    memo.setPlainText("");
    TypeText(&memo, "abcdefgh");
    EXPECT_EQ(memo.toPlainText(), "abcde");
    // The cursor stays where the typing stopped.
    EXPECT_EQ(memo.textCursor().position(), 5);
}

TEST_F(MainPropertiesTest, FilePropertiesShowTheFileAndWriteOnlyTheChangedTexts)
{
    // SAMPLERATE is null so that the dialog shows the unit with no number: "Hz".
    ASSERT_TRUE(ExecSQL("update FILES set BITRATE=128, SAMPLERATE=null, CHANMODE='Joint stereo', TITLE='Intro' "
                        "where PATH='intro.mp3'"));
    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    // The handler is registered before the action that opens the dialog. It runs while the dialog
    // is open and must close it with a button, or the trigger below would not return.
    FDialogs.Expect<TfFileProperties>([](TfFileProperties& dlg) {
        EXPECT_EQ(dlg.PageControl->currentIndex(), 0);
        EXPECT_EQ(dlg.edFileName->text(), "intro.mp3");
        EXPECT_TRUE(dlg.edFileName->isReadOnly());
        EXPECT_EQ(dlg.labPath->text(), "E:\\Rock");
        EXPECT_EQ(dlg.labSize->text(), QString::fromUtf8("1024 B (1024 bytů)"));
        EXPECT_EQ(dlg.labDuration->text(), "00:30 (30 sekund)");
        EXPECT_EQ(dlg.labChannels->text(), "Joint stereo");
        EXPECT_EQ(dlg.labBitRate->text(), "128 kbps");
        EXPECT_EQ(dlg.labSampleRate->text(), "Hz");
        EXPECT_EQ(dlg.edTitle->text(), "Intro");
        dlg.memoComment->setFocus();
        TypeText(dlg.memoComment, "live at home");
        dlg.btnOK->click();
    });
    fMain->menuListProperties->trigger();
    // One answered dialog shows that the action opened exactly one file dialog and that the
    // handler ran.
    EXPECT_EQ(FDialogs.Answered(), 1);
    EXPECT_EQ(Value("select COMMENT from FILES where PATH='intro.mp3'").toString(), "live at home");
    // The untouched texts were not written: their NULLs stay.
    EXPECT_TRUE(Value("select ALBUM from FILES where PATH='intro.mp3'").isNull());
    EXPECT_TRUE(Value("select GENRE from FILES where PATH='intro.mp3'").isNull());
    // The row shows the comment at once, without a refill.
    EXPECT_EQ(RowItem(Row("intro"))->Comment, "live at home");
    EXPECT_TRUE(FMessages.isEmpty());

    // The title edited; Storno writes nothing.
    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    // The title is changed in the box but the dialog is cancelled, so the stored "Intro" must
    // stay.
    FDialogs.Expect<TfFileProperties>([](TfFileProperties& dlg) {
        dlg.edTitle->setText("Outro");
        dlg.btnCancel->click();
    });
    fMain->menuListProperties->trigger();
    EXPECT_EQ(Value("select TITLE from FILES where PATH='intro.mp3'").toString(), "Intro");
    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    FDialogs.Expect<TfFileProperties>([](TfFileProperties& dlg) {
        // selectAll makes the typed text replace "Intro" instead of being inserted before it.
        dlg.edTitle->selectAll();
        TypeText(dlg.edTitle, QString::fromUtf8("Žluťoučký kůň"));
        dlg.btnOK->click();
    });
    fMain->menuListProperties->trigger();
    EXPECT_EQ(Value("select TITLE from FILES where PATH='intro.mp3'").toString(), QString::fromUtf8("Žluťoučký kůň"));
    EXPECT_EQ(Shown(Row("intro"), QString::fromUtf8("Název")), QString::fromUtf8("Žluťoučký kůň"));
}

TEST_F(MainPropertiesTest, LongTextsOfOlderCatalogsStayWholeAndTypingIsLimited)
{
    // The engine counts bytes: a column of 100 characters takes 300 ASCII letters.
    const QString longTitle = QString(150, u't');
    const QString longComment = QString(1200, u'c');
    ASSERT_TRUE(ExecSQL("update FILES set TITLE=:T, COMMENT=:C where PATH='intro.mp3'", QVariantList{longTitle, longComment}));
    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    FDialogs.Expect<TfFileProperties>([&](TfFileProperties& dlg) {
        EXPECT_EQ(dlg.edTitle->text(), longTitle);
        EXPECT_EQ(dlg.memoComment->toPlainText(), longComment);
        // Typing at the end of the over-long title is refused, so the text stays exactly
        // longTitle.
        dlg.edTitle->end(false);
        TypeText(dlg.edTitle, "x");
        EXPECT_EQ(dlg.edTitle->text(), longTitle);
        // A short field takes at most its limit from the keyboard.
        TypeText(dlg.edReleased, "2004-04-14-x");
        // "2004-04-14" is ten characters; the rest of the typed text is cut.
        EXPECT_EQ(dlg.edReleased->text(), "2004-04-14");
        TypeText(dlg.edGenre, QString(40, u'g'));
        EXPECT_EQ(dlg.edGenre->text(), QString(30, u'g'));
        dlg.btnOK->click();
    });
    fMain->menuListProperties->trigger();
    // OK with the long texts unchanged keeps them whole in the catalog.
    EXPECT_EQ(Value("select TITLE from FILES where PATH='intro.mp3'").toString(), longTitle);
    EXPECT_EQ(Value("select COMMENT from FILES where PATH='intro.mp3'").toString(), longComment);
    EXPECT_EQ(Value("select RELEASED from FILES where PATH='intro.mp3'").toString(), "2004-04-14");
    EXPECT_EQ(Value("select GENRE from FILES where PATH='intro.mp3'").toString(), QString(30, u'g'));
}

TEST_F(MainPropertiesTest, AFailedWriteKeepsTheOldTextsAndSaysSo)
{
    // Another attachment holds the file's row locked.
    TDM other;
    // The second attachment keeps its own transaction open with an uncommitted update of the same
    // row. The dialog's write to that row then fails instead of going through.
    ASSERT_TRUE(other.OpenCatalog(FCatalog));
    ASSERT_TRUE(other.BeginWork());
    QVariant r;
    ASSERT_TRUE(TMySQL(&other).Exec("update FILES set TRACK='1' where PATH='intro.mp3'", {}, r));

    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    // The handler captures this so it can read FMessages while the dialog is still open.
    FDialogs.Expect<TfFileProperties>([this](TfFileProperties& dlg) {
        TypeText(dlg.edTitle, "New title");
        dlg.btnOK->click();
        // Still open, with what was typed, after the error was shown.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.edTitle->text(), "New title");
        EXPECT_EQ(FMessages.size(), 1);
        dlg.btnCancel->click();
    });
    fMain->menuListProperties->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("Údaje souboru se nepodařilo uložit"))) << FMessages[0].toStdString();
    // The list row keeps its old, empty title, because the failed write did not change it.
    EXPECT_EQ(Shown(Row("intro"), QString::fromUtf8("Název")), "");
    // The lock is released before the check, so the read sees the committed state: TITLE still
    // null.
    other.RollbackWork();
    other.CloseCatalog();
    EXPECT_TRUE(Value("select TITLE from FILES where PATH='intro.mp3'").isNull());
}

TEST_F(MainPropertiesTest, AFileThatIsGoneShowsEmptyFieldsAndWritesNothing)
{
    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    // The row is deleted after it is listed, so the dialog opens for a file the catalog no longer
    // has.
    ASSERT_TRUE(ExecSQL("delete from FILES where PATH='intro.mp3'"));
    FDialogs.Expect<TfFileProperties>([](TfFileProperties& dlg) {
        EXPECT_FALSE(dlg.Found());
        EXPECT_EQ(dlg.edFileName->text(), "");
        TypeText(dlg.edTitle, "Ghost");
        dlg.btnOK->click();
    });
    fMain->menuListProperties->trigger();
    // 3 of the 4 files remain. OK wrote nothing back for the deleted file, and no error was shown.
    EXPECT_EQ(Value("select count(*) from FILES").toInt(), 3);
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
}

TEST_F(MainPropertiesTest, TheFilesPopularityTabWritesTheMarkAndTheRowShowsIt)
{
    ASSERT_NO_FATAL_FAILURE(SelectRow("Rock", "intro"));
    FDialogs.Expect<TfFileProperties>([](TfFileProperties& dlg) {
        // The popularity panel is placed inside the dialog's popularity tab.
        ASSERT_NE(dlg.Popularity(), nullptr);
        EXPECT_EQ(dlg.Popularity()->GroupBox->parentWidget(), dlg.tabPopularity);
        EXPECT_EQ(dlg.Popularity()->TrackBar->value(), 3);
        dlg.Popularity()->TrackBar->setValue(1);
        dlg.btnOK->click();
    });
    fMain->menuListProperties->trigger();
    EXPECT_EQ(Value("select POPULARITY from FILES where PATH='intro.mp3'").toInt(), 1);
    EXPECT_EQ(RowItem(Row("intro"))->Popularity, 1);
}

TEST_F(MainPropertiesTest, FolderPropertiesWriteTheNoteAndTheMarksOnlyWhenChanged)
{
    // Two different marks are stored so that a write of one mark to the whole folder would show.
    ASSERT_TRUE(ExecSQL("update FILES set POPULARITY=1 where PATH='song 0.mp3'"));
    ASSERT_TRUE(ExecSQL("update FILES set POPULARITY=5 where PATH='song 1.mp3'"));
    fMain->TreeView->expandAll();
    QTreeWidgetItem* live = Node("Live");
    FDialogs.Expect<TfFolderProperties>([](TfFolderProperties& dlg) {
        EXPECT_EQ(dlg.edName->text(), "Live");
        EXPECT_EQ(dlg.labPath->text(), "E:\\Rock\\");
        EXPECT_EQ(dlg.labContains->text(), QString::fromUtf8("3 souborů, 0 složek"));
        EXPECT_EQ(dlg.labSize->text(), "3.00 MB");
        EXPECT_EQ(dlg.labDuration->text(), "03:00 m");
        TypeText(dlg.memoNotes, QString::fromUtf8("Koncert v Brně"));
        dlg.btnOK->click();
    });
    // Only the note is typed and the slider is not touched, so both marks must stay as stored.
    EXPECT_FALSE(fMain->ShowFolderProperties(live));
    EXPECT_EQ(Value("select NOTES from FOLDERS where NAME='Live'").toString(), QString::fromUtf8("Koncert v Brně"));
    EXPECT_EQ(Value("select POPULARITY from FILES where PATH='song 0.mp3'").toInt(), 1);
    EXPECT_EQ(Value("select POPULARITY from FILES where PATH='song 1.mp3'").toInt(), 5);
    // After the dialog closes, the shared popularity panel pointer is reset.
    EXPECT_EQ(fPopularity, nullptr); // the panel was released

    // The slider moved: every file below Rock gets the mark, and the list is refilled.
    fMain->TreeView->setCurrentItem(Node("Rock"));
    FDialogs.Expect<TfFolderProperties>([](TfFolderProperties& dlg) {
        EXPECT_EQ(dlg.labPath->text(), "E:\\");
        EXPECT_EQ(dlg.labContains->text(), QString::fromUtf8("4 souborů, 1 složek"));
        EXPECT_EQ(dlg.Popularity()->GroupBox->parentWidget(), dlg.tabPopularity);
        dlg.Popularity()->TrackBar->setValue(2);
        dlg.btnOK->click();
    });
    fMain->menuTreeProperties->trigger();
    EXPECT_EQ(Value("select count(*) from FILES where POPULARITY=2").toInt(), 4);
    // The list is refilled, so the row already carries the new mark.
    EXPECT_EQ(RowItem(Row("intro"))->Popularity, 2);

    // Storno writes nothing.
    FDialogs.Expect<TfFolderProperties>([](TfFolderProperties& dlg) {
        // The note saved by the first dialog is loaded again when the dialog reopens.
        EXPECT_EQ(dlg.memoNotes->toPlainText(), QString::fromUtf8("Koncert v Brně"));
        dlg.memoNotes->setPlainText("changed");
        dlg.Popularity()->TrackBar->setValue(4);
        dlg.btnCancel->click();
    });
    EXPECT_FALSE(fMain->ShowFolderProperties(live));
    EXPECT_EQ(Value("select NOTES from FOLDERS where NAME='Live'").toString(), QString::fromUtf8("Koncert v Brně"));
    EXPECT_EQ(Value("select count(*) from FILES where POPULARITY=2").toInt(), 4);
}

TEST_F(MainPropertiesTest, AFolderWhoseRowIsGoneLeavesAnotherPopularityPanelAlone)
{
    fMain->TreeView->expandAll();
    QTreeWidgetItem* blues = Node("Blues");
    // The tree node stays, but its folder row is deleted.
    ASSERT_TRUE(ExecSQL("delete from FOLDERS where NAME='Blues'"));
    // A panel someone else opened.
    TfPopularity* panel = OpenFolderPopularityPanel(QString::number(NodeData(Node("Live"))->FolderID));
    FDialogs.Expect<TfFolderProperties>([](TfFolderProperties& dlg) {
        EXPECT_FALSE(dlg.Found());
        EXPECT_EQ(dlg.Popularity(), nullptr);
        dlg.btnOK->click();
    });
    EXPECT_FALSE(fMain->ShowFolderProperties(blues));
    EXPECT_EQ(fPopularity, panel);
    EXPECT_EQ(panel->GroupBox->parentWidget(), panel);
    // Closing the panel here ends the test with no panel left open.
    EXPECT_TRUE(CloseFolderPopularityPanel(false));
}

TEST_F(MainPropertiesTest, CatalogPropertiesCountAndSumTheCatalog)
{
    FDialogs.Expect<TfCatalogProperties>([](TfCatalogProperties& dlg) {
        EXPECT_EQ(dlg.edName->text(), "Props");
        EXPECT_FALSE(dlg.labModified->text().isEmpty());
        EXPECT_EQ(dlg.labDisks->text(), "2");
        EXPECT_EQ(dlg.labFolders->text(), "5");
        EXPECT_EQ(dlg.labFiles->text(), "4");
        EXPECT_EQ(dlg.labSize->text(), "3.00 MB");
        EXPECT_EQ(dlg.labDuration->text(), "03:30 m");
        ASSERT_EQ(dlg.lvDisks->topLevelItemCount(), 2);
        // Names are sorted before comparing because the test does not fix the order of the disk
        // rows.
        QStringList names;
        for (int i = 0; i < 2; ++i)
            names << dlg.lvDisks->topLevelItem(i)->text(0);
        names.sort();
        EXPECT_EQ(names, (QStringList{"Alfa", "Zeta CD"}));
        EXPECT_EQ(dlg.lvDisks->topLevelItem(0)->text(1), ""); // never scanned
        dlg.btnOK->click();
    });
    fMain->menuCatalogProperties->trigger();

    // An empty catalog.
    ASSERT_TRUE(ExecSQL("delete from FILES"));
    ASSERT_TRUE(ExecSQL("delete from FOLDERS"));
    ASSERT_TRUE(ExecSQL("delete from DISKS"));
    FDialogs.Expect<TfCatalogProperties>([](TfCatalogProperties& dlg) {
        EXPECT_EQ(dlg.labDisks->text(), "0");
        EXPECT_EQ(dlg.labFolders->text(), "0");
        EXPECT_EQ(dlg.labFiles->text(), "0");
        EXPECT_EQ(dlg.labSize->text(), "");
        EXPECT_EQ(dlg.labDuration->text(), "00:00 m");
        EXPECT_EQ(dlg.lvDisks->topLevelItemCount(), 0);
        dlg.btnCancel->click();
    });
    fMain->menuCatalogProperties->trigger();
}

TEST_F(MainPropertiesTest, TheAboutBoxShowsVersionAndBuildAndOpensItsLink)
{
    const QString log = FAppDir.filePath("opened");
    const QString stub = FAppDir.filePath("opener");
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log.toUtf8() + "'\n");
    }
    ASSERT_TRUE(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // The stub stands in for the desktop opener. It appends its argument count and first argument
    // to the log, so the test can check that the link went out as one argument.
    SetDesktopOpener(stub);
    // The destructor restores the default opener when the test leaves, including after an early
    // ASSERT return.
    struct TRestore {
        ~TRestore() { SetDesktopOpener({}); }
    } restore;

    FDialogs.Expect<TfAbout>([](TfAbout& dlg) {
        EXPECT_EQ(dlg.labTitle->text(), "Zarn");
        EXPECT_EQ(dlg.labVersion->text(), "1.0");
        EXPECT_EQ(dlg.labBuild->text(),
                  "Build 005 (" + QLocale::system().toString(QDate(2004, 4, 14), QLocale::ShortFormat) + ")");
        EXPECT_FALSE(dlg.labBeta->isVisible());
        EXPECT_TRUE(dlg.labBuild->font().bold());
        QTest::mouseClick(dlg.labLink, Qt::LeftButton);
        dlg.btnOK->click();
    });
    fMain->menuAbout->trigger();
    EXPECT_EQ(FDialogs.Answered(), 1);
    auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // The opener runs as a separate process, so the test polls the log for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !logged().isEmpty(); }, 10000));
    EXPECT_EQ(logged(), QStringLiteral("1|%1\n").arg(QString::fromLatin1(TfAbout::HomePage)));
}

TEST_F(MainPropertiesTest, AFailedNoteKeepsTheOldNoteAndSaysSo)
{
    ASSERT_TRUE(ExecSQL("update FOLDERS set NOTES='old' where NAME='Live'"));
    TDM other;
    ASSERT_TRUE(other.OpenCatalog(FCatalog));
    ASSERT_TRUE(other.BeginWork());
    QVariant r;
    // The update changes nothing but still locks the folder row in the open transaction, so the
    // dialog's note write fails.
    ASSERT_TRUE(TMySQL(&other).Exec("update FOLDERS set NAME='Live' where NAME='Live'", {}, r));

    fMain->TreeView->expandAll();
    FDialogs.Expect<TfFolderProperties>([this](TfFolderProperties& dlg) {
        dlg.memoNotes->selectAll();
        TypeText(dlg.memoNotes, "new");
        dlg.btnOK->click();
        // Still open, with what was typed, after the error was shown.
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(dlg.memoNotes->toPlainText(), "new");
        EXPECT_EQ(FMessages.size(), 1);
        dlg.btnCancel->click();
    });
    // Node("Live") is found only after expandAll above, because Live is a nested node.
    EXPECT_FALSE(fMain->ShowFolderProperties(Node("Live")));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("Komentář se nepodařilo uložit"))) << FMessages[0].toStdString();
    other.RollbackWork();
    other.CloseCatalog();
    EXPECT_EQ(Value("select NOTES from FOLDERS where NAME='Live'").toString(), "old");
}
