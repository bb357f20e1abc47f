#include "scan/file_source.h"

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

namespace scanning {

// Reads until size bytes arrived or the file ended; -1 on a read error.
// expected: the bytes left before the end the file reported when opened;
// once they are all in, the end is taken as reached without another read.
ssize_t ReadFully(int fd, char* buffer, std::size_t size, std::int64_t expected) {
  std::size_t got = 0;
  while (got < size) {
    if (expected >= 0 && static_cast<std::int64_t>(got) >= expected) break;
    const ssize_t n = ::read(fd, buffer + got, size - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    got += static_cast<std::size_t>(n);
  }
  return static_cast<ssize_t>(got);
}

// Filesystems whose files the kernel makes up as they are read: their
// reported sizes mean nothing and some never end (/proc/N/pagemap covers
// the whole address space).
bool IsPseudoFilesystem(unsigned long type) {
  switch (type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BINFMTFS_MAGIC:
    case NSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case 0x62656570:  // configfs
    case 0x65735543:  // fusectl
      return true;
    default: return false;
  }
}

// Whether the file open on fd lies on a pseudo filesystem. Files of one
// folder share their filesystem, so the last answer is kept per thread.
bool OnPseudoFilesystem(int fd, dev_t device) {
  thread_local dev_t last_device = 0;
  thread_local bool last_answer = false;
  thread_local bool known = false;
  if (known && device == last_device) return last_answer;
  struct statfs fs;
  const bool pseudo = ::fstatfs(fd, &fs) == 0 && IsPseudoFilesystem(static_cast<unsigned long>(fs.f_type));
  last_device = device;
  last_answer = pseudo;
  known = true;
  return pseudo;
}

}  // namespace scanning
