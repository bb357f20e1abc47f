/*
 * Lists one folder at a time: FolderReader takes batches of records from getdents64, turns them
 * into FolderEntry values and asks for file data when the type is unknown or the caller needs it.
 * An entry's name points into the reader's buffer, so Resolve, Stat and IsFile must come before
 * the following Next. FolderOpener splits paths too long for one call into openat steps.
 * FolderHandle lets a descriptor outlive its reader, with process-wide atomic counts limiting how
 * many are held. The mount table functions find the devices of kernel file systems.
 */
#include "walk/folder_reader.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Kernel file systems that hold no user files; /proc/PID/task/... and the
// tracing folders would make a walk from "/" crawl for a long time. cgroup2
// is the current form of cgroup.
constexpr std::string_view kPseudoTypes[] = {
    "proc",       "sysfs",  "devtmpfs", "devpts",   "cgroup", "cgroup2",   "debugfs", "tracefs",
    "securityfs", "pstore", "bpf",      "configfs", "mqueue", "hugetlbfs", "fusectl",
};

bool IsPseudoType(std::string_view type) {
  for (std::string_view pseudo : kPseudoTypes) {
    if (type == pseudo) return true;
  }
  return false;
}

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const char a = field[i + 1], b = field[i + 2], c = field[i + 3];
      // The text \040 gives 0 * 64 + 4 * 8 + 0 = 32, a blank. A first digit above 3 would not fit
      // in one byte, so such text, like a backslash without three octal digits, is copied as it
      // stands.
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out.push_back(static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0')));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

bool IsSpecial(mode_t mode) { return S_ISCHR(mode) || S_ISBLK(mode) || S_ISFIFO(mode) || S_ISSOCK(mode); }

// Resolve passes the data of a link's target, so a link to a FIFO comes out special like the FIFO
// itself. size and lastWrite mean something only while hasInfo is set, because Next leaves their
// old values in place.
void FillInfo(FolderEntry& entry, const struct stat& info) {
  entry.regularFile = S_ISREG(info.st_mode);
  entry.special = IsSpecial(info.st_mode);
  entry.size = static_cast<std::uint64_t>(info.st_size < 0 ? 0 : info.st_size);
  entry.lastWrite = FileTimeFromUnix(info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
  entry.hasInfo = true;
}

}  // namespace

namespace {

std::atomic<std::size_t> g_heldFolders{0};
std::atomic<std::size_t> g_mostHeldFolders{0};
constexpr std::size_t kLimitUnknown = ~std::size_t{0};
std::atomic<std::size_t> g_folderLimit{kLimitUnknown};
std::atomic<bool> g_limitFixed{false};

}  // namespace

FolderHandle::~FolderHandle() {
  ::close(fd_);
  // The constructor does not count the handle; Reserve did so beforehand. A handle made other than
  // through Adopt or Open would therefore leave the count too low here.
  g_heldFolders.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t FolderHandle::Limit() {
  if (g_folderLimit.load(std::memory_order_relaxed) == kLimitUnknown) ReadLimit();
  return g_folderLimit.load(std::memory_order_relaxed);
}

void FolderHandle::ReadLimit() {
  if (g_limitFixed.load(std::memory_order_relaxed)) return;
  std::size_t limit = 0;
  struct rlimit files {};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    // With a soft limit of 1024 files the share is 256; from 4096 upwards it stays at 1024. When
    // getrlimit fails the stored limit is 0, so Reserve refuses every handle.
    limit = files.rlim_cur == RLIM_INFINITY ? std::size_t{1024}
                                            : std::min<std::size_t>(static_cast<std::size_t>(files.rlim_cur / 4), 1024);
  }
  g_folderLimit.store(limit, std::memory_order_relaxed);
}

void FolderHandle::SetLimit(std::size_t limit) {
  g_limitFixed.store(limit != kFromOpenFileLimit, std::memory_order_relaxed);
  g_folderLimit.store(limit == kFromOpenFileLimit ? kLimitUnknown : limit, std::memory_order_relaxed);
}

std::size_t FolderHandle::Held() { return g_heldFolders.load(std::memory_order_relaxed); }

std::size_t FolderHandle::MostHeld() { return g_mostHeldFolders.load(std::memory_order_relaxed); }

void FolderHandle::ResetMostHeld() { g_mostHeldFolders.store(0, std::memory_order_relaxed); }

// Claims one place in the count before the handle exists; the caller must give the place back if
// it then fails to make the handle.
bool FolderHandle::Reserve(std::size_t bound) {
  bound = std::min(bound, Limit());
  std::size_t held = g_heldFolders.load(std::memory_order_relaxed);
  do {
    // A failed exchange reloads held, so the bound is checked again for each attempt and two
    // threads racing for the last place cannot both get it.
    if (held >= bound) return false;
  } while (!g_heldFolders.compare_exchange_weak(held, held + 1, std::memory_order_relaxed));
  std::size_t most = g_mostHeldFolders.load(std::memory_order_relaxed);
  while (most < held + 1 && !g_mostHeldFolders.compare_exchange_weak(most, held + 1, std::memory_order_relaxed)) {
  }
  return true;
}

std::shared_ptr<FolderHandle> FolderHandle::Adopt(int fd, std::size_t bound) {
  if (fd < 0 || !Reserve(bound)) return nullptr;
  try {
    return std::make_shared<FolderHandle>(fd);
  } catch (...) {
    // fd is not closed here, since ownership passes only with a finished handle; just the reserved
    // place is returned.
    g_heldFolders.fetch_sub(1, std::memory_order_relaxed);
    throw;
  }
}

std::shared_ptr<FolderHandle> FolderHandle::Open(const std::string& path, FolderOpener* opener, std::size_t bound) {
  if (!Reserve(bound)) return nullptr;
  // O_PATH: the folder is only a starting point for opening its files.
  constexpr int kFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
  const int fd = opener ? opener->Open(path, kFlags) : ::open(path.c_str(), kFlags);
  if (fd < 0) {
    g_heldFolders.fetch_sub(1, std::memory_order_relaxed);
    return nullptr;
  }
  try {
    // Unlike in Adopt, no caller owns fd, so a failure here has to close it as well as return the
    // place.
    return std::make_shared<FolderHandle>(fd);
  } catch (...) {
    ::close(fd);
    g_heldFolders.fetch_sub(1, std::memory_order_relaxed);
    throw;
  }
}

FolderOpener::~FolderOpener() {
  for (const Kept& kept : kept_) ::close(kept.fd);
}

int FolderOpener::Open(const std::string& path, int flags) {
  flags |= O_DIRECTORY | O_CLOEXEC;
  if (path.size() < PATH_MAX) return ::open(path.c_str(), flags);
  // Start from the deepest kept folder that holds path.
  int base = AT_FDCWD;
  std::size_t done = 0;
  for (const Kept& kept : kept_) {
    // Kept paths end with a slash, so "/a/b/" cannot match a path under "/a/bc/". The longest
    // match wins, which leaves the fewest bytes to open.
    if (kept.path.size() > done && kept.path.size() <= path.size() &&
        path.compare(0, kept.path.size(), kept.path) == 0) {
      base = kept.fd;
      done = kept.path.size();
    }
  }
  while (path.size() - done >= PATH_MAX) {
    // The longest step that ends with a "/" and fits in one call.
    const std::size_t cut = path.rfind('/', done + PATH_MAX - 2);
    if (cut == std::string::npos || cut < done) return -1;
    const std::string step = path.substr(done, cut + 1 - done);
    const int fd = ::openat(base, step.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    // base may be the oldest kept folder, which Keep closes when the list is full, so the step
    // from it has to be opened first.
    Keep(path.substr(0, cut + 1), fd);
    base = fd;
    done = cut + 1;
  }
  // Nothing is left to look up when path itself is a kept folder; "." then opens it anew, giving
  // the caller a separate descriptor with the requested flags.
  return ::openat(base, done == path.size() ? "." : path.c_str() + done, flags);
}

void FolderOpener::Keep(std::string path, int fd) {
  if (kept_.size() >= kKept) {
    ::close(kept_.front().fd);
    kept_.erase(kept_.begin());
  }
  kept_.push_back({std::move(path), fd});
}

ReachablePath::ReachablePath(const std::string& folder, const std::string& name) {
  if (folder.size() + name.size() < PATH_MAX) {
    path_ = folder + name;
    return;
  }
  FolderOpener opener;
  // The descriptor stays open for the life of this object, because the /proc path works only while
  // it does; the path must not be used after that.
  folder_ = opener.Open(folder, O_PATH);
  if (folder_ >= 0) path_ = "/proc/self/fd/" + std::to_string(folder_) + "/" + name;
}

ReachablePath::~ReachablePath() {
  if (folder_ >= 0) ::close(folder_);
}

FolderReader::~FolderReader() { Close(); }

bool FolderReader::Open(const std::string& path, FolderOpener* opener, const FolderHandle* parent) {
  Close();
  constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
  int fd = -1;
  // For "/home/ann/" end is 9 and start is 5, so "ann" is opened in parent. The root has no name
  // of its own (end is 0) and goes by its full path. Nothing checks that parent really is the
  // folder above.
  const std::size_t end = path.size() - (!path.empty() && path.back() == '/' ? 1 : 0);
  const std::size_t start = end == 0 ? std::string::npos : path.rfind('/', end - 1);
  if (parent && start != std::string::npos && start + 1 < end) {
    fd = ::openat(parent->Fd(), path.substr(start + 1, end - start - 1).c_str(), kFlags);
  } else {
    fd = opener ? opener->Open(path, kFlags) : ::open(path.c_str(), kFlags);
  }
  if (fd < 0) return false;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return false;
  }
  if (!buffer_) buffer_ = std::make_unique<char[]>(kBufferBytes);
  fd_ = fd;
  device_ = info.st_dev;
  filled_ = 0;
  position_ = 0;
  ended_ = false;
  return true;
}

bool FolderReader::Next(FolderEntry& entry) {
  if (fd_ < 0) return false;
  for (;;) {
    if (position_ >= filled_) {
      if (ended_) return false;
      const ssize_t got = ::getdents64(fd_, buffer_.get(), kBufferBytes);
      if (got <= 0) {
        // The end, or an error: either way the listing ends here.
        ended_ = true;
        return false;
      }
      filled_ = static_cast<std::size_t>(got);
      position_ = 0;
    }
    // The kernel aligns every record for its type.
    const auto* found = reinterpret_cast<const dirent64*>(buffer_.get() + position_);
    // Moves on before the name is examined, so that skipped and vanished entries are not met
    // again.
    position_ += found->d_reclen;
    const char* name = found->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    entry.name = std::string_view(name);
    entry.unresolvedLink = false;
    entry.regularFile = false;
    entry.special = false;
    entry.hasInfo = false;
    entry.inode = found->d_ino;
    switch (found->d_type) {
      case DT_DIR:
        entry.isDirectory = true;
        entry.walkable = true;
        return true;
      case DT_LNK:
        entry.unresolvedLink = true;
        entry.isDirectory = false;
        entry.walkable = false;
        return true;
      case DT_UNKNOWN: {
        struct stat info {};
        if (::fstatat(fd_, name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;  // vanished
        entry.isDirectory = S_ISDIR(info.st_mode);
        entry.walkable = entry.isDirectory;
        if (S_ISLNK(info.st_mode)) {
          entry.unresolvedLink = true;
          return true;
        }
        FillInfo(entry, info);
        return true;
      }
      case DT_CHR:
      case DT_BLK:
      case DT_FIFO:
      case DT_SOCK:
        entry.isDirectory = false;
        entry.walkable = false;
        entry.special = true;
        return true;
      default:
        entry.isDirectory = false;
        entry.walkable = false;
        return true;
    }
  }
}

bool FolderReader::Resolve(FolderEntry& entry) {
  if (!entry.unresolvedLink) return true;
  struct stat info {};
  // The entry it points to, never walked; a dangling link is a file with the
  // link's own data. name points into the record, which ends it with a NUL.
  if (::fstatat(fd_, entry.name.data(), &info, 0) != 0 &&
      ::fstatat(fd_, entry.name.data(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;
  }
  entry.unresolvedLink = false;
  entry.isDirectory = S_ISDIR(info.st_mode);
  entry.walkable = false;
  FillInfo(entry, info);
  return true;
}

bool FolderReader::Stat(FolderEntry& entry) {
  // Resolve also sets hasInfo, which keeps the target's data from being replaced by the link's
  // own.
  if (entry.hasInfo) return true;
  struct stat info {};
  // The entry is known not to be a link here, so there is nothing to follow.
  // name points into the dirent, which ends it with a NUL.
  if (::fstatat(fd_, entry.name.data(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  FillInfo(entry, info);
  return true;
}

bool FolderReader::IsFile(const FolderEntry& entry, dev_t device, ino_t inode) const {
  struct stat info {};
  // Follows links, so it also works on entries not yet resolved; a dangling link matches nothing.
  // Both numbers are compared because inode numbers repeat across file systems.
  return ::fstatat(fd_, entry.name.data(), &info, 0) == 0 && info.st_dev == device && info.st_ino == inode;
}

std::shared_ptr<FolderHandle> FolderReader::Share(std::size_t bound) {
  // After a successful Adopt the handle owns the descriptor and fd_ is only a copy for further
  // reading. A refusal leaves ownership here, and a later call tries again. Once made, the handle
  // is returned whatever bound says.
  if (!shared_ && fd_ >= 0) shared_ = FolderHandle::Adopt(fd_, bound);
  return shared_;
}

bool FolderReader::Close() {
  if (shared_) {
    // Closed by the last holder; a directory's close reports nothing useful.
    shared_.reset();
    // The handle is responsible for closing, so fd_ is only forgotten; closing it here too could
    // hit a number already reused for another file.
    fd_ = -1;
    return true;
  }
  if (fd_ < 0) return true;
  const bool ok = ::close(fd_) == 0;
  fd_ = -1;
  return ok;
}

std::vector<std::string> PseudoFileSystemMountPoints(std::string_view mountTable) {
  std::vector<std::string> points;
  std::size_t at = 0;
  while (at < mountTable.size()) {
    std::size_t end = mountTable.find('\n', at);
    if (end == std::string_view::npos) end = mountTable.size();
    const std::string_view line = mountTable.substr(at, end - at);
    at = end + 1;
    // device mount-point type options ...
    std::string_view fields[3];
    std::size_t pos = 0;
    int count = 0;
    while (count < 3 && pos < line.size()) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      const std::size_t start = pos;
      while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
      if (pos > start) fields[count++] = line.substr(start, pos - start);
    }
    // From "proc /proc proc rw 0 0" this takes "/proc". Escapes are undone only after splitting,
    // so a blank written as \040 does not break a field in two. Lines with fewer than three fields
    // are skipped.
    if (count == 3 && IsPseudoType(fields[2])) points.push_back(Unescape(fields[1]));
  }
  return points;
}

std::vector<dev_t> PseudoFileSystemDevices() {
  std::ifstream table("/proc/self/mounts");
  std::stringstream text;
  text << table.rdbuf();
  std::vector<dev_t> devices;
  // The table text is a temporary, but the points are copies that do not refer to it. If the table
  // cannot be read, the result is empty and no device is reported.
  for (const std::string& point : PseudoFileSystemMountPoints(text.str())) {
    struct stat info {};
    // A mount point hidden from us cannot be entered by the walk either.
    if (::fstatat(AT_FDCWD, point.c_str(), &info, AT_NO_AUTOMOUNT) != 0) continue;
    if (std::find(devices.begin(), devices.end(), info.st_dev) == devices.end()) devices.push_back(info.st_dev);
  }
  return devices;
}
