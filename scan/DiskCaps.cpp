/*
 * Reads one drive's volume facts into cached fields and, on request, polls it for a change of
 * medium. Refresh fills every field; SetDrive and SetCheckSNChange call it before acting, and a
 * watch runs a timer whose ticks re-read the drive and raise OnSNChanged when the serial differs
 * from the last one seen. GetVolumeInfo uses a temporary object for a one-off read.
 */
#include "DiskCaps.h"

#include "platform/Drives.h"

#include <QTimer>

TDiskCaps::TDiskCaps(QObject* parent) : QObject(parent)
{
    Refresh();
}

TDiskCaps::~TDiskCaps()
{
    StopTimer();
}

void TDiskCaps::Refresh()
{
    Drives::VolumeInfo info;
    // Every field is overwritten from info whether or not the read succeeded, so a failed read
    // replaces the previous values.
    FVolumeRead = Drives::ReadVolume(FDrive, info);
    FDiskLabel = info.Label;
    FDiskSerial = info.Serial;
    FComponentLen = info.ComponentLen;
    FDriveFlags = info.Flags;
    FFileSystem = info.FileSystem;
    FDriveType = Drives::DriveType(FDrive);
}

void TDiskCaps::SetDrive(QChar value)
{
    if (value == FDrive)
        return;
    FDrive = value;
    Refresh();
    // Ends a watch on the old drive; the serial it saw means nothing for the new letter.
    SetCheckSNChange(false);
    if (OnDriveChanged)
        OnDriveChanged(this);
}

void TDiskCaps::SetCheckSNChange(bool value)
{
    if (value == FCheckSNChange)
        return;
    FCheckSNChange = value;
    // Re-read first so the drive type tested below and the serial taken as baseline are current.
    Refresh();
    if (!value) {
        StopTimer();
        return;
    }
    if (FCheckPeriod <= 0 || (FDriveType != Drives::DriveRemovable && FDriveType != Drives::DriveCdRom)) {
        FCheckSNChange = false;
        return;
    }
    FLastSerial = FDiskSerial;
    StartTimer();
}

void TDiskCaps::SetCheckPeriod(int value)
{
    if (value == FCheckPeriod)
        return;
    StopTimer();
    FCheckPeriod = value;
    if (FCheckSNChange && value > 0)
        StartTimer();
}

void TDiskCaps::StartTimer()
{
    StopTimer();
    FTimer = new QTimer(this);
    FTimer->setInterval(FCheckPeriod);
    connect(FTimer, &QTimer::timeout, this, &TDiskCaps::TimerTick);
    FTimer->start();
}

void TDiskCaps::StopTimer()
{
    if (!FTimer)
        return;
    // A handler of OnSNChanged may end the watch from inside the timer's own signal: the timer
    // is stopped at once and freed once that signal has returned.
    FTimer->stop();
    FTimer->deleteLater();
    FTimer = nullptr;
}

void TDiskCaps::TimerTick()
{
    Refresh();
    if (FDiskSerial != FLastSerial) {
        FLastSerial = FDiskSerial;
        if (OnSNChanged)
            OnSNChanged(this);
    }
}

bool GetVolumeInfo(const QString& path, QString& label, QString& serial)
{
    TDiskCaps caps;
    // An empty path keeps the default drive, which the constructor has already read.
    if (!path.isEmpty())
        caps.SetDrive(path[0]);
    label = caps.DiskLabel();
    serial = caps.DiskSerial();
    return caps.VolumeRead();
}
