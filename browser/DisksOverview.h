#pragma once

#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TIcons;

// "Přehled disků": one row per disk of the open catalog with its name, serial, catalog path,
// time of scanning, number of files, size and length, sortable by every column. A double-click
// (or Enter) hands the disk's root folder to OnSelectDisk and closes the dialog.
class TfDisksOverview : public QDialog {
    Q_OBJECT
public:
    // The columns, in their order.
    enum TColumn { colName, colSerial, colPath, colScanned, colFiles, colSize, colDuration, ColumnCount };

    explicit TfDisksOverview(TIcons* icons, QWidget* parent = nullptr);

    // Fills the list from the open catalog; a catalog that cannot be read raises EDatabaseError.
    void LoadDisks();
    // The root folder of a row's disk (0 when it has none).
    static int RowRootFolder(const QTreeWidgetItem* row);

    std::function<void(int rootFolderID)> OnSelectDisk;

    QTreeWidget* lvDisks = nullptr;
    QLabel* labTotal = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void RowActivated(QTreeWidgetItem* row);
    TIcons* FIcons;
};
