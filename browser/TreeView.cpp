#include "browser/TreeView.h"

#include <QHash>
#include <QSet>
#include <QTreeWidget>
#include <algorithm>
#include <climits>
#include <vector>

#include "audio/Utils.h"
#include "browser/Icons.h"
#include "browser/BrowserUtils.h"
#include "catalog/SQL.h"

// ---------------------------------------------------------------------------------------------
// Nodes

TZarnTreeNode::TZarnTreeNode(TTreeObject data, const TImageList* images)
    : FData(std::move(data)), FHasData(true), FImages(images)
{
}

TZarnTreeNode::TZarnTreeNode(std::unique_ptr<TTreeObject> data, const TImageList* images)
    : FData(data ? std::move(*data) : TTreeObject()), FHasData(data != nullptr), FImages(images)
{
}

TZarnTreeNode::TZarnTreeNode(TTreeObject data, QString name, const TImageList* images)
    : FData(std::move(data)), FHasData(true), FImages(images), FName(std::move(name))
{
}

QVariant TZarnTreeNode::data(int column, int role) const
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        QVariant set = QTreeWidgetItem::data(column, role);
        return set.isValid() || FName.isNull() ? set : QVariant(FName);
    }
    if (role != Qt::DecorationRole || column != 0 || !FImages)
        return QTreeWidgetItem::data(column, role);
    if (!parent() && FHasData && FData.ImageIndex > 0)
        return FImages->Icon(FData.ImageIndex);
    return FImages->TreeFolderIcon();
}

bool TZarnTreeNode::operator<(const QTreeWidgetItem& other) const
{
    return LocaleCompare(text(0), other.text(0)) < 0;
}

TTreeObject* NodeData(const QTreeWidgetItem* node)
{
    // The data is the caller's to change, as it was when the node held it by pointer.
    auto* n = dynamic_cast<TZarnTreeNode*>(const_cast<QTreeWidgetItem*>(node));
    return n ? n->Data() : nullptr;
}

int NodeLevel(const QTreeWidgetItem* node)
{
    int level = -1;
    for (; node; node = node->parent())
        ++level;
    return level;
}

namespace {

QTreeWidgetItem* NextSiblingOf(QTreeWidgetItem* node)
{
    QTreeWidgetItem* parent = node->parent();
    if (parent) {
        const int i = parent->indexOfChild(node);
        return i + 1 < parent->childCount() ? parent->child(i + 1) : nullptr;
    }
    QTreeWidget* tree = node->treeWidget();
    if (!tree)
        return nullptr;
    const int i = tree->indexOfTopLevelItem(node);
    return i + 1 < tree->topLevelItemCount() ? tree->topLevelItem(i + 1) : nullptr;
}

QTreeWidgetItem* PrevSiblingOf(QTreeWidgetItem* node)
{
    QTreeWidgetItem* parent = node->parent();
    if (parent) {
        const int i = parent->indexOfChild(node);
        return i > 0 ? parent->child(i - 1) : nullptr;
    }
    QTreeWidget* tree = node->treeWidget();
    if (!tree)
        return nullptr;
    const int i = tree->indexOfTopLevelItem(node);
    return i > 0 ? tree->topLevelItem(i - 1) : nullptr;
}

QTreeWidgetItem* LastDescendant(QTreeWidgetItem* node)
{
    while (node && node->childCount() > 0)
        node = node->child(node->childCount() - 1);
    return node;
}

void DetachAndRelease(QTreeWidgetItem* node)
{
    if (auto* n = dynamic_cast<TZarnTreeNode*>(node))
        n->ReleaseData();
    for (int i = 0; i < node->childCount(); ++i)
        DetachAndRelease(node->child(i));
}

} // namespace

QTreeWidgetItem* NextNode(QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    if (node->childCount() > 0)
        return node->child(0);
    for (; node; node = node->parent()) {
        if (QTreeWidgetItem* s = NextSiblingOf(node))
            return s;
    }
    return nullptr;
}

QTreeWidgetItem* PrevNode(QTreeWidgetItem* node)
{
    if (!node)
        return nullptr;
    if (QTreeWidgetItem* s = PrevSiblingOf(node))
        return LastDescendant(s);
    return node->parent();
}

// ---------------------------------------------------------------------------------------------
// Iterators

void TTreeViewIterator::Run()
{
    if (FStart)
        Visit(FStart);
}

void TTreeViewIterator::Visit(QTreeWidgetItem* node)
{
    if (OnNode)
        OnNode(node);
    for (int i = 0; i < node->childCount(); ++i)
        Visit(node->child(i));
}

QString TTreeViewRecursiveSearch::Run(QTreeWidgetItem* start)
{
    FList.clear();
    TTreeViewIterator it(start);
    it.OnNode = [this](QTreeWidgetItem* node) {
        if (const TTreeObject* d = NodeData(node)) {
            FList += QString::number(d->FolderID);
            FList += u',';
        }
    };
    it.Run();
    if (FList.endsWith(u','))
        FList.chop(1);
    return FList;
}

// ---------------------------------------------------------------------------------------------
// TTreePathIndex

QString TTreePathIndex::ExactKey(const QString& path)
{
    QString p = path.mid(2);
    if (!p.endsWith(u'\\'))
        p += u'\\';
    return p;
}

QString TTreePathIndex::FoldedKey(const QString& path)
{
    return ExactKey(path).toCaseFolded();
}

void TTreePathIndex::AddSubtree(QTreeWidgetItem* start)
{
    TTreeViewIterator it(start);
    it.OnNode = [this](QTreeWidgetItem* node) {
        if (const TTreeObject* d = NodeData(node))
            FByFolded[FoldedKey(d->Path)].append(node);
    };
    it.Run();
}

void TTreePathIndex::RemoveSubtree(QTreeWidgetItem* start)
{
    TTreeViewIterator it(start);
    it.OnNode = [this](QTreeWidgetItem* node) {
        const TTreeObject* d = NodeData(node);
        if (!d)
            return;
        const auto entry = FByFolded.find(FoldedKey(d->Path));
        if (entry == FByFolded.end())
            return;
        entry->removeAll(node);
        if (entry->isEmpty())
            FByFolded.erase(entry);
    };
    it.Run();
}

QTreeWidgetItem* TTreePathIndex::Find(const QString& path) const
{
    if (QTreeWidgetItem* node = FindExact(path))
        return node;
    const auto entry = FByFolded.constFind(FoldedKey(path));
    return entry != FByFolded.constEnd() && entry->size() == 1 ? entry->first() : nullptr;
}

QTreeWidgetItem* TTreePathIndex::FindExact(const QString& path) const
{
    const auto entry = FByFolded.constFind(FoldedKey(path));
    if (entry == FByFolded.constEnd())
        return nullptr;
    const QString exact = ExactKey(path);
    for (QTreeWidgetItem* node : *entry)
        if (ExactKey(NodeData(node)->Path) == exact)
            return node;
    return nullptr;
}

QList<QTreeWidgetItem*> TTreePathIndex::FindAll(const QString& path) const
{
    return FByFolded.value(FoldedKey(path));
}

// ---------------------------------------------------------------------------------------------
// TZarnTree

TZarnTree::TZarnTree(QTreeWidget* treeView, TIcons* icons)
    : FTreeView(treeView), FIcons(icons), FVolumeInfo(&DefaultVolumeInfo)
{
}

TZarnTree::~TZarnTree()
{
    FDeleteHookBound = false;
    if (!FTreeView)
        return;
    for (int i = 0; i < FTreeView->topLevelItemCount(); ++i)
        DetachAndRelease(FTreeView->topLevelItem(i));
}

void TZarnTree::ClearTree()
{
    FDisksOnly = false;
    FFoldersLoaded.clear();
    FDeleteHookBound = false;
    // Items own their data objects, so clearing the view releases both; the catalog is not
    // touched because the hook is unbound.
    FTreeView->clear();
    FDeleteHookBound = true;
}

namespace {

// Folder rows read by parent, before they are linked into the tree.
using TChildren = QHash<int, QList<TZarnTreeNode*>>;

// Deletes the nodes that no chain linked to a placed node.
struct TUnplaced {
    TChildren& nodes;
    ~TUnplaced()
    {
        for (const QList<TZarnTreeNode*>& list : std::as_const(nodes))
            qDeleteAll(list);
    }
};

// Reads rows of ID, NAME, PATH, PARENTID into nodes by parent, each parent's in ID order. The
// rows come unsorted: sorting them in the server would move the long PATH and NAME columns
// through its sort (some kilobytes a row), where here two integers a row are enough. Raises
// EDatabaseError when the query fails. With `only`, rows of other folders are skipped.
void ReadChildren(const QString& sql, const QVariant& params, const TImageList* images, TChildren& children,
                  const QSet<int>* only = nullptr)
{
    struct TRow {
        int Parent;
        int ID;
        std::unique_ptr<TZarnTreeNode> Node;
    };
    std::vector<TRow> rows;
    TRowReader q(DM);
    if (!q.Open(sql, params))
        throw EDatabaseError(q.LastError.toStdString());
    while (q.Fetch()) {
        if (only && !only->contains(q.Int(0)))
            continue;
        auto node = std::make_unique<TZarnTreeNode>(TTreeObject{q.Int(0), 0, q.Text(2)}, q.Text(1), images);
        rows.push_back({q.Int(3), q.Int(0), std::move(node)});
    }
    if (!q.LastError.isEmpty())
        throw EDatabaseError(q.LastError.toStdString());
    q.Close();
    std::sort(rows.begin(), rows.end(),
              [](const TRow& a, const TRow& b) { return a.Parent != b.Parent ? a.Parent < b.Parent : a.ID < b.ID; });
    children.reserve(children.size() + qsizetype(rows.size()) / 4);
    QList<TZarnTreeNode*>* siblings = nullptr;
    int siblingsOf = 0;
    for (TRow& row : rows) {
        // One hash lookup per parent, not per row.
        if (!siblings || row.Parent != siblingsOf) {
            siblings = &children[row.Parent];
            siblingsOf = row.Parent;
        }
        siblings->append(row.Node.release());
    }
}

// Links the nodes read to the placed ones and to each other, breadth first: a child may have a
// lower ID than its parent (rows written by another program, or moved by a repair). Rows that
// no chain links to a placed node (missing parent, a loop) stay in children.
void LinkChildren(QList<QTreeWidgetItem*> placed, TChildren& children)
{
    for (qsizetype i = 0; i < placed.size(); ++i) {
        const TTreeObject* d = NodeData(placed[i]);
        if (!d)
            continue;
        const QList<TZarnTreeNode*> mine = children.take(d->FolderID);
        for (TZarnTreeNode* child : mine) {
            placed[i]->addChild(child);
            placed.append(child);
        }
    }
}

} // namespace

void TZarnTree::LoadTree()
{
    LoadNodes(true);
}

void TZarnTree::LoadDisks()
{
    LoadNodes(false);
    FDisksOnly = true;
}

void TZarnTree::LoadNodes(bool withFolders)
{
    const TUpdatesOff updatesOff(FTreeView);

    // Nodes are built apart from the view and handed over in one piece at the end, also when
    // a query fails half-way, so that the view does not lay out every single insert.
    QList<QTreeWidgetItem*> tops;
    struct Handover {
        QTreeWidget* tree;
        QList<QTreeWidgetItem*>& items;
        ~Handover() { tree->addTopLevelItems(items); }
    } handover{FTreeView, tops};

    // One parent lookup per distinct parent: the newly loaded nodes by folder ID.
    QSet<int> loaded;

    // The disks' paths come with their root folders: one query instead of one per disk.
    const TImageList* images = FIcons ? FIcons->Images() : nullptr;
    TRowReader q(DM);
    if (!q.Open(QStringLiteral("Select f.ID, f.NAME, f.PATH, d.PATH from FOLDERS f left join DISKS d on d.ID = "
                               "f.IDDISK where f.PARENTID is null order by f.ID")))
        throw EDatabaseError(q.LastError.toStdString());
    while (q.Fetch()) {
        const int image = q.IsNull(3) || !FIcons ? -1 : FIcons->IconIndex(q.Text(3).left(3));
        auto* node = new TZarnTreeNode(TTreeObject{q.Int(0), image, q.Text(2)}, q.Text(1), images);
        tops.append(node);
        loaded.insert(node->Data()->FolderID);
    }
    if (!q.LastError.isEmpty())
        throw EDatabaseError(q.LastError.toStdString());
    q.Close();
    if (!withFolders)
        return;

    TChildren children;
    TUnplaced unplaced{children};
    ReadChildren(QStringLiteral(
                     "Select ID, NAME, PATH, PARENTID from FOLDERS where PARENTID is not null"),
                 QVariant(), images, children);
    QList<QTreeWidgetItem*> placed = tops;
    // Parents among the nodes that were there before this load.
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        if (!loaded.contains(it.key()))
            if (QTreeWidgetItem* old = FindNodeByID(it.key()))
                placed.append(old);
    LinkChildren(placed, children);
}

void TZarnTree::LoadDiskFolders(QTreeWidgetItem* root)
{
    const TTreeObject* d = NodeData(root);
    // A disk made in this run has its folders already, as has one whose folders came before.
    if (!FDisksOnly || !d || root->parent() || root->childCount() > 0 || FFoldersLoaded.contains(d->FolderID))
        return;
    FFoldersLoaded.insert(d->FolderID);
    const TUpdatesOff updatesOff(FTreeView);
    // The folders below the disk by their parent links. FOLDERS has no index on PARENTID and
    // subfolders carry no disk, so a recursive query would scan the table once per folder;
    // one scan of the two integers and a walk here is linear.
    QHash<int, QList<int>> kids;
    {
        TRowReader q(DM);
        if (!q.Open(QStringLiteral("select ID, PARENTID from FOLDERS where PARENTID is not null")))
            throw EDatabaseError(q.LastError.toStdString());
        while (q.Fetch())
            kids[q.Int(1)].append(q.Int(0));
        if (!q.LastError.isEmpty())
            throw EDatabaseError(q.LastError.toStdString());
    }
    QSet<int> subtree;
    QList<int> queue{d->FolderID};
    int lo = INT_MAX, hi = INT_MIN;
    for (qsizetype i = 0; i < queue.size(); ++i)
        for (int id : kids.value(queue[i]))
            if (!subtree.contains(id)) { // a loop in damaged rows must not hang the walk
                subtree.insert(id);
                queue.append(id);
                lo = std::min(lo, id);
                hi = std::max(hi, id);
            }
    if (subtree.isEmpty())
        return;
    // A disk's folders are mostly written in one run, so their IDs lie close together: the
    // primary key reads just that range, and the set drops other disks' folders within it.
    TChildren children;
    TUnplaced unplaced{children};
    ReadChildren(QStringLiteral("select ID, NAME, PATH, PARENTID from FOLDERS where ID between :LO and :HI"),
                 QVariantList{lo, hi}, FIcons ? FIcons->Images() : nullptr, children, &subtree);
    LinkChildren({root}, children);
}

QTreeWidgetItem* TZarnTree::AddDisk(QTreeWidgetItem* /*sibling*/, const QString& path, int& diskID)
{
    diskID = -1;
    QString label, serial;
    if (!FVolumeInfo || !FVolumeInfo(path, label, serial)) {
        label.clear();
        serial.clear();
    }
    if (serial.isEmpty())
        serial = QStringLiteral("00000000");

    QString name = label.isEmpty() ? path : label;
    QStringList pieces;
    SplitString(QStringLiteral("\\"), path, pieces);
    if (pieces.size() >= 2 && !pieces.last().isEmpty())
        name += QStringLiteral(" - ") + pieces.last();
    // NAME holds 100 characters; the name is only a caption, so a longer one is cut.
    name = CutText(name, 100);

    // The disk row and its root folder go in together: a disk without its root folder could
    // not be seen in the tree.
    TCatalogWork work;
    diskID = InsertRow(QStringLiteral("insert into DISKS (NAME, SERIAL, PATH) values (:NAME, :SERIAL, :PATH)"),
                       QVariantList{name, serial, path});
    if (diskID == -1)
        return nullptr;

    QTreeWidgetItem* node = AddRootFolder(diskID, name, path);
    if (!node) {
        // A disk without its root folder could never be shown or removed: take it back.
        ExecSQL(QStringLiteral("delete from DISKS where ID=:ID"), diskID);
        diskID = -1;
    }
    return node;
}

QTreeWidgetItem* TZarnTree::AddRootFolder(int diskID, const QString& name, const QString& path)
{
    const int folderID = InsertRow(
        QStringLiteral("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) values (:NAME, :PATH, :IDDISK, :PARENTID)"),
        QVariantList{name, path, diskID, QVariant()});
    if (folderID == -1)
        return nullptr;
    auto data = std::make_unique<TTreeObject>();
    data->FolderID = folderID;
    data->Path = path;
    data->ImageIndex = DiskImageIndex(folderID);
    auto* node = new TZarnTreeNode(std::move(data), FIcons ? FIcons->Images() : nullptr);
    node->setText(0, name);
    FTreeView->addTopLevelItem(node);
    FFoldersLoaded.insert(folderID);
    return node;
}

QTreeWidgetItem* TZarnTree::AddFolder(QTreeWidgetItem* parent, const QString& name, const QString& path)
{
    const TTreeObject* parentData = NodeData(parent);
    if (!parentData)
        return nullptr;
    const int folderID = InsertRow(
        QStringLiteral("insert into FOLDERS (NAME, PATH, IDDISK, PARENTID) values (:NAME, :PATH, :IDDISK, :PARENTID)"),
        QVariantList{name, path, QVariant(), parentData->FolderID});
    if (folderID == -1)
        return nullptr;
    auto data = std::make_unique<TTreeObject>();
    data->FolderID = folderID;
    data->Path = path;
    data->ImageIndex = 0;
    auto* node = new TZarnTreeNode(std::move(data), FIcons ? FIcons->Images() : nullptr);
    node->setText(0, name);
    parent->addChild(node);
    return node;
}

void TZarnTree::DeleteNode(QTreeWidgetItem* node)
{
    if (!node)
        return;
    if (FDeleteHookBound) {
        // The node first, then each descendant before its own children.
        TTreeViewIterator it(node);
        it.OnNode = [this](QTreeWidgetItem* n) { NodeDeleted(n); };
        it.Run();
    }
    delete node;
}

void TZarnTree::NodeDeleted(QTreeWidgetItem* node)
{
    auto* n = dynamic_cast<TZarnTreeNode*>(node);
    if (!n || !n->Data())
        return;
    const int id = n->Data()->FolderID;
    ExecSQL(QStringLiteral("delete from FOLDERS where ID=:ID"), id);
    ExecSQL(QStringLiteral("delete from FILES where IDFOLDER=:IDFOLDER"), id);
    n->ReleaseData();
}

QTreeWidgetItem* TZarnTree::FindNodeByID(int id) const
{
    if (FTreeView->topLevelItemCount() == 0)
        return nullptr;
    // From the end backwards: recently appended nodes are the likely ones.
    QTreeWidgetItem* node = LastDescendant(FTreeView->topLevelItem(FTreeView->topLevelItemCount() - 1));
    for (; node; node = PrevNode(node)) {
        const TTreeObject* d = NodeData(node);
        if (d && d->FolderID == id)
            return node;
    }
    return nullptr;
}

QTreeWidgetItem* TZarnTree::FindSiblingByID(QTreeWidgetItem* start, int id) const
{
    if (!start)
        start = FTreeView->topLevelItem(0);
    for (QTreeWidgetItem* node = start; node; node = NextSiblingOf(node)) {
        const TTreeObject* d = NodeData(node);
        if (d && d->FolderID == id)
            return node;
    }
    return nullptr;
}

QTreeWidgetItem* TZarnTree::FindNodeByPath(QTreeWidgetItem* start, const QString& path) const
{
    if (!start)
        return nullptr;
    const QString exact = TTreePathIndex::ExactKey(path);
    const QString folded = exact.toCaseFolded();
    QTreeWidgetItem* only = nullptr;
    int folds = 0;
    const int level = NodeLevel(start);
    for (QTreeWidgetItem* node = start; node && NodeLevel(node) >= level; node = NextNode(node)) {
        const TTreeObject* d = NodeData(node);
        if (!d)
            continue;
        const QString key = TTreePathIndex::ExactKey(d->Path);
        if (key == exact)
            return node;
        if (key.toCaseFolded() == folded) {
            only = node;
            ++folds;
        }
    }
    return folds == 1 ? only : nullptr;
}

QTreeWidgetItem* TZarnTree::RootOf(QTreeWidgetItem* node)
{
    while (node && node->parent())
        node = node->parent();
    return node;
}

QString TZarnTree::NodePath(QTreeWidgetItem* node) const
{
    const TTreeObject* d = NodeData(node);
    if (!d)
        return QString();
    QVariant result;
    if (!ExecSQL(QStringLiteral("select path from folders where id=:id"), d->FolderID, result)
        || IsSQLError(result) || result.isNull())
        return QString();
    QString path = result.toString();
    IncludeBackslash(path);
    return path;
}

QString TZarnTree::SubtreeIDList(QTreeWidgetItem* node)
{
    TTreeViewRecursiveSearch search;
    return search.Run(node);
}

int TZarnTree::DiskImageIndex(int folderID) const
{
    QVariant result;
    if (!ExecSQL(QStringLiteral("Select disks.path from disks left outer join folders on folders.iddisk = "
                                "disks.id where folders.id=:id"),
                 folderID, result)
        || IsSQLError(result) || result.isNull() || !FIcons)
        return -1;
    return FIcons->IconIndex(result.toString().left(3));
}

void TZarnTree::SortAll()
{
    FTreeView->setSortingEnabled(true);
    FTreeView->sortItems(0, Qt::AscendingOrder);
}
