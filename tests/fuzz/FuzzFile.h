#pragma once

// Hands each fuzz input to the readers as a real file: an in-memory file (memfd) rewritten for
// every input and opened by its /proc path, so the same open/fstat/pread road is taken as for a
// file on disk.

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

class TFuzzFile {
public:
  TFuzzFile()
  {
    FHandle = memfd_create("zarn-fuzz.mp3", MFD_CLOEXEC);
    if (FHandle < 0)
      std::abort();
    FPath = QStringLiteral("/proc/self/fd/%1").arg(FHandle);
  }

  const QString& Write(const uint8_t* data, size_t size)
  {
    if (ftruncate(FHandle, 0) != 0)
      std::abort();
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(FHandle, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0)
        std::abort();
      done += static_cast<size_t>(n);
    }
    return FPath;
  }

private:
  int FHandle = -1;
  QString FPath;
};
