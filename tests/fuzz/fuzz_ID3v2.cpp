// The ID3v2 reader on any bytes: every tag version, text encoding, extended header,
// unsynchronisation and frame flag combination the input reaches. id3v2.dict beside this file
// gives the fuzzer the identifiers and flag bytes to start from.

#include "audio/ID3v2.h"

#include "FuzzFile.h"

namespace {

// At most 250 data bytes of a frame are decoded, and every text is trimmed.
bool WellFormed(const QString& text)
{
  return text.size() <= 250 && (text.isEmpty() || (text.front().unicode() > 0x20 && text.back().unicode() > 0x20));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static TFuzzFile file;
  TID3v2 tag;
  if (tag.Load(file.Write(data, size))) {
    if (tag.TagSize < 0 || tag.TagSize > static_cast<int64_t>(size))
      __builtin_trap();
    for (const QString* text : {&tag.Title, &tag.Artist, &tag.Album, &tag.Year, &tag.Comment})
      if (!WellFormed(*text))
        __builtin_trap();
    if (tag.Genre.size() > 250)
      __builtin_trap();
    // Texts only come from a tag of version 2.2 to 2.4 that fits the file.
    const bool readable = tag.Present && tag.TagSize > 0 && tag.MajorVersion >= 2 && tag.MajorVersion <= 4;
    if (!readable && (!tag.Title.isEmpty() || !tag.Artist.isEmpty() || !tag.Album.isEmpty() ||
                      !tag.Year.isEmpty() || !tag.Genre.isEmpty() || !tag.Comment.isEmpty() || tag.Track != 0))
      __builtin_trap();
  }
  return 0;
}
