#pragma once

#include <QDialog>
#include <QStringList>

#include "scan/DiscScanRun.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTreeWidgetItem;
class TZarnTree;

// The scanning dialog "Načítám disk": shows the folder being worked on and the progress of one
// add or update run, and offers Stop. The work itself is the run's (DiscScanRun.h); the dialog
// starts it when it is shown and closes when it ends.
class TfDiscScanner : public QDialog, public TScanFrontEnd {
    Q_OBJECT
public:
    TfDiscScanner(TDiscScanRun& run, QWidget* parent = nullptr);

    QLabel* FileLabel;
    QProgressBar* ProgressBar;
    QPushButton* btnStop;

    TDiscScanRun& Run() { return FRun; }

    void btnStopClick();

    // TScanFrontEnd
    void ScanCaption(const QString& text) override;
    void ScanFolder(const QString& folder) override;
    void ScanProgressMax(int max) override;
    void ScanProgress(int position) override;
    void ProcessMessages() override;
    void ScanFinished() override;
    bool ConfirmEmptyUpdate(const QString& path) override;
    bool ConfirmSerialMismatch(const QString& path, const QString& stored, const QString& found) override;

public slots:
    // Esc and the title bar's close box. While the files are written it ends the run after the
    // current file (as a confirmed Stop does); while walking it halts the search for good, so
    // no hit reaches the dialog after it is gone.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDiscScanRun& FRun;
    bool FStarted = false;
};

// The user's side of a run: the "DiskExists" question and the modal scanning dialog; paths that
// could not be stored are shown once when the dialog has closed.
class TDialogScanHost : public TScanHost {
public:
    explicit TDialogScanHost(QWidget* parent = nullptr) : FParent(parent) {}
    int AskDiskExists(const QString& path) override;
    void Execute(TDiscScanRun& run) override;

private:
    QWidget* FParent;
};

// The dialog roads: add paths as disks (one path with the existence check), update a disk.
void AddDisks(TZarnTree& tree, const QStringList& paths, const QString& mask, QWidget* parent = nullptr);
int CheckDiskExists(const QString& path);
void UpdateDisk(TZarnTree& tree, QTreeWidgetItem* node, const QString& mask, QWidget* parent = nullptr);
