#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class TIcons;

// "Vlastnosti katalogu": the open catalog's name, last change, counts and sums, and its disks
// with the time each was read. It only shows; both buttons just close it.
class TfCatalogProperties : public QDialog {
    Q_OBJECT
public:
    // The disks' icons come from the main window's icon cache (may be null).
    explicit TfCatalogProperties(TIcons* icons, QWidget* parent = nullptr);

    // Fills the dialog from the open catalog. A lookup that fails leaves its text empty (a sum
    // counts as 0); a disk list that cannot be opened raises EDatabaseError.
    void LoadCatalog();

    QTabWidget* PageControl = nullptr;
    QWidget* tabGeneral = nullptr;
    QWidget* tabDisks = nullptr;
    QLineEdit* edName = nullptr;
    QLabel* labModified = nullptr;
    QLabel* labDisks = nullptr;
    QLabel* labFolders = nullptr;
    QLabel* labFiles = nullptr;
    QLabel* labSize = nullptr;
    QLabel* labDuration = nullptr;
    QTreeWidget* lvDisks = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

private:
    TIcons* FIcons;
};
