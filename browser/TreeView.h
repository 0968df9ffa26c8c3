#pragma once

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QTreeWidgetItem>
#include <functional>
#include <memory>

class QTreeWidget;
class TIcons;
class TImageList;

// What every catalog tree node knows about its FOLDERS row.
struct TTreeObject {
    int FolderID = 0;
    int ImageIndex = 0; // drive icon of a disk node (-1: none); 0 for subfolders
    QString Path;       // FOLDERS.PATH as loaded or inserted
};

class TZarnTree;

// A tree node that owns its data object and sorts among its siblings by text the way the
// user's locale does (case only breaks ties). The data lives in the node itself: a big catalog
// has tens of thousands of nodes, and a separate object cost each one another allocation.
class TZarnTreeNode : public QTreeWidgetItem {
public:
    TZarnTreeNode(TTreeObject data, const TImageList* images);
    TZarnTreeNode(std::unique_ptr<TTreeObject> data, const TImageList* images);
    // A node whose caption is `name` until setText gives it another: the loaded tree's
    // captions are kept here rather than in the item's per-column value lists.
    TZarnTreeNode(TTreeObject data, QString name, const TImageList* images);
    // Leaves the path index of its tree.
    ~TZarnTreeNode() override;
    TTreeObject* Data() { return FHasData ? &FData : nullptr; }
    const TTreeObject* Data() const { return FHasData ? &FData : nullptr; }
    void ReleaseData();
    bool operator<(const QTreeWidgetItem& other) const override;
    // The node's image: a disk with a drive icon shows it always; every other node shows the
    // closed folder, and the open one while selected. The caption is the one set by setText,
    // else the name given at construction.
    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    // The caption, read without a round trip through QVariant: the sort compares captions
    // some hundred thousand times when a big catalog opens.
    QString Caption() const { return FCaptionSet || FName.isNull() ? text(0) : FName; }

private:
    friend class TZarnTree;
    TTreeObject FData;
    bool FHasData;
    bool FIndexed = false;       // in FTree's path index
    bool FCaptionSet = false;    // setText gave the caption
    TZarnTree* FTree = nullptr;  // the tree whose path index holds the node
    const TImageList* FImages;
    QString FName;
};

// The data object of a node, or null for a node that carries none (or for null).
TTreeObject* NodeData(const QTreeWidgetItem* node);

// Calls OnNode for the start node and then for each descendant in tree order (pre-order).
class TTreeViewIterator {
public:
    explicit TTreeViewIterator(QTreeWidgetItem* start) : FStart(start) {}
    std::function<void(QTreeWidgetItem*)> OnNode;
    void Run();

private:
    void Visit(QTreeWidgetItem* node);
    QTreeWidgetItem* FStart;
};

// Builds the comma-separated folder ID list of a subtree.
class TTreeViewRecursiveSearch {
public:
    QString Run(QTreeWidgetItem* start);

private:
    QString FList;
};

// Folder nodes by their stored path. The drive letter and a trailing backslash never matter.
// A path spelled exactly as stored finds its folder; otherwise a path that differs only in
// letter case finds the one folder so spelled, and nothing when two folders differ from it
// only in case (Rock and rock on one medium stay two folders). A lookup may be kept to the
// subtree of one node (`under`, itself included).
//
// The index keeps a hash of each folded path, not the path: the node has the path already,
// and a whole catalog's worth of key strings would cost more than the nodes' own captions.
class TTreePathIndex {
public:
    TTreePathIndex() = default;
    // Indexes start and all its descendants.
    explicit TTreePathIndex(QTreeWidgetItem* start) { AddSubtree(start); }

    // A node without a data object is not indexed.
    void Add(QTreeWidgetItem* node);
    void AddSubtree(QTreeWidgetItem* start);
    // Forgets a node; false when it was not indexed. Found by its path's hash, so call it
    // before the path changes (otherwise the whole index is searched for it).
    bool Remove(QTreeWidgetItem* node);
    // Forgets start and its descendants (call before they are deleted or their paths change).
    void RemoveSubtree(QTreeWidgetItem* start);
    void Clear() { FByFolded.clear(); }
    qsizetype Size() const { return FByFolded.size(); }

    // The exact spelling wins; else the only folder equal without regard to case; else null.
    QTreeWidgetItem* Find(const QString& path, const QTreeWidgetItem* under = nullptr) const;
    // Only the folder spelled exactly so.
    QTreeWidgetItem* FindExact(const QString& path, const QTreeWidgetItem* under = nullptr) const;
    // Every folder whose path equals path without regard to case, in tree order.
    QList<QTreeWidgetItem*> FindAll(const QString& path, const QTreeWidgetItem* under = nullptr) const;

    // The comparison forms of a path: without drive letter and colon, ending with "\"; the
    // folded one also without letter case.
    static QString ExactKey(const QString& path);
    static QString FoldedKey(const QString& path);

private:
    QMultiHash<size_t, QTreeWidgetItem*> FByFolded; // by the hash of FoldedKey
};

// The catalog tree: the disks and folders of the open catalog on the main window's tree view.
// Every node is one FOLDERS row; a disk is shown as its root folder.
class TZarnTree {
public:
    // The tree view is not owned. Icons (may be null) give the disks their drive icons.
    TZarnTree(QTreeWidget* treeView, TIcons* icons);
    // Releases the nodes' data objects; the nodes and the catalog rows stay.
    ~TZarnTree();
    TZarnTree(const TZarnTree&) = delete;
    TZarnTree& operator=(const TZarnTree&) = delete;

    QTreeWidget* TreeView() const { return FTreeView; }

    // Removes every node without touching the catalog.
    void ClearTree();
    // Appends the folders of the open catalog; does not clear first. A query that cannot be
    // opened raises EDatabaseError after the nodes read so far were added.
    void LoadTree();
    // Appends the disks only (their root folders), for runs that work on a few disks of a big
    // catalog; LoadDiskFolders brings a disk's folders when it is worked on.
    void LoadDisks();
    // After LoadDisks: appends the folders below the disk node `root`, once. Does nothing when
    // the whole tree was loaded. Raises EDatabaseError like LoadTree.
    void LoadDiskFolders(QTreeWidgetItem* root);

    // Inserts the DISKS row and its root folder and appends the disk's node. diskID receives
    // the new disk's identifier (-1 when the disk row could not be inserted). No node is made
    // when either insert fails.
    QTreeWidgetItem* AddDisk(QTreeWidgetItem* sibling, const QString& path, int& diskID);
    // Inserts the root folder row of an existing disk and appends its node; null on failure.
    QTreeWidgetItem* AddRootFolder(int diskID, const QString& name, const QString& path);
    // Inserts a FOLDERS row below parent and appends its node; null when the insert failed.
    QTreeWidgetItem* AddFolder(QTreeWidgetItem* parent, const QString& name, const QString& path);
    // Removes the node and its descendants from the tree and their rows from the catalog.
    void DeleteNode(QTreeWidgetItem* node);
    // The deletion hook: runs for each removed node before it goes away.
    void NodeDeleted(QTreeWidgetItem* node);

    QTreeWidgetItem* FindNodeByID(int id) const;
    QTreeWidgetItem* FindSiblingByID(QTreeWidgetItem* start, int id) const;
    // A node from start onwards in tree order, down to start's level, by path (as
    // TTreePathIndex::Find: exact spelling first, else the only one equal without case).
    // Looked up in the tree's path index, so it costs the same in any size of tree.
    QTreeWidgetItem* FindNodeByPath(QTreeWidgetItem* start, const QString& path) const;
    // The tree's path index over all its nodes. It is made at the first use and then kept up
    // by every operation of this class that adds or removes nodes, and by nodes that are
    // deleted or release their data elsewhere.
    const TTreePathIndex& Paths() const;
    // Changes the stored path of one node (not of its descendants) and keeps the index right.
    void SetNodePath(QTreeWidgetItem* node, const QString& path);
    static QTreeWidgetItem* RootOf(QTreeWidgetItem* node);
    QString NodePath(QTreeWidgetItem* node) const;
    static QString SubtreeIDList(QTreeWidgetItem* node);
    int DiskImageIndex(int folderID) const;

    // Sorts the siblings of every level by text (the tree's automatic sorting).
    void SortAll();
    // Switches the automatic sorting off for its lifetime and sorts the whole tree once at the
    // end (also when an error ends the work). While the sorting is on, every node added makes
    // the view sort the whole tree again at the next turn of the event loop, and a disk's add
    // turns the loop after every file.
    class TSortAfterwards {
    public:
        explicit TSortAfterwards(TZarnTree& tree);
        ~TSortAfterwards() { FTree.SortAll(); }
        TSortAfterwards(const TSortAfterwards&) = delete;
        TSortAfterwards& operator=(const TSortAfterwards&) = delete;

    private:
        TZarnTree& FTree;
    };

    // Reading the volume of a path; replaceable so that tests need no real drives.
    using TVolumeInfo = std::function<bool(const QString& path, QString& label, QString& serial)>;
    void SetVolumeInfo(TVolumeInfo f) { FVolumeInfo = std::move(f); }

private:
    QTreeWidget* FTreeView;
    TIcons* FIcons;
    TVolumeInfo FVolumeInfo;
    bool FDeleteHookBound = true;
    bool FDisksOnly = false;       // LoadDisks: the folders come per disk
    QSet<int> FFoldersLoaded;      // the root folder IDs whose folders came so
    mutable TTreePathIndex FPaths; // see Paths()
    mutable bool FPathsMade = false;

    friend class TZarnTreeNode;
    void LoadNodes(bool withFolders);
    // Puts nodes that joined the tree into the path index, when it is made.
    void IndexSubtree(QTreeWidgetItem* start) const;
    void Unindex(TZarnTreeNode* node) const;
    void DropPaths();
};

// Pre-order neighbours in the whole tree, regardless of expansion.
QTreeWidgetItem* NextNode(QTreeWidgetItem* node);
QTreeWidgetItem* PrevNode(QTreeWidgetItem* node);
int NodeLevel(const QTreeWidgetItem* node);
