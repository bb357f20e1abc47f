// Copying a source file's dates to its converted output. Linux records a
// creation ("birth") time on most file systems and statx can read it, but
// no system call can set one, so copying the creation date reads it and
// then does nothing; the caller treats date copying as best effort anyway.
// The last-write time is copied to the nanosecond with the access time left
// as it is.
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

struct TFileTime {
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  friend bool operator==(const TFileTime&, const TFileTime&) = default;
};

// Nothing when the file system does not record it or the file is missing.
std::optional<TFileTime> ReadFileCreationTime(const QString& path);
std::optional<TFileTime> ReadFileModificationTime(const QString& path);

// False when the date could not be read or set.
bool CopyFileCreationTime(const QString& source, const QString& target);
bool CopyFileModificationTime(const QString& source, const QString& target);
