/*
 * Checks IniFile against files written byte for byte into a temporary folder. Reads follow profile
 * rules: names match without regard to case, the first duplicate wins, the value starts after the
 * first "=", and missing or non-numeric values give the default. An absent or garbled file reads
 * as empty. Writes through WriteString, WriteInteger and WriteBool reach disk only through
 * UpdateFile, so the round-trip test reopens the file in a second object to see what was stored.
 */
#include "platform/IniFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Writes bytes to t.ini in dir and returns its path, so each folder holds one file per test.
// Failures use EXPECT rather than ASSERT so the helper still returns a path.
QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString name = dir.filePath("t.ini");
    QFile f(name);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << name.toStdString();
    EXPECT_EQ(f.write(bytes), bytes.size());
    return name;
}

} // namespace

TEST(IniFile, ReadsWithProfileSemantics)
{
    QTemporaryDir dir;
    // CRLF and bare LF line ends are mixed, and the Strings value carries a UTF-8 multibyte
    // sequence, so the reader must accept both endings and decode UTF-8.
    const QString name = WriteFile(dir,
        "; comment\r\n"
        "[Setup]\r\n"
        "Lang = english\r\n"
        "Formula=a=b=c\r\n"
        "lang=second\r\n"
        "Flag=7\r\n"
        "Off=0\r\n"
        "Junk=yes\r\n"
        "Number=12x\r\n"
        "[Strings]\n"
        "DiskExists=Disk \xc4\x8d\n");
    IniFile ini(name);
    EXPECT_EQ(ini.ReadString("setup", "LANG", "x"), "english");        // case-insensitive, first wins
    EXPECT_EQ(ini.ReadString("Setup", "Formula", "x"), "a=b=c");       // after the first "="
    EXPECT_EQ(ini.ReadString("Setup", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.ReadString("Nope", "Lang", "dflt"), "dflt");
    EXPECT_TRUE(ini.ReadBool("Setup", "Flag", false));                  // any non-zero number
    EXPECT_FALSE(ini.ReadBool("Setup", "Off", true));
    // Junk holds no number, so the default true comes back; Number=12x below likewise falls back
    // to -1, so a trailing non-digit rejects the whole value.
    EXPECT_TRUE(ini.ReadBool("Setup", "Junk", true));                   // no number: default
    EXPECT_EQ(ini.ReadInteger("Setup", "Number", -1), -1);
    EXPECT_EQ(ini.ReadInteger("Setup", "Flag", -1), 7);
    // Key names come back in file order with duplicates kept, so both Lang and lang appear
    // although reads see only the first.
    EXPECT_EQ(ini.ReadSection("Setup"), QStringList({"Lang", "Formula", "lang", "Flag", "Off", "Junk", "Number"}));
    EXPECT_EQ(ini.ReadSectionValues("strings"), QStringList({QString::fromUtf8("DiskExists=Disk \xc4\x8d")}));
}

TEST(IniFile, MissingOrBinaryFileReadsEmpty)
{
    QTemporaryDir dir;
    IniFile missing(dir.filePath("none.ini"));
    EXPECT_EQ(missing.ReadString("A", "B", "d"), "d");
    // The explicit length 14 keeps the leading NUL byte in the array, and the 100000 trailing
    // bytes form one long line with no newline; neither the broken "[A" header nor the bare "=x"
    // line may yield key B in section A.
    IniFile junk(WriteFile(dir, QByteArray("\0\xff\xfe[[=\n=x\n[A\n", 14) + QByteArray(100000, 'z')));
    EXPECT_EQ(junk.ReadString("A", "B", "d"), "d");
}

TEST(IniFile, WriteKeepsForeignSectionsAndRoundTrips)
{
    QTemporaryDir dir;
    const QString name = WriteFile(dir, "[Main]\nNormPos=1,2,3,4\n\n[Setup]\nVolume=3\n");
    {
        IniFile ini(name);
        // Lower-case names still hit the existing Volume=3 in Setup; the read back of 200 shows it
        // was replaced rather than a later duplicate added, which first-wins would hide.
        ini.WriteInteger("setup", "volume", 200);
        ini.WriteBool("Setup", "MinimizeToTray", true);
        ini.WriteString("ListView_lvFiles", "Widths", QString::fromUtf8("\xc5\xbe"));
        ASSERT_TRUE(ini.UpdateFile());
    }
    IniFile back(name);
    EXPECT_EQ(back.ReadString("Main", "NormPos", ""), "1,2,3,4");
    EXPECT_EQ(back.ReadInteger("Setup", "Volume", 0), 200);
    // WriteBool(true) is stored as the text 1.
    EXPECT_EQ(back.ReadString("Setup", "MinimizeToTray", ""), "1");
    EXPECT_EQ(back.ReadString("ListView_lvFiles", "Widths", ""), QString::fromUtf8("\xc5\xbe"));
}

TEST(IniFile, UnwritableFileReportsFailure)
{
    // The folder under /proc cannot be created, so UpdateFile must report false.
    IniFile ini("/proc/zarn-no-such-dir/x.ini");
    ini.WriteString("A", "B", "C");
    EXPECT_FALSE(ini.UpdateFile());
}
