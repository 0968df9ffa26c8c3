#pragma once

#include <QString>
#include <array>
#include <cstdint>

class TByteSource;

constexpr int GenreCount = 148;
extern const std::array<const char*, GenreCount> GenreNames;

// The 128-byte ID3v1 tag at the end of an MP3 file (versions 1.0 and 1.1).
class TID3v1 {
public:
  TID3v1() { Clear(); }

  void Clear();
  // True when the last 128 bytes could be read, tag or not; false for a file that cannot be
  // opened or is shorter than 128 bytes (the reader then stays empty).
  bool Load(const QString& fileName);
  bool Load(const TByteSource& source);

  // GenreNames[GenreIndex], or "" for an index of 148 or more.
  QString Genre() const;

  bool Present = false;
  uint8_t Revision = 1;  // 1: ID3v1.0, 2: ID3v1.1 (with a track number)
  QString Title;
  QString Artist;
  QString Album;
  QString Year;
  QString Comment;
  uint8_t Track = 0;
  uint8_t GenreIndex = 255;
};
