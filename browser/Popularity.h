#pragma once

#include <QDialog>
#include <QString>

class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;

// The popularity dialog: shows the average mark (1 best ... 5) of a set of files, or of all files
// in a set of folders, and writes the chosen mark to all of them. The folder properties dialog
// borrows its group box for its own tab (OpenFolderPopularityPanel).
class TfPopularity : public QDialog {
    Q_OBJECT
public:
    explicit TfPopularity(QWidget* parent = nullptr);

    // Comma-separated FILES ids; empty when rating folders.
    QString FileIds;
    // Comma-separated FOLDERS ids (a branch); used when FileIds is empty.
    QString FolderIds;
    // The user moved the slider since LoadPopularity.
    bool Modified = false;

    QGroupBox* GroupBox = nullptr;
    // Vertical, 1 at the top to 5 at the bottom.
    QSlider* TrackBar = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    // Sets the slider to the current average mark (3 when there are no files or the catalog
    // cannot tell), then starts counting changes.
    void LoadPopularity();
    // Writes the slider's mark to every file of the id list, all in one transaction. On failure
    // nothing is changed, the user is told, and the result is false.
    bool SavePopularity();

    // The average mark of the files as the catalog's AVG computes it (the sum over the count,
    // truncated), over id lists of any length; -1 when there are no files or it failed.
    static int AverageOf(const QString& column, const QString& ids);

private:
    void TrackBarChange();
    bool FLoaded = false;
};

// The dialog while an entry point uses it (one at a time).
extern TfPopularity* fPopularity;

// Value <= 0: shows the dialog at the files' average; OK writes the chosen mark and answers it,
// Cancel answers -1. Value > 0: writes Value (kept within 1..5) without asking and answers it.
// -1 also when the write failed (the user was told).
int EditFilesPopularity(const QString& fileIds, int value);
// The same for all files in the folders.
int EditFoldersPopularity(const QString& folderIds, int value);
// Creates the dialog hidden with the folders' average loaded, for the folder properties dialog,
// which borrows its GroupBox until CloseFolderPopularityPanel.
TfPopularity* OpenFolderPopularityPanel(const QString& folderIds);
// Writes the mark when saveIt, and releases the dialog. False when the write failed.
bool CloseFolderPopularityPanel(bool saveIt);
