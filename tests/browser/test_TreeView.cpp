/*
 * Tests the browser's folder tree, which is built in a QTreeWidget from a catalog's disk and
 * folder rows. They cover loading, sorting, lookups by ID, path and sibling, deletion, adding
 * disks and folders, and the TTreePathIndex that path lookups use. Each test fills the catalog
 * through the fixture's Disk, Folder and File helpers, loads the tree through Tree, and compares
 * node texts, the TTreeObject that NodeData reads from a node, and database counts. The helpers
 * below turn nodes into lists of first-column texts, so one assertion checks both names and
 * sibling order. Several tests clear the tree and reload it with LoadDisks and LoadDiskFolders, to
 * check that partial and repeated loads give the same shape as LoadTree.
 */
#include "browser/Icons.h"
#include "browser/TreeView.h"
#include "tests/browser/BrowserFixture.h"

#include <QTreeWidget>

namespace {

// Collects the column 0 text of each node in list order, so a comparison catches a wrong order as
// well as a wrong name.
QStringList Texts(const QList<QTreeWidgetItem*>& nodes)
{
    QStringList t;
    for (const QTreeWidgetItem* n : nodes)
        t << n->text(0);
    return t;
}

// Returns direct children only, in their current index order; grandchildren are reached by calling
// it again on a child.
QList<QTreeWidgetItem*> Children(QTreeWidgetItem* node)
{
    QList<QTreeWidgetItem*> c;
    for (int i = 0; i < node->childCount(); ++i)
        c << node->child(i);
    return c;
}

// Returns the top-level items, which are the disk nodes in these tests.
QList<QTreeWidgetItem*> Tops(QTreeWidget& tree)
{
    QList<QTreeWidgetItem*> c;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        c << tree.topLevelItem(i);
    return c;
}

} // namespace

// With no rows in the catalog, LoadTree must finish without adding any top-level item.
TEST_F(BrowserTest, EmptyCatalogLoadsAsEmptyTree)
{
    Tree->LoadTree();
    EXPECT_EQ(TreeWidget.topLevelItemCount(), 0);
}

// The IDs in the trailing comments assume the generator starts at 1 in a fresh catalog. Folder 5
// names parent 999, which does not exist, so it and its child 6 are both left out. The remaining
// siblings keep insertion order until SortAll.
TEST_F(BrowserTest, LoadTreeSkipsOrphansAndKeepsQueryOrder)
{
    const int disk = Disk("CD1", "E:\\");                   // root folder 1
    const int zed = Folder("Zed", "E:\\Zed", 1);            // 2
    const int abba = Folder("Abba", "E:\\Abba", 1);         // 3
    Folder("Live", "E:\\Zed\\Live", zed);                   // 4
    const int orphan = Folder("Lost", "E:\\Lost", 999);     // 5: parent missing
    Folder("Below", "E:\\Lost\\Below", orphan);             // 6: its child is skipped too
    Disk("CD2 's \xc4\x8d", "F:\\");                        // root folder 7, apostrophe and č
    Folder(QString::fromUtf8("Žluťoučký kůň"), QString::fromUtf8("E:\\Abba\\Žluťoučký kůň"), abba); // 8
    // A positive ID shows the fixture's inserts reached the database, so a later failure is about
    // the tree and not the setup.
    ASSERT_GT(disk, 0);

    Tree->LoadTree();
    const auto tops = Tops(TreeWidget);
    ASSERT_EQ(Texts(tops), (QStringList{"CD1", QString::fromUtf8("CD2 's \xc4\x8d")}));
    EXPECT_EQ(Texts(Children(tops[0])), (QStringList{"Zed", "Abba"})); // appended by ID, not by name
    EXPECT_EQ(Texts(Children(tops[0]->child(0))), QStringList{"Live"});
    EXPECT_EQ(Texts(Children(tops[0]->child(1))), QStringList{QString::fromUtf8("Žluťoučký kůň")});
    // The literal 6 depends on the ID order above; both skipped folders must be absent from the ID
    // lookup as well as from the view.
    EXPECT_EQ(Tree->FindNodeByID(orphan), nullptr);
    EXPECT_EQ(Tree->FindNodeByID(6), nullptr);

    const TTreeObject* root = NodeData(tops[0]);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->FolderID, 1);
    EXPECT_EQ(root->Path, "E:\\");
    // The disk's image index equals the icon index for its drive path in lower case, while a plain
    // folder keeps index 0.
    EXPECT_EQ(root->ImageIndex, Icons->IconIndex("e:\\"));
    EXPECT_EQ(NodeData(tops[0]->child(1))->ImageIndex, 0);
    // Disks show their drive icon, folders the folder that opens while selected.
    const auto iconOf = [](QTreeWidgetItem* n) { return qvariant_cast<QIcon>(n->data(0, Qt::DecorationRole)).cacheKey(); };
    // Comparing cacheKey checks that the node holds the very icon from the image list or
    // TreeFolderIcon, not merely one that looks the same.
    EXPECT_EQ(iconOf(tops[0]), Images.Icon(root->ImageIndex).cacheKey());
    EXPECT_EQ(iconOf(tops[0]->child(1)), Images.TreeFolderIcon().cacheKey());
    EXPECT_EQ(NodeData(tops[0]->child(1)->child(0))->Path, QString::fromUtf8("E:\\Abba\\Žluťoučký kůň"));

    // Sorting puts siblings in the user's alphabetical order.
    Tree->SortAll();
    // SortAll reverses the load order here: Abba was loaded after Zed because it has the higher
    // ID.
    EXPECT_EQ(Texts(Children(tops[0])), (QStringList{"Abba", "Zed"}));
}

// Code-point order would put "Delta" before "beta" and both accented names after every ASCII name.
// The expected list interleaves them by letter instead: "Ábel" before "Alpha", and "čaj" between
// "beta" and "Delta". All the folders share one path, which sorting ignores.
TEST_F(BrowserTest, SiblingSortIsAlphabeticalNotByCodePoint)
{
    const int d = Disk("D", "D:\\");
    for (const char* name : {"beta", "Delta", "\xc4\x8d" "aj", "Alpha", "\xc3\x81" "bel"})
        Folder(QString::fromUtf8(name), "D:\\x", d);
    Tree->LoadTree();
    Tree->SortAll();
    EXPECT_EQ(Texts(Children(TreeWidget.topLevelItem(0))),
              (QStringList{QString::fromUtf8("Ábel"), "Alpha", "beta", QString::fromUtf8("čaj"), "Delta"}));
}

TEST_F(BrowserTest, SubtreeIDListIsPreOrder)
{
    // IDs as the generator hands them out: the disk's root 1, then 2, 3, 4.
    const int root = Disk("D", "D:\\");
    const int a = Folder("a", "D:\\a", root);
    const int b = Folder("b", "D:\\b", root);
    const int c = Folder("c", "D:\\a\\c", a);
    Tree->LoadTree();
    QTreeWidgetItem* disk = TreeWidget.topLevelItem(0);
    // The list is pre-order: the node itself, then each child's whole subtree in child order. That
    // gives root, a, a's child c, and then b.
    EXPECT_EQ(TZarnTree::SubtreeIDList(disk), QStringLiteral("%1,%2,%3,%4").arg(root).arg(a).arg(c).arg(b));
    EXPECT_EQ(TZarnTree::SubtreeIDList(Tree->FindNodeByID(c)), QString::number(c));
    EXPECT_EQ(TZarnTree::SubtreeIDList(nullptr), "");
    // RootOf climbs to the top-level ancestor, returns a top-level node unchanged, and passes null
    // through.
    EXPECT_EQ(TZarnTree::RootOf(Tree->FindNodeByID(c)), disk);
    EXPECT_EQ(TZarnTree::RootOf(disk), disk);
    EXPECT_EQ(TZarnTree::RootOf(nullptr), nullptr);
    // FindSiblingByID scans forward from the given node among its siblings. With a null start it
    // scans the top-level items, which is how the disk is found by its root folder ID.
    EXPECT_EQ(Tree->FindSiblingByID(disk->child(0), b), disk->child(1));
    EXPECT_EQ(Tree->FindSiblingByID(disk->child(1), a), nullptr); // only following siblings
    EXPECT_EQ(Tree->FindSiblingByID(nullptr, root), disk);
}

// The drive letter, letter case and a trailing backslash are all ignored when matching. A start
// inside a disk limits the search to that disk's folders, while a disk node as the start also
// reaches the disks after it.
TEST_F(BrowserTest, FindNodeByPathIgnoresDriveCaseAndTrailingBackslash)
{
    const int e = Disk("E", "E:\\");
    const int music = Folder("MUSIC", "E:\\MUSIC", e);
    const int rock = Folder("Rock", "E:\\MUSIC\\Rock", music);
    const int f = Disk("F", "F:\\");
    Folder("Other", "F:\\Other", f);
    Tree->LoadTree();
    QTreeWidgetItem* first = TreeWidget.topLevelItem(0)->child(0);

    struct Case {
        const char* path;
        int id; // 0: not found
    } cases[] = {
        {"D:\\Music\\", music},
        {"D:\\Music", music},
        {"x:\\music\\ROCK", rock},
        {"E:\\Other", 0},    // a folder of the next disk is out of reach
        {"E:\\", 0},         // the start is the disk's first child, not the disk
    };
    for (const Case& c : cases) {
        QTreeWidgetItem* n = Tree->FindNodeByPath(first, QString::fromLatin1(c.path));
        // An id of 0 expects no node; otherwise the path lookup must give the same node as the ID
        // lookup.
        if (c.id == 0)
            EXPECT_EQ(n, nullptr) << c.path;
        else
            EXPECT_EQ(n, Tree->FindNodeByID(c.id)) << c.path;
    }
    // A null start gives null rather than a search of the whole tree.
    EXPECT_EQ(Tree->FindNodeByPath(nullptr, "E:\\MUSIC"), nullptr);
    // From a disk node the walk covers the following disks too.
    EXPECT_NE(Tree->FindNodeByPath(TreeWidget.topLevelItem(0), "F:\\Other"), nullptr);
}

// Disk One has four folder rows (its root, a, b and c) and three files. After its node is deleted,
// only disk Two's root folder and keep.mp3 remain, while both disk rows stay.
TEST_F(BrowserTest, DeletingANodeRemovesItsFoldersAndFilesButNotTheDisk)
{
    const int d1 = Disk("One", "D:\\");
    const int a = Folder("a", "D:\\a", d1);
    const int b = Folder("b", "D:\\a\\b", a);
    Folder("c", "D:\\c", d1);
    File(d1, "root.mp3", 10, 100);
    File(a, "a.mp3", 10, 100);
    File(b, "b.mp3", 10, 100);
    const int d2 = Disk("Two", "E:\\");
    File(d2, "keep.mp3", 10, 100);
    Tree->LoadTree();

    Tree->DeleteNode(TreeWidget.topLevelItem(0));
    EXPECT_EQ(TreeWidget.topLevelItemCount(), 1);
    EXPECT_EQ(Value("select count(*) from folders").toInt(), 1);
    EXPECT_EQ(Value("select count(*) from files").toInt(), 1);
    EXPECT_EQ(Value("select count(*) from disks").toInt(), 2); // removing a disk deletes its row first, elsewhere
    EXPECT_EQ(Value("select path from files").toString(), "keep.mp3");
}

// ClearTree and destroying the tree object touch only the view: the catalog still has the root
// folder, a and the file. After Tree.reset the widget keeps its items, but NodeData finds no data
// object on them.
TEST_F(BrowserTest, ClearingAndDestroyingTheTreeDeleteNothing)
{
    const int d = Disk("One", "D:\\");
    Folder("a", "D:\\a", d);
    File(d, "x.mp3", 1, 1);
    Tree->LoadTree();
    Tree->ClearTree();
    EXPECT_EQ(TreeWidget.topLevelItemCount(), 0);
    Tree->LoadTree();
    Tree.reset();
    EXPECT_EQ(TreeWidget.topLevelItemCount(), 1); // the nodes stay, without their data objects
    EXPECT_EQ(NodeData(TreeWidget.topLevelItem(0)), nullptr);
    EXPECT_EQ(Value("select count(*) from folders").toInt(), 2);
    EXPECT_EQ(Value("select count(*) from files").toInt(), 1);
}

// For a drive root the name is the label alone. Otherwise it is the label, " - " and the last path
// component, with the path itself standing in for an empty label, so "E:\Rock" with no label
// becomes "E:\Rock - Rock". A trailing backslash still yields "Music" as the last component.
TEST_F(BrowserTest, AddDiskNamesTheDiskAfterLabelAndLastComponent)
{
    struct Case {
        const char* path;
        const char* label;
        const char* name;
    } cases[] = {
        {"E:\\", "MP3_07", "MP3_07"},
        {"E:\\Rock", "MP3_07", "MP3_07 - Rock"},
        {"E:\\Rock", "", "E:\\Rock - Rock"},
        {"e:\\", "", "e:\\"},
        {"D:\\Music\\", "", "D:\\Music\\ - Music"},
    };
    for (const Case& c : cases) {
        // The callback replaces the volume query and captures the current case by reference, so it
        // is installed again in each iteration before AddDisk.
        Tree->SetVolumeInfo([&](const QString&, QString& label, QString& serial) {
            label = QString::fromLatin1(c.label);
            serial = "0A1B2C3D";
            return true;
        });
        int diskID = 0;
        QTreeWidgetItem* node = Tree->AddDisk(nullptr, QString::fromLatin1(c.path), diskID);
        ASSERT_NE(node, nullptr) << c.path;
        EXPECT_EQ(node->text(0), QString::fromLatin1(c.name));
        // Each new disk is appended as the last top-level item. Its root folder row points to the
        // disk row and has no parent.
        EXPECT_EQ(TreeWidget.topLevelItem(TreeWidget.topLevelItemCount() - 1), node);
        EXPECT_EQ(Value("select name from disks where id=?", diskID).toString(), QString::fromLatin1(c.name));
        EXPECT_EQ(Value("select serial from disks where id=?", diskID).toString(), "0A1B2C3D");
        const int folderID = NodeData(node)->FolderID;
        EXPECT_EQ(Value("select iddisk from folders where id=?", folderID).toInt(), diskID);
        EXPECT_TRUE(Value("select parentid from folders where id=?", folderID).isNull());
        EXPECT_EQ(NodeData(node)->Path, QString::fromLatin1(c.path));
    }
    // Unknown volume: the documented serial.
    Tree->SetVolumeInfo([](const QString&, QString&, QString&) { return false; });
    int diskID = 0;
    Tree->AddDisk(nullptr, "G:\\", diskID);
    EXPECT_EQ(Value("select serial from disks where id=?", diskID).toString(), "00000000");
}

TEST_F(BrowserTest, FailedInsertsGiveNoNodeAndNoBorrowedID)
{
    int diskID = 0;
    QTreeWidgetItem* disk = Tree->AddDisk(nullptr, "D:\\", diskID);
    ASSERT_NE(disk, nullptr);
    QTreeWidgetItem* good = Tree->AddFolder(disk, "a", "D:\\a");
    ASSERT_NE(good, nullptr);

    // Texts beyond the columns' byte capacity (UNICODE_FSS reserves three bytes per character)
    // make the inserts fail.
    EXPECT_EQ(Tree->AddFolder(disk, QString(301, 'x'), "D:\\x"), nullptr);
    // "D:\" plus 298 characters is 301 characters, the same length as the folder name that fails
    // just above.
    int failedDisk = 0;
    EXPECT_EQ(Tree->AddDisk(nullptr, "D:\\" + QString(298, 'p'), failedDisk), nullptr);
    // A failed AddDisk sets the out ID to -1. The tree and the tables keep only the first disk,
    // its root folder and "a".
    EXPECT_EQ(failedDisk, -1);
    EXPECT_EQ(TreeWidget.topLevelItemCount(), 1);
    EXPECT_EQ(disk->childCount(), 1);
    EXPECT_EQ(Value("select count(*) from disks").toInt(), 1);
    EXPECT_EQ(Value("select count(*) from folders").toInt(), 2);

    // The next successful insert still gets its own identifier.
    QTreeWidgetItem* next = Tree->AddFolder(good, "b", "D:\\a\\b");
    ASSERT_NE(next, nullptr);
    // The new node's FolderID must point to the row named "b", so the ID in the node matches the
    // row actually inserted.
    EXPECT_EQ(Value("select name from folders where id=?", NodeData(next)->FolderID).toString(), "b");
    // AddFolder needs a parent node; with null it returns nullptr.
    EXPECT_EQ(Tree->AddFolder(nullptr, "c", "D:\\c"), nullptr);
}

TEST_F(BrowserTest, NodePathAndDiskImageIndex)
{
    const int root = Disk("D", "D:\\");
    const int music = Folder("Music", "D:\\Music", root);
    const int rock = Folder("Rock", "D:\\Music\\Rock", music);
    Tree->LoadTree();
    // NodePath ends a folder's path with a backslash, but leaves the root "D:\" with a single one.
    EXPECT_EQ(Tree->NodePath(Tree->FindNodeByID(rock)), "D:\\Music\\Rock\\");
    EXPECT_EQ(Tree->NodePath(Tree->FindNodeByID(root)), "D:\\");
    EXPECT_EQ(Tree->NodePath(nullptr), "");
    ASSERT_TRUE(ExecSQL("delete from folders where id=?", rock));
    // Once the row is gone from the folders table, the lookup gives an empty path.
    EXPECT_EQ(Tree->NodePath(Tree->FindNodeByID(rock)), "");

    // DiskImageIndex accepts only a disk's root folder ID and gives -1 for any other folder or an
    // unknown ID.
    EXPECT_EQ(Tree->DiskImageIndex(root), Icons->IconIndex("d:\\"));
    EXPECT_EQ(Tree->DiskImageIndex(music), -1);
    EXPECT_EQ(Tree->DiskImageIndex(12345), -1);
}

// The tree is cleared before the second catalog is opened, so no node of the first catalog is
// shown over the second. Reopening the first catalog then finds its root and "a" rows unchanged.
TEST_F(BrowserTest, AnotherCatalogAfterBrowsingLeavesTheFirstUntouched)
{
    const int d = Disk("D", "D:\\");
    Folder("a", "D:\\a", d);
    Tree->LoadTree();
    const QString first = FPath;
    QString second;
    ASSERT_TRUE(CreateCatalog(second));
    Tree->ClearTree();
    ASSERT_TRUE(DM->OpenCatalog(second));
    Tree->LoadTree();
    EXPECT_EQ(TreeWidget.topLevelItemCount(), 0);
    ASSERT_TRUE(DM->OpenCatalog(first));
    EXPECT_EQ(Value("select count(*) from folders").toInt(), 2);
}

// After the updates the chain is Top → High → Low → Deepest, so a parent row may come after its
// child in ID order at two levels. LoadTree must still attach each child, which leaves Top as the
// disk's only child.
TEST_F(BrowserTest, LoadTreeBuildsTheTreeWhateverTheOrderOfIDs)
{
    const int disk = Disk("D", "D:\\");
    const int low = Folder("Low", "D:\\High\\Low", disk);      // will hang below High
    const int high = Folder("High", "D:\\High", disk);
    const int deepest = Folder("Deepest", "D:\\High\\Low\\Deepest", low);
    // Parents with higher IDs than their children, two levels deep.
    ASSERT_TRUE(ExecSQL("update folders set parentid=? where id=?", QVariantList{high, low}));
    const int top = Folder("Top", "D:\\Top", disk);
    ASSERT_TRUE(ExecSQL("update folders set parentid=? where id=?", QVariantList{top, high}));
    // A loop never reaches a disk and stays out.
    const int loopA = Folder("A", "D:\\A", disk);
    const int loopB = Folder("B", "D:\\B", loopA);
    // A and B now name each other as parent, so neither chain ever reaches a disk.
    ASSERT_TRUE(ExecSQL("update folders set parentid=? where id=?", QVariantList{loopB, loopA}));

    Tree->LoadTree();
    QTreeWidgetItem* d = TreeWidget.topLevelItem(0);
    ASSERT_EQ(Texts(Children(d)), QStringList{"Top"});
    EXPECT_EQ(Tree->FindNodeByID(deepest)->parent(), Tree->FindNodeByID(low));
    EXPECT_EQ(Tree->FindNodeByID(low)->parent(), Tree->FindNodeByID(high));
    EXPECT_EQ(Tree->FindNodeByID(high)->parent(), Tree->FindNodeByID(top));
    EXPECT_EQ(Tree->FindNodeByID(loopA), nullptr);
    EXPECT_EQ(Tree->FindNodeByID(loopB), nullptr);
}

// The index is built from a disk node and includes the disk itself, whose path is "E:\M". Matching
// ignores the drive letter and a trailing backslash. FindExact needs the same spelling, Find falls
// back to a case-insensitive match only when there is exactly one, and FindAll returns every
// case-insensitive match.
TEST_F(BrowserTest, PathIndexKeepsFoldersThatDifferOnlyInCase)
{
    const int e = Disk("E", "E:\\M");
    const int upper = Folder("Rock", "E:\\M\\Rock", e);
    const int lower = Folder("rock", "E:\\M\\rock", e);
    const int jazz = Folder("Jazz", "E:\\M\\Jazz", e);
    const int sub = Folder("Sub", "E:\\M\\Jazz\\Sub", jazz);
    Tree->LoadTree();
    QTreeWidgetItem* disk = TreeWidget.topLevelItem(0);
    TTreePathIndex index(disk);
    const auto node = [&](int id) { return Tree->FindNodeByID(id); };

    struct Case {
        const char* Path;
        int Find;      // exact spelling first, else the only one without case; 0: none
        int FindExact; // 0: none
        int All;       // how many differ only in case
    };
    const Case cases[] = {
        {"E:\\M\\Rock", upper, upper, 2},
        {"x:\\M\\rock\\", lower, lower, 2},
        {"E:\\M\\ROCK", 0, 0, 2}, // two candidates: neither is taken
        {"E:\\m\\JAZZ", jazz, 0, 1},
        {"E:\\M", e, e, 1},
        {"E:\\M\\Pop", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(index.Find(c.Path), c.Find ? node(c.Find) : nullptr);
        EXPECT_EQ(index.FindExact(c.Path), c.FindExact ? node(c.FindExact) : nullptr);
        EXPECT_EQ(index.FindAll(c.Path).size(), c.All);
        // The tree's own lookup follows the same rule.
        EXPECT_EQ(Tree->FindNodeByPath(disk, c.Path), c.Find ? node(c.Find) : nullptr);
    }
    // Forgetting a subtree forgets its descendants; adding it back finds them again.
    index.RemoveSubtree(node(jazz));
    EXPECT_EQ(index.Find("E:\\M\\Jazz\\Sub"), nullptr);
    index.RemoveSubtree(node(lower));
    EXPECT_EQ(index.Find("E:\\M\\ROCK"), node(upper));
    index.AddSubtree(node(jazz));
    EXPECT_EQ(index.Find("E:\\M\\jazz\\sub"), node(sub));
}

TEST_F(BrowserTest, TheTreesPathIndexFollowsEveryChangeOfTheTree)
{
    const int e = Disk("E", "E:\\");
    const int a = Folder("A", "E:\\A", e);
    const int b = Folder("B", "E:\\A\\B", a);
    const int f = Disk("F", "F:\\");
    const int fa = Folder("A", "F:\\A", f); // the same path on the next disk
    Tree->LoadTree();
    const auto node = [&](int id) { return Tree->FindNodeByID(id); };
    const auto from = [&](int id, const char* path) { return Tree->FindNodeByPath(node(id)->child(0), path); };
    // The index counts five paths: E, E:\A, E:\A\B, F and F:\A.
    ASSERT_EQ(from(e, "D:\\A\\B"), node(b)); // the index is made here
    EXPECT_EQ(Tree->Paths().Size(), 5);

    // Each disk's lookup stays in its disk; from a disk node the following disks count too.
    EXPECT_EQ(from(e, "x:\\a"), node(a));
    EXPECT_EQ(from(f, "x:\\a"), node(fa));
    EXPECT_EQ(Tree->FindNodeByPath(node(e), "E:\\A"), node(a)); // the first of two in tree order
    EXPECT_EQ(Tree->FindNodeByPath(node(e), "x:\\a"), nullptr);  // two equal without case
    // A lookup that starts at a later disk never reaches an earlier disk's folders.
    EXPECT_EQ(Tree->FindNodeByPath(node(f), "E:\\A\\B"), nullptr);

    // AddFolder, AddDisk and SetNodePath keep the index in step. From G's child the path "E:\A"
    // finds G's folder, because the drive is ignored and the search stays in G. After the rename
    // only "G:\z" finds it.
    QTreeWidgetItem* c = Tree->AddFolder(node(b), "C", "E:\\A\\B\\C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(from(e, "E:\\a\\b\\c"), c);
    int id = 0;
    QTreeWidgetItem* g = Tree->AddDisk(nullptr, "G:\\", id);
    ASSERT_NE(g, nullptr);
    QTreeWidgetItem* ga = Tree->AddFolder(g, "A", "G:\\A");
    EXPECT_EQ(Tree->FindNodeByPath(g->child(0), "E:\\A"), ga);
    Tree->SetNodePath(ga, "G:\\Z");
    EXPECT_EQ(Tree->FindNodeByPath(g->child(0), "G:\\A"), nullptr);
    EXPECT_EQ(Tree->FindNodeByPath(g->child(0), "G:\\z"), ga);

    // Nodes deleted by the tree (their data released first) or deleted directly leave the index.
    Tree->DeleteNode(c);
    EXPECT_EQ(from(e, "E:\\A\\B\\C"), nullptr);
    delete node(a); // with its child B
    EXPECT_EQ(from(f, "E:\\A"), node(fa));
    EXPECT_TRUE(Tree->Paths().FindAll("E:\\A\\B").isEmpty());
    EXPECT_EQ(Tree->Paths().Size(), 5); // E, F, F:\A, G, G:\Z
    EXPECT_EQ(Tree->Paths().FindAll("E:\\A").size(), 1);

    // A new load starts a new index; a disk's folders brought later join it.
    Tree->ClearTree();
    EXPECT_EQ(Tree->Paths().Size(), 0);
    Tree->LoadDisks();
    EXPECT_EQ(Tree->FindNodeByPath(TreeWidget.topLevelItem(1), "F:\\A"), nullptr);
    for (int i = 0; i < TreeWidget.topLevelItemCount(); ++i)
        Tree->LoadDiskFolders(TreeWidget.topLevelItem(i));
    EXPECT_EQ(Tree->FindNodeByPath(TreeWidget.topLevelItem(1), "F:\\A"), node(fa));
    // The view may outlive the tree object with the index made.
    Tree.reset();
    TreeWidget.clear();
}

TEST_F(BrowserTest, LoadDisksBringsADisksFoldersOnlyWhenAsked)
{
    const int one = Disk("One", "D:\\");
    const int low = Folder("Low", "D:\\High\\Low", one);
    const int high = Folder("High", "D:\\High", one);
    ASSERT_TRUE(ExecSQL("update folders set parentid=? where id=?", QVariantList{high, low})); // parent after child
    Folder("Deep", "D:\\High\\Low\\Deep", low);
    const int two = Disk("Two", "E:\\");
    Folder("Other", "E:\\Other", two);
    Folder("Late", "D:\\Late", one); // the other disk's folder lies between this disk's IDs
    // Renders the subtree as lines indented by node level. It walks NextNode from n and stops at
    // the first node that is not deeper than n.
    const auto shape = [](QTreeWidgetItem* n) {
        QStringList s;
        for (QTreeWidgetItem* x = n; x && (x == n || NodeLevel(x) > NodeLevel(n)); x = NextNode(x))
            s << QString("%1%2").arg(QString(NodeLevel(x), u' '), x->text(0));
        return s;
    };
    Tree->LoadTree();
    const QStringList whole = shape(TreeWidget.topLevelItem(0));
    // The five lines are One, High, Low, Deep and Late, with Low placed under High even though its
    // parent has the higher ID.
    ASSERT_EQ(whole.size(), 5);
    Tree->LoadDiskFolders(TreeWidget.topLevelItem(0)); // the whole tree is there: nothing to add
    EXPECT_EQ(shape(TreeWidget.topLevelItem(0)), whole);

    Tree->ClearTree();
    Tree->LoadDisks();
    ASSERT_EQ(Texts(Tops(TreeWidget)), (QStringList{"One", "Two"}));
    EXPECT_EQ(TreeWidget.topLevelItem(0)->childCount(), 0);
    // LoadDisks sets each disk's image index itself, without loading its folders.
    EXPECT_EQ(NodeData(TreeWidget.topLevelItem(1))->ImageIndex, Icons->IconIndex("e:\\"));
    for (int i = 0; i < 2; ++i) // the second time adds nothing
        Tree->LoadDiskFolders(TreeWidget.topLevelItem(0));
    EXPECT_EQ(shape(TreeWidget.topLevelItem(0)), whole);
    // Loading disk One's folders leaves disk Two empty, even though Two's folder lies between
    // One's folder IDs.
    EXPECT_EQ(TreeWidget.topLevelItem(1)->childCount(), 0);

    // A disk made after the load has its folders from its run, none from the catalog.
    Tree->SetVolumeInfo([](const QString&, QString& label, QString& serial) {
        label = "Three";
        serial = "0A1B2C3D";
        return true;
    });
    int id = 0;
    QTreeWidgetItem* added = Tree->AddDisk(nullptr, "F:\\", id);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(Tree->AddFolder(added, "New", "F:\\New"), nullptr);
    // The disk added after the load already has its folder from AddFolder, and LoadDiskFolders
    // must not add a duplicate of it.
    Tree->LoadDiskFolders(added);
    EXPECT_EQ(added->childCount(), 1);
}
