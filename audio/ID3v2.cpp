#include "audio/ID3v2.h"

#include "audio/ByteSource.h"
#include "audio/ID3v1.h"
#include "audio/TagText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int HeaderLength = 10;
constexpr int MaxFrameData = 250;
constexpr int TrackIndex = 3;
constexpr int YearIndex = 4;
constexpr int GenreIndex = 5;
constexpr int CommIndex = 6;
constexpr int RecordingTimeIndex = 7;

// Tag header flags.
constexpr uint8_t TagUnsynchronised = 0x80;
constexpr uint8_t TagExtendedHeader = 0x40;  // in version 2.2: a compressed tag

// Frame flags, second flag byte: version 2.3, then the format byte of version 2.4.
constexpr uint8_t Compressed23 = 0x80;
constexpr uint8_t Encrypted23 = 0x40;
constexpr uint8_t Grouped23 = 0x20;
constexpr uint8_t Grouped24 = 0x40;
constexpr uint8_t Compressed24 = 0x08;
constexpr uint8_t Encrypted24 = 0x04;
constexpr uint8_t Unsynchronised24 = 0x02;
constexpr uint8_t DataLength24 = 0x01;

// Text of the given encoding byte: 0 Windows-1250, 1 UTF-16 with a byte-order mark, 2 UTF-16
// big-endian, 3 UTF-8.
QString DecodeText(uint8_t encoding, const uint8_t* bytes, int length, bool cut)
{
  const size_t count = static_cast<size_t>(std::max(length, 0));
  switch (encoding) {
    case 1: return DecodeUtf16(bytes, count, false, cut);
    case 2: return DecodeUtf16(bytes, count, true, cut);
    case 3: return DecodeUtf8(bytes, count, cut);
    default: return DecodeWindows1250(bytes, count);
  }
}

// A text frame: the encoding byte, then the text. A frame that starts with no known encoding
// byte is taken as single-byte text whole.
QString FrameText(const uint8_t* data, int length, bool cut)
{
  if (length <= 0)
    return QString();
  if (data[0] > 3)
    return DecodeWindows1250(data, static_cast<size_t>(length));
  return DecodeText(data[0], data + 1, length - 1, cut);
}

// COMM: encoding byte, three-letter language, short description, zero separator, comment.
// The result keeps the description in front of the comment, joined by a zero character, as
// the single-byte text would have it.
QString CommentText(const uint8_t* data, int length, bool cut)
{
  const int skip = 4;
  if (length <= skip)
    return QString();
  const uint8_t* rest = data + skip;
  const int restLength = length - skip;
  if (data[0] != 1)
    return DecodeText(data[0], rest, restLength, cut);
  // With a byte-order mark each part carries its own; the separator is one zero code unit.
  for (int i = 0; i + 1 < restLength; i += 2) {
    if (rest[i] == 0 && rest[i + 1] == 0) {
      const QString description = DecodeUtf16(rest, static_cast<size_t>(i), false, false);
      const QString comment =
          DecodeUtf16(rest + i + 2, static_cast<size_t>(restLength - i - 2), false, cut);
      return description + QChar(0) + comment;
    }
  }
  return DecodeUtf16(rest, static_cast<size_t>(restLength), false, cut);
}

// Index of the frame identifier in FrameIDs, or -1 for a frame that is not read.
int FrameSlot(const uint8_t* id, int version)
{
  if (version == 2) {
    for (size_t i = 0; i < FrameIDs22.size(); ++i)
      if (std::memcmp(id, FrameIDs22[i], 3) == 0)
        return static_cast<int>(i);
    return -1;
  }
  for (size_t i = 0; i < FrameIDs.size(); ++i)
    if (std::memcmp(id, FrameIDs[i], 4) == 0)
      return static_cast<int>(i);
  return -1;
}

uint32_t BigEndian32(const uint8_t* p)
{
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

uint32_t BigEndian24(const uint8_t* p)
{
  return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | uint32_t(p[2]);
}

// Four 7-bit groups; top bits are not masked, so that a broken size grows rather than wraps.
int64_t Synchsafe(const uint8_t* p)
{
  return int64_t(p[0]) << 21 | int64_t(p[1]) << 14 | int64_t(p[2]) << 7 | int64_t(p[3]);
}

// Undoes unsynchronisation in place (every 0xFF 0x00 becomes 0xFF); returns the new length.
size_t Resynchronise(uint8_t* bytes, size_t count)
{
  size_t out = 0;
  for (size_t i = 0; i < count; ++i) {
    bytes[out++] = bytes[i];
    if (bytes[i] == 0xFF && i + 1 < count && bytes[i + 1] == 0)
      ++i;
  }
  return out;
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

// The bytes of a tag by position from the start of the file: read from the file in blocks, so
// that the tag header and small frames come several to one read, or held whole in memory once
// an unsynchronised tag has been re-synchronised.
class TTagBody {
public:
  explicit TTagBody(const TByteSource& source) : FSource(source) {}

  const TByteSource& Source() const { return FSource; }

  // Holds bytes that stand for the file from offset base on.
  void UseMemory(std::vector<uint8_t> bytes, int64_t base)
  {
    FMemory = std::move(bytes);
    FStart = base;
    FLength = static_cast<int64_t>(FMemory.size());
    FInMemory = true;
  }

  // count bytes at from, or nullptr when they are not all there (end of file, read error).
  const uint8_t* Fetch(int64_t from, int64_t count)
  {
    if (FInMemory)
      return Holds(from, count) ? FMemory.data() + (from - FStart) : nullptr;
    if (!Holds(from, count)) {
      FStart = from;
      FLength = std::max<int64_t>(FSource.ReadAt(from, FBlock, sizeof FBlock), 0);
    }
    return Holds(from, count) ? FBlock + (from - FStart) : nullptr;
  }

  static constexpr int64_t MaxFetch = 1024;

private:
  bool Holds(int64_t from, int64_t count) const
  {
    return count >= 0 && from >= FStart && from + count <= FStart + FLength;
  }

  const TByteSource& FSource;
  uint8_t FBlock[MaxFetch];
  std::vector<uint8_t> FMemory;
  bool FInMemory = false;
  int64_t FStart = 0;
  int64_t FLength = 0;  // nothing held yet
};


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
  TTagBody body(source);
  if (!ReadTagHeader(body, tag))
    return false;
  if (std::memcmp(tag.ID, "ID3", 3) != 0)
    return true;

  Present = true;
  MajorVersion = tag.Version;
  TagSize = static_cast<int32_t>(TagSizeOf(tag));
  if (TagSize <= 0 || MajorVersion < 2 || MajorVersion > 4)
    return true;
  // Version 2.2 knows no extended header; its flag there marks a compressed tag.
  if (MajorVersion == 2 && (tag.Flags & TagExtendedHeader))
    return true;

  WalkFrames(body, tag);
  Title = TrimBlanks(tag.FrameText[0]);
  Artist = TrimBlanks(tag.FrameText[1]);
  Album = TrimBlanks(tag.FrameText[2]);
  Track = TrackFromText(tag.FrameText[TrackIndex]);
  Year = TrimBlanks(tag.FrameText[YearIndex]);
  if (Year.isEmpty())
    Year = TrimBlanks(TrimBlanks(tag.FrameText[RecordingTimeIndex]).left(4));
  Genre = GenreFromText(tag.FrameText[GenreIndex]);
  Comment = TrimBlanks(tag.FrameText[CommIndex]);
  return true;
}

bool TID3v2::ReadTagHeader(TTagBody& body, TTagInfo& tag)
{
  // The block read for the header usually holds the first frames too.
  const uint8_t* header = body.Fetch(0, HeaderLength);
  if (!header)
    return false;
  std::memcpy(tag.ID, header, 3);
  tag.Version = header[3];
  tag.Revision = header[4];
  tag.Flags = header[5];
  std::memcpy(tag.Size, header + 6, 4);
  tag.FileSize = body.Source().Size();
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

void TID3v2::WalkFrames(TTagBody& body, TTagInfo& tag) const
{
  const TByteSource& source = body.Source();
  const int version = tag.Version;
  const bool tagUnsync = (tag.Flags & TagUnsynchronised) != 0;
  int64_t end = std::min<int64_t>(TagSize, tag.FileSize);
  if (tagUnsync && version < 4) {
    // Versions 2.2 and 2.3 unsynchronise the whole body, and frame sizes count the bytes
    // after re-synchronisation: such a tag is read whole.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(end - HeaderLength, 0)));
    const int64_t got = source.ReadAt(HeaderLength, bytes.data(), int64_t(bytes.size()));
    bytes.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    bytes.resize(Resynchronise(bytes.data(), bytes.size()));
    end = HeaderLength + int64_t(bytes.size());
    body.UseMemory(std::move(bytes), HeaderLength);
  }

  int64_t position = HeaderLength;
  if (tag.Flags & TagExtendedHeader) {
    const uint8_t* size = body.Fetch(position, 4);
    if (!size)
      return;
    // Version 2.3 counts the extended header without its size field, version 2.4 with it.
    position += version == 3 ? 4 + int64_t(BigEndian32(size)) : Synchsafe(size);
  }

  const int headerLength = version == 2 ? 6 : 10;
  while (position < end) {
    const uint8_t* header = body.Fetch(position, headerLength);
    if (!header)
      return;  // frame header cut off by the end of the file, or a read error
    if (header[0] < 'A' || header[0] > 'Z')
      return;  // padding
    const int64_t size = version == 2   ? int64_t(BigEndian24(header + 3))
                         : version == 3 ? int64_t(BigEndian32(header + 4))
                                        : Synchsafe(header + 4);
    const uint8_t format = version == 2 ? 0 : header[9];
    const int slot = FrameSlot(header, version);
    const int64_t dataStart = position + headerLength;
    position = dataStart + size;

    // A compressed or encrypted frame is passed by; it does not replace an earlier one.
    int extras = 0;
    bool unsync = false;
    if (version == 3) {
      if (format & (Compressed23 | Encrypted23))
        continue;
      extras = (format & Grouped23) ? 1 : 0;
    } else if (version == 4) {
      if (format & (Compressed24 | Encrypted24))
        continue;
      extras = ((format & Grouped24) ? 1 : 0) + ((format & DataLength24) ? 4 : 0);
      unsync = tagUnsync || (format & Unsynchronised24);
    }
    if (slot < 0)
      continue;

    // Enough bytes for 250 data bytes behind the grouping byte and the data length, also when
    // every other byte read is a stuffed zero.
    const int64_t wanted = (extras + MaxFrameData) * (unsync ? 2 : 1);
    const int64_t raw = std::min(size, wanted);
    const uint8_t* data = body.Fetch(dataStart, raw);
    if (!data)
      return;  // frame data cut off by the end of the file
    uint8_t copy[2 * (5 + MaxFrameData)];
    int64_t length = raw;
    if (unsync) {
      std::memcpy(copy, data, static_cast<size_t>(raw));
      length = int64_t(Resynchronise(copy, static_cast<size_t>(raw)));
      data = copy;
    }
    length = std::max<int64_t>(length - extras, 0);
    data += std::min<int64_t>(extras, raw);
    const bool cut = length > MaxFrameData || raw < size;
    const int used = static_cast<int>(std::min<int64_t>(length, MaxFrameData));
    QString text = slot == CommIndex ? CommentText(data, used, cut) : FrameText(data, used, cut);
    // A text frame of version 2.4 may hold several values, each ended by a zero character.
    if (version == 4 && slot != CommIndex) {
      const qsizetype zero = text.indexOf(QChar(0));
      if (zero >= 0)
        text.truncate(zero);
    }
    StoreFrameText(slot, text, tag);
  }
}

void TID3v2::StoreFrameText(int slot, const QString& text, TTagInfo& tag)
{
  if (slot >= 0 && slot < int(FrameIDs.size()))
    tag.FrameText[size_t(slot)] = text;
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
  // "(n)" alone or the bare number n names the genre of the ID3v1 table.
  QStringView number(genre);
  if (number.size() > 2 && number.front() == u'(' && number.back() == u')')
    number = number.mid(1, number.size() - 2);
  if (!number.isEmpty() &&
      std::all_of(number.begin(), number.end(), [](QChar ch) { return ch >= u'0' && ch <= u'9'; })) {
    bool ok = false;
    const int index = number.toInt(&ok);
    if (ok && index < GenreCount)
      return QString::fromLatin1(GenreNames[size_t(index)]);
  }
  const qsizetype close = genre.lastIndexOf(u')');
  if (close >= 0)
    genre.remove(0, close + 1);
  return genre;
}
