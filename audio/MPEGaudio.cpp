/*
 * Finds the first MPEG audio frame of an MP3 file and derives its format, bit rate and duration.
 * Load reads both tags from one source, then scans a window that starts right after the ID3v2 tag.
 * A match is a header whose computed frame length lands on a second valid header. If a full window
 * holds none, a second window is scanned further into the file. The found header, and any Xing or
 * VBRI header inside its frame, feed BitRate, Duration and IsValid.
 */
#include "audio/MPEGaudio.h"

#include "audio/ByteSource.h"
#include "audio/TagText.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

using RateRow = std::array<uint16_t, 16>;
constexpr RateRow NoRates = {};
// kbit/s by the 4-bit rate index; index 0 (free format) and 15 hold 0, and HeaderLooksValid
// refuses both.
constexpr RateRow Mpeg1Layer1 = {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0};
constexpr RateRow Mpeg1Layer2 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0};
constexpr RateRow Mpeg1Layer3 = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr RateRow Mpeg2Layer1 = {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0};
constexpr RateRow Mpeg2Layer23 = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};

// [VersionBits][LayerBits][RateIndex]; layer index 1 is Layer III, 3 is Layer I.
constexpr std::array<std::array<RateRow, 4>, 4> BitRates = {{
  {NoRates, Mpeg2Layer23, Mpeg2Layer23, Mpeg2Layer1},  // MPEG 2.5
  {NoRates, NoRates, NoRates, NoRates},                // reserved
  {NoRates, Mpeg2Layer23, Mpeg2Layer23, Mpeg2Layer1},  // MPEG 2
  {NoRates, Mpeg1Layer3, Mpeg1Layer2, Mpeg1Layer1},    // MPEG 1
}};

// [VersionBits][FreqIndex]
constexpr std::array<std::array<uint16_t, 4>, 4> SampleRates = {{
  {11025, 12000, 8000, 0},
  {0, 0, 0, 0},
  {22050, 24000, 16000, 0},
  {44100, 48000, 32000, 0},
}};

// Indexed by the raw two-bit fields, so the reserved value gives a "?" text rather than an
// out-of-range read; ModeTexts has a fifth entry for the clamp in ChannelMode.
constexpr std::array<const char*, 4> VersionTexts = {"MPEG 2.5", "MPEG ?", "MPEG 2", "MPEG 1"};
constexpr std::array<const char*, 4> LayerTexts = {"Layer ?", "Layer III", "Layer II", "Layer I"};
constexpr std::array<const char*, 5> ModeTexts = {"Stereo", "Joint Stereo", "Dual Channel", "Mono",
                                                  "Unknown"};

constexpr uint8_t Mpeg1 = 3;
constexpr uint8_t LayerI = 3;
constexpr uint8_t LayerII = 2;
constexpr uint8_t ModeMono = 3;

int32_t BigEndian32(const uint8_t* p)
{
  return static_cast<int32_t>(uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 |
                              uint32_t(p[3]));
}

}  // namespace

void TMPEGaudio::Clear()
{
  FFileBytes = 0;
  FVbrInfo = VBRData{};
  FFirstFrame = FrameInfo{};
  FTag1.Clear();
  FTag2.Clear();
}

// Looks at the four header bytes alone; chance matches inside audio data are filtered by
// LocateFirstFrame, which also needs a valid header one frame length further on.
bool TMPEGaudio::HeaderLooksValid(const uint8_t* h)
{
  return h[0] == 0xFF && (h[1] & 0xE0) == 0xE0  // frame sync
         && ((h[1] >> 3) & 3) != 1              // reserved version
         && ((h[1] >> 1) & 3) != 0              // reserved layer
         && (h[2] >> 4) != 15 && (h[2] >> 4) != 0  // bad or free-format bit rate
         && ((h[2] >> 2) & 3) != 3              // reserved sample rate
         && (h[3] & 3) != 2;                    // reserved emphasis
}

FrameInfo TMPEGaudio::SplitHeader(const uint8_t* h)
{
  FrameInfo f;
  std::memcpy(f.HeaderBytes, h, 4);
  f.VersionBits = (h[1] >> 3) & 3;
  f.LayerBits = (h[1] >> 1) & 3;
  f.CrcFollows = (h[1] & 1) == 0;
  f.RateIndex = h[2] >> 4;
  f.FreqIndex = (h[2] >> 2) & 3;
  f.Padded = (h[2] & 2) != 0;
  f.PrivateFlag = (h[2] & 1) != 0;
  f.ModeBits = h[3] >> 6;
  f.ModeExtBits = (h[3] >> 4) & 3;
  f.CopyrightFlag = (h[3] & 8) != 0;
  f.OriginalFlag = (h[3] & 4) != 0;
  f.EmphasisBits = h[3] & 3;
  return f;
}

uint8_t TMPEGaudio::SizeFactor(const FrameInfo& f)
{
  // Bytes per frame per (bit/s / sample rate): samples per frame / 8. Layer I frames hold 384
  // samples and Layer II frames 1152 in every version; Layer III frames 1152 in MPEG 1 and
  // 576 in MPEG 2 and 2.5.
  if (f.LayerBits == LayerI)
    return 48;
  if (f.LayerBits == LayerII || f.VersionBits == Mpeg1)
    return 144;
  return 72;
}

int TMPEGaudio::SamplesPerFrame(const FrameInfo& f)
{
  return SizeFactor(f) * 8;
}

uint8_t TMPEGaudio::PaddingBytes(const FrameInfo& f)
{
  if (!f.Padded)
    return 0;
  return f.LayerBits == LayerI ? 4 : 1;
}

// Where ReadVbrHeader looks, from the frame start: the 4 header bytes plus the side information,
// which is shorter in mono and in MPEG 2 and 2.5.
uint8_t TMPEGaudio::VbrHeaderOffset(const FrameInfo& f)
{
  if (f.VersionBits == Mpeg1)
    return f.ModeBits == ModeMono ? 21 : 36;
  return f.ModeBits == ModeMono ? 13 : 21;
}

uint16_t TMPEGaudio::TableBitRate(const FrameInfo& f)
{
  return BitRates[f.VersionBits & 3][f.LayerBits & 3][f.RateIndex & 15];
}

uint16_t TMPEGaudio::TableSampleRate(const FrameInfo& f)
{
  return SampleRates[f.VersionBits & 3][f.FreqIndex & 3];
}

uint16_t TMPEGaudio::FrameBytes(const FrameInfo& f)
{
  const uint16_t rate = TableSampleRate(f);
  if (rate == 0)
    return 0;
  const int64_t bitsPerSecond = int64_t(TableBitRate(f)) * 1000;
  // Layer I counts in 4-byte slots: the slot count is truncated before the padding slot.
  if (f.LayerBits == LayerI)
    return static_cast<uint16_t>(bitsPerSecond * 12 / rate * 4 + PaddingBytes(f));
  const double bytes = double(int64_t(SizeFactor(f)) * bitsPerSecond) / rate;
  return static_cast<uint16_t>(std::trunc(bytes)) + PaddingBytes(f);
}

// Both markers are tested at the same position; a Xing header is read up to 128 bytes past i, so
// the window must reach that far.
VBRData TMPEGaudio::ReadVbrHeader(const uint8_t* window, int i)
{
  VBRData v;
  const uint8_t* p = window + i;
  if (std::memcmp(p, "Xing", 4) == 0) {
    v.Present = true;
    std::memcpy(v.Marker, "Xing", 4);
    // The flag word at +4 is not consulted: frames and bytes are read from fixed places.
    v.FrameCount = BigEndian32(p + 8);
    v.ByteCount = BigEndian32(p + 12);
    v.Quality = p[119];
    v.Encoder = DecodeWindows1250(p + 120, 8);
  }
  if (std::memcmp(p, "VBRI", 4) == 0) {
    v.Present = true;
    std::memcpy(v.Marker, "VBRI", 4);
    v.Quality = p[9];
    v.ByteCount = BigEndian32(p + 10);
    v.FrameCount = BigEndian32(p + 14);
  }
  return v;
}

void TMPEGaudio::LocateFirstFrame(const uint8_t* window, FrameInfo& frame, VBRData& vbr)
{
  frame = FrameInfo{};
  vbr = VBRData{};
  // The first position whose frame length leads onto another valid header wins; the VBR header is
  // then read inside that frame.
  for (int p = 0; p <= WindowSize - MaxFrameLength; ++p) {
    if (!HeaderLooksValid(window + p))
      continue;
    FrameInfo candidate = SplitHeader(window + p);
    const int length = FrameBytes(candidate);
    const int next = p + length;
    // The following header must lie wholly inside the window.
    if (length == 0 || next + 4 > WindowSize || !HeaderLooksValid(window + next))
      continue;
    candidate.Present = true;
    candidate.Offset = p;
    candidate.Length = static_cast<uint16_t>(length);
    candidate.ZeroFill = std::all_of(window + p + 4, window + p + 10, [](uint8_t b) { return b == 0; });
    frame = candidate;
    vbr = ReadVbrHeader(window, p + VbrHeaderOffset(candidate));
    return;
  }
}

bool TMPEGaudio::Load(const QString& fileName)
{
  TByteSource source;
  if (!source.Open(fileName)) {
    Clear();
    return false;
  }
  return Load(source);
}

bool TMPEGaudio::Load(const TByteSource& source)
{
  Clear();
  // The && means FTag2 is read only when FTag1 could read the last 128 bytes; the ID3v2 size then
  // gives the offset where the frame search starts.
  bool result = FTag1.Load(source) && FTag2.Load(source);
  if (result) {
    // A size beyond 32 bits is held at the largest value the field can carry rather than
    // wrapped into a negative or small number.
    FFileBytes = static_cast<int32_t>(std::min<int64_t>(source.Size(), INT32_MAX));
    // Room for the VBR header of a frame at the last candidate position, zero-filled.
    std::array<uint8_t, WindowSize> window{};
    int64_t got = source.ReadAt(FTag2.TagSize, window.data(), WindowSize);
    if (got < 0) {
      result = false;
    } else {
      LocateFirstFrame(window.data(), FFirstFrame, FVbrInfo);
      // The second try is made only when the first window was read full. Its offset is (file size
      // - tag size) / 2, e.g. 10,000,000 bytes with a 4,000-byte tag reads at 4,998,000.
      if (!FFirstFrame.Present && got == WindowSize) {
        window.fill(0);
        got = source.ReadAt((int64_t(FFileBytes) - FTag2.TagSize) / 2, window.data(), WindowSize);
        if (got < 0)
          result = false;
        else
          LocateFirstFrame(window.data(), FFirstFrame, FVbrInfo);
      }
    }
  }
  // Without a frame, every field, the tags included, goes back to empty, while the return value
  // still tells whether the reads succeeded.
  if (!FFirstFrame.Present)
    Clear();
  return result;
}

int32_t TMPEGaudio::BitRate() const
{
  // Average frame bytes over the Xing or VBRI counts, run back through the frame-length formula.
  // For example, 4,180,000 bytes over 10,000 frames of MPEG 1 Layer III at 44100 Hz gives 418
  // bytes, and 418 * 44100 / 144 / 1000 = 128.01, rounded to 128.
  if (FVbrInfo.Present && FVbrInfo.FrameCount > 0) {
    const double perFrame = double(FVbrInfo.ByteCount) / FVbrInfo.FrameCount;
    const double kbps = std::nearbyint((perFrame - PaddingBytes(FFirstFrame)) *
                                       TableSampleRate(FFirstFrame) / SizeFactor(FFirstFrame) / 1000);
    // Out-of-range rates (a broken header) give 0, which IsValid rejects.
    return kbps >= 0 && kbps <= 100000 ? static_cast<int32_t>(kbps) : 0;
  }
  return TableBitRate(FFirstFrame);
}

uint16_t TMPEGaudio::SampleRate() const
{
  return TableSampleRate(FFirstFrame);
}

double TMPEGaudio::Duration() const
{
  if (!FFirstFrame.Present)
    return 0;
  const uint16_t rate = TableSampleRate(FFirstFrame);
  // With a frame count: 10,000 frames * 1152 samples / 44100 Hz = 261.2 s. Otherwise a constant
  // rate is assumed: 5,000,000 audio bytes * 8 / 128 / 1000 = 312.5 s.
  if (FVbrInfo.Present && FVbrInfo.FrameCount > 0)
    return double(SamplesPerFrame(FFirstFrame)) * FVbrInfo.FrameCount / rate;
  const uint16_t kbps = TableBitRate(FFirstFrame);
  if (rate == 0 || kbps == 0)
    return 0;
  // In floating point: the byte count times 8 overflows 32 bits from 256 MiB on.
  const double audioBytes = double(FFileBytes) - FTag2.TagSize - FFirstFrame.Offset;
  return audioBytes * 8 / kbps / 1000;
}

bool TMPEGaudio::IsValid() const
{
  const int32_t rate = BitRate();
  // The bit rate must fall within 8 to 448 kbit/s, the span of the rate tables, and the audio must
  // last at least a tenth of a second.
  return FFirstFrame.Present && rate >= 8 && rate <= 448 && Duration() >= 0.1;
}

QString TMPEGaudio::Version() const
{
  return QString::fromLatin1(VersionTexts[FFirstFrame.VersionBits & 3]);
}

QString TMPEGaudio::Layer() const
{
  return QString::fromLatin1(LayerTexts[FFirstFrame.LayerBits & 3]);
}

QString TMPEGaudio::ChannelMode() const
{
  return QString::fromLatin1(ModeTexts[std::min<int>(FFirstFrame.ModeBits, 4)]);
}
