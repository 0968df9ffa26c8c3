#include "audio/ID3v1.h"

#include "FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static TFuzzFile file;
  TID3v1 tag;
  if (tag.Load(file.Write(data, size))) {
    // Touch every text so that a broken string would show.
    volatile qsizetype n = tag.Title.size() + tag.Artist.size() + tag.Album.size() +
                           tag.Year.size() + tag.Comment.size() + tag.Genre().size();
    (void)n;
  }
  return 0;
}
