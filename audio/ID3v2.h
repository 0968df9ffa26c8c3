#pragma once

#include <QString>
#include <array>
#include <cstdint>

class TByteSource;
class TTagBody;

// The frames read, in the order of the text slots of TTagInfo (TDRC, the recording time of
// version 2.4, gives the year when TYER does not).
inline constexpr std::array<const char*, 8> FrameIDs = {"TIT2", "TPE1", "TALB", "TRCK",
                                                        "TYER", "TCON", "COMM", "TDRC"};
// The same frames under their three-letter names of version 2.2 (which has no TDRC).
inline constexpr std::array<const char*, 7> FrameIDs22 = {"TT2", "TP1", "TAL", "TRK",
                                                          "TYE", "TCO", "COM"};

// The working record of one read: the tag header as read, the file size and the frame texts.
struct TTagInfo {
  char ID[3] = {};
  uint8_t Version = 0;
  uint8_t Revision = 0;
  uint8_t Flags = 0;
  uint8_t Size[4] = {};
  int64_t FileSize = 0;
  std::array<QString, FrameIDs.size()> FrameText;
};

// The ID3v2 tag at the start of an MP3 file: any version is recognised and measured; the texts
// of title, artist, album, track, year, genre and comment are read from versions 2.2, 2.3 and
// 2.4.
class TID3v2 {
public:
  TID3v2() { Clear(); }

  void Clear();
  // True when the first 10 bytes of the file could be read, tag or not.
  bool Load(const QString& fileName);
  bool Load(const TByteSource& source);

  bool Present = false;
  uint8_t MajorVersion = 0;
  int32_t TagSize = 0;  // whole tag with its header; 0 when the size field exceeds the file
  QString Title;
  QString Artist;
  QString Album;
  uint8_t Track = 0;
  QString Year;
  QString Genre;
  QString Comment;

  // Text rules, public for the tests.
  static uint8_t TrackFromText(const QString& text);
  static QString GenreFromText(const QString& text);

private:
  bool ReadTagHeader(TTagBody& body, TTagInfo& tag);
  static int64_t TagSizeOf(const TTagInfo& tag);
  void WalkFrames(TTagBody& body, TTagInfo& tag) const;
  static void StoreFrameText(int slot, const QString& text, TTagInfo& tag);
};
