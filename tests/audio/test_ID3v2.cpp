#include "audio/ID3v2.h"

#include "Mp3Bytes.h"

#include <gtest/gtest.h>

using namespace mp3;

namespace {

struct Result {
  bool ok = false;
  TID3v2 tag;
};

Result Read(const QByteArray& bytes)
{
  MemorySource m(bytes);
  Result r;
  r.ok = r.tag.Load(m.source);
  return r;
}

// Single-byte text frame: encoding byte 0, then the text.
QByteArray Latin(const QByteArray& text)
{
  return QByteArray(1, '\0') + text;
}

QByteArray Comm(const QByteArray& description, const QByteArray& text)
{
  return QByteArray(1, '\0') + "eng" + description + QByteArray(1, '\0') + text;
}

}  // namespace

TEST(ID3v2, ReadsTheSevenFramesOfAVersion3Tag)
{
  const QByteArray tag = Id3v2(3, {Frame("TIT2", Latin("Song")), Frame("TPE1", Latin("Band")),
                                   Frame("APIC", QByteArray(600, 'x')),
                                   Frame("TALB", Latin("Record")), Frame("TRCK", Latin("3/12")),
                                   Frame("TYER", Latin("2001")), Frame("TCON", Latin("(17)Rock")),
                                   Frame("COMM", Comm("", "Nice"))},
                               20);
  const Result r = Read(tag + Cbr128(2));
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.tag.Present);
  EXPECT_EQ(r.tag.MajorVersion, 3);
  EXPECT_EQ(r.tag.TagSize, tag.size());
  EXPECT_EQ(r.tag.Title, "Song");
  EXPECT_EQ(r.tag.Artist, "Band");
  EXPECT_EQ(r.tag.Album, "Record");
  EXPECT_EQ(r.tag.Track, 3);
  EXPECT_EQ(r.tag.Year, "2001");
  EXPECT_EQ(r.tag.Genre, "Rock");
  EXPECT_EQ(r.tag.Comment, "Nice");
}

TEST(ID3v2, TrackFromText)
{
  struct Case { const char* text; int track; };
  const Case cases[] = {{"3/12", 3}, {"07", 7},  {"300", 44}, {"", 0},     {"abc", 0},
                        {" 5 ", 5},  {"-1", 255}, {"+9", 9},  {"4x", 0},    {"/7", 0},
                        {"99999999999", 0}, {"256", 0}, {"1/2/3", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(TID3v2::TrackFromText(QString::fromLatin1(c.text)), c.track) << c.text;
}

TEST(ID3v2, GenreFromText)
{
  struct Case { const char* text; const char* genre; };
  const Case cases[] = {{"(17)Rock", "Rock"},   {"(17)", ""},          {"Rock", "Rock"},
                        {"(13) Pop", " Pop"},   {"(1)(2)Mix", "Mix"},  {"  Jazz  ", "Jazz"},
                        {"Rock)", ""},          {"", ""}};
  for (const Case& c : cases)
    EXPECT_EQ(TID3v2::GenreFromText(QString::fromLatin1(c.text)), QString::fromLatin1(c.genre))
        << c.text;
}

TEST(ID3v2, CommentTexts)
{
  struct Case { const char* name; QByteArray data; QString comment; };
  const Case cases[] = {
    {"empty description", Comm("", "Text"), "Text"},
    {"description kept before a zero", Comm("Desc", "Text"), QString("Desc") + QChar(0) + "Text"},
    {"trimmed", Comm("", "  Text  "), "Text"},
    {"utf-16, empty description",
     QByteArray(1, '\1') + "eng" + Utf16("") + QByteArray(2, '\0') + Utf16(QString::fromUtf8("Nový svět")),
     QString::fromUtf8("Nový svět")},
    {"utf-16 with description",
     QByteArray(1, '\1') + "eng" + Utf16("Popis") + QByteArray(2, '\0') + Utf16("Text"),
     QString("Popis") + QChar(0) + "Text"},
    {"only the language", QByteArray(1, '\0') + "eng", ""},
    {"shorter than the language", QByteArray("\0e", 2), ""},
  };
  for (const Case& c : cases) {
    const Result r = Read(Id3v2(3, {Frame("COMM", c.data)}));
    EXPECT_EQ(r.tag.Comment, c.comment) << c.name;
  }
}

TEST(ID3v2, Utf16TextFrames)
{
  const QString czech = QString::fromUtf8("Žluťoučký kůň");
  QByteArray bigEndian("\xFE\xFF", 2);
  for (const QChar ch : QString("Dvořák"))
    bigEndian.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
  const Result r = Read(Id3v2(3, {Frame("TIT2", QByteArray(1, '\1') + Utf16(czech) + QByteArray(2, '\0')),
                                  Frame("TPE1", QByteArray(1, '\1') + bigEndian),
                                  Frame("TRCK", QByteArray(1, '\1') + Utf16("4/9")),
                                  Frame("TCON", QByteArray(1, '\1') + Utf16("(32)Classical"))}));
  EXPECT_EQ(r.tag.Title, czech);
  EXPECT_EQ(r.tag.Artist, QString::fromUtf8("Dvořák"));
  EXPECT_EQ(r.tag.Track, 4);
  EXPECT_EQ(r.tag.Genre, "Classical");
}

TEST(ID3v2, SingleByteTextIsWindows1250)
{
  const Result r = Read(Id3v2(3, {Frame("TIT2", Latin("\x8Eluou\xE8k\xFD"))}));
  EXPECT_EQ(r.tag.Title, QString::fromUtf8("Žluoučký"));
}

TEST(ID3v2, ReadsAtMost250BytesOfAFrame)
{
  const QByteArray longText = QByteArray(1, '\0') + QByteArray(300, 'a');
  Result r = Read(Id3v2(3, {Frame("TIT2", longText), Frame("TPE1", Latin("After"))}));
  EXPECT_EQ(r.tag.Title, QString(249, u'a'));  // 250 data bytes, the first one the encoding
  EXPECT_EQ(r.tag.Artist, "After");             // the walk went on past the long frame

  // A UTF-16 frame: the limit counts raw bytes; an odd last byte is dropped.
  r = Read(Id3v2(3, {Frame("TIT2", QByteArray(1, '\1') + Utf16(QString(200, u'b')))}));
  EXPECT_EQ(r.tag.Title, QString(123, u'b'));
}

TEST(ID3v2, WalkRules)
{
  // A later frame with the same identifier wins.
  Result r = Read(Id3v2(3, {Frame("TIT2", Latin("One")), Frame("TIT2", Latin("Two"))}));
  EXPECT_EQ(r.tag.Title, "Two");

  // Padding ends the walk: nothing behind the first zero identifier byte is read.
  r = Read(Id3v2(3, {Frame("TIT2", Latin("One")), QByteArray(10, '\0'), Frame("TPE1", Latin("Hidden"))}));
  EXPECT_EQ(r.tag.Title, "One");
  EXPECT_EQ(r.tag.Artist, "");

  // Lower-case identifier byte also ends the walk.
  r = Read(Id3v2(3, {Frame("tIT2", Latin("x")), Frame("TPE1", Latin("Band"))}));
  EXPECT_EQ(r.tag.Artist, "");

  // Identifiers compare exactly.
  r = Read(Id3v2(3, {Frame("TIT3", Latin("Sub")), Frame("TIT2", Latin("Main"))}));
  EXPECT_EQ(r.tag.Title, "Main");

  // Frames read together: the second header lies inside the first frame's read, its data
  // reaches beyond it, the third frame lies wholly inside the second one's read.
  const QByteArray second = QByteArray(1, '\0') + QByteArray(99, 'b');
  r = Read(Id3v2(3, {Frame("TIT2", Latin(QByteArray(199, 'a'))), Frame("TPE1", second),
                     Frame("TALB", Latin("c"))}));
  EXPECT_EQ(r.tag.Title, QString(199, u'a'));
  EXPECT_EQ(r.tag.Artist, QString(99, u'b'));
  EXPECT_EQ(r.tag.Album, "c");

  // A frame size pointing past the tag and the file ends the walk; earlier texts stay.
  QByteArray huge = Frame("TPE1", Latin("Band"));
  huge[4] = char(0x7F);
  r = Read(Id3v2(3, {Frame("TIT2", Latin("Kept")), huge, Frame("TALB", Latin("Lost"))}));
  EXPECT_EQ(r.tag.Title, "Kept");
  EXPECT_EQ(r.tag.Album, "");
}

TEST(ID3v2, CutOffFrames)
{
  // The tag claims more than the file holds beyond a frame whose header is cut off: the size
  // check drops the whole tag. With a consistent size but a file ending inside a frame header,
  // the texts before it stay.
  const QByteArray body = Frame("TIT2", Latin("Kept")) + QByteArray("TPE1\0\0", 6);
  QByteArray bytes = Id3v2Header(3, uint32_t(body.size())) + body;
  Result r = Read(bytes);
  EXPECT_EQ(r.tag.TagSize, bytes.size());
  EXPECT_EQ(r.tag.Title, "Kept");
  EXPECT_EQ(r.tag.Artist, "");

  // Frame data cut off by the end of the file: that frame is not taken.
  const QByteArray cut = Frame("TIT2", Latin("Kept")) + Frame("TPE1", Latin("Band")).left(13);
  bytes = Id3v2Header(3, uint32_t(cut.size())) + cut;
  r = Read(bytes);
  EXPECT_EQ(r.tag.Title, "Kept");
  EXPECT_EQ(r.tag.Artist, "");
}

TEST(ID3v2, SizeComputation)
{
  struct Case { const char* name; QByteArray header; int fileTail; int32_t size; };
  // Size bytes are taken unmasked: 0x80 in the last byte counts 128.
  const QByteArray highBit = QByteArray("ID3\3\0\0\0\0\0\x80", 10);
  const QByteArray allHigh = QByteArray("ID3\3\0\0\xFF\xFF\xFF\xFF", 10);
  const Case cases[] = {
    {"exact fit", Id3v2Header(3, 100), 100, 110},
    {"larger than the file", Id3v2Header(3, 100), 99, 0},
    {"high bit counted", highBit, 200, 138},
    {"high bits, beyond the file", allHigh, 500, 0},
    {"empty body", Id3v2Header(3, 0), 0, 10},
  };
  for (const Case& c : cases) {
    const Result r = Read(c.header + QByteArray(c.fileTail, '\0'));
    EXPECT_TRUE(r.ok) << c.name;
    EXPECT_TRUE(r.tag.Present) << c.name;
    EXPECT_EQ(r.tag.TagSize, c.size) << c.name;
  }
  // Texts are not read from a tag whose size was dropped.
  const QByteArray frames = Frame("TIT2", Latin("Song"));
  const Result r = Read(Id3v2Header(3, 5000) + frames);
  EXPECT_EQ(r.tag.TagSize, 0);
  EXPECT_EQ(r.tag.Title, "");
}

TEST(ID3v2, OtherVersionsAreMeasuredButNotRead)
{
  for (int major : {2, 4}) {
    const QByteArray tag = Id3v2(major, {Frame("TIT2", Latin("Song")), Frame("TRCK", Latin("5"))});
    const Result r = Read(tag + Cbr128(1));
    EXPECT_TRUE(r.tag.Present) << major;
    EXPECT_EQ(r.tag.MajorVersion, major);
    EXPECT_EQ(r.tag.TagSize, tag.size()) << major;
    EXPECT_EQ(r.tag.Title, "") << major;
    EXPECT_EQ(r.tag.Track, 0) << major;
  }
}

TEST(ID3v2, HeaderMagicAndShortFiles)
{
  Result r = Read(QByteArray("ID3\3\0\0\0\0\0", 9));
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.tag.Present);

  r = Read(QByteArray("id3\3\0\0\0\0\0\0", 10));
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.tag.Present);
  EXPECT_EQ(r.tag.TagSize, 0);

  r = Read(Cbr128(1));
  EXPECT_TRUE(r.ok);
  EXPECT_FALSE(r.tag.Present);
}
