/*
 * Reads the fixed 128-byte ID3v1 block at the end of a file into text fields, a track number and a
 * genre index. Load fetches the tail with one positioned read and checks the TAG marker. It then
 * decodes each fixed-width field as Windows-1250 with trailing blanks trimmed. Genre maps the
 * stored index onto the name table, which ID3v2 genre parsing also uses.
 */
#include "audio/ID3v1.h"

#include "audio/ByteSource.h"
#include "audio/TagText.h"

// Indexed by the tag's genre byte; with GenreCount entries, any byte from GenreCount up to 255
// names no genre.
const std::array<const char*, GenreCount> GenreNames = {
  "Blues", "Classic Rock", "Country", "Dance", "Disco", "Funk", "Grunge", "Hip-Hop", "Jazz",
  "Metal", "New Age", "Oldies", "Other", "Pop", "R&B", "Rap", "Reggae", "Rock", "Techno",
  "Industrial", "Alternative", "Ska", "Death Metal", "Pranks", "Soundtrack", "Euro-Techno",
  "Ambient", "Trip-Hop", "Vocal", "Jazz+Funk", "Fusion", "Trance", "Classical", "Instrumental",
  "Acid", "House", "Game", "Sound Clip", "Gospel", "Noise", "AlternRock", "Bass", "Soul", "Punk",
  "Space", "Meditative", "Instrumental Pop", "Instrumental Rock", "Ethnic", "Gothic", "Darkwave",
  "Techno-Industrial", "Electronic", "Pop-Folk", "Eurodance", "Dream", "Southern Rock", "Comedy",
  "Cult", "Gangsta", "Top 40", "Christian Rap", "Pop/Funk", "Jungle", "Native American",
  "Cabaret", "New Wave", "Psychadelic", "Rave", "Showtunes", "Trailer", "Lo-Fi", "Tribal",
  "Acid Punk", "Acid Jazz", "Polka", "Retro", "Musical", "Rock & Roll", "Hard Rock", "Folk",
  "Folk-Rock", "National Folk", "Swing", "Fast Fusion", "Bebob", "Latin", "Revival", "Celtic",
  "Bluegrass", "Avantgarde", "Gothic Rock", "Progessive Rock", "Psychedelic Rock",
  "Symphonic Rock", "Slow Rock", "Big Band", "Chorus", "Easy Listening", "Acoustic", "Humour",
  "Speech", "Chanson", "Opera", "Chamber Music", "Sonata", "Symphony", "Booty Bass", "Primus",
  "Porn Groove", "Satire", "Slow Jam", "Club", "Tango", "Samba", "Folklore", "Ballad",
  "Power Ballad", "Rhythmic Soul", "Freestyle", "Duet", "Punk Rock", "Drum Solo", "A capella",
  "Euro-House", "Dance Hall", "Goa", "Drum & Bass", "Club-House", "Hardcore", "Terror", "Indie",
  "BritPop",
  // 133: the name today's published list carries for this index.
  "Afro-Punk",
  "Polsk Punk", "Beat", "Christian Gangsta Rap", "Heavy Metal", "Black Metal", "Crossover",
  "Contemporary Christian", "Christian Rock", "Merengue", "Salsa", "Trash Metal", "Anime", "JPop",
  "Synthpop",
};

namespace {

constexpr int TagLength = 128;

QString Field(const uint8_t* tag, int offset, int length)
{
  // Only the right end is trimmed: leading blanks belong to the text.
  return TrimBlanksRight(DecodeWindows1250(tag + offset, static_cast<size_t>(length)));
}

}  // namespace

// The state of "no tag": a genre index of 255 lies past the table, so Genre() gives an empty
// string.
void TID3v1::Clear()
{
  Present = false;
  Revision = 1;
  Title.clear();
  Artist.clear();
  Album.clear();
  Year.clear();
  Comment.clear();
  Track = 0;
  GenreIndex = 255;
}

bool TID3v1::Load(const QString& fileName)
{
  TByteSource source;
  if (!source.Open(fileName)) {
    Clear();
    return false;
  }
  return Load(source);
}

bool TID3v1::Load(const TByteSource& source)
{
  Clear();
  uint8_t tag[TagLength];
  // A file shorter than 128 bytes, or a short read, keeps the cleared state and reports failure. A
  // file that only lacks the TAG marker still returns true, with Present false.
  if (source.Size() < TagLength ||
      source.ReadAt(source.Size() - TagLength, tag, TagLength) != TagLength)
    return false;
  if (!(tag[0] == 'T' && tag[1] == 'A' && tag[2] == 'G'))
    return true;

  Present = true;
  // ID3v1.1 turns the last comment byte into a zero or blank separator and the byte after it into
  // the track. For example, tag[125]=0 and tag[126]=7 give revision 2, a 28-byte comment and track
  // 7; a zero at 126 keeps revision 1 and a 30-byte comment.
  const bool trackAfterZero = tag[125] == 0 && tag[126] != 0;
  const bool trackAfterSpace = tag[125] == ' ' && tag[126] != ' ';
  Revision = trackAfterZero || trackAfterSpace ? 2 : 1;
  Title = Field(tag, 3, 30);
  Artist = Field(tag, 33, 30);
  Album = Field(tag, 63, 30);
  Year = Field(tag, 93, 4);
  if (Revision == 2) {
    Comment = Field(tag, 97, 28);
    Track = tag[126];
  } else {
    Comment = Field(tag, 97, 30);
  }
  GenreIndex = tag[127];
  return true;
}

QString TID3v1::Genre() const
{
  return GenreIndex < GenreCount ? QString::fromLatin1(GenreNames[GenreIndex]) : QString();
}
