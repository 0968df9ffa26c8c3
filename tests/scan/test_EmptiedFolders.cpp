// An update that empties many folders at once, spread over a deep and a wide part of the tree.
#include "ScanUiSupport.h"

namespace {

using TEmptiedFolders = ScanCatalogTest;

TEST_F(TEmptiedFolders, AnUpdateRemovesEveryEmptiedFolderAndKeepsTheOthers)
{
    // 120 folders side by side and a chain 60 deep, each with one file; one wide folder and the
    // chain's 30th keep theirs.
    QString deep = "M/chain";
    QStringList chain;
    for (int i = 0; i < 60; ++i) {
        deep += QString("/d%1").arg(i);
        chain << deep;
        Put(deep + "/f.mp3");
    }
    for (int i = 0; i < 120; ++i)
        Put(QString("M/wide/w%1/f.mp3").arg(i, 3, 10, QChar('0')));
    Add({"D:\\M"});
    ASSERT_EQ(Count("folders"), 1 + 1 + 60 + 1 + 120);
    ASSERT_EQ(Count("files"), 180);

    for (int i = 0; i < 60; ++i)
        if (i != 29)
            Remove(chain[i] + "/f.mp3");
    for (int i = 0; i < 120; ++i)
        if (i != 77)
            Remove(QString("M/wide/w%1/f.mp3").arg(i, 3, 10, QChar('0')));
    Update();

    // What stays: the disk's folder, the way down to the chain's 30th, and the one wide folder.
    QStringList expected{"D:\\M", "D:\\M\\chain", "D:\\M\\wide", "D:\\M\\wide\\w077"};
    QString path = "D:\\M\\chain";
    for (int i = 0; i < 30; ++i)
        expected << (path += QString("\\d%1").arg(i));
    expected.sort();
    EXPECT_EQ(FolderPaths(), expected);
    EXPECT_EQ(Files(), (QStringList{path + "|f.mp3", "D:\\M\\wide\\w077|f.mp3"}));
    // The tree shows the same folders.
    int nodes = 0;
    std::function<void(QTreeWidgetItem*)> count = [&](QTreeWidgetItem* n) {
        ++nodes;
        for (int i = 0; i < n->childCount(); ++i)
            count(n->child(i));
    };
    ASSERT_EQ(FView->topLevelItemCount(), 1);
    count(FView->topLevelItem(0));
    EXPECT_EQ(nodes, expected.size());
}

} // namespace
