/*
 * Reads a whole file into memory under a size cap, checking its type by name and again on the open
 * descriptor. Failures return false with the reason in error and data left empty; success leaves
 * error untouched.
 */
#include "files/regular_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/file_system.h"

namespace {

QString SystemError(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

QString TooLarge(qint64 maxBytes) { return QStringLiteral("The file is larger than %1 bytes").arg(maxBytes); }

}  // namespace

bool ReadRegularFile(const QString& fileName, qint64 maxBytes, QByteArray& data, QString& error) {
  data.clear();
  const QByteArray path = file_system::EncodePath(fileName);
  const QString not_regular = QStringLiteral("Not a regular file");
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) {
    error = SystemError(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = not_regular;
    return false;
  }
  const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    error = SystemError(errno);
    return false;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  // The name may have come to mean another file since the first stat, so type and size are taken
  // from what was really opened.
  if (::fstat(fd, &info) != 0) {
    error = SystemError(errno);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    error = not_regular;
    return false;
  }
  if (info.st_size > maxBytes) {
    error = TooLarge(maxBytes);
    return false;
  }
  // The size may have changed since: one byte beyond the cap tells.
  data.resize(static_cast<qsizetype>(info.st_size) + 1);
  qint64 total = 0;
  for (;;) {
    if (total == data.size()) {
      // A full buffer beyond the cap ends the loop here. A read with no room left would return 0
      // and look like the end of the file.
      if (total > maxBytes) break;
      // A 100-byte file starts with 101 bytes, so the spare byte lets the next read report the end
      // without growing. Only a file that has grown gets here, and the buffer stops at maxBytes +
      // 1.
      data.resize(static_cast<qsizetype>(std::min<qint64>(maxBytes + 1, total * 2 + 4096)));
    }
    const ssize_t got = ::read(fd, data.data() + total, static_cast<size_t>(data.size() - total));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      error = SystemError(errno);
      data.clear();
      return false;
    }
    if (got == 0) break;
    total += got;
  }
  if (total > maxBytes) {
    error = TooLarge(maxBytes);
    data.clear();
    return false;
  }
  data.truncate(static_cast<qsizetype>(total));
  return true;
}
