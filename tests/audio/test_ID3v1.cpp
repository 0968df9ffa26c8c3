/*
 * Checks how TID3v1 loads a 128-byte tag from a source. The tests cover where the tag sits, field
 * values and the revision rule that takes a track number from the comment's last two bytes. They
 * also cover right-only trimming, Windows-1250 text, the genre table, and what short input,
 * another magic or a repeated load leave behind. Each test builds bytes with the Mp3Bytes helpers
 * and reads them through Read, which wraps the bytes in a MemorySource and calls Load once.
 */
#include "audio/ID3v1.h"

#include "Mp3Bytes.h"

#include <gtest/gtest.h>

using namespace mp3;

namespace {

// Returns the tag by value so a test can still inspect its fields after a failed Load; ok receives
// Load's own result only when a pointer is given.
TID3v1 Read(const QByteArray& bytes, bool* ok = nullptr)
{
  // Load runs while m is still in scope, because the tag reads through m.source.
  MemorySource m(bytes);
  TID3v1 tag;
  const bool result = tag.Load(m.source);
  if (ok)
    *ok = result;
  return tag;
}

// A tag whose comment field is given byte by byte (bytes 97..126 of the tag).
QByteArray TagWithComment(const QByteArray& comment30)
{
  // Title, artist, album, year and genre 17 stay fixed, so only the comment bytes differ between
  // cases.
  return Id3v1("Title", "Artist", "Album", "2001", comment30, 17);
}

}  // namespace

TEST(ID3v1, ReadsFieldsBehindAudio)
{
  bool ok = false;
  // Three audio frames come before the tag, so Load has to find the tag behind the audio, not at
  // the start.
  const TID3v1 tag = Read(Cbr128(3) + Id3v1("Song", "Band", "Record", "1999", "Nice", 13), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(tag.Present);
  EXPECT_EQ(tag.Revision, 1);
  EXPECT_EQ(tag.Title, "Song");
  EXPECT_EQ(tag.Artist, "Band");
  EXPECT_EQ(tag.Album, "Record");
  EXPECT_EQ(tag.Year, "1999");
  EXPECT_EQ(tag.Comment, "Nice");
  // Revision 1 carries no track number, so Track stays 0.
  EXPECT_EQ(tag.Track, 0);
  EXPECT_EQ(tag.GenreIndex, 13);
  EXPECT_EQ(tag.Genre(), "Pop");
}

TEST(ID3v1, RevisionRuleAndComment)
{
  struct Case {
    const char* name;
    QByteArray comment;  // 30 bytes
    int revision;
    const char* text;
    int track;
  };
  // A zero or space at comment byte 28, followed by a byte that is neither zero nor space, gives
  // revision 2 and that byte as Track. For example, "Hello" padded to 28 bytes, then 0 and 5,
  // gives track 5 and comment "Hello". Track 255 shows the byte is read unsigned, and thirty
  // spaces or "Hi" with zero padding stay revision 1.
  const Case cases[] = {
    {"zero then track", Field("Hello", 28) + QByteArray("\0\x05", 2), 2, "Hello", 5},
    {"space then char", Field("Hello", 28, ' ') + QByteArray(" A", 2), 2, "Hello", 'A'},
    {"thirty zeros", QByteArray(30, '\0'), 1, "", 0},
    {"thirty spaces", QByteArray(30, ' '), 1, "", 0},
    {"full 1.0 comment", QByteArray("123456789012345678901234567890"), 1,
     "123456789012345678901234567890", 0},
    {"zero then zero", Field("Hi", 30), 1, "Hi", 0},
    {"text ends in zero, track 255", Field("Hi", 28) + QByteArray("\0\xFF", 2), 2, "Hi", 255},
  };
  for (const Case& c : cases) {
    const TID3v1 tag = Read(TagWithComment(c.comment));
    EXPECT_EQ(tag.Revision, c.revision) << c.name;
    EXPECT_EQ(tag.Comment, QString::fromLatin1(c.text)) << c.name;
    EXPECT_EQ(tag.Track, c.track) << c.name;
  }
}

TEST(ID3v1, TrimsOnlyTheRightEnd)
{
  // Trailing padding and control bytes (0x01, 0x1F, tab, newline) are cut from the right, while
  // the artist's two leading spaces stay.
  const TID3v1 tag = Read(Id3v1(Field("Abcd", 30, ' '), "  Lead", Field("A\x01\x1F", 30),
                                "99\t\n", "", 0));
  EXPECT_EQ(tag.Title, "Abcd");
  EXPECT_EQ(tag.Artist, "  Lead");
  EXPECT_EQ(tag.Album, "A");
  EXPECT_EQ(tag.Year, "99");
}

TEST(ID3v1, DecodesWindows1250)
{
  // "Příliš" in Windows-1250.
  const TID3v1 tag = Read(Id3v1("P\xF8\xEDli\x9A", "", "", "", "", 0));
  EXPECT_EQ(tag.Title, QString::fromUtf8("Příliš"));
}

TEST(ID3v1, GenreTable)
{
  // Indices 0 to 147 have names; any index from 148 to 255 gives an empty genre, including 255,
  // which a failed load leaves.
  ASSERT_EQ(GenreNames.size(), 148u);
  for (const char* name : GenreNames)
    ASSERT_NE(name, nullptr);
  struct Case { uint8_t index; const char* name; };
  const Case cases[] = {{0, "Blues"},       {17, "Rock"},        {40, "AlternRock"},
                        {92, "Progessive Rock"}, {132, "BritPop"}, {133, "Afro-Punk"},
                        {134, "Polsk Punk"}, {147, "Synthpop"},    {148, ""},
                        {200, ""},         {254, ""},            {255, ""}};
  for (const Case& c : cases) {
    TID3v1 tag;
    tag.GenreIndex = c.index;
    EXPECT_EQ(tag.Genre(), QString::fromLatin1(c.name)) << int(c.index);
  }
}

TEST(ID3v1, LengthsAndMagic)
{
  const QByteArray bare = Id3v1("T", "", "", "", "", 1);
  bool ok = false;
  TID3v1 tag = Read(bare, &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(tag.Present);

  // One byte short of a full tag: Load fails and the fields are reset, GenreIndex to 255.
  tag = Read(bare.mid(1), &ok);  // 127 bytes
  EXPECT_FALSE(ok);
  EXPECT_FALSE(tag.Present);
  EXPECT_EQ(tag.GenreIndex, 255);

  tag = Read(QByteArray(), &ok);
  EXPECT_FALSE(ok);

  // With the magic argument given as "tag", Load succeeds but reports no tag and fills no field.
  tag = Read(Id3v1("T", "", "", "", "", 1, "tag"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(tag.Present);
  EXPECT_EQ(tag.Title, "");

  // No tag at the end of an audio stream: read, not present.
  tag = Read(Cbr128(2), &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(tag.Present);
}

TEST(ID3v1, SecondLoadStartsEmpty)
{
  MemorySource withTag(Id3v1("T", "A", "", "", "", 1));
  // 200 bytes of 'x' hold no tag, so the second Load must reset the fields the first one set.
  MemorySource without(QByteArray(200, 'x'));
  TID3v1 tag;
  ASSERT_TRUE(tag.Load(withTag.source));
  ASSERT_TRUE(tag.Present);
  ASSERT_TRUE(tag.Load(without.source));
  EXPECT_FALSE(tag.Present);
  EXPECT_EQ(tag.Title, "");
  EXPECT_EQ(tag.GenreIndex, 255);
}
