/*
 * Checks TDiskCaps and GetVolumeInfo against a drive table that the fixture writes as an ini file,
 * so no real drive is touched. Each test rewrites the table to change what a drive holds. One test
 * creates, re-reads and switches drives. Another arms the serial watch and checks which drives
 * accept it. A third swaps discs while the timer polls. The last two resolve drive paths,
 * including a FAT image whose identity comes through libblkid.
 */
#include "scan/DiskCaps.h"

#include "ScanTestSupport.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// Fixture with two disc folders; only the first is inserted at set-up, and the second is used
// later to swap discs.
class DiskCapsTest : public DriveFixture {
protected:
    void SetUp() override
    {
        DriveFixture::SetUp();
        FDisc1 = Dir("disc1");
        FDisc2 = Dir("disc2");
        // Drive D: starts with disc1, serial 11111111 and label ONE.
        InsertDisc(FDisc1, "11111111", "ONE");
    }
    // D: is a CD drive, E: a removable drive, C: fixed, all with given identities.
    void InsertDisc(const QString& root, const QString& serial, const QString& label)
    {
        // The whole table is rewritten on every call, so C: and E: are restated each time. %1 is
        // used twice, so C: and E: share one root folder. E: has no label, and C:'s serial "ff" is
        // read back padded as 000000FF.
        WriteIni(QString("[C]\nRoot=%1\nSerial=ff\nLabel=SYSTEM\nFileSystem=ext4\n"
                         "[D]\nType=5\nRoot=%2\nSerial=%3\nLabel=%4\nFileSystem=CDFS\n"
                         "[E]\nType=2\nRoot=%1\nSerial=ABCDEF01\n")
                     .arg(Dir("c"), root, serial, label));
    }
    // Root folders of the two discs that InsertDisc can put into D:.
    QString FDisc1, FDisc2;
};

} // namespace

TEST_F(DiskCapsTest, ReadsDriveOnCreationAndOnChange)
{
    // A new component reads drive C: at once, without any call to SetDrive.
    TDiskCaps caps;
    EXPECT_EQ(caps.Drive(), QChar('C'));
    // The serial is eight upper-case hex digits: "ff" in the table becomes 000000FF.
    EXPECT_EQ(caps.DiskSerial(), "000000FF");
    EXPECT_EQ(caps.DiskLabel(), "SYSTEM");
    EXPECT_EQ(caps.FileSystem(), "ext4");
    EXPECT_EQ(caps.DriveType(), 3);
    EXPECT_GT(caps.ComponentLen(), 0);
    EXPECT_FALSE(caps.CheckSNChange());
    // Defaults: the watch is off and the period is 2000, kept even while not watching.
    EXPECT_EQ(caps.CheckPeriod(), 2000);

    int changed = 0;
    caps.OnDriveChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &caps);
        ++changed;
    };
    caps.SetDrive('C');
    EXPECT_EQ(changed, 0); // the same letter: nothing happens
    caps.SetDrive('c');
    EXPECT_EQ(changed, 1); // the comparison is case-sensitive
    EXPECT_EQ(caps.DiskSerial(), "000000FF");
    caps.SetDrive('D');
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(caps.DiskSerial(), "11111111");
    EXPECT_EQ(caps.DiskLabel(), "ONE");
    EXPECT_EQ(caps.FileSystem(), "CDFS");
    EXPECT_EQ(caps.DriveType(), 5);
    // An unknown letter still counts as a change; it gives type 1, an all-zero serial and empty
    // label and file system.
    caps.SetDrive('Q');
    EXPECT_EQ(caps.DriveType(), 1);
    EXPECT_EQ(caps.DiskSerial(), "00000000");
    EXPECT_EQ(caps.DiskLabel(), "");
    EXPECT_EQ(caps.FileSystem(), "");
}

TEST_F(DiskCapsTest, WatchOnlyRemovableAndCdDrives)
{
    const struct {
        QChar drive;
        int period;
        bool watching;
    } cases[] = {
        {'C', 2000, false}, // fixed
        {'Q', 2000, false}, // no such drive
        {'D', 2000, true},
        {'E', 500, true},
        {'D', 0, false},
        {'E', -5, false},
    };
    // Each case gets a fresh component and sets drive, then period, then the watch; only D: or E:
    // with a positive period keeps the watch on, and 0 or -5 refuse it.
    for (const auto& c : cases) {
        TDiskCaps caps;
        caps.SetDrive(c.drive);
        caps.SetCheckPeriod(c.period);
        caps.SetCheckSNChange(true);
        // The failure message names the drive and period of the case.
        EXPECT_EQ(caps.CheckSNChange(), c.watching) << QString(c.drive).toStdString() << c.period;
        if (c.watching) {
            caps.SetDrive('C'); // a new drive ends the watch
            EXPECT_FALSE(caps.CheckSNChange());
        }
    }
}

TEST_F(DiskCapsTest, DiscSwapRaisesSerialChange)
{
    TDiskCaps caps;
    caps.SetDrive('D');
    // A 10 ms period lets the test notice each swap quickly.
    caps.SetCheckPeriod(10);
    caps.SetCheckSNChange(true);
    ASSERT_TRUE(caps.CheckSNChange());
    QStringList seen;
    // The handler reads DiskSerial, so the new identity must already be stored when OnSNChanged is
    // raised.
    caps.OnSNChanged = [&](QObject* sender) {
        EXPECT_EQ(sender, &caps);
        seen << caps.DiskSerial();
    };

    // Rewriting the table while the timer runs is the disc swap the watch must notice.
    InsertDisc(FDisc2, "22222222", "TWO");
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(caps.DiskLabel(), "TWO");

    // An empty Root reads as serial 00000000, and that still counts as a change.
    WriteIni("[D]\nType=5\nRoot=\n"); // the tray is empty
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 2; }));

    InsertDisc(FDisc1, "11111111", "ONE");
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 3; }));
    // One event per swap, in swap order, each carrying the serial in effect at that moment.
    EXPECT_EQ(seen, QStringList({"22222222", "00000000", "11111111"}));

    // A handler may end the watch from inside the tick.
    caps.OnSNChanged = [&](QObject*) { caps.SetCheckSNChange(false); seen << "off"; };
    // After the handler turns the watch off, exactly one more event is expected and the watch
    // stays off.
    InsertDisc(FDisc2, "33333333", "THREE");
    ASSERT_TRUE(SpinUntil([&] { return seen.size() == 4; }));
    EXPECT_FALSE(caps.CheckSNChange());
}

TEST_F(DiskCapsTest, GetVolumeInfoOfPaths)
{
    const struct {
        const char* path;
        bool ok;
        const char* label;
        const char* serial;
    } cases[] = {
        {"D:\\Music\\Rock", true, "ONE", "11111111"},
        {"d:", true, "ONE", "11111111"},
        {"", true, "SYSTEM", "000000FF"}, // the default drive C:
        {"E:\\", true, "", "ABCDEF01"},
        {"Q:\\", false, "", "00000000"},  // no such drive
        {"/home", false, "", "00000000"}, // a native path names no drive
    };
    for (const auto& c : cases) {
        // Both outputs start as "junk", so each case shows they are overwritten even when the call
        // fails.
        QString label = "junk", serial = "junk";
        EXPECT_EQ(GetVolumeInfo(c.path, label, serial), c.ok) << c.path;
        EXPECT_EQ(label, c.label) << c.path;
        EXPECT_EQ(serial, c.serial) << c.path;
    }

    // A drive with a Serial key but no Root fails and reports the zero serial, not the one in the
    // table.
    WriteIni("[D]\nType=5\nRoot=\nSerial=12345678\n"); // empty drive: a quiet failure
    QString label, serial;
    EXPECT_FALSE(GetVolumeInfo("D:\\", label, serial));
    EXPECT_EQ(label, "");
    EXPECT_EQ(serial, "00000000");
}

TEST_F(DiskCapsTest, FatImageThroughLibblkid)
{
    // The image needs the dosfstools formatter; the usual system folders are searched besides
    // PATH.
    const QString mkfs = QStandardPaths::findExecutable("mkfs.vfat", {"/usr/sbin", "/sbin", "/usr/bin"});
    ASSERT_FALSE(mkfs.isEmpty()) << "mkfs.vfat (dosfstools) is needed";
    const QString img = FTmp.filePath("mp3_07.img");
    QProcess mk;
    // -C creates a 1440 KiB image file with label MP3_07 and volume id 0A1B2C3D.
    mk.start(mkfs, {"-C", img, "1440", "-n", "MP3_07", "-i", "0A1B2C3D"});
    ASSERT_TRUE(mk.waitForFinished(60000));
    ASSERT_EQ(mk.exitCode(), 0);
    // The table gives F: no Serial or Label keys and an empty root folder, so the expected
    // identity can only come from the image named by Device.
    WriteIni(QString("[F]\nType=2\nRoot=%1\nDevice=%2\n").arg(Dir("usb"), img));

    QString label, serial;
    EXPECT_TRUE(GetVolumeInfo("F:\\Music", label, serial));
    EXPECT_EQ(label, "MP3_07");
    EXPECT_EQ(serial, "0A1B2C3D");
    TDiskCaps caps;
    caps.SetDrive('F');
    // The file system name also comes from the image, reported as FAT.
    EXPECT_EQ(caps.FileSystem(), "FAT");
    EXPECT_EQ(caps.DriveType(), 2);
}
