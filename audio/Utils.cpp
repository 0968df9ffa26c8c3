#include "audio/Utils.h"

#include "audio/MPEGaudio.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>

void ClearMP3Info(TMP3Info& info)
{
  info = TMP3Info{};
}

bool FillMP3Info(const QString& fileName, TMP3Info& info)
{
  ClearMP3Info(info);
  try {
    TMPEGaudio reader;
    reader.Load(fileName);
    if (!reader.IsValid())
      return true;

    info.FileSize = reader.FileBytes();
    info.BitRate = reader.BitRate();
    info.SampleRate = reader.SampleRate();
    info.ChannelMode = reader.ChannelMode();
    info.Version = reader.Version();
    info.Layer = reader.Layer();
    // nearbyint rounds halves to the even neighbour; the clamp keeps the cast defined.
    info.Duration = static_cast<int32_t>(
        std::clamp(std::nearbyint(reader.Duration()), 0.0, double(INT32_MAX)));

    const TID3v2& tag2 = reader.Tag2();
    const TID3v1& tag1 = reader.Tag1();
    // A present ID3v2 tag wins even when its texts are empty (versions other than 2.3).
    if (tag2.Present) {
      info.Title = tag2.Title;
      info.Artist = tag2.Artist;
      info.Album = tag2.Album;
      info.Genre = tag2.Genre;
      info.Year = tag2.Year;
      info.Comment = tag2.Comment;
      info.Track = tag2.Track;
      info.HasTag = true;
    } else if (tag1.Present) {
      info.Title = tag1.Title;
      info.Artist = tag1.Artist;
      info.Album = tag1.Album;
      info.Year = tag1.Year;
      info.Comment = tag1.Comment;
      info.Track = tag1.Track;
      info.Genre = tag1.Genre();
      info.HasTag = true;
    }
    return true;
  } catch (...) {
    // Only allocation failure can get here; the record keeps what was filled.
    return false;
  }
}

namespace {

// printf-style formatting into a QString. Qt's own formatter writes "." as the decimal point
// whatever locale the C library was given, so numbers read the same for every user.
template <typename... Args>
QString Printf(const char* format, Args... args)
{
  return QString::asprintf(format, args...);
}

}  // namespace

QString FormatDuration(int seconds, bool withUnit)
{
  if (!withUnit && seconds <= 0)
    return QString();
  // From an hour on, hours, minutes and seconds: minutes alone would read 65:00 as 01:05.
  if (seconds >= 3600) {
    return Printf("%d:%.2d:%.2d%s", seconds / 3600, seconds % 3600 / 60, seconds % 60,
                  withUnit ? " h" : "");
  }
  const int rest = std::max(seconds, 0);
  return Printf("%.2d:%.2d%s", rest / 60, rest % 60, withUnit ? " m" : "");
}

QString FormatFileSize(double bytes)
{
  if (!(bytes > 0))  // also catches NaN
    return QString();
  constexpr double KB = 1024.0;
  constexpr double MB = 1048576.0;
  constexpr double GB = 1073741824.0;
  if (bytes > GB)
    return Printf("%.2f GB", bytes / GB);
  if (bytes > MB)
    return Printf("%.2f MB", bytes / MB);
  if (bytes > KB)
    return Printf("%.0f KB", bytes / KB);
  return Printf("%d B", static_cast<int>(std::lround(bytes)));
}

QString FormatPopularity(int value)
{
  return value >= 1 && value <= 5 ? QString::number(value) : QString();
}

QString FormatPositive(int value)
{
  return value > 0 ? QString::number(value) : QString();
}

QString FormatVersion(double value)
{
  // %f of a huge value would not fit the buffer: such values are no version numbers anyway.
  if (!std::isfinite(value) || std::fabs(value) >= 1e15)
    return Printf("%g", value);
  QString text = Printf("%.3f", value);
  if (text.endsWith(u'0'))
    text.chop(1);
  if (text.endsWith(u'0'))
    text.chop(1);
  return text;
}

QString StripExtension(const QString& name)
{
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? name : name.left(dot);
}

void SplitString(const QString& separator, const QString& text, QStringList& list)
{
  list.clear();
  QString item;
  for (const QChar ch : text) {
    // The separator is compared with one character at a time, as a one-character text.
    if (separator.size() == 1 && ch == separator.front()) {
      list.append(item);
      item.clear();
    } else {
      item.append(ch);
    }
  }
  if (!item.isEmpty())
    list.append(item);
}

void IncludeBackslash(QString& path)
{
  if (!path.isEmpty() && !path.endsWith(u'\\'))
    path.append(u'\\');
}

QString LoadTextResource(const QString& name)
{
  QFile file(QStringLiteral(":/") + name);
  if (!file.open(QIODevice::ReadOnly))
    return QString();
  QByteArray bytes = file.readAll();
  const qsizetype zero = bytes.indexOf('\0');
  if (zero >= 0)
    bytes.truncate(zero);
  return QString::fromUtf8(bytes);
}
