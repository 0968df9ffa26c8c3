/*
 * Checks the audio helpers by table: text formats for durations, sizes and numbers, path and list
 * helpers, resource and Windows-1250 text, and FillMP3Info together with TMPEGaudio on real and
 * hand-built files. Each table holds inputs with their expected outputs, and each loop streams the
 * input into the failure message so that a failing row names itself. File tests read fixtures from
 * the ZARN_TEST_DATA folder or write bytes into a QTemporaryDir through the Mp3Bytes helpers. The
 * locale test changes the process-wide C and Qt locales and puts both back before it returns.
 */
#include "audio/Utils.h"

#include "audio/MPEGaudio.h"
#include "audio/TagText.h"
#include "Mp3Bytes.h"

#include <QLocale>
#include <QStringDecoder>
#include <clocale>
#include <cstdio>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// ZARN_TEST_DATA has to be a string literal, since it is pasted next to "/" at compile time; the
// file name is read as Latin-1.
QString Fixture(const char* name)
{
  return QStringLiteral(ZARN_TEST_DATA "/") + QString::fromLatin1(name);
}

// Field-by-field comparison, so that a failure names the field.
void ExpectInfo(const TMP3Info& a, const TMP3Info& b, const QString& what)
{
  // The label is converted once and streamed into every check, so in a table loop each failure
  // says which file or case it came from.
  const std::string w = what.toStdString();
  EXPECT_EQ(a.HasTag, b.HasTag) << w;
  EXPECT_EQ(a.Title, b.Title) << w;
  EXPECT_EQ(a.Artist, b.Artist) << w;
  EXPECT_EQ(a.Album, b.Album) << w;
  EXPECT_EQ(a.Year, b.Year) << w;
  EXPECT_EQ(a.Comment, b.Comment) << w;
  EXPECT_EQ(a.Genre, b.Genre) << w;
  EXPECT_EQ(a.ChannelMode, b.ChannelMode) << w;
  EXPECT_EQ(a.Version, b.Version) << w;
  EXPECT_EQ(a.Layer, b.Layer) << w;
  EXPECT_EQ(a.Track, b.Track) << w;
  EXPECT_EQ(a.BitRate, b.BitRate) << w;
  EXPECT_EQ(a.SampleRate, b.SampleRate) << w;
  EXPECT_EQ(a.Duration, b.Duration) << w;
  EXPECT_EQ(a.FileSize, b.FileSize) << w;
}

}  // namespace

TEST(FormatDuration, Table)
{
  // Below an hour the text is MM:SS with " m" as unit; from 3600 s on it is H:MM:SS with " h", and
  // hours have no width limit. For example, 3725 s is 1 h + 2 min + 5 s, giving "1:02:05", and
  // INT32_MAX is 596523 h with 847 s left over, giving "596523:14:07". Zero and negative seconds
  // give "" without the unit but "00:00 m" with it.
  struct Case { int seconds; bool unit; const char* expected; };
  const Case cases[] = {
    {205, false, "03:25"},      {205, true, "03:25 m"},      {60, false, "01:00"},
    {59, false, "00:59"},       {3599, false, "59:59"},      {3599, true, "59:59 m"},
    {3600, false, "1:00:00"},   {3600, true, "1:00:00 h"},   {3601, true, "1:00:01 h"},
    {3725, false, "1:02:05"},   {3900, false, "1:05:00"},    {3900, true, "1:05:00 h"},
    {65, false, "01:05"},       {0, true, "00:00 m"},        {0, false, ""},
    {-5, false, ""},            {-5, true, "00:00 m"},       {36000 + 59 * 60, false, "10:59:00"},
    {400000, true, "111:06:40 h"}, {INT32_MAX, false, "596523:14:07"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatDuration(c.seconds, c.unit), QString::fromLatin1(c.expected))
        << c.seconds << " unit " << c.unit;
}

TEST(FormatFileSize, Table)
{
  // Up to 1024 bytes the text is whole bytes, then whole KB up to 1024 KB, then MB and GB with two
  // decimals. For example, 1025 / 1024 gives "1 KB", 1048576 stays "1024 KB", 1500000 / 1048576 =
  // 1.4305 gives "1.43 MB", and 3221225472 / 1073741824 gives "3.00 GB". Zero and negative sizes
  // give "".
  struct Case { double bytes; const char* expected; };
  const Case cases[] = {
    {0, ""},           {-1, ""},           {1, "1 B"},             {1024, "1024 B"},
    {1025, "1 KB"},    {2048, "2 KB"},     {1048576, "1024 KB"},   {1500000, "1.43 MB"},
    {1073741824.0, "1024.00 MB"},          {3221225472.0, "3.00 GB"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFileSize(c.bytes), QString::fromLatin1(c.expected)) << c.bytes;
}

// The C library takes the user's locale when a Qt application starts; under a Czech locale
// printf would write "1,43". The formats keep ".".
TEST(FormatNumbers, DecimalPointUnderACommaLocale)
{
  // The C locale and Qt's default locale are both saved so they can be restored; the FAIL below
  // can only fire before anything was changed.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "cs_CZ.UTF-8"))
    FAIL() << "locale cs_CZ.UTF-8 missing: scripts/setup.sh generates it";
  const QLocale savedDefault;
  QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
  char check[16];
  // This is the premise: if printf wrote "1.50" here, the checks below would prove nothing about
  // the formatters.
  std::snprintf(check, sizeof check, "%.2f", 1.5);
  EXPECT_STREQ(check, "1,50");  // the locale really writes a comma
  EXPECT_EQ(FormatFileSize(1500000), "1.43 MB");
  EXPECT_EQ(FormatFileSize(3221225472.0), "3.00 GB");
  EXPECT_EQ(FormatFileSize(2048), "2 KB");
  EXPECT_EQ(FormatVersion(1), "1.0");
  EXPECT_EQ(FormatVersion(1.25), "1.25");
  EXPECT_EQ(FormatDuration(3900, true), "1:05:00 h");
  // The checks above are EXPECTs rather than ASSERTs, so a failing one still reaches this restore,
  // and later tests run under the original locale.
  QLocale::setDefault(savedDefault);
  std::setlocale(LC_ALL, saved.c_str());
}

TEST(FormatNumbers, PopularityPositiveVersion)
{
  // Popularity is shown only from 1 to 5, so both 0 and 6 give "".
  EXPECT_EQ(FormatPopularity(0), "");
  EXPECT_EQ(FormatPopularity(1), "1");
  EXPECT_EQ(FormatPopularity(5), "5");
  EXPECT_EQ(FormatPopularity(6), "");
  EXPECT_EQ(FormatPositive(0), "");
  EXPECT_EQ(FormatPositive(-3), "");
  EXPECT_EQ(FormatPositive(128), "128");
  // Versions always show at least one decimal and as many more as the value needs: 1 gives "1.0",
  // and 1.125 gives "1.125".
  EXPECT_EQ(FormatVersion(1), "1.0");
  EXPECT_EQ(FormatVersion(2.5), "2.5");
  EXPECT_EQ(FormatVersion(1.25), "1.25");
  EXPECT_EQ(FormatVersion(1.125), "1.125");
  EXPECT_EQ(FormatVersion(10), "10.0");
}

TEST(PathHelpers, StripExtensionAndBackslash)
{
  // Only the last dot and what follows are removed: "a.b.mp3" keeps "a.b", and a name that is only
  // an extension becomes empty.
  EXPECT_EQ(StripExtension("song.mp3"), "song");
  EXPECT_EQ(StripExtension("a.b.mp3"), "a.b");
  EXPECT_EQ(StripExtension("noext"), "noext");
  EXPECT_EQ(StripExtension(".mp3"), "");

  struct Case { const char* in; const char* out; };
  // A backslash is appended unless the path already ends in one; an empty path stays empty rather
  // than becoming a lone backslash.
  const Case cases[] = {{"C:", "C:\\"}, {"C:\\", "C:\\"}, {"", ""}, {"E:\\Music", "E:\\Music\\"}};
  for (const Case& c : cases) {
    QString path = QString::fromLatin1(c.in);
    IncludeBackslash(path);
    EXPECT_EQ(path, QString::fromLatin1(c.out)) << c.in;
  }
}

TEST(SplitString, EmptyItemsInsideKeptTrailingDropped)
{
  struct Case { const char* text; QStringList expected; };
  // Items between two separators are kept even when empty, but one empty item at the end is
  // dropped. So "a;b;" gives two items, ";" still yields its leading empty item, and "" yields
  // none.
  const Case cases[] = {
    {"a;;b", {"a", "", "b"}},
    {"a;b;", {"a", "b"}},
    {"", {}},
    {";", {""}},
    {"abc", {"abc"}},
  };
  for (const Case& c : cases) {
    // Seeding the list with "stale" shows that SplitString replaces the list's content rather than
    // appending to it.
    QStringList list{"stale"};
    SplitString(";", QString::fromLatin1(c.text), list);
    EXPECT_EQ(list, c.expected) << c.text;
  }
}

TEST(LoadTextResource, UpToTheFirstZeroAsUtf8)
{
  // The resource holds a zero byte after the text, and only the bytes before it are decoded as
  // UTF-8. A missing resource yields an empty string, not an error.
  EXPECT_EQ(LoadTextResource("test/text_with_zero.txt"), QString::fromUtf8("Ahoj světe"));
  EXPECT_EQ(LoadTextResource("no/such/resource"), "");
}

TEST(TagText, Windows1250MatchesTheSystemCodec)
{
  // Qt's decoder is the reference for all 256 byte values, one byte at a time; builds without this
  // codec skip the test instead of failing it.
  QStringDecoder system("windows-1250");
  if (!system.isValid())
    GTEST_SKIP() << "no windows-1250 codec in this Qt build";
  for (int b = 0; b < 256; ++b) {
    const uint8_t byte = uint8_t(b);
    const char ch = char(b);
    EXPECT_EQ(DecodeWindows1250(&byte, 1), system.decode(QByteArrayView(&ch, 1))) << b;
  }
}

// What the reading rules give for the real files made by tests/data/make_mp3_fixtures.sh.
// Play times there are (file size - ID3v2 size) x 8 / bit rate for CBR, a trailing ID3v1 tag
// and lame's "Info" frame included, and frames x 1152 / sample rate for Xing files.
TEST(FillMP3Info, RealFiles)
{
  // The same Czech title is expected from two tags stored in different encodings, so both must
  // decode to identical text.
  const QString czech = QString::fromUtf8("Žluťoučký kůň");
  // The braces fill TMP3Info in the order ExpectInfo compares: tag flag, title, artist, album,
  // year, comment, genre, channel mode, version, layer, track, bit rate in kbit/s, sample rate,
  // whole seconds and file size. For example, cbr128.mp3 gives 33017 × 8 / 128000 = 2.06 s, which
  // is stored as 2.
  struct Case { const char* file; TMP3Info info; double seconds; };
  // Worked times: tag_v23 gives (34816 - 1799) × 8 / 128000, the same 2.06 s as the plain file,
  // and vbr_xing gives 78 × 1152 / 44100 = 2.04 s. layer1 plays 3.004 s, so its record holds 3. A
  // comment's description and text arrive joined by a zero character.
  const Case cases[] = {
    {"cbr128.mp3", {false, "", "", "", "", "", "", "Joint Stereo", "MPEG 1", "Layer III", 0, 128, 44100, 2, 33017},
     33017 * 8 / 128000.0},
    {"cbr128_noinfo.mp3", {false, "", "", "", "", "", "", "Joint Stereo", "MPEG 1", "Layer III", 0, 128, 44100, 2, 32600},
     32600 * 8 / 128000.0},
    {"vbr_xing.mp3", {false, "", "", "", "", "", "", "Joint Stereo", "MPEG 1", "Layer III", 0, 64, 44100, 2, 16237},
     78 * 1152 / 44100.0},
    {"mpeg2_mono.mp3", {false, "", "", "", "", "", "", "Mono", "MPEG 2", "Layer III", 0, 64, 22050, 2, 16717},
     16717 * 8 / 64000.0},
    // id3v2 writes the genre as "(17)", the number alone: the table names it.
    {"tag_v23.mp3", {true, "Title v2", "Artist v2", "Album v2", "2001", "Comment v2", "Rock",
                     "Joint Stereo", "MPEG 1", "Layer III", 3, 128, 44100, 2, 34816},
     (34816 - 1799) * 8 / 128000.0},
    {"tag_v11.mp3", {true, "Title v1", "Artist v1", "Album v1", "1999", "Comment v1", "Pop",
                     "Joint Stereo", "MPEG 1", "Layer III", 7, 128, 44100, 2, 33145},
     33145 * 8 / 128000.0},
    {"tag_both.mp3", {true, "Title two", "Artist two", "", "", "", "Metal", "Joint Stereo", "MPEG 1",
                      "Layer III", 6, 128, 44100, 2, 34816},
     (34816 - 1671) * 8 / 128000.0},
    {"tag_v23_utf16.mp3", {true, czech, QString::fromUtf8("Dvořák"), QString::fromUtf8("Symfonie č. 9"), "1893",
                           QString::fromUtf8("Popis") + QChar(0) + QString::fromUtf8("Nový svět"), "Classical",
                           "Joint Stereo", "MPEG 1", "Layer III", 4, 64, 44100, 2, 16717},
     78 * 1152 / 44100.0},
    // A 2.4 tag wins over the ID3v1 tag.
    {"tag_v24_and_v1.mp3", {true, "Title v24", "Artist v24", "", "", "", "", "Mono", "MPEG 2", "Layer III", 0, 64,
                            22050, 2, 17152},
     (17152 - 307) * 8 / 64000.0},
    // eyeD3's 2.4 tags: UTF-8, UTF-16 big-endian, the year in TDRC.
    {"tag_v24_utf8.mp3", {true, czech, QString::fromUtf8("Dvořák"), QString::fromUtf8("Symfonie č. 9"), "1893",
                          QString::fromUtf8("Popis") + QChar(0) + QString::fromUtf8("Nový svět"), "Classical",
                          "Joint Stereo", "MPEG 1", "Layer III", 4, 128, 44100, 2, 33439},
     33017 * 8 / 128000.0},
    {"tag_v24_utf16be.mp3", {true, QString::fromUtf8("Úsvit"), "Smetana", QString::fromUtf8("Má vlast"), "1874",
                             "", "Classical", "Stereo", "MPEG 2", "Layer II", 2, 64, 22050, 2, 16704},
     16300 * 8 / 64000.0},
    // Written byte by byte: a 2.2 tag in Windows-1250 on the plain stream.
    {"tag_v22.mp3", {true, QString::fromUtf8("Píseň v2.2"), "Artist v2.2", "Album v2.2", "1987",
                     QString::fromUtf8("Poznámka"), "Pop", "Joint Stereo", "MPEG 1", "Layer III", 2, 128, 44100, 2,
                     32814},
     32600 * 8 / 128000.0},
    // MPEG 2 Layer II by ffmpeg, MPEG 1 Layer I written byte by byte (345 padded and unpadded
    // frames): the play times ffprobe gives.
    {"mpeg2_layer2.mp3", {false, "", "", "", "", "", "", "Stereo", "MPEG 2", "Layer II", 0, 64, 22050, 2, 16300},
     16300 * 8 / 64000.0},
    {"layer1.mp3", {false, "", "", "", "", "", "", "Stereo", "MPEG 1", "Layer I", 0, 128, 44100, 3, 48064},
     3.004},
  };
  for (const Case& c : cases) {
    TMP3Info info;
    // A stale title proves that FillMP3Info overwrites fields even when the file leaves them
    // empty.
    info.Title = "stale";
    EXPECT_TRUE(FillMP3Info(Fixture(c.file), info)) << c.file;
    ExpectInfo(info, c.info, c.file);
    // The same file also goes through TMPEGaudio, whose fractional Duration must match the case's
    // formula to within 1e-9, while the record keeps only whole seconds.
    TMPEGaudio reader;
    reader.Load(Fixture(c.file));
    EXPECT_NEAR(reader.Duration(), c.seconds, 1e-9) << c.file;
  }
}

TEST(FillMP3Info, DurationRoundsHalvesToEven)
{
  QTemporaryDir dir;
  // 128 kbit/s: 2.5 s is 40000 bytes, 3.5 s is 56000 bytes.
  struct Case { int bytes; int seconds; };
  // At 8 bits per byte and 128000 bit/s, 40000 bytes is 2.5 s and rounds down to 2, while 56000
  // bytes is 3.5 s and rounds up to 4, so exact halves go to the even neighbour. By contrast,
  // 40001 bytes is 2.50006 s, past the half, and gives 3.
  const Case cases[] = {{40000, 2}, {56000, 4}, {40001, 3}, {39999, 2}};
  for (const Case& c : cases) {
    // left() cuts the built stream to exactly the case's byte count, so the file size alone sets
    // the play time.
    QByteArray audio = mp3::Cbr128(c.bytes / 417 + 1).left(c.bytes);
    const QString path = mp3::WriteFile(QDir(dir.path()), "a.mp3", audio);
    TMP3Info info;
    FillMP3Info(path, info);
    EXPECT_EQ(info.Duration, c.seconds) << c.bytes;
  }
}

TEST(FillMP3Info, BadInputGivesAClearedRecord)
{
  QTemporaryDir tmp;
  ASSERT_TRUE(tmp.isValid());
  const QDir dir(tmp.path());
  QFile cbr(Fixture("cbr128.mp3"));
  ASSERT_TRUE(cbr.open(QIODevice::ReadOnly));
  const QByteArray real = cbr.readAll();

  struct Case { const char* name; QString path; };
  // The cases run from absent and empty files, through real audio cut after 600 bytes, to files
  // with no frames at all; in one of them the ID3 header claims a tag longer than the file.
  QList<Case> cases = {
    {"missing", dir.filePath("missing.mp3")},
    {"empty", mp3::WriteFile(dir, "empty.mp3", QByteArray())},
    {"127 bytes", mp3::WriteFile(dir, "short.mp3", real.left(127))},
    {"truncated frames", mp3::WriteFile(dir, "cut.mp3", real.left(600))},
    {"text file", mp3::WriteFile(dir, "text.mp3", QByteArray("just some words\n").repeated(50))},
    {"ID3 size beyond the file, no audio",
     mp3::WriteFile(dir, "id3.mp3", QByteArray("ID3\3\0\0\x7F\x7F\x7F\x7F", 10) + QByteArray(300, 'x'))},
    {"junk only", mp3::WriteFile(dir, "junk.mp3", QByteArray(10000, '\xFF'))},
  };
  // A directory, a FIFO and a dangling link are made with POSIX calls because none of them is a
  // regular file, and each carries an .mp3 name. A FIFO with no writer blocks an ordinary open for
  // reading, so that case finishes only if FillMP3Info gets past it.
  ASSERT_TRUE(dir.mkdir("folder.mp3"));
  cases.append({"folder named x.mp3", dir.filePath("folder.mp3")});
  ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo.mp3")).constData(), 0600), 0);
  cases.append({"named pipe", dir.filePath("fifo.mp3")});
  ASSERT_EQ(::symlink("nowhere.mp3", QFile::encodeName(dir.filePath("dangling.mp3")).constData()), 0);
  cases.append({"dangling link", dir.filePath("dangling.mp3")});

  for (const Case& c : cases) {
    TMP3Info info;
    info.Title = "stale";
    info.FileSize = 99;
    // Every case must still return true and leave a record equal to a default TMP3Info; the seeded
    // title and size of 99 show that old values get cleared.
    EXPECT_TRUE(FillMP3Info(c.path, info)) << c.name;
    ExpectInfo(info, TMP3Info{}, c.name);
  }
}

TEST(FillMP3Info, TagsWithoutAudioAreDropped)
{
  // A valid ID3v1 tag on a file without frames: nothing is taken, not even the size.
  QTemporaryDir tmp;
  // 4000 filler bytes come before the ID3v1 block, so the tag sits at the end of the file, yet no
  // audio frame exists before it.
  const QString path = mp3::WriteFile(QDir(tmp.path()), "tagonly.mp3",
                                      QByteArray(4000, 'x') + mp3::Id3v1("T", "A", "", "", "", 1));
  TMP3Info info;
  FillMP3Info(path, info);
  ExpectInfo(info, TMP3Info{}, "tag only");
}
