#pragma once

// Builders for byte-level MP3 fixtures: frame headers, streams, ID3 tags.

#include "audio/ByteSource.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>

namespace mp3 {

// Header fields by their bit values (see the frame header layout).
struct Header {
  int version = 3;  // 3 MPEG 1, 2 MPEG 2, 0 MPEG 2.5, 1 reserved
  int layer = 1;    // 1 Layer III, 2 Layer II, 3 Layer I, 0 reserved
  int rate = 9;     // bit-rate index (MPEG 1 Layer III: 9 = 128 kbit/s)
  int freq = 0;     // sample-rate index (MPEG 1: 0 = 44100 Hz)
  bool padded = false;
  int mode = 1;     // 0 stereo, 1 joint, 2 dual, 3 mono
  int emphasis = 0;
  bool crc = false;  // true: a checksum follows (protection bit 0)
};

inline QByteArray HeaderBytes(const Header& h)
{
  QByteArray b(4, '\0');
  b[0] = char(0xFF);
  b[1] = char(0xE0 | (h.version << 3) | (h.layer << 1) | (h.crc ? 0 : 1));
  b[2] = char((h.rate << 4) | (h.freq << 2) | (h.padded ? 2 : 0));
  b[3] = char((h.mode << 6) | h.emphasis);
  return b;
}

// count frames of the given length, each a header followed by zero bytes.
inline QByteArray Frames(const Header& h, int length, int count)
{
  QByteArray frame = HeaderBytes(h);
  frame.append(QByteArray(length - 4, '\0'));
  return frame.repeated(count);
}

// Standard stream: MPEG 1 Layer III 128 kbit/s 44100 Hz, 417-byte frames.
inline QByteArray Cbr128(int count)
{
  return Frames(Header{}, 417, count);
}

inline QByteArray BigEndian(uint32_t v)
{
  QByteArray b(4, '\0');
  b[0] = char(v >> 24);
  b[1] = char(v >> 16);
  b[2] = char(v >> 8);
  b[3] = char(v);
  return b;
}

// A field of exactly width bytes: the text, then fill.
inline QByteArray Field(const QByteArray& text, int width, char fill = '\0')
{
  QByteArray f = text.left(width);
  f.append(QByteArray(width - f.size(), fill));
  return f;
}

inline QByteArray Id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album,
                        const QByteArray& year, const QByteArray& comment30, uint8_t genre,
                        const QByteArray& magic = "TAG")
{
  QByteArray t = magic + Field(title, 30) + Field(artist, 30) + Field(album, 30) +
                 Field(year, 4) + Field(comment30, 30);
  t.append(char(genre));
  return t;
}

// An ID3v2 frame: identifier, 32-bit big-endian size, two flag bytes, data.
inline QByteArray Frame(const char* id, const QByteArray& data)
{
  return QByteArray(id, 4) + BigEndian(uint32_t(data.size())) + QByteArray(2, '\0') + data;
}

inline QByteArray Synchsafe(uint32_t v)
{
  QByteArray b(4, '\0');
  b[0] = char((v >> 21) & 0x7F);
  b[1] = char((v >> 14) & 0x7F);
  b[2] = char((v >> 7) & 0x7F);
  b[3] = char(v & 0x7F);
  return b;
}

// A frame of the given tag version: 2.2 with a 3-letter identifier and a 3-byte size, 2.3 with
// a 32-bit size, 2.4 with a synchsafe size; format is the second flag byte (2.3 and 2.4).
inline QByteArray FrameV(int major, const char* id, const QByteArray& data, uint8_t format = 0)
{
  const uint32_t n = uint32_t(data.size());
  if (major == 2)
    return QByteArray(id, 3) + BigEndian(n).right(3) + data;
  return QByteArray(id, 4) + (major == 4 ? Synchsafe(n) : BigEndian(n)) + char(0) + char(format) + data;
}

// Inserts a zero byte behind every 0xFF, as unsynchronisation does.
inline QByteArray Unsynchronise(const QByteArray& bytes)
{
  QByteArray out;
  for (const char ch : bytes) {
    out.append(ch);
    if (uint8_t(ch) == 0xFF)
      out.append('\0');
  }
  return out;
}

// An ID3v2 tag header of the given major version whose size field says bodySize (synchsafe).
inline QByteArray Id3v2Header(int major, uint32_t bodySize, uint8_t flags = 0)
{
  QByteArray h("ID3");
  h.append(char(major)).append('\0').append(char(flags));
  h.append(char((bodySize >> 21) & 0x7F)).append(char((bodySize >> 14) & 0x7F));
  h.append(char((bodySize >> 7) & 0x7F)).append(char(bodySize & 0x7F));
  return h;
}

// A whole tag: header, frames, then padding zero bytes.
inline QByteArray Id3v2(int major, std::initializer_list<QByteArray> frames, int padding = 0,
                        uint8_t flags = 0)
{
  QByteArray body;
  for (const QByteArray& f : frames)
    body.append(f);
  body.append(QByteArray(padding, '\0'));
  return Id3v2Header(major, uint32_t(body.size()), flags) + body;
}

// UTF-16 little-endian with a byte-order mark.
inline QByteArray Utf16(const QString& text)
{
  QByteArray b("\xFF\xFE", 2);
  for (const QChar ch : text)
    b.append(char(ch.unicode() & 0xFF)).append(char(ch.unicode() >> 8));
  return b;
}

// UTF-16 big-endian without a byte-order mark.
inline QByteArray Utf16BE(const QString& text)
{
  QByteArray b;
  for (const QChar ch : text)
    b.append(char(ch.unicode() >> 8)).append(char(ch.unicode() & 0xFF));
  return b;
}

// A memory source over bytes that live as long as this object.
struct MemorySource {
  explicit MemorySource(QByteArray data) : bytes(std::move(data))
  {
    source.OpenMemory(reinterpret_cast<const uint8_t*>(bytes.constData()), bytes.size());
  }
  QByteArray bytes;
  TByteSource source;
};

inline QString WriteFile(const QDir& dir, const QString& name, const QByteArray& data)
{
  const QString path = dir.filePath(name);
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  EXPECT_EQ(f.write(data), data.size());
  return path;
}

}  // namespace mp3
