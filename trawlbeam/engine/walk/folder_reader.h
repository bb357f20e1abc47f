// Reading one folder's entries for the search walk, the Linux way: getdents64
// for the names and the entry types, fstatat relative to the open folder only
// for the entries that need a size or a date, so that a walk over a large
// tree costs a few system calls per folder plus one per interesting entry.
//
// Symbolic links are reported as the entries they point to (a link to a file
// is a file with the target's size and date, a link to a folder is a folder)
// once Resolve() has looked at the target, but a folder reached through a
// link is marked as not walkable, so a link that points back to one of its
// ancestors cannot make the walk loop. A link that points nowhere is
// reported as a file with the link's own data.
#pragma once

#include <sys/types.h>

#include <cstddef>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "results/result_item.h"

struct FolderEntry {
  std::string_view name;  // valid until the next call to Next()
  // A symbolic link whose target was not looked at yet: FolderReader::Resolve
  // fills the fields below from the target.
  bool unresolvedLink = false;
  bool isDirectory = false;
  bool walkable = false;  // a real folder, not one reached through a link
  // A device node, FIFO or socket, or a link to one: known from the entry's
  // type alone, so such an entry is never opened. Opening a tape rewinds
  // it, opening a serial line can hang up a modem, a FIFO or a character
  // device may deliver bytes for ever.
  bool special = false;
  // The inode number the folder listing gives (the link's own for a link).
  ino_t inode = 0;
  // Filled by FolderReader::Stat (or already by Resolve for links and by Next
  // for entries of unknown type).
  bool regularFile = false;
  std::uint64_t size = 0;
  FileTime lastWrite = 0;
  bool hasInfo = false;
};

// Opens folders by their full path, also when the path is longer than the
// system accepts in one call (PATH_MAX): such a path is opened in steps, each
// relative to a folder opened in the step before. The last folders opened
// that way stay open, so that the next deep folder of a walk (a child or a
// sibling, most often) takes one step from one of them; at most kKept
// descriptors are held, however deep the tree.
class FolderOpener {
 public:
  static constexpr std::size_t kKept = 8;

  FolderOpener() = default;
  ~FolderOpener();
  FolderOpener(const FolderOpener&) = delete;
  FolderOpener& operator=(const FolderOpener&) = delete;

  // A new descriptor of the folder at path (O_DIRECTORY is added to flags),
  // or -1; the caller closes it.
  int Open(const std::string& path, int flags);

 private:
  struct Kept {
    std::string path;  // ends with "/"
    int fd = -1;
  };
  void Keep(std::string path, int fd);

  std::vector<Kept> kept_;  // oldest first
};

// A path by which code that opens files by name reaches a file whose full
// path may be too long for the system: short paths are used as they are,
// a long one is named through its open folder (/proc/self/fd/N/name).
class ReachablePath {
 public:
  ReachablePath(const std::string& folder, const std::string& name);
  ~ReachablePath();
  ReachablePath(const ReachablePath&) = delete;
  ReachablePath& operator=(const ReachablePath&) = delete;

  // Empty when the folder of a long path cannot be opened.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  int folder_ = -1;
};

// An open folder shared by those of its files that wait to be scanned, so
// that each is opened by its name in the folder rather than by its full path
// (which the system would look up from the root again, component by
// component). The descriptor closes with the last holder. Held folders are
// counted over the whole process, whatever search holds them, and never
// exceed Limit(), a small share of the open-file limit; past it no handle
// is made and files are opened by their paths as before.
class FolderHandle {
 public:
  explicit FolderHandle(int fd) : fd_(fd) {}
  ~FolderHandle();
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;

  // Takes fd over when fewer than bound (at most Limit()) folders are held;
  // otherwise returns null and fd stays the caller's.
  static std::shared_ptr<FolderHandle> Adopt(int fd, std::size_t bound);
  // Opens the folder at path (through opener when given) to hold it, under
  // the same bound; null when it cannot be opened or the bound is reached.
  static std::shared_ptr<FolderHandle> Open(const std::string& path, FolderOpener* opener, std::size_t bound);
  // The most folders held at once: a quarter of the open-file limit as
  // ReadLimit() last found it (a search calls it when it starts), at most
  // 1,024; or what SetLimit() fixed.
  static std::size_t Limit();
  static void ReadLimit();
  // Fixes the limit (tests hold few); kFromOpenFileLimit goes back to the
  // open-file limit.
  static constexpr std::size_t kFromOpenFileLimit = ~std::size_t{0};
  static void SetLimit(std::size_t limit);
  // Folders held now.
  static std::size_t Held();
  // The most folders held at once since the last ResetMostHeld().
  static std::size_t MostHeld();
  static void ResetMostHeld();

  int Fd() const { return fd_; }

 private:
  static bool Reserve(std::size_t bound);

  int fd_;
};

class FolderReader {
 public:
  FolderReader() = default;
  ~FolderReader();
  FolderReader(const FolderReader&) = delete;
  FolderReader& operator=(const FolderReader&) = delete;

  // Opens path (ending with "/") for reading: by its name in parent, the
  // held folder it lies in, when given; otherwise through opener when given
  // (which a long path needs). False when it cannot be listed.
  bool Open(const std::string& path, FolderOpener* opener = nullptr, const FolderHandle* parent = nullptr);
  // The next entry other than "." and ".."; false at the end or on an error.
  bool Next(FolderEntry& entry);
  // Looks at the target of a link Next() just returned (nothing to do for
  // other entries); false when the link vanished meanwhile.
  bool Resolve(FolderEntry& entry);
  // Fills the size, date and regular-file flag of the entry Next() just
  // returned; false when the entry vanished meanwhile.
  bool Stat(FolderEntry& entry);
  // Whether the entry Next() just returned is, or links to, the file with
  // that device and inode number.
  bool IsFile(const FolderEntry& entry, dev_t device, ino_t inode) const;
  // The device of the open folder.
  dev_t Device() const { return device_; }
  // The open folder as a handle its files can be opened from, kept open
  // after Close() while anyone holds it; null when bound does not allow it
  // (see FolderHandle::Adopt).
  std::shared_ptr<FolderHandle> Share(std::size_t bound);
  // Closes the folder (or lets go of its shared handle); false when the
  // system reported an error.
  bool Close();

 private:
  static constexpr std::size_t kBufferBytes = 32 * 1024;

  int fd_ = -1;
  std::shared_ptr<FolderHandle> shared_;
  dev_t device_ = 0;
  std::unique_ptr<char[]> buffer_;  // directory records as getdents64 gives them
  std::size_t filled_ = 0;
  std::size_t position_ = 0;
  bool ended_ = false;
};

// The devices of the kernel pseudo file systems (proc, sysfs, devtmpfs and
// their kind) mounted now, read from the mount table. The walk does not cross
// into them: they hold no user files and some of them never end.
std::vector<dev_t> PseudoFileSystemDevices();
// The same from the text of a mount table, for tests.
std::vector<std::string> PseudoFileSystemMountPoints(std::string_view mountTable);
