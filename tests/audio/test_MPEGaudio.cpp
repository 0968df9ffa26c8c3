/*
 * Exercises TMPEGaudio: its static header helpers and table lookups, the search for a first frame
 * inside a fixed-size window, and Xing and VBRI header parsing. It also covers the bit rate,
 * duration and validity that Load derives for whole streams, including ID3 tags at either end, a
 * second search window and files beyond 2^31 bytes. Streams are built with the Mp3Bytes helpers
 * and read from a MemorySource through Load, which returns the reader on the heap together with
 * Load's result.
 */
#include "audio/MPEGaudio.h"

#include "Mp3Bytes.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace mp3;

namespace {

// Pairs Load's return value with the reader so tests can check both; it is held through a
// unique_ptr, so the reader stays where it was built.
struct Loaded {
  bool ok = false;
  TMPEGaudio reader;
};

// The MemorySource ends when Load returns, so tests only inspect what the reader took in during
// Load.
std::unique_ptr<Loaded> Load(const QByteArray& bytes)
{
  MemorySource m(bytes);
  auto r = std::make_unique<Loaded>();
  r->ok = r->reader.Load(m.source);
  return r;
}

// The first frame with a Xing or VBRI header at the given offset from its first byte.
QByteArray WithVbrHeader(const Header& h, int length, int offset, const QByteArray& vbr)
{
  // One frame of the given header and length, with vbr written over the bytes starting at offset;
  // replace swaps as many bytes as vbr holds.
  QByteArray frame = Frames(h, length, 1);
  frame.replace(offset, vbr.size(), vbr);
  return frame;
}

QByteArray Xing(int32_t frames, int32_t bytes)
{
  // The marker, a flags word of 3 for the frame and byte fields, then the frame count and byte
  // count, all big-endian: 16 bytes, padded with 103 zeros so the quality byte falls at +119.
  QByteArray x = "Xing" + BigEndian(3) + BigEndian(uint32_t(frames)) + BigEndian(uint32_t(bytes));
  x.append(QByteArray(119 - x.size(), '\0'));
  x.append(char(57));         // quality at +119
  x.append("LAME3.99");       // encoder at +120
  return x;
}

QByteArray Vbri(int32_t frames, int32_t bytes)
{
  // The byte count comes before the frame count, the reverse of the Xing order, and the quality
  // byte falls at +9 after the marker and five bytes.
  QByteArray v = "VBRI" + QByteArray("\0\1\0\0\0", 5);
  v.append(char(75));  // quality at +9
  v.append(BigEndian(uint32_t(bytes)));
  v.append(BigEndian(uint32_t(frames)));
  return v;
}

}  // namespace

TEST(MPEGaudio, HeaderCheck)
{
  // Each case changes one field of the default header. Free format (rate 0), rate index 15, and
  // the reserved version, layer, sample rate and emphasis 2 are rejected. A checksum, emphasis 1
  // or 3, and version 0 (MPEG 2.5) pass.
  struct Case { const char* name; QByteArray header; bool valid; };
  auto with = [](auto change) { Header h; change(h); return HeaderBytes(h); };
  const Case cases[] = {
    {"MPEG 1 Layer III", HeaderBytes(Header{}), true},
    {"with checksum", with([](Header& h) { h.crc = true; }), true},
    {"emphasis 1", with([](Header& h) { h.emphasis = 1; }), true},
    {"emphasis 3", with([](Header& h) { h.emphasis = 3; }), true},
    {"MPEG 2.5", with([](Header& h) { h.version = 0; }), true},
    {"broken sync", QByteArray("\xFF\xDB\x90\x64", 4), false},
    {"no 0xFF", QByteArray("\xFE\xFB\x90\x64", 4), false},
    {"reserved version", with([](Header& h) { h.version = 1; }), false},
    {"reserved layer", with([](Header& h) { h.layer = 0; }), false},
    {"free format", with([](Header& h) { h.rate = 0; }), false},
    {"bad bit rate", with([](Header& h) { h.rate = 15; }), false},
    {"reserved sample rate", with([](Header& h) { h.freq = 3; }), false},
    {"reserved emphasis", with([](Header& h) { h.emphasis = 2; }), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TMPEGaudio::HeaderLooksValid(reinterpret_cast<const uint8_t*>(c.header.constData())),
              c.valid)
        << c.name;
}

// Every version and layer: frame length, samples per frame, and what a stream of such frames
// reads as, once by its length (constant bit rate) and once through a Xing frame count.
TEST(MPEGaudio, VersionsAndLayers)
{
  struct Case {
    const char* name;
    Header h;
    int bitRate, sampleRate, frameBytes, samples, sizeFactor, vbrOffset;
    // Bytes times 8, divided by the time the frames play: 136*8*44100/384/1000 = 124.95, which
    // rounds to 125, below the table's 128.
    int xingBitRate;  // from a Xing header counting frameBytes per frame
  };
  const Case cases[] = {
    {"MPEG 1 Layer I", {3, 3, 4, 0, false, 0}, 128, 44100, 136, 384, 48, 36, 125},
    {"MPEG 1 Layer I padded", {3, 3, 14, 2, true, 0}, 448, 32000, 676, 384, 48, 36, 448},
    {"MPEG 1 Layer II", {3, 2, 10, 1, false, 0}, 192, 48000, 576, 1152, 144, 36, 192},
    {"MPEG 1 Layer III", {3, 1, 9, 0, false, 1}, 128, 44100, 417, 1152, 144, 36, 128},
    {"MPEG 1 Layer III padded", {3, 1, 9, 0, true, 1}, 128, 44100, 418, 1152, 144, 36, 128},
    {"MPEG 1 Layer III mono", {3, 1, 9, 0, false, 3}, 128, 44100, 417, 1152, 144, 21, 128},
    {"MPEG 2 Layer I", {2, 3, 8, 0, false, 0}, 128, 22050, 276, 384, 48, 21, 127},
    {"MPEG 2 Layer II", {2, 2, 8, 0, false, 0}, 64, 22050, 417, 1152, 144, 21, 64},
    {"MPEG 2 Layer II padded", {2, 2, 8, 0, true, 0}, 64, 22050, 418, 1152, 144, 21, 64},
    {"MPEG 2 Layer III", {2, 1, 8, 0, false, 0}, 64, 22050, 208, 576, 72, 21, 64},
    {"MPEG 2 Layer III mono", {2, 1, 1, 2, false, 3}, 8, 16000, 36, 576, 72, 13, 8},
    {"MPEG 2.5 Layer I", {0, 3, 1, 0, false, 0}, 32, 11025, 136, 384, 48, 21, 31},
    {"MPEG 2.5 Layer II", {0, 2, 1, 2, false, 0}, 8, 8000, 144, 1152, 144, 21, 8},
    {"MPEG 2.5 Layer III", {0, 1, 5, 1, false, 0}, 40, 12000, 240, 576, 72, 21, 40},
  };
  // Sixty frames is enough for every case to pass the reader's validity check.
  constexpr int Count = 60;
  constexpr int XingFrames = 5000;
  for (const Case& c : cases) {
    const QByteArray header = HeaderBytes(c.h);
    const FrameInfo f = TMPEGaudio::SplitHeader(reinterpret_cast<const uint8_t*>(header.constData()));
    EXPECT_EQ(TMPEGaudio::TableBitRate(f), c.bitRate) << c.name;
    EXPECT_EQ(TMPEGaudio::TableSampleRate(f), c.sampleRate) << c.name;
    EXPECT_EQ(TMPEGaudio::FrameBytes(f), c.frameBytes) << c.name;
    EXPECT_EQ(TMPEGaudio::SamplesPerFrame(f), c.samples) << c.name;
    EXPECT_EQ(TMPEGaudio::SizeFactor(f), c.sizeFactor) << c.name;
    EXPECT_EQ(TMPEGaudio::VbrHeaderOffset(f), c.vbrOffset) << c.name;

    auto r = Load(Frames(c.h, c.frameBytes, Count));
    ASSERT_TRUE(r->reader.IsValid()) << c.name;
    EXPECT_EQ(r->reader.FirstFrame().Length, c.frameBytes) << c.name;
    EXPECT_EQ(r->reader.BitRate(), c.bitRate) << c.name;
    // Without a VBR header the time is file bytes over the table rate; 60 frames of 417 bytes at
    // 128 kbit/s give 200160/128000 = 1.56375 s.
    EXPECT_NEAR(r->reader.Duration(), double(Count) * c.frameBytes * 8 / c.bitRate / 1000, 1e-9)
        << c.name;

    // The Xing header's frames, bytes and flags only: short enough for the smallest frames.
    const QByteArray xing = Xing(XingFrames, XingFrames * c.frameBytes).left(16);
    // With a Xing frame in front, duration ignores the file length and becomes XingFrames *
    // samples / sampleRate, for example 5000*1152/44100 ≈ 130.6 s.
    r = Load(WithVbrHeader(c.h, c.frameBytes, c.vbrOffset, xing) + Frames(c.h, c.frameBytes, Count));
    ASSERT_TRUE(r->reader.VbrInfo().Present) << c.name;
    EXPECT_EQ(r->reader.BitRate(), c.xingBitRate) << c.name;
    EXPECT_NEAR(r->reader.Duration(), double(XingFrames) * c.samples / c.sampleRate, 1e-9) << c.name;
  }
}

TEST(MPEGaudio, SplitHeaderFields)
{
  const QByteArray b("\xFF\xF2\x9B\xEE", 4);  // MPEG 2, L3, CRC, rate 9, freq 2, padded, private
  const FrameInfo f = TMPEGaudio::SplitHeader(reinterpret_cast<const uint8_t*>(b.constData()));
  // VersionBits 2 and LayerBits 1 match the coding the Header cases use for MPEG 2 Layer III.
  EXPECT_EQ(f.VersionBits, 2);
  EXPECT_EQ(f.LayerBits, 1);
  EXPECT_TRUE(f.CrcFollows);
  EXPECT_EQ(f.RateIndex, 9);
  EXPECT_EQ(f.FreqIndex, 2);
  EXPECT_TRUE(f.Padded);
  EXPECT_TRUE(f.PrivateFlag);
  EXPECT_EQ(f.ModeBits, 3);
  EXPECT_EQ(f.ModeExtBits, 2);
  EXPECT_TRUE(f.CopyrightFlag);
  EXPECT_TRUE(f.OriginalFlag);
  EXPECT_EQ(f.EmphasisBits, 2);
}

TEST(MPEGaudio, FrameSearch)
{
  struct Case { const char* name; QByteArray bytes; bool present; int offset; };
  const QByteArray lone = HeaderBytes(Header{});
  // A position counts only if another valid header lies one frame length further on. The lone
  // header at 20 points 417 bytes on into the first stream frame's data, so the search moves on to
  // 100. Positions end at 1729, so 1730 bytes of junk hide the stream, and free format or reserved
  // emphasis headers never qualify.
  const Case cases[] = {
    {"stream at 0", Cbr128(10), true, 0},
    {"junk before", QByteArray(100, 'j') + Cbr128(10), true, 100},
    {"lone header in the junk is skipped",
     QByteArray(20, 'j') + lone + QByteArray(76, 'j') + Cbr128(10), true, 100},
    {"last candidate position", QByteArray(1729, 'j') + Cbr128(10), true, 1729},
    {"first header past the candidates", QByteArray(1730, 'j') + Cbr128(3), false, 0},
    {"no second header", QByteArray(10, 'j') + lone + QByteArray(3000, 'j'), false, 0},
    {"free format stream", Frames(Header{3, 1, 0}, 417, 10), false, 0},
    {"reserved emphasis stream", Frames(Header{3, 1, 9, 0, false, 1, 2}, 417, 10), false, 0},
  };
  for (const Case& c : cases) {
    // LocateFirstFrame takes only a pointer, so shorter inputs are padded with zeros to a full
    // WindowSize.
    QByteArray window = c.bytes.left(TMPEGaudio::WindowSize);
    window.append(QByteArray(TMPEGaudio::WindowSize - window.size(), '\0'));
    FrameInfo frame;
    VBRData vbr;
    TMPEGaudio::LocateFirstFrame(reinterpret_cast<const uint8_t*>(window.constData()), frame, vbr);
    EXPECT_EQ(frame.Present, c.present) << c.name;
    EXPECT_EQ(frame.Offset, c.offset) << c.name;
    if (c.present) {
      // 417 is the length of the default 128 kbit/s, 44100 Hz frames the streams are built from.
      EXPECT_EQ(frame.Length, 417) << c.name;
    }
  }
}

TEST(MPEGaudio, FollowingHeaderMustLieInsideTheWindow)
{
  // 1729-byte frames: a header at 1729 has its follower at 3458, outside the window.
  const Header big{3, 2, 14, 2, true, 0};
  QByteArray window = QByteArray(1729, 'j') + Frames(big, 1729, 1);
  window.append(QByteArray(TMPEGaudio::WindowSize - window.size(), '\0'));
  FrameInfo frame;
  VBRData vbr;
  TMPEGaudio::LocateFirstFrame(reinterpret_cast<const uint8_t*>(window.constData()), frame, vbr);
  EXPECT_FALSE(frame.Present);
  // One byte earlier the follower's four bytes end exactly at the window's end.
  window = QByteArray(1725, 'j') + Frames(big, 1729, 2);
  // Two frames after 1725 bytes run past the window, so cutting to WindowSize leaves the second
  // frame's header at 3454 as the last four bytes.
  window.truncate(TMPEGaudio::WindowSize);
  TMPEGaudio::LocateFirstFrame(reinterpret_cast<const uint8_t*>(window.constData()), frame, vbr);
  EXPECT_TRUE(frame.Present);
  EXPECT_EQ(frame.Offset, 1725);
}

TEST(MPEGaudio, VbrHeaders)
{
  // The default stereo MPEG 1 header puts the VBR header at 36, and the mono one at 21.
  const Header stereo{};
  const Header mono{3, 1, 9, 0, false, 3};
  struct Case {
    const char* name;
    Header h;
    int at;  // where the header is written in the first frame
    QByteArray vbr;
    bool present;
    const char* marker;
    int frames, bytes, quality;
  };
  const Case cases[] = {
    {"Xing", stereo, 36, Xing(10000, 4170000), true, "Xing", 10000, 4170000, 57},
    {"Xing, mono at 21", mono, 21, Xing(50, 20000), true, "Xing", 50, 20000, 57},
    {"VBRI", stereo, 36, Vbri(300, 125100), true, "VBRI", 300, 125100, 75},
    {"VBRI in mono is looked for at 21 only", mono, 36, Vbri(300, 125100), false, "", 0, 0, 0},
    {"Info is no Xing", stereo, 36, "Info" + Xing(10, 4170).mid(4), false, "", 0, 0, 0},
    {"Xing at the wrong place", stereo, 21, Xing(10, 4170), false, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const auto r = Load(WithVbrHeader(c.h, 417, c.at, c.vbr) + Frames(c.h, 417, 20));
    ASSERT_TRUE(r->reader.FirstFrame().Present) << c.name;
    const VBRData& v = r->reader.VbrInfo();
    EXPECT_EQ(v.Present, c.present) << c.name;
    // Marker is compared as its four bytes, or as empty when no header was found.
    EXPECT_EQ(QByteArray(v.Marker, c.present ? 4 : 0), QByteArray(c.marker)) << c.name;
    EXPECT_EQ(v.FrameCount, c.frames) << c.name;
    EXPECT_EQ(v.ByteCount, c.bytes) << c.name;
    EXPECT_EQ(v.Quality, c.quality) << c.name;
  }
  // Encoder is taken from the eight bytes Xing() writes at +120.
  const auto r = Load(WithVbrHeader(stereo, 417, 36, Xing(10, 4170)) + Cbr128(5));
  EXPECT_EQ(r->reader.VbrInfo().Encoder, "LAME3.99");
}

TEST(MPEGaudio, DerivedBitRateAndDuration)
{
  const Header at48k{3, 1, 9, 1, false, 1};  // 48000 Hz: bytes per frame / 3 = kbit/s
  struct Case {
    const char* name;
    QByteArray bytes;
    int bitRate;
    double duration;
    bool valid;
  };
  // Durations under 0.1 s are invalid: 3 frames and 200 zeros give 1451*8/128000 ≈ 0.091 s, while
  // 4 frames give 0.104 s. Derived rates round half to even, so 771 bytes in 2 frames at 48000 Hz
  // give 128.5, which becomes 128, though that case also fails for lasting only 0.048 s. A rate of
  // 129.5 becomes 130, and rates above 448 or of zero are invalid.
  const Case cases[] = {
    {"CBR from the file length", Cbr128(20), 128, 20 * 417 * 8 / 128000.0, true},
    {"Xing frames give the time", WithVbrHeader(Header{}, 417, 36, Xing(10000, 4170000)) + Cbr128(20),
     128, 261.2244897959, true},
    {"half rounds to even (128.5)", WithVbrHeader(at48k, 384, 36, Xing(2, 771)) + Frames(at48k, 384, 5),
     128, 2 * 1152 / 48000.0, false},
    {"half rounds to even (129.5)", WithVbrHeader(at48k, 384, 36, Xing(1000, 388500)) + Frames(at48k, 384, 5),
     130, 1000 * 1152 / 48000.0, true},
    {"Xing with 0 frames counts as CBR", WithVbrHeader(Header{}, 417, 36, Xing(0, 999)) + Cbr128(20),
     128, 21 * 417 * 8 / 128000.0, true},
    {"VBRI", WithVbrHeader(Header{}, 417, 36, Vbri(5000, 5000 * 209)) + Cbr128(20), 64,
     5000 * 1152 / 44100.0, true},
    {"derived rate above 448", WithVbrHeader(Header{}, 417, 36, Xing(10, 2000000)) + Cbr128(20),
     61250, 10 * 1152 / 44100.0, false},
    {"negative byte count", WithVbrHeader(Header{}, 417, 36, Xing(10, -4170)) + Cbr128(20), 0,
     10 * 1152 / 44100.0, false},
    // 65663 kbit/s: a 16-bit rate would wrap to a plausible 127.
    {"rate that wraps 16 bits", WithVbrHeader(Header{}, 417, 36, Xing(1, 214410)) + Cbr128(20), 65663,
     1152 / 44100.0, false},
    {"under 0.1 s", Cbr128(3) + QByteArray(200, '\0'), 128, (3 * 417 + 200) * 8 / 128000.0, false},
    {"just over 0.1 s", Cbr128(4), 128, 4 * 417 * 8 / 128000.0, true},
  };
  for (const Case& c : cases) {
    const auto r = Load(c.bytes);
    EXPECT_EQ(r->reader.BitRate(), c.bitRate) << c.name;
    EXPECT_NEAR(r->reader.Duration(), c.duration, 1e-6) << c.name;
    EXPECT_EQ(r->reader.IsValid(), c.valid) << c.name;
  }
}

TEST(MPEGaudio, PlayTimeOfFiveMillionAudioBytes)
{
  // 5,000,000 audio bytes behind an ID3v2 tag at 128 kbit/s: 312.5 s; the tail tag is counted.
  const QByteArray tag = Id3v2(3, {Frame("TIT2", QByteArray("\0x", 2))}, 100);
  // 5000000/417 = 11990 whole frames fill 4999830 bytes, and 170 zeros bring the audio to exactly
  // 5,000,000.
  QByteArray audio = Cbr128(5000000 / 417);
  audio.append(QByteArray(5000000 - audio.size(), '\0'));
  auto r = Load(tag + audio);
  EXPECT_EQ(r->reader.FileBytes(), tag.size() + 5000000);
  // 5000000*8/128000 = 312.5 s; FileBytes includes the ID3v2 tag but the duration leaves it out.
  EXPECT_DOUBLE_EQ(r->reader.Duration(), 312.5);

  // The last 128 of the 5,000,000 bytes become an ID3v1 tag, and the time stays 312.5 s, so those
  // bytes are not subtracted.
  r = Load(audio.left(5000000 - 128) + Id3v1("T", "", "", "", "", 1));
  EXPECT_TRUE(r->reader.Tag1().Present);
  EXPECT_DOUBLE_EQ(r->reader.Duration(), 312.5);
}

TEST(MPEGaudio, LargeFilesDoNotOverflow)
{
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  struct Case { int64_t size; int32_t fileBytes; };
  // Sparse files: just under 2^31 bytes, and one beyond what the 32-bit field holds.
  const Case cases[] = {{2147000000, 2147000000}, {3000000000LL, INT32_MAX}};
  for (const Case& c : cases) {
    const QString path = WriteFile(QDir(dir.path()), "big.mp3", Cbr128(10));
    // truncate extends the file with zeros past the ten real frames, so the reader still finds a
    // 128 kbit/s stream at the start.
    ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), c.size), 0);
    TMPEGaudio reader;
    EXPECT_TRUE(reader.Load(path));
    EXPECT_TRUE(reader.IsValid());
    // The 3,000,000,000-byte file reports INT32_MAX, and the duration follows that capped value;
    // 2147000000*8/128000 gives 134187.5 s.
    EXPECT_EQ(reader.FileBytes(), c.fileBytes);
    EXPECT_DOUBLE_EQ(reader.Duration(), double(c.fileBytes) * 8 / 128 / 1000);
  }
}

TEST(MPEGaudio, SecondWindowFromTheMiddle)
{
  // 6000 bytes of junk, then frames: nothing in the first window, which was read in full, so
  // the window at (size - tag size) / 2 is searched; its Offset counts from that window.
  const QByteArray tag = Id3v2(3, {Frame("TIT2", QByteArray("\0x", 2))});
  const QByteArray bytes = tag + QByteArray(6000, 'j') + Cbr128(40);
  const int second = (bytes.size() - tag.size()) / 2;
  const int firstHeader = tag.size() + 6000;
  // Finds the first stream header at or after second: the gap to it is rounded up to whole
  // 417-byte frames from firstHeader, then made relative to the window start.
  const int expected = (firstHeader + ((second - firstHeader + 416) / 417) * 417) - second;
  const auto r = Load(bytes);
  ASSERT_TRUE(r->reader.FirstFrame().Present);
  EXPECT_EQ(r->reader.FirstFrame().Offset, expected);
  EXPECT_DOUBLE_EQ(r->reader.Duration(),
                   double(bytes.size() - tag.size() - expected) * 8 / 128 / 1000);
}

TEST(MPEGaudio, ShortFileGetsNoSecondWindow)
{
  // The first read returned fewer than 3458 bytes: no second window, although one from the
  // middle would find the frames that start behind the last candidate position.
  const auto r = Load(QByteArray(1800, 'j') + Cbr128(3));
  // The whole input fits inside one window, so the first read comes back short.
  EXPECT_LT(1800 + 3 * 417, TMPEGaudio::WindowSize);
  EXPECT_FALSE(r->reader.FirstFrame().Present);
  EXPECT_FALSE(r->reader.IsValid());
}

TEST(MPEGaudio, TagSizeBeyondTheFileStartsAtZero)
{
  // The header claims a million bytes the file lacks, so TagSize is 0 and the frame is found right
  // after the 10-byte header.
  const QByteArray bytes = Id3v2Header(3, 1000000) + Cbr128(20);
  const auto r = Load(bytes);
  EXPECT_TRUE(r->reader.Tag2().Present);
  EXPECT_EQ(r->reader.Tag2().TagSize, 0);
  EXPECT_EQ(r->reader.FirstFrame().Offset, 10);
  EXPECT_DOUBLE_EQ(r->reader.Duration(), double(bytes.size() - 10) * 8 / 128 / 1000);
}

TEST(MPEGaudio, TinyFiles)
{
  // 48-byte frames (MPEG 2.5 Layer III, 8 kbit/s, 12000 Hz): two of them fit any small file.
  const Header tiny{0, 1, 1, 1, false, 0};
  // Two frames and 31 bytes of a third, 127 bytes in all, make Load return false with FileBytes
  // left at 0.
  auto r = Load(Frames(tiny, 48, 3).left(127));
  EXPECT_FALSE(r->ok);
  EXPECT_FALSE(r->reader.IsValid());
  EXPECT_EQ(r->reader.FileBytes(), 0);

  r = Load(Frames(tiny, 48, 3));
  EXPECT_TRUE(r->ok);
  EXPECT_TRUE(r->reader.IsValid());
  // Three 48-byte frames at 8000 bit/s: 144*8/8000 = 0.144 s.
  EXPECT_NEAR(r->reader.Duration(), 0.144, 1e-9);

  r = Load(QByteArray());
  EXPECT_FALSE(r->ok);
  EXPECT_FALSE(r->reader.IsValid());
}

TEST(MPEGaudio, NoFrameClearsEverything)
{
  // The ID3v2 and ID3v1 tags surround 5000 bytes with no frame. Load still returns true, but both
  // tags and every derived value are reset, and the texts fall back to their unknown forms.
  const auto r = Load(Id3v2(3, {Frame("TIT2", QByteArray("\0Song", 5))}) + QByteArray(5000, 'j') +
                      Id3v1("Title", "", "", "", "", 1));
  EXPECT_TRUE(r->ok);
  EXPECT_FALSE(r->reader.IsValid());
  EXPECT_FALSE(r->reader.Tag1().Present);
  EXPECT_FALSE(r->reader.Tag2().Present);
  EXPECT_EQ(r->reader.Tag2().Title, "");
  EXPECT_EQ(r->reader.FileBytes(), 0);
  EXPECT_EQ(r->reader.Version(), "MPEG ?");
  EXPECT_EQ(r->reader.Layer(), "Layer ?");
  EXPECT_EQ(r->reader.ChannelMode(), "Unknown");
  EXPECT_EQ(r->reader.BitRate(), 0);
  EXPECT_EQ(r->reader.Duration(), 0);
}

TEST(MPEGaudio, Texts)
{
  struct Case { Header h; const char* version; const char* layer; const char* mode; };
  // Mode values 0 to 3 give Stereo, Joint Stereo, Dual Channel and Mono. Each stream uses the
  // length FrameBytes reports, so successive headers line up.
  const Case cases[] = {
    {{3, 1, 9, 0, false, 0}, "MPEG 1", "Layer III", "Stereo"},
    {{2, 2, 8, 0, false, 1}, "MPEG 2", "Layer II", "Joint Stereo"},
    {{0, 3, 8, 0, false, 2}, "MPEG 2.5", "Layer I", "Dual Channel"},
    {{3, 1, 9, 0, false, 3}, "MPEG 1", "Layer III", "Mono"},
  };
  for (const Case& c : cases) {
    const QByteArray header = HeaderBytes(c.h);
    const FrameInfo f = TMPEGaudio::SplitHeader(reinterpret_cast<const uint8_t*>(header.constData()));
    const auto r = Load(Frames(c.h, TMPEGaudio::FrameBytes(f), 200));
    ASSERT_TRUE(r->reader.IsValid()) << c.version << c.layer;
    EXPECT_EQ(r->reader.Version(), c.version);
    EXPECT_EQ(r->reader.Layer(), c.layer);
    EXPECT_EQ(r->reader.ChannelMode(), c.mode);
  }
}
