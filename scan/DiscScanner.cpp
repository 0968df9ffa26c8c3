#include "scan/DiscScanner.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "lang/Language.h"
#include "lang/Msgdlg.h"
#include "scan/mFileScan.h"

TfDiscScanner::TfDiscScanner(TDiscScanRun& run, QWidget* parent) : QDialog(parent), FRun(run)
{
    setObjectName(QStringLiteral("fDiscScanner"));
    setWindowTitle(QStringLiteral("Načítám disk"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(292, 109);

    FileLabel = new QLabel(this);
    FileLabel->setObjectName(QStringLiteral("FileLabel"));
    FileLabel->setGeometry(16, 12, 260, 16);
    FileLabel->setTextFormat(Qt::PlainText);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(16, 36, 260, 18);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    btnStop = new QPushButton(QStringLiteral("Stop"), this);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    btnStop->setGeometry(108, 70, 75, 25);
    btnStop->setDefault(true);
    connect(btnStop, &QPushButton::clicked, this, &TfDiscScanner::btnStopClick);

    LangTranslateForm(this);
    FRun.Front = this;
}

void TfDiscScanner::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!FStarted) {
        FStarted = true;
        FRun.Start();
    }
}

void TfDiscScanner::btnStopClick()
{
    if (FRun.Phase() == TDiscScanRun::TPhase::Done || FRun.StopRequested())
        return;
    if (MsgDlgShow(ScanText("CancelScanDisk"), mtConfirmation, mbYesNo, -1) != mrYes)
        return;
    // The run may have ended while the question was open.
    if (FRun.Phase() == TDiscScanRun::TPhase::Done)
        return;
    const bool walking = FRun.Phase() == TDiscScanRun::TPhase::Walking;
    FRun.Stop();
    // A halted walk never reports: the dialog waits to be closed from its title bar.
    if (walking)
        btnStop->setEnabled(false);
}

void TfDiscScanner::reject()
{
    if (FRun.Phase() == TDiscScanRun::TPhase::Inserting) {
        FRun.Stop(); // the run ends after the current file and closes the dialog itself
        return;
    }
    FRun.StopWalk();
    QDialog::reject();
}

void TfDiscScanner::ScanCaption(const QString& text)
{
    setWindowTitle(text);
}

void TfDiscScanner::ScanFolder(const QString& folder)
{
    // The label keeps its width; a long path loses its middle rather than its end.
    FileLabel->setText(FileLabel->fontMetrics().elidedText(folder, Qt::ElideMiddle, FileLabel->width()));
    FileLabel->setToolTip(folder);
}

void TfDiscScanner::ScanProgressMax(int max)
{
    ProgressBar->setMaximum(max);
}

void TfDiscScanner::ScanProgress(int position)
{
    // The bar's maximum is the number of hits minus one, so the last file would overshoot.
    ProgressBar->setValue(std::min(position, ProgressBar->maximum()));
}

void TfDiscScanner::ProcessMessages()
{
    QCoreApplication::processEvents();
}

void TfDiscScanner::ScanFinished()
{
    if (isVisible())
        accept();
}

bool TfDiscScanner::ConfirmEmptyUpdate(const QString& path)
{
    // Yes deletes rows: the question defaults to No.
    return MsgDlgShowDefault(ScanText("EmptyDiskUpdate").replace(QStringLiteral("%s"), path), mtConfirmation, mbYesNo,
                             mrNo) == mrYes;
}

bool TfDiscScanner::ConfirmSerialMismatch(const QString& path, const QString& stored, const QString& found)
{
    const QString text = ScanText("DiskSerialDiffers")
                             .replace(QStringLiteral("%path"), path)
                             .replace(QStringLiteral("%stored"), stored)
                             .replace(QStringLiteral("%found"), found);
    return MsgDlgShowDefault(text, mtConfirmation, mbYesNo, mrNo) == mrYes;
}

// ---------------------------------------------------------------------------------------------

int TDialogScanHost::AskDiskExists(const QString& /*path*/)
{
    return MsgDlgShow(ScanText("DiskExists"), mtConfirmation, mbYesNoCancel, -1);
}

void TDialogScanHost::Execute(TDiscScanRun& run)
{
    {
        TfDiscScanner dialog(run, FParent);
        dialog.exec();
        run.Front = nullptr;
    }
    // Stopped while the files were written: the catalog holds part of the disk, and says so.
    if (run.StopRequested() && !run.Summaries().isEmpty() && run.Summaries().last().DiskID > 0)
        MsgDlgShow(ScanText("ScanStopped").replace(QStringLiteral("%s"), run.Summaries().last().Path), mtWarning, mbOK, -1);
    // The message scrolls; past a few hundred lines the rest is only counted.
    const auto show = [](const char* key, const QStringList& paths) {
        if (paths.isEmpty())
            return;
        constexpr int shown = 500;
        QStringList lines = paths.mid(0, shown);
        if (paths.size() > shown)
            lines << QStringLiteral("... (+%1)").arg(paths.size() - shown);
        MsgDlgShow(ScanText(key).replace(QStringLiteral("%s"), lines.join(QStringLiteral("\r\n"))), mtWarning, mbOK, -1);
    };
    show("FoldersNotRead", run.Unread());
    show("DisksNotStored", run.Unstored());
}

void AddDisks(TZarnTree& tree, const QStringList& paths, const QString& mask, QWidget* parent)
{
    TDialogScanHost host(parent);
    AddDisks(tree, host, paths, mask);
}

int CheckDiskExists(const QString& path)
{
    TDialogScanHost host;
    return CheckDiskExists(host, path);
}

void UpdateDisk(TZarnTree& tree, QTreeWidgetItem* node, const QString& mask, QWidget* parent)
{
    TDialogScanHost host(parent);
    UpdateDisk(tree, host, node, mask);
}
