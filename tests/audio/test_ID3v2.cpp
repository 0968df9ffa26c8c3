#include "audio/ID3v2.h"

#include "audio/TagText.h"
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
  const Case cases[] = {{"(17)Rock", "Rock"},   {"(17)", "Rock"},      {"17", "Rock"},
                        {"Rock", "Rock"},       {"(13) Pop", " Pop"},  {"(1)(2)Mix", "Mix"},
                        {"  Jazz  ", "Jazz"},   {"Rock)", ""},         {"", ""},
                        {"(0)", "Blues"},       {"0", "Blues"},        {"147", "Synthpop"},
                        {"(147)", "Synthpop"},  {"148", "148"},        {"(148)", ""},
                        {" (32) ", "Classical"}, {"017", "Rock"},      {"()", ""},
                        {"99999999999", "99999999999"}, {"-1", "-1"},  {"(17", "(17"}};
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
  for (int major : {0, 1, 5, 255}) {
    const QByteArray tag = Id3v2(major, {Frame("TIT2", Latin("Song")), Frame("TRCK", Latin("5"))});
    const Result r = Read(tag + Cbr128(1));
    EXPECT_TRUE(r.tag.Present) << major;
    EXPECT_EQ(r.tag.MajorVersion, major);
    EXPECT_EQ(r.tag.TagSize, tag.size()) << major;
    EXPECT_EQ(r.tag.Title, "") << major;
    EXPECT_EQ(r.tag.Track, 0) << major;
  }
  // In version 2.2 the flag of an extended header marks a compressed tag: no texts.
  const QByteArray tag = Id3v2(2, {FrameV(2, "TT2", Latin("Song"))}, 0, 0x40);
  const Result r = Read(tag + Cbr128(1));
  EXPECT_TRUE(r.tag.Present);
  EXPECT_EQ(r.tag.TagSize, tag.size());
  EXPECT_EQ(r.tag.Title, "");
}

namespace {

// Text bytes in the tag encodings: 0 Windows-1250, 1 UTF-16 with a mark, 2 UTF-16 big-endian,
// 3 UTF-8.
QByteArray Encode(int encoding, const QString& text)
{
  switch (encoding) {
    case 1: return Utf16(text);
    case 2: return Utf16BE(text);
    case 3: return text.toUtf8();
    default: {
      QByteArray out;
      for (const QChar ch : text) {
        char byte = '?';
        for (int b = 0; b < 256; ++b) {
          const uint8_t u = uint8_t(b);
          if (DecodeWindows1250(&u, 1).front() == ch)
            byte = char(b);
        }
        out.append(byte);
      }
      return out;
    }
  }
}

QByteArray Terminator(int encoding)
{
  return QByteArray(encoding == 1 || encoding == 2 ? 2 : 1, '\0');
}

}  // namespace

// The seven texts from each tag version in each text encoding, as the taggers write them: the
// year in TDRC for 2.4, the genre as a number in parentheses, a terminated text here and there.
TEST(ID3v2, VersionsAndEncodings)
{
  const QString title = QString::fromUtf8("Žluťoučký kůň");
  const QString artist = QString::fromUtf8("Dvořák");
  const QString album = QString::fromUtf8("Symfonie č. 9");
  const QString comment = QString::fromUtf8("Nový svět");
  for (int major : {2, 3, 4}) {
    const bool v22 = major == 2;
    for (int enc : {0, 1, 2, 3}) {
      const char e = char(enc);
      auto text = [&](const QString& t) { return e + Encode(enc, t); };
      const QByteArray tag = Id3v2(
          major,
          {FrameV(major, v22 ? "TT2" : "TIT2", text(title) + Terminator(enc)),
           FrameV(major, v22 ? "TP1" : "TPE1", text(artist)),
           FrameV(major, v22 ? "TAL" : "TALB", text(album)),
           FrameV(major, v22 ? "TRK" : "TRCK", text("4/9")),
           major == 4 ? FrameV(4, "TDRC", text("1893-12-16")) : FrameV(major, v22 ? "TYE" : "TYER", text("1893")),
           FrameV(major, v22 ? "TCO" : "TCON", text("(32)")),
           FrameV(major, v22 ? "COM" : "COMM",
                  e + QByteArray("ces") + Encode(enc, "Popis") + Terminator(enc) + Encode(enc, comment))},
          64);
      const Result r = Read(tag + Cbr128(2));
      const std::string what = "v2." + std::to_string(major) + " encoding " + std::to_string(enc);
      EXPECT_EQ(r.tag.TagSize, tag.size()) << what;
      EXPECT_EQ(r.tag.Title, title) << what;
      EXPECT_EQ(r.tag.Artist, artist) << what;
      EXPECT_EQ(r.tag.Album, album) << what;
      EXPECT_EQ(r.tag.Track, 4) << what;
      EXPECT_EQ(r.tag.Year, "1893") << what;
      EXPECT_EQ(r.tag.Genre, "Classical") << what;
      EXPECT_EQ(r.tag.Comment, QString("Popis") + QChar(0) + comment) << what;
    }
  }
}

// Extended headers, unsynchronisation, frame flags, several values, the year's two frames.
TEST(ID3v2, TagAndFrameRules)
{
  const QByteArray song = Latin("Song");
  const QByteArray band = Latin("Band");
  // 0xFF bytes for unsynchronisation to act on: a mark and a character with a 0xFF byte.
  const QString odd = QString::fromUtf8("Ÿ˙ÿ");  // U+0178, U+02D9 (0xFF in Windows-1250), U+00FF
  const QByteArray oddUtf16 = QByteArray(1, '\1') + Utf16(odd);
  const QByteArray ext23 = BigEndian(6) + QByteArray(6, '\0');
  const QByteArray ext24 = Synchsafe(6) + QByteArray("\1\0", 2);
  auto unsyncTag = [](int major, const QByteArray& frames) {
    const QByteArray body = Unsynchronise(frames);
    return Id3v2Header(major, uint32_t(body.size()), 0x80) + body;
  };
  struct Case {
    const char* name;
    QByteArray tag;
    QString title, artist, year;
  };
  const Case cases[] = {
    {"2.3 extended header",
     Id3v2Header(3, uint32_t(ext23.size() + 30), 0x40) + ext23 + Frame("TIT2", song) + Frame("TPE1", band),
     "Song", "Band", ""},
    {"2.4 extended header",
     Id3v2Header(4, uint32_t(ext24.size() + 30), 0x40) + ext24 + FrameV(4, "TIT2", song) +
         FrameV(4, "TPE1", band),
     "Song", "Band", ""},
    // Sizes count the re-synchronised frames, so a frame with 0xFF bytes only ends in the
    // right place when the body is re-synchronised first.
    {"2.3 unsynchronised tag", unsyncTag(3, Frame("TIT2", oddUtf16) + Frame("TPE1", band)), odd,
     "Band", ""},
    {"2.2 unsynchronised tag",
     unsyncTag(2, FrameV(2, "TT2", oddUtf16) + FrameV(2, "TP1", Latin("\xFF"))), odd,
     QString::fromUtf8("˙"), ""},
    // In 2.4 sizes are as written and each frame's data is re-synchronised.
    {"2.4 unsynchronised tag",
     [&] {
       const QByteArray frames = FrameV(4, "TIT2", Unsynchronise(oddUtf16)) + FrameV(4, "TPE1", band);
       return Id3v2Header(4, uint32_t(frames.size()), 0x80) + frames;
     }(),
     odd, "Band", ""},
    {"2.4 unsynchronised frame",
     Id3v2(4, {FrameV(4, "TIT2", Unsynchronise(oddUtf16), 0x02), FrameV(4, "TPE1", band)}), odd,
     "Band", ""},
    {"2.3 compressed and encrypted frames are passed by",
     Id3v2(3, {Frame("TIT2", song), FrameV(3, "TIT2", BigEndian(9) + "xxxx", 0x80),
               FrameV(3, "TIT2", "\x80xxxx", 0x40), Frame("TPE1", band)}),
     "Song", "Band", ""},
    {"2.4 compressed and encrypted frames are passed by",
     Id3v2(4, {FrameV(4, "TIT2", song), FrameV(4, "TIT2", "xxxx", 0x08 | 0x01),
               FrameV(4, "TIT2", "\x80xxxx", 0x04), FrameV(4, "TPE1", band)}),
     "Song", "Band", ""},
    {"2.3 grouping byte", Id3v2(3, {FrameV(3, "TIT2", "\x07" + song, 0x20)}), "Song", "", ""},
    {"2.4 grouping byte and data length",
     Id3v2(4, {FrameV(4, "TIT2", "\x07" + Synchsafe(5) + song, 0x41), FrameV(4, "TPE1", Synchsafe(5) + band, 0x01)}),
     "Song", "Band", ""},
    {"2.4 several values give the first",
     Id3v2(4, {FrameV(4, "TIT2", Latin("One") + '\0' + "Two"),
               FrameV(4, "TPE1", "\1" + Utf16("A") + QByteArray(2, '\0') + Utf16("B"))}),
     "One", "A", ""},
    {"2.3 keeps a zero inside", Id3v2(3, {Frame("TIT2", Latin("One") + '\0' + "Two")}),
     QString("One") + QChar(0) + "Two", "", ""},
    {"year from TDRC", Id3v2(4, {FrameV(4, "TDRC", Latin("2004-05-06T10:00"))}), "", "", "2004"},
    {"TYER wins over TDRC", Id3v2(3, {Frame("TDRC", Latin("2004")), Frame("TYER", Latin("1999"))}), "",
     "", "1999"},
    {"empty TYER gives way", Id3v2(4, {FrameV(4, "TYER", Latin(" ")), FrameV(4, "TDRC", Latin("2004"))}),
     "", "", "2004"},
    {"short TDRC", Id3v2(4, {FrameV(4, "TDRC", Latin("20"))}), "", "", "20"},
    {"TDRC's four characters trimmed", Id3v2(4, {FrameV(4, "TDRC", Latin("199 5"))}), "", "", "199"},
  };
  for (const Case& c : cases) {
    const Result r = Read(c.tag + Cbr128(2));
    EXPECT_EQ(r.tag.TagSize, c.tag.size()) << c.name;
    EXPECT_EQ(r.tag.Title, c.title) << c.name;
    EXPECT_EQ(r.tag.Artist, c.artist) << c.name;
    EXPECT_EQ(r.tag.Year, c.year) << c.name;
  }
}

// A character split by the 250-byte limit is dropped; other undecodable bytes give U+FFFD.
TEST(ID3v2, CutAndBrokenCharacters)
{
  const QString c2 = QString::fromUtf8("č");   // two bytes in UTF-8
  const QString pair = QString::fromUtf8("🎵");  // a surrogate pair in UTF-16
  const QChar bad(QChar::ReplacementCharacter);
  struct Case { const char* name; QByteArray data; QString title; };
  const Case cases[] = {
    {"UTF-8 cut in a character", "\3ab" + c2.repeated(125).toUtf8(), "ab" + c2.repeated(123)},
    {"UTF-8 ends on a character", "\3a" + c2.repeated(125).toUtf8(), "a" + c2.repeated(124)},
    {"UTF-16 cut in a pair", "\1" + Utf16(QString(122, u'a') + pair), QString(122, u'a')},
    {"UTF-16 big-endian cut in a unit", "\2" + Utf16BE(QString(125, u'b')), QString(124, u'b')},
    {"UTF-8 bad byte", "\3a\xC3(b", QString("a") + bad + "(b"},
    {"UTF-8 unfinished at the frame's end", "\3ab\xC4", QString("ab") + bad},
    {"UTF-16 lone low surrogate", "\1" + Utf16("a") + QByteArray("\x00\xDC", 2) + Utf16("b").mid(2),
     QString("a") + bad + "b"},
    {"UTF-16 lone high surrogate at the end", "\1" + Utf16("a") + QByteArray("\x3C\xD8", 2),
     QString("a") + bad},
    {"UTF-16 odd byte at the frame's end", "\1" + Utf16("ab") + "c", QString("ab") + bad},
    {"UTF-16 pair whole", "\1" + Utf16("a" + pair), "a" + pair},
  };
  for (const Case& c : cases) {
    const Result r = Read(Id3v2(4, {FrameV(4, "TIT2", c.data)}));
    EXPECT_EQ(r.tag.Title, c.title) << c.name;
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
