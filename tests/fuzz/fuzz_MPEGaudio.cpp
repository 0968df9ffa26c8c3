// The whole road of one file: both tag readers, the frame search and FillMP3Info's record.

#include "audio/MPEGaudio.h"
#include "audio/Utils.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static TFuzzFile file;
  const QString& path = file.Write(data, size);

  TMPEGaudio reader;
  reader.Load(path);
  if (reader.IsValid()) {
    // What a valid stream promises its callers.
    if (reader.Version() == "MPEG ?" || reader.Layer() == "Layer ?" ||
        reader.ChannelMode() == "Unknown" || reader.SampleRate() == 0)
      __builtin_trap();
  }

  TMP3Info info;
  FillMP3Info(path, info);
  if (info.BitRate != 0 && (info.BitRate < 8 || info.BitRate > 448))
    __builtin_trap();
  if (info.Track < 0 || info.Track > 255 || info.Duration < 0)
    __builtin_trap();
  return 0;
}
