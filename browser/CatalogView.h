#pragma once

#include <QString>

class QTreeWidget;
class QTreeWidgetItem;
class TIcons;
class TZarnListView;

// The work behind the catalog tab: filling the file list for a tree node and the statistics of
// folders and selections. The main window calls these from its handlers.

// Rebuilds the list for a tree node: its subfolders, then its files (one query). A null node
// lists the top-level nodes (the disks). A file query that cannot be opened raises
// EDatabaseError after the folder rows were added; the list is usable in either case.
void FillCatalogList(TZarnListView& list, TIcons* icons, QTreeWidget* tree, QTreeWidgetItem* node);

struct TSubtreeStatistics {
    qint64 FileCount = 0;
    qint64 DurationSum = 0; // seconds
    double SizeSum = 0;     // bytes
    int SubfolderCount = 0; // every folder below the node, at any depth
};

// One aggregate over the files of the node's subtree. False for a null node or an empty ID
// list. The ID list is sent in chunks the server accepts, so large disks work too. A query
// that cannot be opened raises EDatabaseError.
bool SubtreeStatistics(QTreeWidgetItem* node, TSubtreeStatistics& stats);

// "Složka obsahuje: 12 souborů, 2 podsložek, 54.31 MB (47:12 m)"
QString FolderStatisticsText(const TSubtreeStatistics& stats);
// "Je vybráno: 3 souborů, 1 složek, 10.00 MB (12:00 m)"
QString SelectionStatisticsText(qint64 files, qint64 folders, double size, qint64 duration);

// Statistics of the selected rows of a catalog list: file rows count themselves, folder rows
// count as folders and add their subtree's duration and size. False when nothing is selected.
bool SelectionStatistics(QTreeWidget* list, QString& text);
