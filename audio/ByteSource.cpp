/*
 * Serves positioned reads from either a file descriptor on a regular file or a memory block the
 * caller owns. A handle of -1 while open marks the memory mode. Open, OpenMemory and Close all
 * begin from the closed state, so a source never mixes the two modes.
 */
#include "audio/ByteSource.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TByteSource::~TByteSource()
{
  Close();
}

bool TByteSource::Open(const QString& fileName)
{
  Close();
  const QByteArray native = QFile::encodeName(fileName);
  // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below anyway.
  const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  FHandle = fd;
  FSize = st.st_size;
  FOpen = true;
  return true;
}

void TByteSource::OpenMemory(const uint8_t* data, int64_t size)
{
  Close();
  FMemory = data;
  FSize = size < 0 ? 0 : size;
  FOpen = true;
}

void TByteSource::Close()
{
  if (FHandle >= 0)
    ::close(FHandle);
  FHandle = -1;
  FMemory = nullptr;
  FSize = 0;
  FOpen = false;
}

int64_t TByteSource::ReadAt(int64_t offset, void* buffer, int64_t count) const
{
  if (!FOpen || offset < 0 || count < 0)
    return -1;
  // In memory mode the count is cut to what lies past offset, e.g. size 100, offset 90, count 20
  // copies 10 bytes.
  if (FHandle < 0) {
    if (offset >= FSize || count == 0)
      return 0;
    const int64_t n = std::min(count, FSize - offset);
    std::memcpy(buffer, FMemory + offset, static_cast<size_t>(n));
    return n;
  }
  auto* out = static_cast<char*>(buffer);
  int64_t done = 0;
  // pread may return fewer bytes than asked, so the loop goes on from where it stopped; EINTR is
  // retried, and a zero return at end of file ends the loop with a short count.
  while (done < count) {
    const ssize_t n = ::pread(FHandle, out + done, static_cast<size_t>(count - done), offset + done);
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return -1;
    }
    if (n == 0)
      break;
    done += n;
  }
  return done;
}
