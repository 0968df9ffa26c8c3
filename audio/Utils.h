#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

// Everything read from one MP3 file. Texts come from the ID3v2 tag when there is one, else
// from the ID3v1 tag; numbers from the first MPEG frame (and its Xing/VBRI header).
struct TMP3Info {
  bool HasTag = false;
  QString Title;
  QString Artist;
  QString Album;
  QString Year;
  QString Comment;
  QString Genre;
  QString ChannelMode;
  QString Version;
  QString Layer;
  int32_t Track = 0;
  int32_t BitRate = 0;     // kbit/s
  int32_t SampleRate = 0;  // Hz
  int32_t Duration = 0;    // whole seconds
  int32_t FileSize = 0;    // bytes
};

void ClearMP3Info(TMP3Info& info);

// Fills info from the file at the native path fileName. Never throws; a file that is not
// readable MPEG audio leaves the record cleared. False only when something unexpected escaped.
bool FillMP3Info(const QString& fileName, TMP3Info& info);

QString FormatDuration(int seconds, bool withUnit);
QString FormatFileSize(double bytes);
QString FormatPopularity(int value);
QString FormatPositive(int value);
QString FormatVersion(double value);

QString StripExtension(const QString& name);
void SplitString(const QString& separator, const QString& text, QStringList& list);
void IncludeBackslash(QString& path);

// The Qt resource ":/" + name up to its first zero byte, as UTF-8; a missing one gives "".
QString LoadTextResource(const QString& name);
