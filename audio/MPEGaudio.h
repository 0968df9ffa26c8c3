#pragma once

#include "audio/ID3v1.h"
#include "audio/ID3v2.h"

#include <QString>
#include <cstdint>

class TByteSource;

// The decoded first valid frame header.
struct FrameInfo {
  bool Present = false;
  int32_t Offset = 0;  // within the window in which the frame was found
  uint16_t Length = 0;
  bool ZeroFill = false;
  uint8_t HeaderBytes[4] = {};
  uint8_t VersionBits = 1;  // 0 MPEG 2.5, 1 reserved, 2 MPEG 2, 3 MPEG 1
  uint8_t LayerBits = 0;    // 0 reserved, 1 Layer III, 2 Layer II, 3 Layer I
  bool CrcFollows = false;
  uint16_t RateIndex = 0;
  uint16_t FreqIndex = 3;
  bool Padded = false;
  bool PrivateFlag = false;
  uint8_t ModeBits = 4;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 mono, 4 none yet
  uint8_t ModeExtBits = 4;
  bool CopyrightFlag = false;
  bool OriginalFlag = false;
  uint8_t EmphasisBits = 2;
};

// The Xing or VBRI header of the first frame.
struct VBRData {
  bool Present = false;
  char Marker[4] = {};
  int32_t FrameCount = 0;
  int32_t ByteCount = 0;
  uint8_t Quality = 0;
  QString Encoder;
};

// Finds the first valid MPEG audio frame of a file and derives the stream's properties from it
// and from its Xing or VBRI header. Owns the two tag readers and runs them first.
class TMPEGaudio {
public:
  static constexpr int WindowSize = 3458;
  static constexpr int MaxFrameLength = 1729;

  TMPEGaudio() { Clear(); }

  void Clear();
  // True when every read step completed; whether the file is MPEG audio says IsValid.
  bool Load(const QString& fileName);
  bool Load(const TByteSource& source);

  bool IsValid() const;
  // kbit/s. Not clipped to 16 bits: a broken VBR header must not wrap into a plausible rate.
  int32_t BitRate() const;
  uint16_t SampleRate() const;
  double Duration() const;
  QString Version() const;
  QString Layer() const;
  QString ChannelMode() const;
  int32_t FileBytes() const { return FFileBytes; }
  const TID3v1& Tag1() const { return FTag1; }
  const TID3v2& Tag2() const { return FTag2; }
  const FrameInfo& FirstFrame() const { return FFirstFrame; }
  const VBRData& VbrInfo() const { return FVbrInfo; }

  // Frame rules, public for the tests.
  static bool HeaderLooksValid(const uint8_t* header);
  static FrameInfo SplitHeader(const uint8_t* header);
  // Frame bytes per (bit rate / sample rate), also the factor of a VBR header's bit rate.
  static uint8_t SizeFactor(const FrameInfo& frame);
  static int SamplesPerFrame(const FrameInfo& frame);
  static uint8_t PaddingBytes(const FrameInfo& frame);
  static uint8_t VbrHeaderOffset(const FrameInfo& frame);
  static uint16_t FrameBytes(const FrameInfo& frame);
  static uint16_t TableBitRate(const FrameInfo& frame);
  static uint16_t TableSampleRate(const FrameInfo& frame);
  // window must hold WindowSize bytes (zeros where the file had none).
  static VBRData ReadVbrHeader(const uint8_t* window, int index);
  static void LocateFirstFrame(const uint8_t* window, FrameInfo& frame, VBRData& vbr);

private:
  int32_t FFileBytes = 0;
  VBRData FVbrInfo;
  FrameInfo FFirstFrame;
  TID3v1 FTag1;
  TID3v2 FTag2;
};
