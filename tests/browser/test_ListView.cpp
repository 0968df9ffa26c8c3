/*
 * Tests for TZarnListView, which builds a QTreeWidget's header from a column mask and from
 * "order;width;visible" entries in an ini section named after the widget, formats cell text by
 * column key, orders rows and saves the column state back. They also cover the column selection
 * dialog that edits those columns, and TIcons, which caches icons in a TImageList and lists drive
 * roots from the file named by ZARN_DRIVES. Each test gets a fresh temporary ini path and a tree
 * widget named "ListView". The ini is written before a view is built, and saved values are read
 * only after the view's scope has closed.
 */
#include "browser/ColumnSelection.h"
#include "browser/Icons.h"
#include "browser/ListView.h"
#include "lang/Language.h"
#include "platform/IniFile.h"

#include "tests/support/EnvGuard.h"
#include "tests/support/TestApp.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Collects the key each header section carries under Qt::UserRole, in section order, so tests
// compare stable keys rather than translated captions.
QStringList HeaderKeys(const QTreeWidget& w)
{
    QStringList keys;
    for (int i = 0; i < w.columnCount(); ++i)
        keys << w.headerItem()->data(i, Qt::UserRole).toString();
    return keys;
}

// Uses the row's own tree widget for the column count, so the row must already belong to a tree.
QStringList RowTexts(const QTreeWidgetItem* row)
{
    QStringList t;
    for (int i = 0; i < row->treeWidget()->columnCount(); ++i)
        t << row->text(i);
    return t;
}

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EnsureTestApp();
        // Only the path is set here; the file exists only after WriteIni, so a view built without
        // it starts from the defaults.
        ini = dir.filePath("Zarn.ini");
        // The object name picks the ini section: "ListView" reads and writes [ListView_ListView],
        // as the saved-state test shows.
        list.setObjectName("ListView");
    }
    void WriteIni(const QByteArray& text)
    {
        QFile f(ini);
        // A failed ASSERT here returns only from this helper, so the calling test carries on
        // without an ini file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    // Members are built in declaration order, so this member creates the application before the
    // QTreeWidget below; SetUp runs only after construction, which is too late for `list`.
    struct AppFirst {
        AppFirst() { EnsureTestApp(); }
    } appFirst; // widgets below need the application
    QTemporaryDir dir;
    QString ini;
    QTreeWidget list;
};

} // namespace

TEST_F(ListViewTest, MasksGiveTheDefaultColumns)
{
    {
        // The catalog mask shows nine columns; with no language loaded the captions are the
        // built-in Czech texts.
        TZarnListView lv(&list, CatalogListMask, ini);
        EXPECT_EQ(HeaderKeys(list), (QStringList{"FILENAME", "TITLE", "ARTIST", "ALBUM", "CHANMODE", "GENRE",
                                                 "DURATION", "FILESIZE", "BITRATE"}));
        EXPECT_EQ(list.headerItem()->text(0), QString::fromUtf8("Jméno souboru"));
        // GENRE sits at section 5 in the default order, and 60 is its own default width.
        EXPECT_EQ(list.header()->sectionSize(5), 60); // GENRE
    }
    QTreeWidget playlist;
    playlist.setObjectName("lvPlaylist");
    // The playlist mask gives a different default set: SAMPLERATE is shown and TITLE is not.
    TZarnListView lv(&playlist, PlaylistListMask, QString(), nullptr, false);
    EXPECT_EQ(HeaderKeys(playlist), (QStringList{"FILENAME", "CHANMODE", "DURATION", "FILESIZE", "BITRATE",
                                                 "SAMPLERATE"}));
}

TEST_F(ListViewTest, ColumnStateValuesFallBackToDefaultsPieceByPiece)
{
    // The fallback values are order 0, width 100 and visible 1; each piece that converts keeps its
    // value until the first one that fails.
    struct Case {
        const char* value;
        int order, width, visible;
    } cases[] = {
        {"8;60;1", 8, 60, 1},
        {"2;80;0", 2, 80, 0},
        {"3;150", 0, 100, 1},      // not three pieces: all defaults
        {"3;x;0", 3, 100, 1},      // conversion stops at the first bad piece
        {"x;80;0", 0, 100, 1},
        {"3;150;", 0, 100, 1},     // a trailing empty piece is dropped: two pieces
        {"3;;0", 3, 100, 1},       // the empty middle piece does not convert
        {"", 0, 100, 1},
        {"1;2;3;4", 0, 100, 1},
    };
    for (const Case& c : cases) {
        int order, width, visible;
        // ParseColumnState is static and fills all three out-parameters on every input, including
        // the empty string.
        TZarnListView::ParseColumnState(c.value, order, width, visible);
        // Streaming the input string into the message shows which case failed.
        EXPECT_EQ(order, c.order) << c.value;
        EXPECT_EQ(width, c.width) << c.value;
        EXPECT_EQ(visible, c.visible) << c.value;
    }
}

TEST_F(ListViewTest, LoadsAndSavesColumnStateInItsSection)
{
    // The lines end in CRLF, the lower-case duplicate and BOGUS name no column, and SAMPLERATE is
    // outside the mask but is marked shown.
    WriteIni("[ListView_ListView]\r\n"
             "DURATION=2;80;0\r\n"
             "duration=9;9;1\r\n"      // keys match columns case-sensitively: ignored
             "TITLE=3;150\r\n"         // defaults: width 100, shown
             "BOGUS=1;1;1\r\n"
             "SAMPLERATE=4;70;1\r\n"
             "[ListView_lvPlaylist]\r\n"
             "FILENAME=1;10;0\r\n");
    {
        TZarnListView lv(&list, CatalogListMask, ini);
        const QStringList keys = HeaderKeys(list);
        // A stored visible flag of 0 keeps DURATION out of the header even though the mask
        // includes it.
        EXPECT_FALSE(keys.contains("DURATION"));
        EXPECT_EQ(keys.first(), "FILENAME");
        // A stored visible flag of 1 adds SAMPLERATE even though the mask leaves it out.
        EXPECT_TRUE(keys.contains("SAMPLERATE"));
        // "3;150" has only two pieces, so the width falls back to the parse default of 100, not
        // the 150 written and not TITLE's own 120.
        EXPECT_EQ(list.header()->sectionSize(keys.indexOf("TITLE")), 100);
        EXPECT_EQ(list.header()->sectionSize(keys.indexOf("SAMPLERATE")), 70);
        // DURATION ties with TITLE at order 2: the sort is stable, so TITLE keeps its place
        // before it.
        QStringList order;
        // Columns() lists every column, hidden ones included, in their sorted order.
        for (const TZarnLVColumn& c : lv.Columns())
            order << c.Key;
        EXPECT_EQ(order.mid(0, 3), (QStringList{"FILENAME", "TITLE", "DURATION"}));
        // The resize happens while the view is alive; the width it leaves is what gets saved.
        list.header()->resizeSection(0, 222); // the user drags FILENAME wider
    }
    // The file is read only after the view's scope has closed, so it holds what the view wrote.
    IniFile saved(ini);
    EXPECT_EQ(saved.ReadString("ListView_ListView", "FILENAME", ""), "1;222;1");
    EXPECT_EQ(saved.ReadString("ListView_ListView", "DURATION", ""), "2;80;0"); // hidden keeps its width
    // POPULARITY had no entry, yet one is written with its defaults, so every column gets a key.
    EXPECT_EQ(saved.ReadString("ListView_ListView", "POPULARITY", ""), "14;30;0");
    EXPECT_EQ(saved.ReadString("ListView_lvPlaylist", "FILENAME", ""), "1;10;0"); // other lists untouched
    EXPECT_EQ(saved.ReadSection("ListView_ListView").size(), 14 + 2); // 14 columns + the two unknown keys kept
}

// A width no one could use comes back as the column's own default, and is saved as that; the
// header cannot be dragged into an order the column state does not know.
TEST_F(ListViewTest, UnusableWidthsGiveTheDefaultAndTheHeaderKeepsItsOrder)
{
    // The widths are zero, negative and very large, with ALBUM's 90 as a usable control.
    WriteIni("[ListView_ListView]\r\n"
             "TITLE=2;0;1\r\n"
             "ARTIST=3;-40;1\r\n"
             "GENRE=6;99999;1\r\n"
             "ALBUM=4;90;1\r\n");
    {
        TZarnListView lv(&list, CatalogListMask, ini);
        const QStringList keys = HeaderKeys(list);
        // A zero width falls back to TITLE's own default of 120, unlike the two-piece value
        // earlier, which fell back to 100.
        EXPECT_EQ(list.header()->sectionSize(keys.indexOf("TITLE")), 120);
        EXPECT_EQ(list.header()->sectionSize(keys.indexOf("ARTIST")), 120);
        // 99999 is also refused and replaced by GENRE's default of 60.
        EXPECT_EQ(list.header()->sectionSize(keys.indexOf("GENRE")), 60);
        EXPECT_EQ(list.header()->sectionSize(keys.indexOf("ALBUM")), 90);
        // The sections cannot be dragged, so column order changes only through the column state.
        EXPECT_FALSE(list.header()->sectionsMovable());
    }
    IniFile saved(ini);
    // Only the width is replaced on save; the order and the visible flag stay as read.
    EXPECT_EQ(saved.ReadString("ListView_ListView", "TITLE", ""), "2;120;1");
    EXPECT_EQ(saved.ReadString("ListView_ListView", "ARTIST", ""), "3;120;1");
    EXPECT_EQ(saved.ReadString("ListView_ListView", "GENRE", ""), "6;60;1");
}

TEST_F(ListViewTest, ColumnTextFormatsEachColumn)
{
    TZarnLVItem item;
    item.FileName = "01 Intro";
    // A 200-character comment comes back cut to its first 50 characters.
    item.Comment = QString(200, 'c');
    // 205 seconds is 3 minutes and 25 seconds, formatted as "03:25".
    item.Duration = 205;
    // 1500000 / 1048576 = 1.4305, shown with two decimals as "1.43 MB".
    item.FileSize = 1500000;
    // A zero bit rate gives an empty cell, not "0".
    item.BitRate = 0;
    item.SampleRate = 44100;
    item.Popularity = 6;
    item.Track = "7";
    EXPECT_EQ(TZarnListView::ColumnText("FILENAME", item), "01 Intro");
    EXPECT_EQ(TZarnListView::ColumnText("COMMENT", item), QString(50, 'c'));
    EXPECT_EQ(TZarnListView::ColumnText("DURATION", item), "03:25");
    EXPECT_EQ(TZarnListView::ColumnText("FILESIZE", item), "1.43 MB");
    EXPECT_EQ(TZarnListView::ColumnText("BITRATE", item), "");
    EXPECT_EQ(TZarnListView::ColumnText("SAMPLERATE", item), "44100");
    EXPECT_EQ(TZarnListView::ColumnText("POPULARITY", item), "");
    item.Popularity = 0;
    EXPECT_EQ(TZarnListView::ColumnText("POPULARITY", item), "");
    item.Popularity = 2;
    EXPECT_EQ(TZarnListView::ColumnText("POPULARITY", item), "2");
    EXPECT_EQ(TZarnListView::ColumnText("TRACK", item), "7");
    // Column keys are matched case-sensitively, and an unknown or lower-case key gives an empty
    // string.
    EXPECT_EQ(TZarnListView::ColumnText("NOPE", item), "");
    EXPECT_EQ(TZarnListView::ColumnText("filename", item), "");
}

TEST_F(ListViewTest, FoldersSortFirstThenNamesInLocaleOrder)
{
    TZarnListView lv(&list, CatalogListMask, ini);
    const struct {
        const char* name;
        bool folder;
    } rows[] = {{"alpha", false}, {"Zeta", true}, {"beta", false}, {"Ábel", false}, {"Bravo", false},
                {"áčko", true}};
    // Rows are added between BeginFill and EndFill, and their order is checked only after EndFill.
    lv.BeginFill();
    for (const auto& r : rows) {
        auto item = std::make_unique<TZarnLVItem>();
        item->FileName = QString::fromUtf8(r.name);
        item->IsFolder = r.folder;
        lv.AddRow(std::move(item));
    }
    lv.EndFill();
    QStringList order;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        order << RowItem(list.topLevelItem(i))->FileName;
    // Folders come first, then files; case and accents do not outrank later letters, so Ábel
    // precedes alpha (b before l) and beta precedes Bravo (e before r).
    EXPECT_EQ(order, (QStringList{QString::fromUtf8("áčko"), "Zeta", QString::fromUtf8("Ábel"), "alpha", "beta",
                                  "Bravo"}));
    // A click on the header does not re-sort the rows.
    EXPECT_FALSE(list.header()->sectionsClickable());
}

TEST_F(ListViewTest, HiddenFileNameMakesTitleTheCaptionColumn)
{
    TZarnListView lv(&list, CatalogListMask, ini);
    // The dialog reads its entries from the view and lists all 14 columns, hidden ones included,
    // each with a check box.
    TfColumnSelection dlg(&lv);
    QListWidget* entries = dlg.ColumnList();
    ASSERT_EQ(entries->count(), 14);
    EXPECT_EQ(entries->currentRow(), 0);
    entries->item(0)->setCheckState(Qt::Unchecked); // FILENAME
    // Move DURATION (default 8th) to the top, then down by one.
    entries->setCurrentRow(7);
    // Seven moves up take it from row 7 to row 0.
    for (int i = 0; i < 7; ++i)
        dlg.MoveUp();
    dlg.MoveUp(); // already first: nothing
    EXPECT_EQ(entries->currentRow(), 0);
    dlg.MoveDown();
    EXPECT_EQ(entries->currentRow(), 1);
    // Accepting applies the edits; the list is now FILENAME, DURATION, TITLE, ARTIST, and FILENAME
    // is unchecked.
    dlg.accept();

    EXPECT_EQ(HeaderKeys(list).mid(0, 3), (QStringList{"DURATION", "TITLE", "ARTIST"}));
    auto item = std::make_unique<TZarnLVItem>();
    item->FileName = "file";
    item->Title = "Song";
    item->Artist = "Band";
    item->Duration = 61;
    // AddRow takes ownership of the item and returns the tree row it made.
    QTreeWidgetItem* row = lv.AddRow(std::move(item));
    ASSERT_NE(row, nullptr);
    // 61 seconds shows as "01:01" in column 0, where DURATION now sits.
    EXPECT_EQ(RowTexts(row).mid(0, 3), (QStringList{"01:01", "Song", "Band"}));
    RowItem(row)->Artist = "Other";
    RowItem(row)->Duration = 0;
    // RefreshRow re-reads the item's fields into the row's texts; a zero duration becomes an empty
    // cell.
    lv.RefreshRow(row);
    EXPECT_EQ(RowTexts(row).mid(0, 3), (QStringList{"", "Song", "Other"}));
    // DURATION keeps its right alignment after moving to column 0, even with empty text.
    EXPECT_EQ(row->textAlignment(0) & Qt::AlignRight, Qt::AlignRight);
}

TEST_F(ListViewTest, CancelledColumnDialogChangesNothing)
{
    TZarnListView lv(&list, CatalogListMask, ini);
    const QStringList before = HeaderKeys(list);
    {
        TfColumnSelection dlg(&lv);
        dlg.ColumnList()->item(0)->setCheckState(Qt::Unchecked);
        dlg.MoveDown();
        // Rejecting drops both the unchecked box and the move, so the header is unchanged.
        dlg.reject();
    }
    EXPECT_EQ(HeaderKeys(list), before);
}

TEST_F(ListViewTest, EveryColumnHiddenStillTakesRows)
{
    // A mask of 0 selects no columns, and the empty ini adds none.
    TZarnListView lv(&list, 0, ini);
    auto item = std::make_unique<TZarnLVItem>();
    item->FileName = "x";
    QTreeWidgetItem* row = lv.AddRow(std::move(item));
    ASSERT_NE(row, nullptr);
    // With no shown columns the row has no text, although FileName is set.
    EXPECT_EQ(row->text(0), "");
    lv.ClearRows();
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST_F(ListViewTest, ClearRowsRaisesNoSelectionChange)
{
    TZarnListView lv(&list, CatalogListMask, ini);
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<TZarnLVItem>();
        item->FileName = QString::number(i);
        lv.AddRow(std::move(item));
    }
    list.topLevelItem(1)->setSelected(true);
    int changes = 0;
    // The counter is connected after the selection is made, so only signals raised by ClearRows
    // count.
    QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [&] { ++changes; });
    lv.ClearRows();
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(list.topLevelItemCount(), 0);
}

TEST(Icons, KeysShareOneCachedIconWhateverTheirCase)
{
    EnsureTestApp();
    // A new image list starts with two images, so file-type icons begin at index 2.
    TImageList images;
    EXPECT_EQ(images.Count(), 2); // closed and open folder
    TIcons icons(&images);
    const int mp3 = icons.IconIndex(".MP3");
    EXPECT_EQ(icons.IconIndex(".mp3"), mp3);
    // The lower-case key found the icon cached under ".MP3", so only one image was added.
    EXPECT_EQ(images.Count(), 3);
    EXPECT_NE(icons.IconIndex(".ogg"), mp3);
    EXPECT_EQ(icons.IconIndex("E:\\"), icons.IconIndex("e:\\"));
    // ".ogg" and the drive root, looked up in both cases, add one image each: 3 + 2 = 5.
    EXPECT_EQ(images.Count(), 5);
    // An index past the end gives a null icon instead of failing.
    EXPECT_TRUE(images.Icon(99).isNull());
}

TEST(Icons, DriveRootsAreLowerCaseInLetterOrder)
{
    EnsureTestApp();
    QTemporaryDir dir;
    const QString drives = dir.filePath("drives.ini");
    QFile f(drives);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The sections are written out of order (E, C, D), and E has an empty root.
    f.write("[E]\nRoot=\nType=5\n[C]\nRoot=/\n[D]\nRoot=" + dir.path().toUtf8() + "\nType=2\n");
    f.close();
    // ListDriveRoots and LoadDriveIcons read this file through ZARN_DRIVES while the guard exists.
    const TEnvGuard env("ZARN_DRIVES", drives.toUtf8());
    // The stale entry shows that the list is replaced, not added to.
    QStringList roots{"stale"};
    TIcons::ListDriveRoots(roots);
    // Roots come out sorted by letter, lower case with ":\", and E is listed even though its root
    // is empty.
    EXPECT_EQ(roots, (QStringList{"c:\\", "d:\\", "e:\\"}));

    TImageList images;
    TIcons icons(&images);
    icons.LoadDriveIcons();
    EXPECT_EQ(icons.DriveRoots(), roots);
    EXPECT_EQ(images.Count(), 2 + 3); // one icon per drive, cached
    // Indexes 0 and 1 are the folder images and c: is 2, so D:, matched without regard to case, is
    // the cached 3.
    EXPECT_EQ(icons.IconIndex("D:\\"), 3);
}

TEST_F(ListViewTest, CaptionsAndTheDialogFollowTheLanguage)
{
    const QString lng = dir.filePath("english.lng");
    QFile f(lng);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // [Strings] gives captions for two column keys; [fColumnSelection] gives the dialog's title
    // and label.
    f.write("[Strings]\nFILENAME=File name\nDURATION=Length\n"
            "[fColumnSelection]\nfColumnSelection.Caption=Columns\nlabOrder.Caption=Order:\n");
    f.close();
    TLang lang(lng);
    // Lang is global; it points at this local object only until it is cleared below.
    Lang = &lang;
    {
        TZarnListView lv(&list, CatalogListMask, ini);
        EXPECT_EQ(list.headerItem()->text(0), "File name");
        EXPECT_EQ(list.headerItem()->text(6), "Length");
        // A key missing from the file keeps its built-in caption.
        EXPECT_EQ(list.headerItem()->text(1), QString::fromUtf8("Název")); // not in the file
        TfColumnSelection dlg(&lv);
        EXPECT_EQ(dlg.windowTitle(), "Columns");
        // Dialog entries use the same translated captions as the header.
        EXPECT_EQ(dlg.ColumnList()->item(0)->text(), "File name");
    }
    // Cleared before `lang` goes out of scope, so no later code reaches a destroyed language.
    Lang = nullptr;
}
