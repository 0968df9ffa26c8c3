#pragma once

#include <QString>
#include <QTreeWidgetItem>
#include <cstdint>
#include <memory>
#include <vector>

class IniFile;
class QTreeWidget;
class TImageList;

// One column definition of a file list.
struct TZarnLVColumn {
    QString Key;     // one of the 14 keys; never changes
    QString Caption; // translated header text
    int Width = 0;
    int Order = 0;   // 1-based position
    bool Visible = false;
};

// One row of a file list: a file of the catalog or of the playlist, or a subfolder.
struct TZarnLVItem {
    QString FileName; // file: name without extension; folder: the node's text
    QString Title, Artist, Album, ChanMode, Genre, Comment, Track, Released;
    QString Path;     // catalog: FILES.PATH (bare name); playlist: the full path
    int Duration = 0, FileSize = 0, BitRate = 0, SampleRate = 0, Popularity = 0;
    int ID = 0;       // file: FILES.ID; folder: its FolderID
    int FolderID = 0; // the folder whose content is listed
    int DiskID = 0;
    int ImageIndex = 0;
    bool IsFolder = false;
    QTreeWidgetItem* Node = nullptr; // folder row: its node in the catalog tree
};

// What the rows of one list show: the keys of its visible columns in their order, which of
// them are right-aligned, and the image list. Kept by the list; its rows read it whenever the
// view asks them for a value.
struct TZarnListLayout {
    std::vector<QString> Keys;
    std::vector<bool> Right;
    TImageList* Images = nullptr;
};

// A list row that owns its item and sorts by the list's row comparison. Its texts, alignment
// and icon are made from the item when the view asks for them, so that a fill of thousands of
// rows formats only the rows on screen.
class TZarnListRow : public QTreeWidgetItem {
public:
    TZarnListRow(std::unique_ptr<TZarnLVItem> item, const TZarnListLayout* layout);
    TZarnLVItem* Item() const { return FItem.get(); }
    bool operator<(const QTreeWidgetItem& other) const override;
    QVariant data(int column, int role) const override;
    // Drops texts set on the row itself and tells the view that the item changed.
    void Refresh();

private:
    std::unique_ptr<TZarnLVItem> FItem;
    const TZarnListLayout* FLayout;
};

// The item of a row, or null.
TZarnLVItem* RowItem(const QTreeWidgetItem* row);

// Visibility masks: bit n shows the column of default order n + 1.
constexpr uint16_t CatalogListMask = 959;
constexpr uint16_t PlaylistListMask = 1937;

// Drives a report-style list (a QTreeWidget without root decoration): the 14 column
// definitions, their state in the ini file, and the texts of the rows.
class TZarnListView {
public:
    // Reads the column state from iniFileName, section "ListView_" + the control's objectName.
    // A sorted list keeps folders first and names in locale order; the playlist is not sorted.
    TZarnListView(QTreeWidget* listView, uint16_t mask, const QString& iniFileName,
                  TImageList* images = nullptr, bool sorted = true);
    // Writes the column state back.
    ~TZarnListView();
    TZarnListView(const TZarnListView&) = delete;
    TZarnListView& operator=(const TZarnListView&) = delete;

    QTreeWidget* ListView() const { return FListView; }
    QString SectionName() const;

    static QString ColumnText(const QString& key, const TZarnLVItem& item);
    // Folders before files, then names without regard to case in the user's collation.
    static int CompareRows(const TZarnLVItem& a, const TZarnLVItem& b);

    // Appends a row showing the item and takes it over; null when there are no definitions.
    QTreeWidgetItem* AddRow(std::unique_ptr<TZarnLVItem> item);
    void RefreshRow(QTreeWidgetItem* row);
    // Removes every row without raising change notifications.
    void ClearRows();

    // The definitions in their current order.
    const std::vector<TZarnLVColumn>& Columns() const { return FColumns; }
    // Takes the definitions (the same keys, with new Order and Visible) and rebuilds the header.
    void SetColumns(const std::vector<TZarnLVColumn>& columns);
    void SetColumnState(const QString& key, int order, int visible, int width);
    void LoadColumnState(const IniFile& ini);
    void SaveColumnState(IniFile& ini);
    void BuildColumns();

    // The fill bracket: no repainting and no sorting while many rows are added.
    void BeginFill();
    void EndFill();

    // Parses a column state value "order;width;visible" with the defaults 0, 100 and 1.
    static void ParseColumnState(const QString& value, int& order, int& width, int& visible);

private:
    void DefaultColumns(uint16_t mask);

    QTreeWidget* FListView;
    TImageList* FImages;
    QString FIniFileName;
    bool FSorted;
    int FFillDepth = 0;
    QList<QTreeWidgetItem*> FPending; // rows added during a fill, handed to the view at its end
    std::vector<TZarnLVColumn> FColumns;
    TZarnListLayout FLayout;
};
