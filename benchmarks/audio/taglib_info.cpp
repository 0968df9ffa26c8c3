// The comparison side of the zarn-info benchmark: the same properties and tags read by TagLib,
// printed in zarn-info's line format so that the outputs can be set side by side.
// Build: g++ -O2 -std=c++20 taglib_info.cpp $(pkg-config --cflags --libs taglib) -o taglib-info

#include <taglib/fileref.h>
#include <taglib/mpegfile.h>
#include <taglib/mpegproperties.h>
#include <taglib/tag.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Escapes the characters that would break the tab-separated, one-line-per-file output, and the
// backslash itself so every escape reads back unambiguously.
std::string Escaped(const std::string& text)
{
  std::string out;
  for (const char ch : text) {
    switch (ch) {
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\\': out += "\\\\"; break;
      case '\0': out += "\\0"; break;
      default: out += ch;
    }
  }
  return out;
}

std::string Text(const TagLib::String& s)
{
  // The true argument asks TagLib for UTF-8 rather than Latin-1.
  return Escaped(s.to8Bit(true));
}

const char* ModeText(TagLib::MPEG::Header::ChannelMode mode)
{
  switch (mode) {
    case TagLib::MPEG::Header::Stereo: return "Stereo";
    case TagLib::MPEG::Header::JointStereo: return "Joint Stereo";
    case TagLib::MPEG::Header::DualChannel: return "Dual Channel";
    case TagLib::MPEG::Header::SingleChannel: return "Mono";
  }
  // Any enum value not handled above leaves the column empty.
  return "";
}

const char* VersionText(TagLib::MPEG::Header::Version v)
{
  switch (v) {
    case TagLib::MPEG::Header::Version1: return "MPEG 1";
    case TagLib::MPEG::Header::Version2: return "MPEG 2";
    case TagLib::MPEG::Header::Version2_5: return "MPEG 2.5";
  }
  return "";
}

void Print(const fs::path& path, std::string& out)
{
  // The true argument makes TagLib read audio properties, with Average accuracy.
  TagLib::MPEG::File file(path.c_str(), true, TagLib::AudioProperties::Average);
  std::string line = Escaped(path.string());
  // A file TagLib cannot parse gives neither properties nor tag, so its line takes the empty
  // branch.
  const TagLib::MPEG::Properties* p = file.isValid() ? file.audioProperties() : nullptr;
  const TagLib::Tag* tag = file.isValid() ? file.tag() : nullptr;
  // Only ID3v2 or ID3v1 tags set the flag; other tag types TagLib may find do not.
  const bool hasTag = file.isValid() && (file.hasID3v2Tag() || file.hasID3v1Tag());
  line += hasTag ? "\t1" : "\t0";
  if (tag && p) {
    for (const TagLib::String& s : {tag->title(), tag->artist(), tag->album()})
      line += "\t" + Text(s);
    // TagLib reports a missing year as 0, which prints as an empty column.
    line += "\t" + (tag->year() ? std::to_string(tag->year()) : std::string());
    line += "\t" + Text(tag->comment()) + "\t" + Text(tag->genre());
    line += std::string("\t") + ModeText(p->channelMode()) + "\t" + VersionText(p->version()) +
            "\tLayer " + std::string(p->layer() == 1 ? "I" : p->layer() == 2 ? "II" : "III");
    line += "\t" + std::to_string(tag->track()) + "\t" + std::to_string(p->bitrate()) + "\t" +
            std::to_string(p->sampleRate()) + "\t" + std::to_string(p->lengthInSeconds()) + "\t" +
            std::to_string(file.length());
  } else {
    // Nine empty text columns and five zeros: the same fourteen tab-separated fields the filled
    // branch writes.
    line += "\t\t\t\t\t\t\t\t\t\t0\t0\t0\t0\t0";
  }
  out += line + "\n";
}

bool IsMp3(const fs::path& p)
{
  // Lowercased so that .MP3 and .Mp3 match as well.
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".mp3";
}

}  // namespace

int main(int argc, char** argv)
{
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    std::error_code ec;
    // An argument that is no directory, or whose check fails, is printed as a file whatever its
    // extension.
    if (fs::is_directory(argv[i], ec)) {
      for (const auto& e : fs::recursive_directory_iterator(argv[i], ec))
        if (e.is_regular_file(ec) && IsMp3(e.path()))
          files.push_back(e.path());
    } else {
      files.emplace_back(argv[i]);
    }
  }
  // Sorting makes the line order independent of directory order, so the two tools' outputs line
  // up.
  std::sort(files.begin(), files.end());
  std::string out;
  for (const fs::path& f : files) {
    Print(f, out);
    // Output is collected and written in batches of more than 64 KiB to keep write calls few; the
    // last partial batch is written after the loop.
    if (out.size() > 65536) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
