/*
 * Reads file times through statx and writes the modification time with utimensat. Both readers go
 * through StatX, which turns a failed call and an unrecorded date alike into an empty result, and
 * paths are encoded to bytes before each system call.
 */
#include "files/file_dates.h"

#include "files/file_system.h"
#include <fcntl.h>
#include <sys/stat.h>

namespace {

std::optional<struct statx> StatX(const QString& path, unsigned int mask) {
  struct statx info {};
  const QByteArray name = file_system::EncodePath(path);
  if (statx(AT_FDCWD, name.constData(), 0, mask, &info) != 0) return std::nullopt;
  // statx can succeed without supplying a requested field; stx_mask tells which ones it filled.
  // Without this test a missing date would pass for a real one.
  if ((info.stx_mask & mask) != mask) return std::nullopt;
  return info;
}

TFileTime FromStatx(const struct statx_timestamp& stamp) { return TFileTime{stamp.tv_sec, stamp.tv_nsec}; }

}  // namespace

std::optional<TFileTime> ReadFileCreationTime(const QString& path) {
  const auto info = StatX(path, STATX_BTIME);
  if (!info) return std::nullopt;
  return FromStatx(info->stx_btime);
}

std::optional<TFileTime> ReadFileModificationTime(const QString& path) {
  const auto info = StatX(path, STATX_MTIME);
  if (!info) return std::nullopt;
  return FromStatx(info->stx_mtime);
}

bool CopyFileCreationTime(const QString& source, const QString& target) {
  // Reading it keeps the two platforms' code paths alike; there is no way to
  // write it here.
  (void)target;
  ReadFileCreationTime(source);
  return false;
}

bool CopyFileModificationTime(const QString& source, const QString& target) {
  const std::optional<TFileTime> modified = ReadFileModificationTime(source);
  if (!modified) return false;
  struct timespec times[2] = {};
  // times[0] is the access time, and UTIME_OMIT makes utimensat leave it alone.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = static_cast<time_t>(modified->seconds);
  times[1].tv_nsec = static_cast<long>(modified->nanoseconds);
  const QByteArray name = file_system::EncodePath(target);
  return utimensat(AT_FDCWD, name.constData(), times, 0) == 0;
}
