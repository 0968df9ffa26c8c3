/*
 * Maps the machine's mounts onto Windows-style drive letters and translates between catalog paths
 * such as "D:\dir\" and native paths. Discover reads /proc/self/mounts, takes each /dev/sr* node
 * as an optical drive and passes both to AssignLetters, which gives C: to "/" and letters from D:
 * onward to optical drives, loop images, removable disks and network shares in that order. A
 * non-empty ZARN_DRIVES instead names an ini file whose letter sections describe the drives. Find,
 * LogicalDriveRoots and ToCatalog call List on each use, so nothing is cached and a newly mounted
 * medium shows at once.
 */
#include "Drives.h"

#include "IniFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <blkid/blkid.h>
#include <sys/statvfs.h>

namespace Drives {

namespace {

// "\040" in the mount table is a blank, "\011" a tab, and so on.
QString UnescapeMount(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The backslash needs three bytes after it; one too near the end of the field is copied as
        // it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int v = field.mid(i + 1, 3).toInt(&ok, 8);
            // Three characters that are no octal number leave the backslash in place and are
            // copied one by one.
            if (ok) {
                out.append(char(v));
                // Skips the three digits; the loop's own ++i then moves past the last of them.
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    // Decoded only after every escape is undone, so a name with multibyte characters comes out
    // whole.
    return QFile::decodeName(out);
}

QString Canonical(const QString& path)
{
    // canonicalFilePath is empty for a path that does not exist; the path itself is kept then, so
    // a missing device still compares by its name.
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? path : c;
}

QString CleanRoot(const QString& root)
{
    if (root.isEmpty())
        return root;
    // Made absolute and cleaned, e.g. "/mnt/usb/" becomes "/mnt/usb", so roots compare as plain
    // strings; an empty root stays empty and means no medium.
    QString r = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    return r.isEmpty() ? QStringLiteral("/") : r;
}

QString ReadSysFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // An unreadable file gives an empty text; trimmed drops the trailing line break so the value
    // compares with "1".
    return QString::fromLatin1(f.readAll()).trimmed();
}

// A block device the kernel marks removable, or one that hangs on a USB bus (USB disks often
// claim to be fixed).
bool IsRemovableBlock(const QString& device)
{
    // Resolving a link first, e.g. one under /dev/disk, gives the kernel's name such as "sdb1".
    const QString name = QFileInfo(Canonical(device)).fileName();
    if (name.isEmpty())
        return false;
    // The sysfs entry is resolved into the device tree, whose path shows the bus the disk hangs
    // on; the "/usb" test below relies on that.
    QString sys = Canonical(QStringLiteral("/sys/class/block/") + name);
    if (!QFileInfo::exists(sys))
        return false;
    if (QFileInfo::exists(sys + QStringLiteral("/partition")))
        sys = QFileInfo(sys).path(); // the whole disk holds the flags
    return ReadSysFile(sys + QStringLiteral("/removable")) == u"1" || sys.contains(u"/usb");
}

// Device and mount names in the order people expect: sr2 before sr10.
bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        // Runs of digits compare by value: after leading zeros are skipped the longer run is the
        // larger, and runs of equal length compare digit by digit. E.g. "sr2" against "sr10": runs
        // "2" and "10", lengths 1 and 2, so sr2 comes first.
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype ei = i, ej = j;
            while (ei < a.size() && a[ei].isDigit())
                ++ei;
            while (ej < b.size() && b[ej].isDigit())
                ++ej;
            qsizetype si = i, sj = j; // leading zeros do not count
            // The si + 1 < ei bound keeps at least one digit, so "000" compares as "0".
            while (si + 1 < ei && a[si] == u'0')
                ++si;
            while (sj + 1 < ej && b[sj] == u'0')
                ++sj;
            const QStringView na = QStringView(a).mid(si, ei - si), nb = QStringView(b).mid(sj, ej - sj);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            if (na != nb)
                return na < nb;
            // Equal values continue after the runs, so "sr02" and "sr2" are treated alike here.
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    // When one name is a prefix of the other the shorter sorts first; equal names give false both
    // ways, so stable_sort keeps their order.
    return a.size() - i < b.size() - j;
}

bool IsNetworkType(const QString& type)
{
    // Types must match exactly; any other type not from a /dev/ source gets no letter in
    // AssignLetters.
    static const QSet<QString> types{"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                     "9p", "fuse.sshfs", "sshfs", "fuse.davfs2", "davfs"};
    return types.contains(type);
}

bool IsOpticalType(const QString& type)
{
    // Asked only for loop devices, so a mounted iso9660 or udf image gets a CD-ROM letter.
    return type == u"iso9660" || type == u"udf";
}

} // namespace

QList<MountEntry> ParseMounts(const QByteArray& table)
{
    QList<MountEntry> mounts;
    const QList<QByteArray> lines = table.split('\n');
    for (const QByteArray& line : lines) {
        // Lines with fewer than three fields, such as the empty one after the final line break,
        // are skipped; blanks inside names are escaped in the table and do not split.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3)
            continue;
        // Only the source, the mount point and the type are kept; the options and the rest of the
        // line are ignored.
        MountEntry m{UnescapeMount(fields[0]), UnescapeMount(fields[1]), QString::fromLatin1(fields[2])};
        // A later mount on the same point hides the earlier ones.
        mounts.erase(std::remove_if(mounts.begin(), mounts.end(),
                                    [&](const MountEntry& o) { return o.Point == m.Point; }),
                     mounts.end());
        // Appended after removal, so the list follows the order of each point's last mount.
        mounts.append(m);
    }
    return mounts;
}

QList<Drive> AssignLetters(const QList<MountEntry>& mounts, const QStringList& opticalDevices,
                           const std::function<bool(const QString&)>& isRemovable)
{
    QList<Drive> out;

    // C: comes first even when no "/" mount is listed; it then has no device and no mount type.
    Drive c;
    c.Letter = u'C';
    c.Type = DriveFixed;
    c.Root = QStringLiteral("/");
    QString rootDevice;
    for (const MountEntry& m : mounts)
        if (m.Point == u"/") {
            c.MountType = m.Type;
            // Only a /dev/ source counts as the root device; with any other source C: has no
            // device and no other mount is skipped as the root's.
            if (m.Source.startsWith(u"/dev/")) {
                c.Device = m.Source;
                rootDevice = Canonical(m.Source);
            }
        }
    out.append(c);

    // Drives without a device, which are sorted by this, are those without a mount.
    const auto byName = [](const Drive& a, const Drive& b) {
        return NaturalLess(a.Device.isEmpty() ? a.Root : a.Device, b.Device.isEmpty() ? b.Root : b.Device);
    };

    QList<Drive> optical, images, removable, network;
    QSet<QString> seenDevices;
    // Each optical device gets a place whether or not a medium is in it; its Root stays empty
    // until a mount of the same device is found, and the d.Root.isEmpty() test keeps the first
    // such mount.
    for (const QString& device : opticalDevices) {
        Drive d;
        d.Type = DriveCdRom;
        d.Device = device;
        const QString canon = Canonical(d.Device);
        seenDevices.insert(canon);
        for (const MountEntry& m : mounts)
            if (m.Source.startsWith(u"/dev/") && Canonical(m.Source) == canon && d.Root.isEmpty()) {
                d.Root = CleanRoot(m.Point);
                d.MountType = m.Type;
            }
        optical.append(d);
    }
    // Added after the optical devices, so further mounts of the root device are skipped below.
    if (!rootDevice.isEmpty())
        seenDevices.insert(rootDevice);

    for (const MountEntry& m : mounts) {
        if (m.Point == u"/")
            continue; // C:, whatever it is mounted from
        Drive d;
        d.Root = CleanRoot(m.Point);
        d.MountType = m.Type;
        // Tested before the /dev/ check because network sources are not device paths; each network
        // mount gets its own letter.
        if (IsNetworkType(m.Type)) {
            d.Type = DriveRemote;
            network.append(d);
            continue;
        }
        // Mounts not from a device, such as tmpfs or proc, get no letter.
        if (!m.Source.startsWith(u"/dev/"))
            continue;
        const QString canon = Canonical(m.Source);
        if (seenDevices.contains(canon)) // the root device, a CD, or a second mount of a device
            continue;
        d.Device = m.Source;
        // Loop devices are taken without the removable test. A device that is neither a loop
        // device nor removable, such as a second internal disk, gets no letter.
        if (QFileInfo(canon).fileName().startsWith(u"loop")) {
            seenDevices.insert(canon);
            d.Type = IsOpticalType(m.Type) ? DriveCdRom : DriveRemovable;
            (d.Type == DriveCdRom ? images : removable).append(d);
        } else if (isRemovable(canon)) {
            seenDevices.insert(canon);
            d.Type = DriveRemovable;
            removable.append(d);
        }
    }
    // Stable sorts keep mount-table order for names that compare equal.
    std::stable_sort(optical.begin(), optical.end(), byName);
    std::stable_sort(images.begin(), images.end(), byName);
    std::stable_sort(removable.begin(), removable.end(), byName);
    std::stable_sort(network.begin(), network.end(),
                     [](const Drive& a, const Drive& b) { return NaturalLess(a.Root, b.Root); });

    // Letters run from D in group order: one CD drive and one USB disk give D: and E:.
    char16_t letter = u'D';
    for (const QList<Drive>* group : {&optical, &images, &removable, &network})
        for (Drive d : *group) {
            // Past Z the remaining drives are dropped; returning leaves both loops at once.
            if (letter > u'Z')
                return out;
            d.Letter = QChar(letter++);
            out.append(d);
        }
    return out;
}

namespace {

QList<Drive> Discover()
{
    QFile f(QStringLiteral("/proc/self/mounts"));
    // /proc files report size 0; readAll reads until the end.
    const QByteArray table = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    QStringList optical;
    // QDir::System is needed because device nodes are not regular files.
    const QStringList srs = QDir(QStringLiteral("/dev")).entryList({QStringLiteral("sr*")}, QDir::System | QDir::Files);
    for (const QString& sr : srs)
        optical << QStringLiteral("/dev/") + sr;
    return AssignLetters(ParseMounts(table), optical, IsRemovableBlock);
}

// The value of a key that is present, even when it is empty.
std::optional<QString> Given(const IniFile& ini, const QString& section, const QString& key)
{
    // Looking the key up in the section's key list, without regard to case, tells an empty value
    // from a missing key, which ReadString with an empty default cannot.
    const QStringList keys = ini.ReadSection(section);
    for (const QString& k : keys)
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return ini.ReadString(section, key, QString());
    return std::nullopt;
}

QList<Drive> FromOverride(const QString& fileName)
{
    const IniFile ini(fileName);
    QList<Drive> out;
    // Sections A to Z become drives in letter order; other sections are ignored.
    for (char16_t l = u'A'; l <= u'Z'; ++l) {
        const QString section(QChar{l});
        if (!ini.SectionExists(section))
            continue;
        Drive d;
        d.Letter = QChar(l);
        // An empty Root stays empty, so the drive reads as having no medium.
        d.Root = CleanRoot(ini.ReadString(section, QStringLiteral("Root"), QString()));
        d.Device = ini.ReadString(section, QStringLiteral("Device"), QString());
        d.Type = ini.ReadInteger(section, QStringLiteral("Type"), DriveFixed);
        // An absent key leaves the value unset; a present but empty one still overrides what the
        // device reports.
        d.Label = Given(ini, section, QStringLiteral("Label"));
        d.Serial = Given(ini, section, QStringLiteral("Serial"));
        d.FileSystem = Given(ini, section, QStringLiteral("FileSystem"));
        out.append(d);
    }
    return out;
}

// "1a2b-3c4d" -> "1A2B3C4D", "ff" -> "000000FF"; empty when the text is no serial.
QString NormalSerial(const QString& text)
{
    QString s = text.trimmed().remove(u'-').toUpper();
    // More than eight digits is no serial: a 16-digit NTFS id fails here, so SerialFromUuid passes
    // only its last eight.
    if (s.isEmpty() || s.size() > 8)
        return {};
    for (QChar ch : s)
        if (!((ch >= u'0' && ch <= u'9') || (ch >= u'A' && ch <= u'F')))
            return {};
    return s.rightJustified(8, u'0');
}

// The links below /dev/disk/by-* name a device by its UUID or label, readable without rights
// on the device itself. Names are escaped the udev way ("\x20" for a blank).
QString FindLinkTo(const QString& dir, const QString& canonicalDevice)
{
    const QStringList names = QDir(dir).entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot);
    for (const QString& n : names)
        if (Canonical(dir + u'/' + n) == canonicalDevice) {
            QByteArray out;
            const QByteArray raw = QFile::encodeName(n);
            for (qsizetype i = 0; i < raw.size(); ++i) {
                // "\x" with two hex digits becomes that byte; i += 3 skips the x and the digits,
                // the loop's ++i the last step.
                if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
                    bool ok = false;
                    const int v = raw.mid(i + 2, 2).toInt(&ok, 16);
                    if (ok) {
                        out.append(char(v));
                        i += 3;
                        continue;
                    }
                }
                out.append(raw[i]);
            }
            // Read as UTF-8 only after unescaping, so a label with multibyte characters comes out
            // whole.
            return QString::fromUtf8(out);
        }
    return {};
}

// What is known of the file system behind a drive's device, asking the device itself first.
Probe Identify(const Drive& d)
{
    Probe p;
    // A drive without a device, such as a network share or an override without Device, gets an
    // empty probe.
    if (d.Device.isEmpty())
        return p;
    if (ProbeDevice(d.Device, p))
        return p;
    // Without the right to read the device, udev's links still tell its UUID and label. The file
    // system type then comes from the mount table. (libblkid's own cache is not asked: reading
    // it through the library may rewrite the system's cache file.)
    const QString canon = Canonical(d.Device);
    p.Uuid = FindLinkTo(QStringLiteral("/dev/disk/by-uuid"), canon);
    p.Label = FindLinkTo(QStringLiteral("/dev/disk/by-label"), canon);
    // The type is taken from the mount table only when a UUID was found; otherwise it stays empty
    // and ReadVolume falls back to the mount type itself.
    if (!p.Uuid.isEmpty())
        p.Type = d.MountType;
    return p;
}

// The part of a catalog path after "X:", split into names with "." and ".." resolved.
bool SplitCatalog(const QString& catalogPath, QChar& letter, QStringList& names, bool& trailing)
{
    // Needs an ASCII letter and a colon; "1:" or a non-ASCII letter fails.
    if (catalogPath.size() < 2 || catalogPath[1] != u':' || !catalogPath[0].isLetter()
        || catalogPath[0].unicode() > 0x7f)
        return false;
    letter = catalogPath[0].toUpper();
    const QStringView rest = QStringView(catalogPath).mid(2);
    trailing = rest.endsWith(u'\\') || rest.endsWith(u'/');
    names.clear();
    qsizetype start = 0;
    // The loop runs to i == rest.size() so that a last name without a following separator is taken
    // too.
    for (qsizetype i = 0; i <= rest.size(); ++i) {
        if (i < rest.size() && rest[i] != u'\\' && rest[i] != u'/')
            continue;
        const QStringView name = rest.mid(start, i - start);
        start = i + 1;
        // Empty names from doubled or leading separators and "." are skipped; ".." drops the
        // previous name and stops at the root, e.g. "D:\a\..\..\b" gives just "b".
        if (name.isEmpty() || name == u".")
            continue;
        if (name == u"..") {
            if (!names.isEmpty())
                names.removeLast();
            continue;
        }
        names.append(name.toString());
    }
    return true;
}

} // namespace

QList<Drive> List()
{
    const QByteArray over = qgetenv("ZARN_DRIVES");
    return over.isEmpty() ? Discover() : FromOverride(QFile::decodeName(over));
}

bool Find(QChar letter, Drive& drive)
{
    // Letters are compared upper-cased because AssignLetters and the override both store capitals.
    const QChar up = letter.toUpper();
    const QList<Drive> all = List();
    for (const Drive& d : all)
        if (d.Letter == up) {
            drive = d;
            return true;
        }
    return false;
}

QStringList LogicalDriveRoots()
{
    QStringList roots;
    const QList<Drive> all = List();
    for (const Drive& d : all)
        roots.append(d.CatalogRoot());
    return roots;
}

int DriveType(QChar letter)
{
    Drive d;
    // A letter that no drive has gives DriveNoRootDir.
    return Find(letter, d) ? d.Type : DriveNoRootDir;
}

bool ReadVolume(QChar letter, VolumeInfo& info)
{
    // Reset first so a false return leaves no values from an earlier call.
    info = VolumeInfo();
    Drive d;
    // A drive without a medium, or whose root is no existing folder, has no volume.
    if (!Find(letter, d) || !d.HasMedium() || !QFileInfo(d.Root).isDir())
        return false;

    const Probe p = Identify(d);
    info.Label = p.Label;
    info.Serial = SerialFromUuid(p.Type, p.Uuid);
    // A probed type gets its Windows-style name, e.g. vfat with version FAT32 gives "FAT32";
    // otherwise the mount table's type is used as it stands.
    info.FileSystem = p.Type.isEmpty() ? d.MountType : FileSystemName(p.Type, p.Version);
    if (d.Label)
        info.Label = *d.Label;
    // Override values win over the probe; a Serial that does not normalize is ignored and the
    // probed one kept.
    if (d.Serial && !NormalSerial(*d.Serial).isEmpty())
        info.Serial = NormalSerial(*d.Serial);
    if (d.FileSystem)
        info.FileSystem = *d.FileSystem;

    struct statvfs vfs {};
    const bool haveVfs = ::statvfs(QFile::encodeName(d.Root).constData(), &vfs) == 0;
    // 255 when statvfs fails.
    info.ComponentLen = haveVfs ? int(vfs.f_namemax) : 255;
    const QString fs = info.FileSystem.toUpper();
    const bool windowsFs = fs.startsWith(u"FAT") || fs == u"NTFS" || fs == u"EXFAT" || fs == u"CDFS"
                           || fs == u"UDF";
    // Every volume is marked case-preserving and Unicode; only those not named like a Windows file
    // system also get the case-sensitive flag.
    info.Flags = FsCasePreservedNames | FsUnicodeOnDisk | (windowsFs ? 0 : FsCaseSensitiveSearch);
    // CD-ROM drives are always read-only, other drives only when mounted read-only.
    if ((haveVfs && (vfs.f_flag & ST_RDONLY)) || d.Type == DriveCdRom)
        info.Flags |= FsReadOnlyVolume;
    return true;
}

QString ToNative(const QString& catalogPath)
{
    QChar letter;
    QStringList names;
    bool trailing = false;
    if (!SplitCatalog(catalogPath, letter, names, trailing))
        return {};
    Drive d;
    if (!Find(letter, d) || !d.HasMedium())
        return {};
    // E.g. Root "/media/usb" and "E:\Music\a.mp3" give "/media/usb/Music/a.mp3"; the endsWith test
    // avoids "//" under Root "/".
    QString native = d.Root;
    for (const QString& n : names) {
        if (!native.endsWith(u'/'))
            native += u'/';
        native += n;
    }
    if (trailing && !native.endsWith(u'/'))
        native += u'/';
    return native;
}

QString ToCatalog(const QString& nativePath)
{
    if (nativePath.isEmpty())
        return {};
    // Noted before QFileInfo and cleanPath drop the trailing separator.
    const bool trailing = nativePath.endsWith(u'/');
    const QFileInfo info(nativePath);
    const QList<Drive> all = List();
    const Drive* best = nullptr;
    QString path;
    // The path as given and the path with links resolved: a folder reached through a link to a
    // mounted medium belongs to that medium's drive.
    for (const QString& candidate : {QDir::cleanPath(info.absoluteFilePath()), info.canonicalFilePath()}) {
        if (candidate.isEmpty())
            continue;
        for (const Drive& d : all) {
            if (!d.HasMedium())
                continue;
            // Root "/" covers every path; any other root needs an exact match or a "/" after it,
            // so "/mnt/usb2" is not taken for "/mnt/usb".
            const bool covers = d.Root == u"/" || candidate == d.Root || candidate.startsWith(d.Root + u'/');
            // The longest covering root wins; on a tie the first candidate stays, so the path as
            // given is preferred to the resolved one.
            if (covers && (!best || d.Root.size() > best->Root.size())) {
                best = &d;
                path = candidate;
            }
        }
    }
    if (!best)
        return {};
    // E.g. "/media/usb/Music" under root "/media/usb" leaves "Music".
    QString rest = best->Root == u"/" ? path.mid(1) : path.mid(best->Root.size() + 1);
    if (rest.isEmpty())
        return best->CatalogRoot();
    rest.replace(u'/', u'\\');
    return best->CatalogRoot() + rest + (trailing ? QStringLiteral("\\") : QString());
}

QString SerialFromUuid(const QString& fsType, const QString& uuid)
{
    // A volume without a UUID gets the serial "00000000".
    if (uuid.isEmpty())
        return QStringLiteral("00000000");
    const QString hex = QString(uuid).remove(u'-').toUpper();
    // A FAT or exFAT UUID is the serial itself with a dash, so it normalizes directly.
    if (fsType == u"vfat" || fsType == u"msdos" || fsType == u"exfat") {
        const QString s = NormalSerial(hex);
        if (!s.isEmpty())
            return s;
    }
    if (fsType == u"ntfs" && hex.size() >= 8) {
        // NTFS uses the last eight hex digits of its longer id.
        const QString s = NormalSerial(hex.right(8));
        if (!s.isEmpty())
            return s;
    }
    // Any other file system, or an id that does not normalize, gets the first four bytes of the
    // SHA-1 of the UUID as eight capital hex digits, so the same UUID always gives the same
    // serial.
    const QByteArray digest = QCryptographicHash::hash(uuid.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.left(4).toHex().toUpper());
}

QString FileSystemName(const QString& fsType, const QString& fsVersion)
{
    if (fsType == u"vfat" || fsType == u"msdos")
        return fsVersion == u"FAT32" ? QStringLiteral("FAT32") : QStringLiteral("FAT");
    if (fsType == u"ntfs")
        return QStringLiteral("NTFS");
    if (fsType == u"exfat")
        return QStringLiteral("exFAT");
    if (fsType == u"iso9660")
        return QStringLiteral("CDFS");
    if (fsType == u"udf")
        return QStringLiteral("UDF");
    // Unknown types pass through unchanged.
    return fsType;
}

bool ProbeDevice(const QString& device, Probe& probe)
{
    // Reset first so a failed probe leaves nothing behind.
    probe = Probe();
    blkid_probe pr = blkid_new_probe_from_filename(QFile::encodeName(device).constData());
    // A device that cannot be opened, for instance without read rights, ends here, and Identify
    // falls back to the udev links.
    if (!pr)
        return false;
    blkid_probe_enable_superblocks(pr, 1);
    blkid_probe_set_superblocks_flags(pr, BLKID_SUBLKS_LABEL | BLKID_SUBLKS_UUID | BLKID_SUBLKS_TYPE
                                              | BLKID_SUBLKS_VERSION);
    // Only a result of 0, a superblock found, counts; nothing found or an ambiguous result gives
    // false.
    const bool found = blkid_do_safeprobe(pr) == 0;
    if (found) {
        const auto tag = [&](const char* name) {
            const char* value = nullptr;
            size_t len = 0;
            // A tag the probe did not report becomes an empty text.
            return blkid_probe_lookup_value(pr, name, &value, &len) == 0 && value
                       ? QString::fromUtf8(value)
                       : QString();
        };
        probe.Type = tag("TYPE");
        probe.Version = tag("VERSION");
        probe.Label = tag("LABEL");
        probe.Uuid = tag("UUID");
    }
    // Freed on both the found and the not-found path.
    blkid_free_probe(pr);
    return found;
}

} // namespace Drives
