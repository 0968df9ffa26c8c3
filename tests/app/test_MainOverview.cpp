// The disks overview, the duplicates and the exports, opened from the main window on a real
// catalog with the dialogs and choosers answered by the test.
#include "app/Main.h"
#include "audio/Utils.h"
#include "browser/DisksOverview.h"
#include "browser/Duplicates.h"
#include "browser/ListView.h"
#include "browser/TreeView.h"
#include "catalog/CatalogExport.h"

#include "tests/support/MainWindowFixture.h"

#include <QAction>
#include <QDateTime>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeWidget>
#include <gtest/gtest.h>

// Lets gtest print QStrings as quoted text in failure messages instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The fixture runs on a two-disk catalog opened the way the application opens it at start, and it
// records every message box instead of showing it.
class MainOverviewTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // Each message-box text is kept in FMessages and answered OK, so tests can assert that
        // none or exactly one appeared.
        SetMsgDlgResponder([this](TMsgDlgForm& dlg) {
            FMessages << dlg.Message()->text();
            return int(mrOk);
        });
        FCatalog = MakeTwoDiskCatalog("Overview.gdb", "intro.mp3");
        QFile ini(FAppDir.filePath("Zarn.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Zarn.ini is written before the window exists and names the new catalog as the recent
        // one, which is what OpenStartupCatalog opens.
        ini.write("[Setup]\nRecentCatalog=" + FCatalog.toUtf8() + "\n");
        ini.close();
        // The pointer is not kept: the tests reach the window through fMain from here on.
        new TfMain;
        DM = new TDM;
        fMain->OpenStartupCatalog();
        // Proves the startup path really opened the test catalog and not some other database.
        ASSERT_EQ(DM->DatabaseName(), FCatalog);
    }
    // Returns the single result of a query; on failure the SQL error is reported and an invalid
    // QVariant comes back.
    static QVariant Value(const QString& sql, const QVariant& params = {})
    {
        QVariant r;
        EXPECT_TRUE(ExecSQL(sql, params, r)) << LastSQLError().toStdString();
        return r;
    }
    QTreeWidgetItem* Node(const QString& text) const
    {
        // Matches the exact text anywhere in the tree; with duplicate names the first one found
        // wins, and null means no such node.
        const auto found = fMain->TreeView->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    QString Read(const QString& path) const
    {
        QFile f(path);
        // A file that can't be opened reads as an empty string, so a missing export shows up as
        // zero lines.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    QString FCatalog;
    QStringList FMessages;
};

// Reads one column of the top-level rows in their shown order, so after sortByColumn it reflects
// the sort.
QStringList Column(QTreeWidget* list, int column)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(column);
    return texts;
}

} // namespace

TEST_F(MainOverviewTest, DisksOverviewSortsByEveryColumnAndSelectsTheDisk)
{
    // Alfa was read later than Zeta CD; a third disk never finished.
    ASSERT_TRUE(ExecSQL("update DISKS set SCANNED = ? where NAME = 'Zeta CD'", QDateTime(QDate(2026, 1, 5), QTime(9, 0))));
    ASSERT_TRUE(ExecSQL("update DISKS set SCANNED = ? where NAME = 'Alfa'", QDateTime(QDate(2026, 2, 1), QTime(9, 0))));
    // Beta gets a disk and a root folder but no SCANNED time and no files.
    const int d3 = InsertRow("insert into DISKS (NAME, SERIAL, PATH) values ('Beta', '12345678', 'G:\\')", {});
    InsertRow("insert into FOLDERS (NAME, PATH, IDDISK) values ('Beta', 'G:\\', ?)", d3);

    FDialogs.Expect<TfDisksOverview>([&](TfDisksOverview& dlg) {
        QTreeWidget* list = dlg.lvDisks;
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(Column(list, TfDisksOverview::colName), (QStringList{"Alfa", "Beta", "Zeta CD"}));
        // Ascending by scan time: Beta has none and leads, then Zeta CD (5 January), then Alfa (1
        // February).
        list->sortByColumn(TfDisksOverview::colScanned, Qt::AscendingOrder);
        EXPECT_EQ(Column(list, TfDisksOverview::colName), (QStringList{"Beta", "Zeta CD", "Alfa"}));
        // Zeta CD holds 4 files: three Live songs of 60 s and intro.mp3 of 30 s, so 3 × 60 + 30 =
        // 210 s for its duration.
        list->sortByColumn(TfDisksOverview::colFiles, Qt::DescendingOrder);
        EXPECT_EQ(Column(list, TfDisksOverview::colName).first(), "Zeta CD");
        EXPECT_EQ(list->topLevelItem(0)->text(TfDisksOverview::colFiles), "4");
        EXPECT_EQ(list->topLevelItem(0)->text(TfDisksOverview::colPath), "E:\\");
        EXPECT_EQ(list->topLevelItem(0)->text(TfDisksOverview::colDuration), FormatDuration(210, true));
        // Beta's serial 12345678 sorts above Zeta CD's 00000000.
        list->sortByColumn(TfDisksOverview::colSerial, Qt::DescendingOrder);
        EXPECT_EQ(Column(list, TfDisksOverview::colName).first(), "Beta");
        // A double-click on Alfa selects it in the tree.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == "Alfa")
                emit list->itemActivated(list->topLevelItem(i), 0);
        // Activating a disk closes the dialog before the tree is checked.
        EXPECT_FALSE(dlg.isVisible());
    });
    fMain->menuDisksOverview->trigger();
    // Answered() shows the handler ran exactly once, for the dialog opened by the menu action.
    EXPECT_EQ(FDialogs.Answered(), 1);
    ASSERT_NE(fMain->TreeView->currentItem(), nullptr);
    EXPECT_EQ(fMain->TreeView->currentItem()->text(0), "Alfa");
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
}

TEST_F(MainOverviewTest, DuplicatesShowTheSongOnTwoDiscsAndSelectIt)
{
    // The Live song 0 on Zeta CD gets a twin on Alfa, spelt otherwise and 2 s longer.
    ASSERT_TRUE(ExecSQL("update FILES set ARTIST = ?, TITLE = 'Largo' where PATH = 'song 0.mp3'", QString::fromUtf8("Dvořák")));
    const QVariant alfa = Value("select ID from DISKS where NAME = 'Alfa'");
    const QVariant alfaRoot = Value("select ID from FOLDERS where IDDISK = ?", alfa);
    // The twin differs in case, diacritics and 2 s of length (62 against 60), yet the dialog must
    // put both into one group.
    const int twin = InsertRow("insert into FILES (IDFOLDER, IDDISK, PATH, DURATION, ARTIST, TITLE) "
                               "values (?, ?, 'largo.mp3', 62, 'DVORAK', 'largo')",
                               QVariantList{alfaRoot, alfa});
    FDialogs.Expect<TfDuplicates>([&](TfDuplicates& dlg) {
        ASSERT_EQ(dlg.Groups().size(), 1);
        QAbstractItemModel* model = dlg.lvDuplicates->model();
        ASSERT_EQ(model->rowCount(), 2);
        const auto cell = [&](int row, int col) { return model->index(row, col).data().toString(); };
        EXPECT_EQ(cell(0, TfDuplicates::colDisk), "Zeta CD");
        EXPECT_EQ(cell(0, TfDuplicates::colPath), "E:\\Rock\\Live\\song 0.mp3");
        EXPECT_EQ(cell(0, TfDuplicates::colArtist), QString::fromUtf8("Dvořák"));
        EXPECT_EQ(cell(1, TfDuplicates::colDisk), "Alfa");
        EXPECT_EQ(cell(1, TfDuplicates::colPath), "F:\\largo.mp3");
        EXPECT_EQ(cell(1, TfDuplicates::colGroup), "1");
        // Activating row 1, the Alfa twin, closes the dialog and selects its folder in the tree.
        emit dlg.lvDuplicates->activated(model->index(1, 0));
        EXPECT_FALSE(dlg.isVisible());
    });
    fMain->menuDuplicates->trigger();
    EXPECT_EQ(FDialogs.Answered(), 1);
    ASSERT_NE(fMain->TreeView->currentItem(), nullptr);
    EXPECT_EQ(fMain->TreeView->currentItem()->text(0), "Alfa");
    const QList<QTreeWidgetItem*> selected = fMain->ListView->selectedItems();
    ASSERT_EQ(selected.size(), 1);
    // The row is checked by its file ID, since the two files share no name.
    EXPECT_EQ(RowItem(selected.first())->ID, twin);
}

TEST_F(MainOverviewTest, CsvExportWritesTheCatalogOrSaysWhyNot)
{
    const QString target = FAppDir.filePath("export/katalog.csv");
    ASSERT_TRUE(QDir().mkpath(FAppDir.filePath("export")));
    // The chooser must be a save-file dialog proposing the catalog's name with .csv in place of
    // .gdb.
    SetChooserResponder([&](const TChooserRequest& r) {
        EXPECT_EQ(r.Kind, TChooserRequest::SaveFile);
        EXPECT_EQ(r.FileName, "Overview.csv");
        return target;
    });
    fMain->menuExportCSV->trigger();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    // Lines end in CRLF; five lines are the header plus one per file in the catalog.
    const QStringList lines = Read(target).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], CsvColumns().join(','));
    // Each row opens with disk name, serial and the folder's catalog path.
    EXPECT_TRUE(lines[1].startsWith("Zeta CD,00000000,E:\\Rock\\Live,")) << lines[1].toStdString();

    // A target in a folder that is not there: the reason is shown, nothing is written.
    const QString nowhere = FAppDir.filePath("no/such/folder/x.csv");
    // The second export aims into a folder that doesn't exist: exactly one message, holding the
    // path with native separators, and no file.
    SetChooserResponder([&](const TChooserRequest&) { return nowhere; });
    fMain->menuExportCSV->trigger();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_TRUE(FMessages[0].contains(QDir::toNativeSeparators(nowhere))) << FMessages[0].toStdString();
    EXPECT_FALSE(QFile::exists(nowhere));
}

TEST_F(MainOverviewTest, M3UOfTheSelectionNamesCatalogPaths)
{
    // The Rock folder lists its folder Live and the file intro.mp3: both chosen.
    fMain->TreeView->setCurrentItem(Node("Rock"));
    // Two rows: the folder Live first, then intro.mp3.
    ASSERT_EQ(fMain->ListView->topLevelItemCount(), 2);
    for (int i = 0; i < fMain->ListView->topLevelItemCount(); ++i)
        fMain->ListView->topLevelItem(i)->setSelected(true);
    const QString target = FAppDir.filePath("sel.m3u");
    SetChooserResponder([&](const TChooserRequest&) { return target; });
    fMain->menuListExportPlaylist->trigger();
    EXPECT_TRUE(FMessages.isEmpty()) << FMessages.join("|").toStdString();
    const QStringList lines = Read(target).split("\r\n", Qt::SkipEmptyParts);
    // Live is expanded in place into its three songs before intro.mp3; each entry is an EXTINF
    // line with seconds and file name, then the catalog path on E:, not a path on this machine.
    EXPECT_EQ(lines, (QStringList{"#EXTM3U", "#EXTINF:60,song 0.mp3", "E:\\Rock\\Live\\song 0.mp3", "#EXTINF:60,song 1.mp3",
                                  "E:\\Rock\\Live\\song 1.mp3", "#EXTINF:60,song 2.mp3", "E:\\Rock\\Live\\song 2.mp3",
                                  "#EXTINF:30,intro.mp3", "E:\\Rock\\intro.mp3"}));
}
