// The zarn-info tool end to end: line format, escaping, the recursive walk and bad files.

#include "Mp3Bytes.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// This builds the path the same way as the Utils tests: ZARN_TEST_DATA is a string literal joined
// to the name at compile time.
QString Fixture(const char* name)
{
  return QStringLiteral(ZARN_TEST_DATA "/") + QString::fromLatin1(name);
}

// Runs the built tool with the given arguments and returns its standard output as lines, dropping
// the empty piece that a final newline leaves after the split. A timeout after 60 s or a non-zero
// exit code returns one "failed: " line instead, so the comparison fails with the process error in
// view.
QStringList RunTool(const QStringList& args)
{
  QProcess p;
  p.start(QStringLiteral(ZARN_TOOLS_DIR "/zarn-info"), args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0)
    return {QStringLiteral("failed: ") + p.errorString()};
  QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
  if (!lines.isEmpty() && lines.last().isEmpty())
    lines.removeLast();
  return lines;
}

}  // namespace

TEST(ZarnInfo, LineForEachField)
{
  // One argument gives one line: the path, then tab-separated fields, with the tag flag as 1 or 0
  // and numbers in plain decimal.
  const QStringList lines = RunTool({Fixture("tag_v11.mp3")});
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], Fixture("tag_v11.mp3") +
                          "\t1\tTitle v1\tArtist v1\tAlbum v1\t1999\tComment v1\tPop\tJoint Stereo"
                          "\tMPEG 1\tLayer III\t7\t128\t44100\t2\t33145");
}

TEST(ZarnInfo, EscapesAndWalksFolders)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  QDir dir(tmp.path());
  ASSERT_TRUE(dir.mkpath("sub/deeper"));
  ASSERT_TRUE(dir.mkdir("folder.mp3"));
  ASSERT_TRUE(QFile::copy(Fixture("tag_v23_utf16.mp3"), dir.filePath("a\tb\\c.mp3")));
  ASSERT_TRUE(QFile::copy(Fixture("cbr128.mp3"), dir.filePath("sub/deeper/LOUD.MP3")));
  ASSERT_TRUE(QFile::copy(Fixture("cbr128.mp3"), dir.filePath("folder.mp3/inside.Mp3")));
  ASSERT_TRUE(QFile::copy(Fixture("cbr128.mp3"), dir.filePath("sub/skipped.mp3.txt")));
  mp3::WriteFile(dir, "sub/broken.mp3", QByteArray(50, 'x'));

  const QString root = tmp.path();
  const QStringList lines = RunTool({"-r", root});
  // Expected lines follow path order. A tab and a backslash in a file name come out as \t and \\,
  // and the zero inside the comment as \0. With -r the walk enters subfolders, including one named
  // folder.mp3, takes .mp3 in any letter case and skips .mp3.txt; the 50-byte broken file still
  // gets a line of empty texts and zeros.
  const QStringList expected = {
    root + "/a\\tb\\\\c.mp3\t1\t" + QString::fromUtf8("Žluťoučký kůň\tDvořák\tSymfonie č. 9\t1893\t") +
        QString::fromUtf8("Popis\\0Nový svět\tClassical\tJoint Stereo\tMPEG 1\tLayer III\t4\t64\t44100\t2\t16717"),
    root + "/folder.mp3/inside.Mp3\t0\t\t\t\t\t\t\tJoint Stereo\tMPEG 1\tLayer III\t0\t128\t44100\t2\t33017",
    root + "/sub/broken.mp3\t0\t\t\t\t\t\t\t\t\t\t0\t0\t0\t0\t0",
    root + "/sub/deeper/LOUD.MP3\t0\t\t\t\t\t\t\tJoint Stereo\tMPEG 1\tLayer III\t0\t128\t44100\t2\t33017",
  };
  EXPECT_EQ(lines, expected);
}

TEST(ZarnInfo, UnreadableArgumentsPrintClearedRecords)
{
  QTemporaryDir tmp;
  const QString missing = tmp.filePath("missing.mp3");
  // Without -r a folder is just a path that is no MP3 file.
  const QStringList lines = RunTool({missing, tmp.path(), Fixture("cbr128.mp3")});
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(lines[0], missing + "\t0\t\t\t\t\t\t\t\t\t\t0\t0\t0\t0\t0");
  EXPECT_EQ(lines[1], tmp.path() + "\t0\t\t\t\t\t\t\t\t\t\t0\t0\t0\t0\t0");
  EXPECT_TRUE(lines[2].endsWith("\t33017"));
}
