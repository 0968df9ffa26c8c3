#pragma once

#include <QChar>
#include <QObject>
#include <QString>
#include <functional>

class QTimer;

// One drive, named by its letter: volume label, serial number, file system, drive type and file
// system flags, read through platform/Drives. It can watch a removable or CD drive for a change
// of medium: a QTimer on the thread that owns the object re-reads the drive every CheckPeriod
// milliseconds and raises OnSNChanged when the serial number differs from the one seen before.
//
// Reading never fails outwardly: a missing drive or one without a medium gives serial
// "00000000", an empty label and an empty file system. Use it on the main thread.
class TDiskCaps : public QObject {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TDiskCaps(QObject* parent = nullptr);
    ~TDiskCaps() override;

    QChar Drive() const { return FDrive; }
    // A different letter (case-sensitive: 'c' differs from 'C') re-reads the drive, ends a watch
    // and raises OnDriveChanged.
    void SetDrive(QChar value);

    const QString& DiskLabel() const { return FDiskLabel; }
    const QString& DiskSerial() const { return FDiskSerial; } // 8 upper-case hex digits
    int ComponentLen() const { return FComponentLen; }
    const QString& FileSystem() const { return FFileSystem; }
    int DriveType() const { return FDriveType; }               // Drives::DriveTypeCode
    int DriveFlags() const { return FDriveFlags; }             // Drives::FileSystemFlag bits
    // True when the last reading found a medium (not part of the original component; lets
    // GetVolumeInfo tell a readable volume from the fallback values).
    bool VolumeRead() const { return FVolumeRead; }

    bool CheckSNChange() const { return FCheckSNChange; }
    // True starts watching only for a removable (2) or CD (5) drive with a positive period;
    // otherwise the value reads back false.
    void SetCheckSNChange(bool value);

    int CheckPeriod() const { return FCheckPeriod; }
    void SetCheckPeriod(int value);

    TNotifyEvent OnDriveChanged;
    TNotifyEvent OnSNChanged;

    // Reads the drive information again.
    void Refresh();

private:
    void StartTimer();
    void StopTimer();
    void TimerTick();

    QChar FDrive = u'C';
    QString FDiskLabel;
    QString FDiskSerial = QStringLiteral("00000000");
    int FComponentLen = 0;
    QString FFileSystem;
    int FDriveType = 0;
    int FDriveFlags = 0;
    bool FVolumeRead = false;
    bool FCheckSNChange = false;
    int FCheckPeriod = 2000;
    QString FLastSerial;
    QTimer* FTimer = nullptr;
};

// The volume label and serial number of the drive named by the path's first character ("E:\..."),
// or of drive C: for an empty path. True when the volume could be read; false for an unknown
// drive or one without a medium, with label "" and serial "00000000" all the same.
bool GetVolumeInfo(const QString& path, QString& label, QString& serial);
