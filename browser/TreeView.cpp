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

TZarnTreeNode::~TZarnTreeNode()
{
    if (FIndexed && FTree)
        FTree->Unindex(this);
}

void TZarnTreeNode::ReleaseData()
{
    if (FIndexed && FTree)
        FTree->Unindex(this);
    FHasData = false;
    FData.Path.clear();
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

void TZarnTreeNode::setData(int column, int role, const QVariant& value)
{
    if (column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole))
        FCaptionSet = true;
    QTreeWidgetItem::setData(column, role, value);
}

bool TZarnTreeNode::operator<(const QTreeWidgetItem& other) const
{
    const auto* node = dynamic_cast<const TZarnTreeNode*>(&other);
    return LocaleCompare(Caption(), node ? node->Caption() : other.text(0)) < 0;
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

namespace {

// The position of a node among its siblings (top-level nodes among the tree's).
int SiblingIndex(QTreeWidgetItem* node)
{
    if (QTreeWidgetItem* parent = node->parent())
        return parent->indexOfChild(node);
    QTreeWidget* tree = node->treeWidget();
    return tree ? tree->indexOfTopLevelItem(node) : -1;
}

// Whether a comes before b in tree order (pre-order).
bool PreOrderBefore(QTreeWidgetItem* a, QTreeWidgetItem* b)
{
    QList<QTreeWidgetItem*> pa, pb; // root first
    for (QTreeWidgetItem* n = a; n; n = n->parent())
        pa.prepend(n);
    for (QTreeWidgetItem* n = b; n; n = n->parent())
        pb.prepend(n);
    for (qsizetype i = 0; i < pa.size() && i < pb.size(); ++i)
        if (pa[i] != pb[i])
            return SiblingIndex(pa[i]) < SiblingIndex(pb[i]);
    return pa.size() < pb.size(); // an ancestor comes first
}

} // namespace

namespace {

size_t PathHash(const QString& path)
{
    return qHash(TTreePathIndex::FoldedKey(path));
}

// Whether node is under or is itself `under` (always when under is null).
bool Within(const QTreeWidgetItem* node, const QTreeWidgetItem* under)
{
    if (!under)
        return true;
    for (; node; node = node->parent())
        if (node == under)
            return true;
    return false;
}

} // namespace

void TTreePathIndex::Add(QTreeWidgetItem* node)
{
    if (const TTreeObject* d = NodeData(node))
        FByFolded.insert(PathHash(d->Path), node);
}

void TTreePathIndex::AddSubtree(QTreeWidgetItem* start)
{
    TTreeViewIterator it(start);
    it.OnNode = [this](QTreeWidgetItem* node) { Add(node); };
    it.Run();
}

bool TTreePathIndex::Remove(QTreeWidgetItem* node)
{
    if (const TTreeObject* d = NodeData(node))
        if (FByFolded.remove(PathHash(d->Path), node) > 0)
            return true;
    // The path changed since the node was added (or its data went): a stale entry must not
    // outlive the node.
    for (auto it = FByFolded.begin(); it != FByFolded.end(); ++it)
        if (it.value() == node) {
            FByFolded.erase(it);
            return true;
        }
    return false;
}

void TTreePathIndex::RemoveSubtree(QTreeWidgetItem* start)
{
    TTreeViewIterator it(start);
    it.OnNode = [this](QTreeWidgetItem* node) {
        if (NodeData(node))
            Remove(node);
    };
    it.Run();
}

QTreeWidgetItem* TTreePathIndex::Find(const QString& path, const QTreeWidgetItem* under) const
{
    if (QTreeWidgetItem* node = FindExact(path, under))
        return node;
    const QList<QTreeWidgetItem*> all = FindAll(path, under);
    return all.size() == 1 ? all.first() : nullptr;
}

QTreeWidgetItem* TTreePathIndex::FindExact(const QString& path, const QTreeWidgetItem* under) const
{
    const QString exact = ExactKey(path);
    const size_t key = qHash(exact.toCaseFolded());
    for (auto it = FByFolded.constFind(key); it != FByFolded.cend() && it.key() == key; ++it) {
        const TTreeObject* d = NodeData(it.value());
        if (d && ExactKey(d->Path) == exact && Within(it.value(), under))
            return it.value();
    }
    return nullptr;
}

QList<QTreeWidgetItem*> TTreePathIndex::FindAll(const QString& path, const QTreeWidgetItem* under) const
{
    const QString folded = FoldedKey(path);
    const size_t key = qHash(folded);
    QList<QTreeWidgetItem*> all;
    for (auto it = FByFolded.constFind(key); it != FByFolded.cend() && it.key() == key; ++it) {
        const TTreeObject* d = NodeData(it.value());
        if (d && FoldedKey(d->Path) == folded && Within(it.value(), under))
            all.append(it.value());
    }
    // In tree order, as a walk would meet them, whatever order they were indexed in.
    if (all.size() > 1)
        std::sort(all.begin(), all.end(), PreOrderBefore);
    return all;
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
    DropPaths();
    if (!FTreeView)
        return;
    // The nodes may outlive this object in the view: they forget it along with their data.
    for (int i = 0; i < FTreeView->topLevelItemCount(); ++i) {
        TTreeViewIterator it(FTreeView->topLevelItem(i));
        it.OnNode = [](QTreeWidgetItem* node) {
            if (auto* n = dynamic_cast<TZarnTreeNode*>(node)) {
                n->FIndexed = false;
                n->FTree = nullptr;
                n->ReleaseData();
            }
        };
        it.Run();
    }
}

void TZarnTree::ClearTree()
{
    FDisksOnly = false;
    FFoldersLoaded.clear();
    DropPaths();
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

// A root folder row (PARENTID null) met by ReadChildren, with the disk it belongs to.
struct TRootRow {
    int ID;
    bool HasDisk;
    int Disk;
    std::unique_ptr<TZarnTreeNode> Node;
};

// Reads rows of ID, NAME, PATH, PARENTID into nodes by parent, each parent's in ID order. The
// rows come unsorted: sorting them in the server would move the long PATH and NAME columns
// through its sort (some kilobytes a row), where here two integers a row are enough. Raises
// EDatabaseError when the query fails. With `only`, rows of other folders are skipped. With
// `roots`, the query has IDDISK as fifth column and the root folders go there, as they come.
void ReadChildren(const QString& sql, const QVariant& params, const TImageList* images, TChildren& children,
                  const QSet<int>* only = nullptr, std::vector<TRootRow>* roots = nullptr)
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
        const int id = q.Int(0);
        if (only && !only->contains(id))
            continue;
        auto node = std::make_unique<TZarnTreeNode>(TTreeObject{id, 0, q.Text(2)}, q.Text(1), images);
        if (roots && q.IsNull(3))
            roots->push_back({id, !q.IsNull(4), q.Int(4), std::move(node)});
        else
            rows.push_back({q.Int(3), id, std::move(node)});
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
        if (mine.isEmpty())
            continue;
        // All of a parent's children at once: a parent already in the view announces one
        // insertion instead of one per child.
        const QList<QTreeWidgetItem*> items(mine.cbegin(), mine.cend());
        placed[i]->addChildren(items);
        placed += items;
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
    const TImageList* images = FIcons ? FIcons->Images() : nullptr;
    const auto addTop = [&](TZarnTreeNode* node) {
        tops.append(node);
        loaded.insert(node->Data()->FolderID);
    };
    const auto diskImage = [this](bool hasPath, const QString& path) {
        return !hasPath || !FIcons ? -1 : FIcons->IconIndex(path.left(3));
    };

    if (!withFolders) {
        // The disks' paths come with their root folders: one query instead of one per disk.
        TRowReader q(DM);
        if (!q.Open(QStringLiteral("Select f.ID, f.NAME, f.PATH, d.PATH from FOLDERS f left join DISKS d on d.ID = "
                                   "f.IDDISK where f.PARENTID is null order by f.ID")))
            throw EDatabaseError(q.LastError.toStdString());
        while (q.Fetch())
            addTop(new TZarnTreeNode(TTreeObject{q.Int(0), diskImage(!q.IsNull(3), q.Text(3)), q.Text(2)}, q.Text(1),
                                     images));
        if (!q.LastError.isEmpty())
            throw EDatabaseError(q.LastError.toStdString());
        if (FPathsMade)
            for (QTreeWidgetItem* node : std::as_const(tops))
                IndexSubtree(node);
        return;
    }

    // The disks' paths by disk: a small table, read whole.
    QHash<int, QString> diskPaths;
    {
        TRowReader q(DM);
        if (!q.Open(QStringLiteral("Select ID, PATH from DISKS")))
            throw EDatabaseError(q.LastError.toStdString());
        while (q.Fetch())
            if (!q.IsNull(1))
                diskPaths.insert(q.Int(0), q.Text(1));
        if (!q.LastError.isEmpty())
            throw EDatabaseError(q.LastError.toStdString());
    }
    // Root folders and subfolders in one pass over FOLDERS: the engine unpacks every record of
    // the table it scans (the long PATH and NOTES columns included), so a second scan for the
    // roots alone would cost as much as the whole load.
    TChildren children;
    TUnplaced unplaced{children};
    std::vector<TRootRow> roots;
    const auto placeRoots = [&] {
        std::sort(roots.begin(), roots.end(), [](const TRootRow& a, const TRootRow& b) { return a.ID < b.ID; });
        for (TRootRow& root : roots) {
            const auto disk = root.HasDisk ? diskPaths.constFind(root.Disk) : diskPaths.cend();
            root.Node->FData.ImageIndex =
                diskImage(disk != diskPaths.cend(), disk != diskPaths.cend() ? *disk : QString());
            addTop(root.Node.release());
        }
    };
    try {
        ReadChildren(QStringLiteral("Select ID, NAME, PATH, PARENTID, IDDISK from FOLDERS"), QVariant(), images,
                     children, nullptr, &roots);
    } catch (const EDatabaseError&) {
        // The disks read before the failure stay, without their folders.
        placeRoots();
        if (FPathsMade)
            for (QTreeWidgetItem* node : std::as_const(tops))
                IndexSubtree(node);
        throw;
    }
    placeRoots();
    QList<QTreeWidgetItem*> placed = tops;
    // Parents among the nodes that were there before this load.
    QList<QTreeWidgetItem*> old;
    for (auto it = children.cbegin(); it != children.cend(); ++it)
        if (!loaded.contains(it.key()))
            if (QTreeWidgetItem* node = FindNodeByID(it.key()))
                old.append(node);
    placed += old;
    LinkChildren(placed, children);
    if (FPathsMade) {
        for (QTreeWidgetItem* node : std::as_const(tops))
            IndexSubtree(node);
        for (QTreeWidgetItem* node : std::as_const(old))
            for (int i = 0; i < node->childCount(); ++i)
                if (auto* child = dynamic_cast<TZarnTreeNode*>(node->child(i)); child && !child->FIndexed)
                    IndexSubtree(child);
    }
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
    if (FPathsMade)
        for (int i = 0; i < root->childCount(); ++i)
            IndexSubtree(root->child(i));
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
    IndexSubtree(node);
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
    IndexSubtree(node);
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
    // The walk this stands for covers start, its following siblings and the descendants of
    // them all: a candidate qualifies by its ancestor at start's level.
    const int level = NodeLevel(start);
    QTreeWidgetItem* const parent = start->parent();
    const bool first = parent ? parent->child(0) == start : FTreeView->topLevelItem(0) == start;
    int startIndex = -1;
    const auto inReach = [&](QTreeWidgetItem* node) {
        QTreeWidgetItem* a = node;
        for (int l = NodeLevel(node); a && l > level; --l)
            a = a->parent();
        if (!a || a->parent() != parent || a->treeWidget() != start->treeWidget())
            return false;
        if (a == start || first)
            return true;
        if (startIndex < 0)
            startIndex = SiblingIndex(start);
        return SiblingIndex(a) >= startIndex;
    };
    const QString exact = TTreePathIndex::ExactKey(path);
    QTreeWidgetItem* found = nullptr;
    QList<QTreeWidgetItem*> folds;
    for (QTreeWidgetItem* node : Paths().FindAll(path)) {
        if (!inReach(node))
            continue;
        if (TTreePathIndex::ExactKey(NodeData(node)->Path) == exact) {
            // Two folders stored with one path: the first in tree order, as a walk meets it.
            if (!found)
                found = node;
        } else {
            folds.append(node);
        }
    }
    if (found)
        return found;
    return folds.size() == 1 ? folds.first() : nullptr;
}

const TTreePathIndex& TZarnTree::Paths() const
{
    if (!FPathsMade) {
        FPathsMade = true;
        for (int i = 0; i < FTreeView->topLevelItemCount(); ++i)
            IndexSubtree(FTreeView->topLevelItem(i));
    }
    return FPaths;
}

void TZarnTree::SetNodePath(QTreeWidgetItem* node, const QString& path)
{
    auto* n = dynamic_cast<TZarnTreeNode*>(node);
    if (!n || !n->Data())
        return;
    const bool indexed = n->FIndexed;
    if (indexed)
        Unindex(n);
    n->Data()->Path = path;
    if (indexed) {
        FPaths.Add(n);
        n->FIndexed = true;
    }
}

void TZarnTree::IndexSubtree(QTreeWidgetItem* start) const
{
    if (!FPathsMade)
        return;
    TTreeViewIterator it(start);
    it.OnNode = [this](QTreeWidgetItem* node) {
        auto* n = dynamic_cast<TZarnTreeNode*>(node);
        if (!n || n->FIndexed || !n->Data())
            return;
        FPaths.Add(n);
        n->FIndexed = true;
        n->FTree = const_cast<TZarnTree*>(this);
    };
    it.Run();
}

void TZarnTree::Unindex(TZarnTreeNode* node) const
{
    node->FIndexed = false;
    if (FPathsMade)
        FPaths.Remove(node);
}

void TZarnTree::DropPaths()
{
    // The nodes keep their marks; they all go right after this, or see FPathsMade false.
    FPaths.Clear();
    FPathsMade = false;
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

TZarnTree::TSortAfterwards::TSortAfterwards(TZarnTree& tree) : FTree(tree)
{
    FTree.FTreeView->setSortingEnabled(false);
}

void TZarnTree::SortAll()
{
    FTreeView->setSortingEnabled(true);
    FTreeView->sortItems(0, Qt::AscendingOrder);
}
