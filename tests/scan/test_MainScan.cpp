// The main window's add and update commands through the real scanner, offscreen.
#include "app/Main.h"
#include "browser/TreeView.h"
#include "catalog/DatMod.h"
#include "catalog/SQL.h"
#include "catalog/SearchType.h"
#include "lang/Msgdlg.h"
#include "platform/Chooser.h"

#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class MainScanTest : public MainWindowTest {
protected:
    MainScanTest() : MainWindowTest("0BADF00D") {}

    void Put(const QString& rel)
    {
        const QString path = FAppDir.filePath("disk/" + rel);
        QDir().mkpath(QFileInfo(path).path());
        ASSERT_TRUE(QFile::copy(ZARN_TEST_DATA "/cbr128.mp3", path));
    }
    QVariant Value(const QString& sql)
    {
        QVariant r;
        ExecSQL(sql, QVariant(), r);
        return r;
    }
    QStringList ListNames() const
    {
        QStringList names;
        for (int i = 0; i < fMain->ListView->topLevelItemCount(); ++i)
            names << fMain->ListView->topLevelItem(i)->text(0);
        names.sort();
        return names;
    }
};

TEST_F(MainScanTest, AddADiskFromTheMenuThenUpdateItFromTheToolbar)
{
    Put("Music/b.mp3");
    Put("Music/Rock/a.mp3");
    // A new catalog offers the first search; this test adds through the menu instead.
    FDialogs.Expect<TfSearchType>([](TfSearchType& d) { d.reject(); });
    new TfMain;
    DM = new TDM;
    fMain->OpenStartupCatalog();
    ASSERT_TRUE(DM->Connected());

    SetChooserResponder([this](const TChooserRequest&) { return FAppDir.filePath("disk/Music"); });
    ASSERT_TRUE(fMain->menuAddDisk->isEnabled());
    fMain->menuAddDisk->trigger();
    EXPECT_EQ(Value("select count(*) from files").toInt(), 2);
    ASSERT_EQ(fMain->TreeView->topLevelItemCount(), 1);
    QTreeWidgetItem* disk = fMain->TreeView->topLevelItem(0);
    EXPECT_EQ(NodeData(disk)->Path, "D:\\Music");
    ASSERT_EQ(disk->childCount(), 1);

    // The same folder again: the question, answered No, changes nothing.
    int asked = 0;
    SetMsgDlgResponder([&](TMsgDlgForm&) {
        ++asked;
        return mrNo;
    });
    fMain->btnAddDisk->trigger();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Value("select count(*) from disks").toInt(), 1);

    // Rock's only file goes, a new one comes: the update from the toolbar for the selected node.
    QFile::remove(FAppDir.filePath("disk/Music/Rock/a.mp3"));
    Put("Music/c.mp3");
    fMain->TreeView->setCurrentItem(disk->child(0));
    ASSERT_TRUE(fMain->btnUpdateDisk->isEnabled());
    fMain->btnUpdateDisk->trigger();
    EXPECT_EQ(Value("select count(*) from folders").toInt(), 1);
    EXPECT_EQ(disk->childCount(), 0);
    // The list shows what the selected node (now the disk) holds.
    EXPECT_EQ(fMain->TreeView->currentItem(), disk);
    EXPECT_EQ(ListNames(), (QStringList{"b", "c"}));
}

} // namespace
