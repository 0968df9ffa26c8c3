#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Random-access reads from one MP3 file (or from bytes in memory, for tests and fuzzing).
// The readers share one source, so a file is opened once and read with a few positioned
// reads: the tail, the tag header and frames, and the search windows.
class TByteSource {
public:
  TByteSource() = default;
  ~TByteSource();
  TByteSource(const TByteSource&) = delete;
  TByteSource& operator=(const TByteSource&) = delete;

  // Opens a regular file read-only. Folders, devices and pipes are refused, so that a
  // folder named x.mp3 or a FIFO can neither be "read" nor block us.
  bool Open(const QString& fileName);
  // Serves the given bytes instead of a file; they must outlive the source.
  void OpenMemory(const uint8_t* data, int64_t size);
  void Close();

  bool IsOpen() const { return FOpen; }
  int64_t Size() const { return FSize; }

  // Reads up to count bytes at offset. Returns the number of bytes read, fewer at the end of
  // the file, or -1 on an I/O error or a negative offset.
  int64_t ReadAt(int64_t offset, void* buffer, int64_t count) const;

private:
  int FHandle = -1;
  const uint8_t* FMemory = nullptr;
  int64_t FSize = 0;
  bool FOpen = false;
};
