// Renaming and removing disks, folders and files from the catalog tab, on a real catalog, with
// the questions answered by the test.
#include "app/Main.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/Catalogs.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "platform/Launcher.h"

#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <deque>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

class MainEditTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Each message is recorded; a question takes the next planned answer, else its default.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            FMessages << dlg.Message()->text();
            if (!FAnswers.empty()) {
                const int a = FAnswers.front();
                FAnswers.pop_front();
                return a;
            }
            for (QPushButton* b : dlg.Buttons())
                if (b->isDefault())
                    return b->property("ModalResult").toInt();
            return mrCancel;
        });
        FCatalog = MakeCatalog();
        QFile ini(FAppDir.filePath("Zarn.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[Setup]\nRecentCatalog=" + FCatalog.toUtf8() + "\n");
        ini.close();
        new TfMain;
        DM = new TDM;
        fMain->OpenStartupCatalog();
        ASSERT_EQ(DM->DatabaseName(), FCatalog);
    }

    QString MakeCatalog() { return MakeTwoDiskCatalog("Edit.gdb", "intro.mp3"); }

    static QVariant Value(const QString& sql, const QVariant& params = {})
    {
        QVariant r;
        EXPECT_TRUE(ExecSQL(sql, params, r)) << LastSQLError().toStdString();
        return r;
    }
    static int Count(const QString& table) { return Value("select count(*) from " + table).toInt(); }
    QTreeWidgetItem* Node(const QString& text) const
    {
        const auto found = fMain->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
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
    void SelectRows(const QStringList& names)
    {
        fMain->ListView->clearSelection();
        for (int i = 0; i < fMain->ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = fMain->ListView->topLevelItem(i);
            if (names.contains(RowItem(row)->FileName))
                row->setSelected(true);
        }
    }
    // Starts renaming the node and answers the editor with `text` and Enter.
    QLineEdit* StartRename(const QString& node)
    {
        fMain->TreeView->expandAll();
        fMain->TreeView->setCurrentItem(Node(node));
        fMain->menuRename->trigger();
        // Closed editors linger until deleted later.
        for (QLineEdit* e : fMain->TreeView->findChildren<QLineEdit*>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    void Rename(const QString& node, const QString& text)
    {
        QLineEdit* editor = StartRename(node);
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The editor commits through a queued call.
        QCoreApplication::processEvents();
    }

    QString FCatalog;
    QStringList FMessages;
    std::deque<int> FAnswers;
};

} // namespace

TEST_F(MainEditTest, RenamingADiskNamesBothRowsAndASubfolderOnlyItsOwn)
{
    Rename("Zeta CD", "Rock Collection");
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    EXPECT_EQ(Value("select NAME from FOLDERS where PATH='E:\\'").toString(), "Rock Collection");
    EXPECT_EQ(Value("select NAME from DISKS where PATH='E:\\'").toString(), "Rock Collection");
    EXPECT_EQ(TopTexts(), (QStringList{"Alfa", "Rock Collection"}));

    // A name another disk has is allowed: names are not keys.
    Rename("Rock", "Alfa");
    EXPECT_EQ(Value("select NAME from FOLDERS where PATH='E:\\Rock'").toString(), "Alfa");
    EXPECT_EQ(Value("select count(*) from DISKS where NAME='Alfa'").toInt(), 1);
    EXPECT_EQ(Value("select PATH from FOLDERS where PATH='E:\\Rock'").toString(), "E:\\Rock");
    // The labels are read-only again.
    EXPECT_FALSE(Node("Rock Collection")->flags() & Qt::ItemIsEditable);
}

TEST_F(MainEditTest, ATooLongNameIsRefusedAndEscapeWritesNothing)
{
    Rename("Blues", QString(101, u'x'));
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains("100"));
    ASSERT_NE(Node("Blues"), nullptr);
    EXPECT_EQ(Value("select NAME from FOLDERS where PATH='E:\\Blues'").toString(), "Blues");

    // Exactly 100 characters (not bytes) fit.
    const QString hundred = QString(99, u'č') + "x";
    Rename("Blues", hundred);
    EXPECT_EQ(Value("select NAME from FOLDERS where PATH='E:\\Blues'").toString(), hundred);

    QLineEdit* editor = StartRename("Alfa");
    ASSERT_NE(editor, nullptr);
    editor->setText("Beta");
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(Value("select NAME from DISKS where PATH='F:\\'").toString(), "Alfa");
    EXPECT_EQ(Node("Alfa")->text(0), "Alfa");
}

TEST_F(MainEditTest, DeleteInsideTheEditorDeletesTextNotRows)
{
    QLineEdit* editor = StartRename("Blues");
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    QTest::keyClick(editor, Qt::Key_Delete);
    EXPECT_EQ(editor->text(), "lues");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_TRUE(FMessages.isEmpty()); // no removal question
    EXPECT_EQ(Count("FOLDERS"), 5);
    EXPECT_EQ(Value("select NAME from FOLDERS where PATH='E:\\Blues'").toString(), "lues");
}

TEST_F(MainEditTest, RemovingADiskAsksWithNoAsDefaultAndRemovesEverythingBelow)
{
    fMain->TreeView->setCurrentItem(Node("Zeta CD"));
    fMain->menuTreeRemove->trigger(); // the default answer
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages[0], QString::fromUtf8("Opravdu chcete odstranit disk \"Zeta CD\" z databáze?"));
    EXPECT_EQ(Count("DISKS"), 2);
    EXPECT_EQ(Count("FOLDERS"), 5);
    EXPECT_EQ(Count("FILES"), 4);

    FAnswers = {mrYes};
    fMain->menuTreeRemove->trigger();
    EXPECT_EQ(Count("DISKS"), 1);
    EXPECT_EQ(Count("FOLDERS"), 1);
    EXPECT_EQ(Count("FILES"), 0);
    EXPECT_EQ(TopTexts(), QStringList{"Alfa"});

    // The last disk: the list empties.
    fMain->TreeView->setCurrentItem(Node("Alfa"));
    FAnswers = {mrYes};
    fMain->btnRemoveDisk->trigger();
    EXPECT_EQ(Count("DISKS"), 0);
    EXPECT_EQ(Count("FOLDERS"), 0);
    EXPECT_EQ(fMain->TreeView->topLevelItemCount(), 0);
    EXPECT_EQ(fMain->ListView->topLevelItemCount(), 0);
}

TEST_F(MainEditTest, RemovingListRowsRemovesFilesAndFolderSubtrees)
{
    fMain->TreeView->setCurrentItem(Node("Live"));
    SelectRows({"song 0", "song 2"});
    FAnswers = {mrYes};
    fMain->menuListRemove->trigger();
    EXPECT_EQ(FMessages.last(), QString::fromUtf8("Opravdu chcete odstranit vybrané soubory z databáze?"));
    EXPECT_EQ(ListNames(), QStringList{"song 1"});
    EXPECT_EQ(Value("select PATH from FILES where IDFOLDER=(select ID from FOLDERS where NAME='Live')").toString(),
              "song 1.mp3");

    // A folder row takes its whole subtree; the listed node stays selected.
    QTreeWidgetItem* zeta = Node("Zeta CD");
    fMain->TreeView->setCurrentItem(zeta);
    SelectRows({"Rock"});
    FAnswers = {mrYes};
    fMain->menuListRemove->trigger();
    EXPECT_EQ(fMain->TreeView->currentItem(), zeta);
    EXPECT_EQ(Node("Rock"), nullptr);
    EXPECT_EQ(Node("Live"), nullptr);
    EXPECT_FALSE(ListNames().contains("Rock"));
    EXPECT_EQ(Count("FOLDERS"), 3);
    EXPECT_EQ(Count("FILES"), 0);
}

TEST_F(MainEditTest, ADiskRowOfTheHiddenTreeTakesItsDiskRowAlong)
{
    fMain->ShowTreePanel(false);
    fMain->FillFileList(nullptr);
    ASSERT_TRUE(ListNames().contains("Alfa"));
    SelectRows({"Alfa"});
    FAnswers = {mrYes};
    fMain->menuListRemove->trigger();
    EXPECT_EQ(Value("select count(*) from DISKS where PATH='F:\\'").toInt(), 0);
    EXPECT_EQ(Value("select count(*) from FOLDERS where PATH='F:\\'").toInt(), 0);
    EXPECT_EQ(TopTexts(), QStringList{"Zeta CD"});
    EXPECT_FALSE(ListNames().contains("Alfa"));
}

TEST_F(MainEditTest, AFailedRemovalRemovesNothingAndSaysSo)
{
    // Another attachment holds a file of Live locked, so the delete of Zeta CD fails midway.
    TDM other;
    ASSERT_TRUE(other.OpenCatalog(FCatalog));
    ASSERT_TRUE(other.BeginWork());
    QVariant r;
    ASSERT_TRUE(TMySQL(&other).Exec("update FILES set TITLE='x' where PATH='song 2.mp3'", {}, r));

    fMain->TreeView->setCurrentItem(Node("Zeta CD"));
    FAnswers = {mrYes};
    fMain->menuTreeRemove->trigger();
    ASSERT_EQ(FMessages.size(), 2);
    EXPECT_TRUE(FMessages[1].startsWith(QString::fromUtf8("Odstranění se nepodařilo"))) << FMessages[1].toStdString();
    EXPECT_EQ(TopTexts(), (QStringList{"Alfa", "Zeta CD"}));
    EXPECT_NE(Node("Live"), nullptr);
    other.RollbackWork();
    other.CloseCatalog();
    EXPECT_EQ(Count("DISKS"), 2);
    EXPECT_EQ(Count("FOLDERS"), 5);
    EXPECT_EQ(Count("FILES"), 4);

    // The same catalog without the lock: the removal goes through.
    FAnswers = {mrYes};
    fMain->menuTreeRemove->trigger();
    EXPECT_EQ(Count("FOLDERS"), 1);
}

// The file manager gets the folder's native path as its one argument, whatever characters the
// path holds; a drive without a medium, or a folder the medium lacks, starts nothing.
TEST_F(MainEditTest, OpenInTheFileManagerPassesTheNativeFolderAsOneArgument)
{
    const QString log = FAppDir.filePath("explored");
    const QString stub = FAppDir.filePath("file-manager");
    {
        QFile f(stub);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log.toUtf8() + "'\n");
    }
    ASSERT_TRUE(QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    SetDesktopOpener(stub);
    struct TRestore {
        ~TRestore() { SetDesktopOpener({}); }
    } restore;
    auto logged = [&] {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts) : QStringList();
    };

    // E: is not a drive of this machine yet; then it has no medium.
    EXPECT_FALSE(fMain->ExploreFolder("E:\\Rock\\Live\\"));
    const QString ini = FAppDir.filePath("drives.ini");
    WriteDrivesIni(ini, "[C]\nRoot=/\n[E]\nRoot=\nType=5\n");
    EXPECT_FALSE(fMain->ExploreFolder("E:\\Rock\\Live\\"));

    const QString root = FAppDir.filePath("disc $HOME 'it''s' \"x\"; ls");
    ASSERT_TRUE(QDir().mkpath(root + "/Rock/Live"));
    WriteDrivesIni(ini, "[C]\nRoot=/\n[E]\nRoot=" + root + "\nType=5\n");
    // A folder this disc does not have.
    EXPECT_FALSE(fMain->ExploreFolder("E:\\Blues\\"));

    fMain->TreeView->expandAll();
    fMain->TreeView->setCurrentItem(Node("Live"));
    fMain->menuTreeExplore->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().size() == 1; }, 10000));
    EXPECT_EQ(logged(), QStringList{"1|" + root + "/Rock/Live/"});

    // From the list: a file row opens the folder listed, a folder row its own folder; the
    // first selected row in the list's order counts.
    fMain->TreeView->setCurrentItem(Node("Rock"));
    SelectRows({"intro"});
    fMain->menuListExplore->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().size() == 2; }, 10000));
    EXPECT_EQ(logged().value(1), "1|" + root + "/Rock/");
    SelectRows({"intro", "Live"});
    fMain->menuListExplore->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return logged().size() == 3; }, 10000));
    EXPECT_EQ(logged().value(2), "1|" + root + "/Rock/Live/");
}

// A disk rename writes two rows; when the second cannot be written, neither is, the tree shows
// the old name and the user is told.
TEST_F(MainEditTest, AFailedDiskRenameKeepsBothRowsAndTheOldName)
{
    TDM other;
    ASSERT_TRUE(other.OpenCatalog(FCatalog));
    ASSERT_TRUE(other.BeginWork());
    QVariant r;
    ASSERT_TRUE(TMySQL(&other).Exec("update DISKS set SERIAL='12345678' where PATH='E:\\'", {}, r));

    Rename("Zeta CD", "Rock Collection");
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].startsWith(QString::fromUtf8("Název se nepodařilo uložit"))) << FMessages[0].toStdString();
    EXPECT_EQ(TopTexts(), (QStringList{"Alfa", "Zeta CD"}));
    other.RollbackWork();
    other.CloseCatalog();
    EXPECT_EQ(Value("select NAME from FOLDERS where PATH='E:\\'").toString(), "Zeta CD");
    EXPECT_EQ(Value("select NAME from DISKS where PATH='E:\\'").toString(), "Zeta CD");
}

// Thousands of selected file rows leave the catalog in one change made of short statements:
// all of them or, when one row cannot go, none, with the rows kept in the list.
TEST_F(MainEditTest, RemovingThousandsOfRowsIsAllOrNothing)
{
    constexpr int Many = 1600; // more than one in-list of the server may hold
    {
        TCatalogWork work;
        for (int i = 0; i < Many; ++i)
            ASSERT_TRUE(ExecSQL("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, FILESIZE) "
                                "select ID, (select ID from DISKS where PATH='E:\\'), ?, 1, 1 from FOLDERS where PATH='E:\\Blues'",
                                QString("f%1.mp3").arg(i, 4, 10, QChar('0'))))
                << LastSQLError().toStdString();
    }
    fMain->TreeView->expandAll();
    fMain->TreeView->setCurrentItem(Node("Blues"));
    ASSERT_EQ(fMain->ListView->topLevelItemCount(), Many);
    fMain->ListView->selectAll();

    TDM other;
    ASSERT_TRUE(other.OpenCatalog(FCatalog));
    ASSERT_TRUE(other.BeginWork());
    QVariant r;
    ASSERT_TRUE(TMySQL(&other).Exec("update FILES set TITLE='x' where PATH='f1599.mp3'", {}, r));
    FAnswers = {mrYes};
    fMain->menuListRemove->trigger();
    ASSERT_EQ(FMessages.size(), 2);
    EXPECT_TRUE(FMessages[1].startsWith(QString::fromUtf8("Odstranění se nepodařilo"))) << FMessages[1].toStdString();
    EXPECT_EQ(fMain->ListView->topLevelItemCount(), Many);
    other.RollbackWork();
    other.CloseCatalog();
    EXPECT_EQ(Count("FILES"), 4 + Many);

    FAnswers = {mrYes};
    fMain->menuListRemove->trigger();
    EXPECT_EQ(fMain->ListView->topLevelItemCount(), 0);
    EXPECT_EQ(Count("FILES"), 4);
}
