#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Drive letters on a machine that has none.
//
// The catalog stores Windows paths ("E:\Music\a.mp3"); this unit maps each letter to a directory
// of this machine, the way Wine does:
//   C:        the root directory "/", a fixed drive;
//   D:, E:... first every optical drive (/dev/sr*, present even without a disc, followed by
//             mounted CD images: loop devices holding iso9660 or udf), then every mounted
//             removable block device (including other loop devices), then every mounted network
//             file system; each group in the order of its device or mount point names.
// A drive's root is its mount point. An optical drive without a disc has no root: every query
// about it fails quietly, as a Windows drive without a medium does.
//
// Label, serial number and file system come from libblkid, probing the device behind the mount.
// When the device cannot be read (no permission), udev's /dev/disk/by-uuid and by-label links
// are asked; when nothing is known, the label is empty, the serial "00000000" and the file system
// the type named in the mount table.
//
// The serial number is always 8 upper-case hexadecimal digits: FAT and exFAT volume IDs as they
// are ("1A2B-3C4D" gives 1A2B3C4D), the low 32 bits of an NTFS serial, for any other file system
// the first 32 bits of the SHA-1 of its UUID text, and 00000000 without a UUID.
//
// Override: when the environment variable ZARN_DRIVES names an ini file, that file replaces the
// discovery entirely. Each section [C], [D], ... is one drive with the keys
//   Root        native directory; empty (or missing) means no medium in the drive
//   Device      block device or image file that libblkid probes for label, serial, file system
//   Type        drive type code (below); 3 when missing
//   Label, Serial, FileSystem   given values win over probed ones (Serial: up to 8 hex digits,
//               dashes ignored, "ff" reads as 000000FF; anything else is ignored)
// The file is read again on every query, so a test can swap the disc by rewriting it.
//
// Every query looks at the machine afresh (mount table, /dev, the override file), which costs a
// fraction of a millisecond; nothing is cached, so a disc swap is seen at once.
// Every function here is safe to call from any thread and never throws.
namespace Drives {

// The Windows drive type codes, which the catalog's callers compare against.
enum DriveTypeCode : int {
    DriveUnknown = 0,
    DriveNoRootDir = 1, // no such drive
    DriveRemovable = 2,
    DriveFixed = 3,
    DriveRemote = 4,
    DriveCdRom = 5,
    DriveRamDisk = 6,
};

// The Windows file system flags reported for a volume.
enum FileSystemFlag : int {
    FsCaseSensitiveSearch = 0x00000001,
    FsCasePreservedNames = 0x00000002,
    FsUnicodeOnDisk = 0x00000004,
    FsReadOnlyVolume = 0x00080000,
};

struct Drive {
    QChar Letter;               // 'C'...'Z', upper case
    int Type = DriveUnknown;
    QString Root;               // native directory without trailing "/" ("/" itself for C:);
                                // empty: no medium
    QString Device;             // what libblkid probes; may be empty
    QString MountType;          // file system type from the mount table, when discovered
    // Values given by the override file, which win over probed ones.
    std::optional<QString> Label, Serial, FileSystem;

    bool HasMedium() const { return !Root.isEmpty(); }
    QString CatalogRoot() const { return QString(Letter) + QStringLiteral(":\\"); } // "D:\"
};

struct VolumeInfo {
    QString Label;                       // volume label; empty when none
    QString Serial = QStringLiteral("00000000");
    QString FileSystem;                  // FAT, FAT32, NTFS, exFAT, CDFS, UDF, or as libblkid names it
    int ComponentLen = 0;                // longest file name the volume takes
    int Flags = 0;                       // FileSystemFlag bits
};

// The drives of this machine now, in letter order.
QList<Drive> List();

// The drive with this letter (either case); false when there is none.
bool Find(QChar letter, Drive& drive);

// The roots of all drives as catalog paths: "C:\", "D:\", ... in letter order.
QStringList LogicalDriveRoots();

// The drive type code of a letter (either case); DriveNoRootDir for a letter without a drive.
int DriveType(QChar letter);

// Label, serial, file system, component length and flags of the medium in a drive.
// False, with the defaults of VolumeInfo (empty label, serial "00000000"), when there is no such
// drive or no medium in it.
bool ReadVolume(QChar letter, VolumeInfo& info);

// "E:\Music\a.mp3" -> "<root of E:>/Music/a.mp3". The letter may be of either case; "\" and "/"
// both separate names; "." and ".." are resolved and never climb above the drive's root.
// Empty for a path that is no drive path, for an unknown letter and for a drive without medium.
// A path ending in a separator gives a native path ending in "/".
QString ToNative(const QString& catalogPath);

// "/media/usb/Music" -> "D:\Music", by the drive whose root is the longest prefix of the absolute,
// cleaned path. A drive root gives "D:\" with its backslash; other folders keep a trailing
// separator only when they had one. Empty for an empty path or one that no drive covers.
QString ToCatalog(const QString& nativePath);

// Building blocks, public for tests.
// The serial text for a UUID as libblkid gives it for a file system type.
QString SerialFromUuid(const QString& fsType, const QString& uuid);
// The Windows name of a file system type ("vfat" + "FAT32" -> "FAT32", "iso9660" -> "CDFS").
QString FileSystemName(const QString& fsType, const QString& fsVersion);
// libblkid's view of a device or image file; false when nothing could be found out.
struct Probe {
    QString Type, Version, Label, Uuid;
};
bool ProbeDevice(const QString& device, Probe& probe);
// One line of /proc/self/mounts.
struct MountEntry {
    QString Source, Point, Type;
};
// The lines of a mount table, octal escapes decoded; a later mount on a point hides earlier ones.
QList<MountEntry> ParseMounts(const QByteArray& table);
// The drives for a mount table, the optical devices present and a test for removable devices.
QList<Drive> AssignLetters(const QList<MountEntry>& mounts, const QStringList& opticalDevices,
                           const std::function<bool(const QString& device)>& isRemovable);

} // namespace Drives
