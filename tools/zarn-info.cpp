// zarn-info [-r] PATH...
// Prints, for each MP3 file, one tab-separated line: the path, then the TMP3Info fields in
// their order (HasTag as 1 or 0). With -r, folders are walked recursively for *.mp3 (any
// letter case). A file that cannot be read prints a cleared record; the run goes on.

#include "audio/Utils.h"

#include <QByteArray>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// Tab, CR, LF, backslash and zero would break the line format; they are written escaped.
void AppendEscaped(QByteArray& out, const QString& text)
{
  const QByteArray utf8 = text.toUtf8();
  for (const char ch : utf8) {
    switch (ch) {
      case '\t': out.append("\\t"); break;
      case '\r': out.append("\\r"); break;
      case '\n': out.append("\\n"); break;
      case '\\': out.append("\\\\"); break;
      case '\0': out.append("\\0"); break;
      default: out.append(ch);
    }
  }
}

class TPrinter {
public:
  ~TPrinter() { Flush(); }

  void Print(const QString& path)
  {
    FillMP3Info(path, FInfo);
    AppendEscaped(FBuffer, path);
    FBuffer.append('\t').append(FInfo.HasTag ? '1' : '0');
    for (const QString* text : {&FInfo.Title, &FInfo.Artist, &FInfo.Album, &FInfo.Year,
                                &FInfo.Comment, &FInfo.Genre, &FInfo.ChannelMode,
                                &FInfo.Version, &FInfo.Layer}) {
      FBuffer.append('\t');
      AppendEscaped(FBuffer, *text);
    }
    for (const int32_t number :
         {FInfo.Track, FInfo.BitRate, FInfo.SampleRate, FInfo.Duration, FInfo.FileSize}) {
      FBuffer.append('\t').append(QByteArray::number(number));
    }
    FBuffer.append('\n');
    if (FBuffer.size() > 64 * 1024)
      Flush();
  }

  void Flush()
  {
    std::fwrite(FBuffer.constData(), 1, static_cast<size_t>(FBuffer.size()), stdout);
    std::fflush(stdout);
    FBuffer.clear();
  }

private:
  TMP3Info FInfo;
  QByteArray FBuffer;
};

bool IsMp3Name(const QString& name)
{
  return name.endsWith(QLatin1String(".mp3"), Qt::CaseInsensitive);
}

// Files of a folder in name order, then its subfolders; symbolic links to folders are not
// followed, so a link loop cannot send the walk round for ever.
void Walk(const QString& folder, TPrinter& printer)
{
  QStringList files;
  QStringList folders;
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    it.next();
    const QFileInfo entry = it.fileInfo();
    if (entry.isDir()) {
      if (!entry.isSymLink())
        folders.append(entry.filePath());
    } else if (IsMp3Name(entry.fileName())) {
      files.append(entry.filePath());
    }
  }
  files.sort();
  folders.sort();
  for (const QString& file : files)
    printer.Print(file);
  for (const QString& sub : folders)
    Walk(sub, printer);
}

}  // namespace

int main(int argc, char** argv)
{
  bool recursive = false;
  QStringList paths;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    if (options && std::strcmp(argv[i], "-r") == 0) {
      recursive = true;
    } else if (options && std::strcmp(argv[i], "--") == 0) {
      options = false;
    } else if (options && (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0)) {
      std::printf("usage: zarn-info [-r] PATH...\n"
                  "One tab-separated line per MP3 file: path, HasTag, Title, Artist, Album, Year,\n"
                  "Comment, Genre, ChannelMode, Version, Layer, Track, BitRate, SampleRate,\n"
                  "Duration, FileSize. -r walks folders recursively for *.mp3.\n");
      return 0;
    } else {
      paths.append(QFile::decodeName(argv[i]));
    }
  }
  if (paths.isEmpty()) {
    std::fprintf(stderr, "usage: zarn-info [-r] PATH...\n");
    return 2;
  }

  TPrinter printer;
  for (const QString& path : paths) {
    // Without -r every argument is a file; a folder then prints a cleared record.
    if (recursive && QFileInfo(path).isDir())
      Walk(path, printer);
    else
      printer.Print(path);
  }
  return 0;
}
