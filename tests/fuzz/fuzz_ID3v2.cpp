#include "audio/ID3v2.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static TFuzzFile file;
  TID3v2 tag;
  if (tag.Load(file.Write(data, size))) {
    volatile qsizetype n = tag.Title.size() + tag.Artist.size() + tag.Album.size() +
                           tag.Year.size() + tag.Genre.size() + tag.Comment.size() + tag.Track;
    (void)n;
    if (tag.TagSize < 0 || tag.TagSize > static_cast<int64_t>(size))
      __builtin_trap();
  }
  return 0;
}
