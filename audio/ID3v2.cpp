#include "audio/ID3v2.h"

#include "audio/ByteSource.h"
#include "audio/TagText.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int HeaderLength = 10;
constexpr int FrameHeaderLength = 10;
constexpr int MaxFrameData = 250;
constexpr int CommIndex = 6;

// The first bytes of a frame's data as text. Encoding 1 is UTF-16 with a byte-order mark;
// anything else is taken as single-byte text, encoding byte included (trimming drops it).
QString FrameText(const uint8_t* data, int length)
{
  if (length > 0 && data[0] == 1)
    return DecodeUtf16(data + 1, static_cast<size_t>(length - 1));
  return DecodeWindows1250(data, static_cast<size_t>(length));
}

// COMM: encoding byte, three-letter language, short description, zero separator, comment.
// The result keeps the description in front of the comment, joined by a zero character, as
// the single-byte text would have it.
QString CommentText(const uint8_t* data, int length)
{
  const int skip = 4;
  if (length <= skip)
    return QString();
  const uint8_t* rest = data + skip;
  const int restLength = length - skip;
  if (data[0] != 1)
    return DecodeWindows1250(rest, static_cast<size_t>(restLength));
  // In UTF-16 each part carries its own byte-order mark; the separator is one zero code unit.
  for (int i = 0; i + 1 < restLength; i += 2) {
    if (rest[i] == 0 && rest[i + 1] == 0) {
      const QString description = DecodeUtf16(rest, static_cast<size_t>(i));
      const QString comment =
          DecodeUtf16(rest + i + 2, static_cast<size_t>(restLength - i - 2));
      return description + QChar(0) + comment;
    }
  }
  return DecodeUtf16(rest, static_cast<size_t>(restLength));
}

// Index of the frame identifier in FrameIDs, or -1 for a frame that is not read.
int FrameSlot(const uint8_t* id)
{
  for (size_t i = 0; i < FrameIDs.size(); ++i)
    if (std::memcmp(id, FrameIDs[i], 4) == 0)
      return static_cast<int>(i);
  return -1;
}

uint32_t BigEndian32(const uint8_t* p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// Decimal with an optional sign, nothing else; false when the text is no such number or does
// not fit 32 bits.
bool ParseInteger(const QString& text, int32_t& value)
{
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  if (i == text.size())
    return false;
  int64_t result = 0;
  for (; i < text.size(); ++i) {
    const char16_t ch = text[i].unicode();
    if (ch < u'0' || ch > u'9')
      return false;
    result = result * 10 + (ch - u'0');
    if (result > int64_t(INT32_MAX) + 1)
      return false;
  }
  if (negative)
    result = -result;
  if (result > INT32_MAX || result < INT32_MIN)
    return false;
  value = static_cast<int32_t>(result);
  return true;
}

}  // namespace

void TID3v2::Clear()
{
  Present = false;
  MajorVersion = 0;
  TagSize = 0;
  Title.clear();
  Artist.clear();
  Album.clear();
  Track = 0;
  Year.clear();
  Genre.clear();
  Comment.clear();
}

bool TID3v2::Load(const QString& fileName)
{
  TByteSource source;
  if (!source.Open(fileName)) {
    Clear();
    return false;
  }
  return Load(source);
}

bool TID3v2::Load(const TByteSource& source)
{
  Clear();
  TTagInfo tag;
  if (!ReadTagHeader(source, tag))
    return false;
  if (std::memcmp(tag.ID, "ID3", 3) != 0)
    return true;

  Present = true;
  MajorVersion = tag.Version;
  TagSize = static_cast<int32_t>(TagSizeOf(tag));
  if (MajorVersion != 3 || TagSize <= 0)
    return true;

  WalkFrames(source, tag);
  Title = TrimBlanks(tag.FrameText[0]);
  Artist = TrimBlanks(tag.FrameText[1]);
  Album = TrimBlanks(tag.FrameText[2]);
  Track = TrackFromText(tag.FrameText[3]);
  Year = TrimBlanks(tag.FrameText[4]);
  Genre = GenreFromText(tag.FrameText[5]);
  Comment = TrimBlanks(tag.FrameText[CommIndex]);
  return true;
}

bool TID3v2::ReadTagHeader(const TByteSource& source, TTagInfo& tag)
{
  uint8_t header[HeaderLength];
  if (source.ReadAt(0, header, HeaderLength) != HeaderLength)
    return false;
  std::memcpy(tag.ID, header, 3);
  tag.Version = header[3];
  tag.Revision = header[4];
  tag.Flags = header[5];
  std::memcpy(tag.Size, header + 6, 4);
  tag.FileSize = source.Size();
  return true;
}

int64_t TID3v2::TagSizeOf(const TTagInfo& tag)
{
  // The size bytes are taken whole, top bits included: a broken size grows larger than the
  // file and is then dropped.
  const int64_t size = int64_t(tag.Size[0]) * (1 << 21) + int64_t(tag.Size[1]) * (1 << 14) +
                       int64_t(tag.Size[2]) * (1 << 7) + int64_t(tag.Size[3]) + HeaderLength;
  return tag.FileSize < size ? 0 : size;
}

void TID3v2::WalkFrames(const TByteSource& source, TTagInfo& tag) const
{
  const int64_t tagEnd = TagSize;
  int64_t position = HeaderLength;  // an extended header is not skipped
  // A frame header and the first data bytes come in one read. Small frames usually lie
  // wholly inside the previous frame's read, and are then taken from it without another
  // one; only a frame's own bytes, at most 250 of them, are ever used.
  uint8_t block[FrameHeaderLength + MaxFrameData];
  int64_t blockStart = 0;
  int64_t blockLength = 0;  // nothing read yet
  auto holds = [&](int64_t from, int64_t count) {
    return from >= blockStart && from + count <= blockStart + blockLength;
  };
  auto readAt = [&](int64_t from) {
    blockStart = from;
    blockLength = std::max<int64_t>(source.ReadAt(from, block, sizeof block), 0);
  };
  while (position < tagEnd && position < tag.FileSize) {
    if (!holds(position, FrameHeaderLength))
      readAt(position);
    if (!holds(position, FrameHeaderLength))
      return;  // frame header cut off by the end of the file, or a read error
    const uint8_t* header = block + (position - blockStart);
    if (header[0] < 'A' || header[0] > 'Z')
      return;  // padding
    const uint32_t size = BigEndian32(header + 4);
    const int wanted = static_cast<int>(std::min<uint32_t>(size, MaxFrameData));
    const int slot = FrameSlot(header);
    if (slot >= 0) {
      if (!holds(position, FrameHeaderLength + wanted)) {
        readAt(position);
        if (!holds(position, FrameHeaderLength + wanted))
          return;  // frame data cut off by the end of the file
        header = block;
      }
      const uint8_t* data = header + FrameHeaderLength;
      StoreFrameText(FrameIDs[slot],
                     slot == CommIndex ? CommentText(data, wanted) : FrameText(data, wanted), tag);
    }
    position += FrameHeaderLength + int64_t(size);
  }
}

void TID3v2::StoreFrameText(const char* id, const QString& text, TTagInfo& tag)
{
  for (size_t i = 0; i < FrameIDs.size(); ++i) {
    if (std::strcmp(id, FrameIDs[i]) == 0) {
      tag.FrameText[i] = text;
      return;
    }
  }
}

uint8_t TID3v2::TrackFromText(const QString& text)
{
  QString number = TrimBlanks(text);
  const qsizetype slash = number.indexOf(u'/');
  if (slash >= 0)
    number.truncate(slash);
  int32_t value = 0;
  if (!ParseInteger(number, value))
    return 0;
  return static_cast<uint8_t>(value & 0xFF);
}

QString TID3v2::GenreFromText(const QString& text)
{
  QString genre = TrimBlanks(text);
  const qsizetype close = genre.lastIndexOf(u')');
  if (close >= 0)
    genre.remove(0, close + 1);
  return genre;
}
