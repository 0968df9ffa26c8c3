#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>

// Text helpers shared by the ID3 readers.

// Single-byte tag text in the Windows-1250 code page (the code page of the systems that wrote
// most of the tags this program meets). Zero bytes are kept as U+0000.
QString DecodeWindows1250(const uint8_t* bytes, size_t count);

// In the decoders below, cut says that the bytes are the first part of a longer text: a
// character that the end splits is then dropped. Any other undecodable bytes give U+FFFD.

// UTF-16 text that may start with a byte-order mark; without one it is taken as big-endian
// when bigEndian is set, else as little-endian, as Windows taggers write it.
QString DecodeUtf16(const uint8_t* bytes, size_t count, bool bigEndian, bool cut);

QString DecodeUtf8(const uint8_t* bytes, size_t count, bool cut);

// Removes characters with a code of 0x20 or less (spaces, zeros, control characters).
QString TrimBlanks(const QString& text);
QString TrimBlanksRight(const QString& text);
