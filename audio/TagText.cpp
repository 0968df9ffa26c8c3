/*
 * Turns raw ID3 tag bytes into QString and trims tag texts. Windows-1250 goes through a lookup
 * table for the upper half of the byte range. The UTF-16 and UTF-8 decoders replace broken
 * sequences with U+FFFD, but when told the bytes are only a prefix they drop a character split by
 * the end instead. The UTF-16 and Windows-1250 decoders size the result up front and fill it in
 * place.
 */
#include "audio/TagText.h"

#include <array>

namespace {

// Windows-1250, bytes 0x80..0xFF. The five bytes the code page leaves undefined map to the
// C1 control of the same value, as Windows itself does.
constexpr std::array<char16_t, 128> Cp1250High = {
  0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,
  0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
  0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
  0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
  0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
  0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
  0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
  0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
  0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
  0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
  0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
  0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
  0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
  0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
  0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

bool IsBlank(QChar ch)
{
  return ch.unicode() <= 0x20;
}

}  // namespace

QString DecodeWindows1250(const uint8_t* bytes, size_t count)
{
  // Each input byte gives exactly one character, so the string is sized to count and written
  // directly.
  QString text(static_cast<qsizetype>(count), Qt::Uninitialized);
  QChar* out = text.data();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t b = bytes[i];
    // Bytes below 0x80 are ASCII; the rest index the table from 0, so byte 0x80 reads entry 0 and
    // 0xFF reads entry 127.
    out[i] = QChar(b < 0x80 ? char16_t(b) : Cp1250High[b - 0x80]);
  }
  return text;
}

QString DecodeUtf16(const uint8_t* bytes, size_t count, bool bigEndian, bool cut)
{
  size_t start = 0;
  // A byte-order mark overrides the bigEndian argument and is skipped, not decoded.
  if (count >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
    bigEndian = true;
    start = 2;
  } else if (count >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    bigEndian = false;
    start = 2;
  }
  // Example: 7 bytes starting with a mark leave 5, giving 2 code units and one odd byte.
  const size_t units = (count - start) / 2;
  const bool oddByte = (count - start) % 2 != 0;
  auto unitAt = [&](size_t i) {
    const uint8_t a = bytes[start + 2 * i];
    const uint8_t b = bytes[start + 2 * i + 1];
    return bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
  };
  // Each unit gives at most one character, plus one slot for the odd-byte replacement, so units +
  // 1 bounds the output and truncate trims the rest.
  QString text(static_cast<qsizetype>(units + 1), Qt::Uninitialized);
  QChar* out = text.data();
  qsizetype n = 0;
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = unitAt(i);
    // A high surrogate is kept only with a following low one; a lone one at the end of cut input
    // may be completed by the following text, so it is dropped.
    if (QChar::isHighSurrogate(u)) {
      if (i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1))) {
        out[n++] = QChar(u);
        out[n++] = QChar(unitAt(++i));
      } else if (i + 1 == units && cut) {
        break;  // the pair's second half lies beyond the end
      } else {
        out[n++] = QChar(QChar::ReplacementCharacter);
      }
    } else if (QChar::isLowSurrogate(u)) {
      // A low surrogate not consumed by a preceding high one is unpaired.
      out[n++] = QChar(QChar::ReplacementCharacter);
    } else {
      out[n++] = QChar(u);
    }
  }
  // With cut, a trailing odd byte is taken as half of a split unit and dropped silently.
  if (oddByte && !cut)
    out[n++] = QChar(QChar::ReplacementCharacter);
  text.truncate(n);
  return text;
}

QString DecodeUtf8(const uint8_t* bytes, size_t count, bool cut)
{
  if (cut) {
    // Drop a lead byte and its continuation bytes when the sequence needs more than remain.
    for (size_t back = 1; back <= 3 && back <= count; ++back) {
      const uint8_t b = bytes[count - back];
      if ((b & 0xC0) == 0x80)
        continue;
      const size_t need = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
      if (need > back)
        count -= back;
      break;
    }
  }
  // Qt turns every invalid or incomplete sequence into U+FFFD.
  return QString::fromUtf8(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(count));
}

// An all-blank text gives an empty string, since begin then reaches end.
QString TrimBlanks(const QString& text)
{
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin]))
    ++begin;
  while (end > begin && IsBlank(text[end - 1]))
    --end;
  return text.mid(begin, end - begin);
}

// Keeps leading blanks; only the tail is trimmed.
QString TrimBlanksRight(const QString& text)
{
  qsizetype end = text.size();
  while (end > 0 && IsBlank(text[end - 1]))
    --end;
  return text.left(end);
}
