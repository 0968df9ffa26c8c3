#include "audio/Utils.h"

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
  Q_UNUSED(fileName);
  ClearMP3Info(info);
  return true;
}

namespace {

// printf-style formatting into a QString; the C locale keeps "." as the decimal point.
template <typename... Args>
QString Printf(const char* format, Args... args)
{
  char buffer[128];
  const int n = std::snprintf(buffer, sizeof buffer, format, args...);
  if (n < 0)
    return QString();
  return QString::fromLatin1(buffer, std::min<int>(n, sizeof buffer - 1));
}

}  // namespace

QString FormatDuration(int seconds, bool withUnit)
{
  if (!withUnit && seconds <= 0)
    return QString();
  int hours = 0;
  int minutes = 0;
  int rest = seconds;
  // An hour part only from 3601 s on: exactly one hour is still written as 60:00.
  if (rest > 3600) {
    hours = rest / 3600;
    rest = rest % 3600;
  }
  if (rest >= 60) {
    minutes = rest / 60;
    rest = rest % 60;
  }
  if (hours > 0)
    return Printf("%.2d:%.2d%s", hours, minutes, withUnit ? " h" : "");
  return Printf("%.2d:%.2d%s", minutes, rest, withUnit ? " m" : "");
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
