#include "small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include <algorithm>
#include <cerrno>

namespace {

struct OpenedFile {
  OpenedFile() = default;
  OpenedFile(const OpenedFile&) = delete;
  OpenedFile& operator=(const OpenedFile&) = delete;
  ~OpenedFile() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
  qint64 size = 0;
};

// Opens without blocking (O_NONBLOCK: a FIFO without a writer opens at once)
// and checks the open descriptor, so that what is checked is what is read.
SmallFileStatus Open(const QString& path, qint64 cap, OpenedFile& file) {
  const QByteArray name = QFile::encodeName(path);
  if (name.isEmpty()) return SmallFileStatus::kMissing;
  file.fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd < 0) {
    return errno == ENOENT || errno == ENOTDIR ? SmallFileStatus::kMissing : SmallFileStatus::kUnreadable;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) return SmallFileStatus::kUnreadable;
  if (!S_ISREG(info.st_mode)) return SmallFileStatus::kNotRegular;
  if (info.st_size > cap) return SmallFileStatus::kTooLarge;
  file.size = info.st_size;
  return SmallFileStatus::kRead;
}

}  // namespace

SmallFileStatus CheckSmallFile(const QString& path, qint64 cap) {
  OpenedFile file;
  return Open(path, cap, file);
}

SmallFileStatus ReadSmallFile(const QString& path, qint64 cap, QByteArray* bytes) {
  bytes->clear();
  OpenedFile file;
  const SmallFileStatus status = Open(path, cap, file);
  if (status != SmallFileStatus::kRead) return status;
  // At most one byte past the cap is read: a file that grew since the check
  // is refused, never read on and on.
  QByteArray read(static_cast<qsizetype>(std::min(cap, file.size) + 1), Qt::Uninitialized);
  qsizetype used = 0;
  for (;;) {
    if (used == read.size()) {
      if (used > cap) return SmallFileStatus::kTooLarge;
      read.resize(static_cast<qsizetype>(std::min<qint64>(cap + 1, 2 * static_cast<qint64>(used))));
    }
    const ssize_t got = ::read(file.fd, read.data() + used, static_cast<size_t>(read.size() - used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return SmallFileStatus::kUnreadable;
    if (got == 0) break;
    used += got;
  }
  if (used > cap) return SmallFileStatus::kTooLarge;
  read.resize(used);
  *bytes = std::move(read);
  return SmallFileStatus::kRead;
}
