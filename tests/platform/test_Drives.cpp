#include "platform/Drives.h"

#include "tests/support/DrivesIni.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

// Readable failure messages.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// ZARN_DRIVES points at an ini file in a temporary folder for the life of the fixture.
class DrivesOverride : public DrivesIniTest {};

QString MakeFatImage(const QString& dir, const char* label, const char* id)
{
    const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin", "/usr/bin"});
    if (mkfs.isEmpty())
        return {};
    const QString img = dir + "/fat.img";
    QFile::remove(img);
    const int rc = QProcess::execute(mkfs, {"-C", img, "1440", "-n", label, "-i", id});
    return rc == 0 ? img : QString();
}

} // namespace

TEST_F(DrivesOverride, TypesLabelsAndSerials)
{
    const QString img = MakeFatImage(FTmp.path(), "MP3_07", "0A1B2C3D");
    ASSERT_FALSE(img.isEmpty()) << "mkfs.vfat (dosfstools) is needed";
    WriteIni(QString("[C]\nRoot=%1\n"
                     "[D]\nType=5\nRoot=\nLabel=ignored\nSerial=12345678\n"
                     "[E]\nType=2\nRoot=%2\nDevice=%3\n"
                     "[F]\nType=4\nRoot=%4\nLabel=Given label\nSerial=ff\nFileSystem=NTFS\n"
                     "[G]\nRoot=%2\nDevice=%3\nLabel=\nSerial=1a2b-3c4d\n")
                 .arg(Dir("c"), Dir("e"), img, Dir("f")));

    EXPECT_EQ(Drives::LogicalDriveRoots(), QStringList({"C:\\", "D:\\", "E:\\", "F:\\", "G:\\"}));

    struct Case {
        QChar letter;
        int type;
        bool ok;
        const char* label;
        const char* serial;
        const char* fs;
    } cases[] = {
        {'C', 3, true, "", "00000000", ""},          // no device: nothing probed
        {'D', 5, false, "", "00000000", ""},         // empty drive: given values do not apply
        {'e', 2, true, "MP3_07", "0A1B2C3D", "FAT"}, // probed by libblkid, lower-case letter
        {'F', 4, true, "Given label", "000000FF", "NTFS"},
        {'G', 3, true, "", "1A2B3C4D", "FAT"},       // an empty given label wins over the probe
        {'H', 1, false, "", "00000000", ""},         // no such drive
        {'1', 1, false, "", "00000000", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString(c.letter).toStdString());
        EXPECT_EQ(Drives::DriveType(c.letter), c.type);
        Drives::VolumeInfo v;
        EXPECT_EQ(Drives::ReadVolume(c.letter, v), c.ok);
        EXPECT_EQ(v.Label, QString::fromUtf8(c.label));
        EXPECT_EQ(v.Serial, QString::fromUtf8(c.serial));
        EXPECT_EQ(v.FileSystem, QString::fromUtf8(c.fs));
    }
    Drives::VolumeInfo e;
    ASSERT_TRUE(Drives::ReadVolume('E', e));
    EXPECT_GT(e.ComponentLen, 0);
}

TEST_F(DrivesOverride, IsReadAgainOnEveryQuery)
{
    WriteIni(QString("[D]\nType=5\nRoot=%1\nSerial=11111111\nLabel=ONE\n").arg(Dir("disc1")));
    Drives::VolumeInfo v;
    ASSERT_TRUE(Drives::ReadVolume('D', v));
    EXPECT_EQ(v.Serial, "11111111");
    EXPECT_EQ(Drives::ToNative("D:\\a.mp3"), FTmp.filePath("disc1/a.mp3"));

    WriteIni("[D]\nType=5\nRoot=\n"); // disc taken out
    EXPECT_FALSE(Drives::ReadVolume('D', v));
    EXPECT_EQ(v.Serial, "00000000");
    EXPECT_EQ(Drives::ToNative("D:\\a.mp3"), QString());
    EXPECT_EQ(Drives::DriveType('D'), 5); // the drive stays, without medium

    WriteIni(QString("[D]\nType=5\nRoot=%1\nSerial=22222222\nLabel=TWO\n").arg(Dir("disc2")));
    ASSERT_TRUE(Drives::ReadVolume('D', v));
    EXPECT_EQ(v.Serial, "22222222");
    EXPECT_EQ(v.Label, "TWO");
}

TEST_F(DrivesOverride, TranslatesPathsBothWays)
{
    const QString c = Dir("c root");
    const QString e = Dir("c root/mnt/cd"); // a drive mounted inside another one's tree
    WriteIni(QString("[C]\nRoot=%1\n[D]\nType=5\nRoot=\n[E]\nType=5\nRoot=%2/\n").arg(c, e));

    const struct {
        const char* catalog;
        QString native;
    } toNative[] = {
        {"C:\\", c + "/"},
        {"c:\\Music\\Rock", c + "/Music/Rock"},
        {"C:\\Music\\Rock\\", c + "/Music/Rock/"},
        {"C:", c},
        {"E:\\Music\\it's český.mp3", e + "/Music/it's český.mp3"},
        {"E:/mixed\\seps", e + "/mixed/seps"},
        {"E:\\..\\..\\etc\\passwd", e + "/etc/passwd"}, // never above the drive's root
        {"E:\\a\\.\\b\\..\\c", e + "/a/c"},
        {"D:\\Music", QString()},                        // no medium
        {"Q:\\Music", QString()},                        // unknown letter
        {"\\\\server\\share", QString()},
        {"Music\\a.mp3", QString()},
        {"", QString()},
    };
    for (const auto& t : toNative)
        EXPECT_EQ(Drives::ToNative(QString::fromUtf8(t.catalog)), t.native) << t.catalog;

    const struct {
        QString native;
        const char* catalog;
    } toCatalog[] = {
        {c, "C:\\"},
        {c + "/", "C:\\"},
        {c + "/Music/Rock", "C:\\Music\\Rock"},
        {c + "/Music/Rock/", "C:\\Music\\Rock\\"},
        {e, "E:\\"},                                     // the longest root wins
        {e + "/Music/a.mp3", "E:\\Music\\a.mp3"},
        {c + "/mnt/cdx/a.mp3", "C:\\mnt\\cdx\\a.mp3"},   // a prefix only counts at a name boundary
        {c + "/mnt/cd/../x", "C:\\mnt\\x"},
        {"/definitely/not/below/any/drive", ""},
        {"", ""},
    };
    for (const auto& t : toCatalog)
        EXPECT_EQ(Drives::ToCatalog(t.native), QString::fromUtf8(t.catalog)) << t.native.toStdString();
}

TEST(Drives, SerialsFromUuids)
{
    const struct {
        const char* type;
        const char* uuid;
        const char* serial;
    } cases[] = {
        {"vfat", "1A2B-3C4D", "1A2B3C4D"},
        {"vfat", "0a1b-2c3d", "0A1B2C3D"},
        {"exfat", "1234-ABCD", "1234ABCD"},
        {"ntfs", "0123456789ABCDEF", "89ABCDEF"},
        {"ext4", "", "00000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Drives::SerialFromUuid(c.type, c.uuid), c.serial) << c.type << " " << c.uuid;

    // Other file systems: a stable 32-bit digest of the UUID.
    const QString a = Drives::SerialFromUuid("ext4", "3e6be9de-8139-11d1-9106-a43f08d823a6");
    EXPECT_EQ(a, Drives::SerialFromUuid("ext4", "3e6be9de-8139-11d1-9106-a43f08d823a6"));
    EXPECT_NE(a, Drives::SerialFromUuid("ext4", "3e6be9de-8139-11d1-9106-a43f08d823a7"));
    EXPECT_EQ(a.size(), 8);
    EXPECT_EQ(a, a.toUpper());
    bool hex = false;
    a.toUInt(&hex, 16);
    EXPECT_TRUE(hex);
}

// Without the override the drives come from the system; only what holds on any machine is
// checked (the mount table itself is the next test's).
TEST(Drives, WithoutOverrideTheRootIsDriveC)
{
    TEnvGuard env;
    env.Unset("ZARN_DRIVES");
    const QList<Drives::Drive> all = Drives::List();
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all.first().Letter, QChar('C'));
    EXPECT_EQ(all.first().Root, "/");
    EXPECT_EQ(Drives::DriveType('C'), Drives::DriveFixed);
    for (const Drives::Drive& d : all) // letters from D: on, no gaps
        EXPECT_EQ(d.Letter.unicode(), u'C' + (&d - &all.first()));
    EXPECT_EQ(Drives::ToCatalog("/"), "C:\\");
    EXPECT_EQ(Drives::ToNative("C:\\usr\\bin"), "/usr/bin");
}

TEST(Drives, LettersFromMountTable)
{
    const QByteArray table =
        "/dev/vda / ext4 rw 0 0\n"
        "/dev/vda /etc/hosts ext4 rw 0 0\n"              // the root device again: part of C:
        "proc /proc proc rw 0 0\n"
        "/dev/zz_sdb1 /media/usb\\040stick vfat rw 0 0\n"
        "/dev/zz_sdc1 /media/a vfat rw 0 0\n"
        "/dev/zz_sda2 /home ext4 rw 0 0\n"               // a fixed disk: part of C:
        "/dev/zz_sr1 /media/cdrom iso9660 ro 0 0\n"
        "/dev/loop0 /mnt/iso udf ro 0 0\n"            // a mounted CD image
        "/dev/loop1 /mnt/img vfat rw 0 0\n"
        "//server/music /mnt/music cifs rw 0 0\n"
        "server:/export /mnt/nfs nfs4 rw 0 0\n"
        "/dev/zz_sdd1 /mnt/hidden vfat rw 0 0\n"
        "tmpfs /mnt/hidden tmpfs rw 0 0\n";              // mounted over: the stick is out of reach
    const QList<Drives::MountEntry> mounts = Drives::ParseMounts(table);
    ASSERT_EQ(mounts.size(), 12);
    EXPECT_EQ(mounts[3].Point, "/media/usb stick");

    const auto removable = [](const QString& dev) {
        return dev == "/dev/zz_sdb1" || dev == "/dev/zz_sdc1" || dev == "/dev/zz_sdd1";
    };
    const QList<Drives::Drive> drives =
        Drives::AssignLetters(mounts, {"/dev/zz_sr10", "/dev/zz_sr1", "/dev/zz_sr0"}, removable);
    QStringList got;
    for (const Drives::Drive& d : drives)
        got << QString("%1 %2 %3").arg(d.Letter).arg(d.Type).arg(d.Root);
    EXPECT_EQ(got, QStringList({"C 3 /",
                                "D 5 ",                // optical drives first, by device name;
                                "E 5 /media/cdrom",    // an empty tray keeps its letter
                                "F 5 ",                // sr10 after sr1
                                "G 5 /mnt/iso",        // then mounted CD images
                                "H 2 /mnt/img",        // then removable media, by device name
                                "I 2 /media/usb stick",
                                "J 2 /media/a",
                                "K 4 /mnt/music",      // then network shares, by mount point
                                "L 4 /mnt/nfs"}));
}

TEST_F(DrivesOverride, AnOverrideThatIsNoRegularFileIsNotRead)
{
    // A FIFO would block the reader for ever (and a batch run with it).
    const QString fifo = FTmp.filePath("fifo.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    UseDrivesIni(FEnv, fifo);
    EXPECT_TRUE(Drives::List().isEmpty());
    UseDrivesIni(FEnv, FIni);
}
