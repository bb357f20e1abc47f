// One folder's share of a search walk: its entries read, tested against the
// name, size and date criteria, and sorted into entries found and
// subfolders to walk. The engine lists a folder with it when the walk
// reaches one nobody listed yet, and the helper threads of WalkAhead list
// the folders the walk will reach soon with the same code, so that an entry
// gets the same verdict whichever thread lists it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "walk/folder_reader.h"
#include "results/result_item.h"
#include "criteria/search_criteria.h"

class RegexMatcher;

// What decides, entry by entry, what the walk does with an entry. Fixed
// before the walk starts and only read while it runs, so the helper threads
// share it.
struct WalkRules {
  bool recurse = true;
  bool nameActive = false;
  bool dateActive = false;
  bool sizeActive = false;
  bool containing = false;
  // Files pass without a stat: their size and date are read only when their
  // contents matched (a one-phase contents search without size or date
  // limits).
  bool lateInfo = false;
  // Folders are kept open while their files wait to be scanned, which then
  // open them by name (a one-phase contents search).
  bool keepFolders = false;
  bool exclude = false;  // the name test is reversed
  SizeRange sizeRange;
  DateRange dateRange;
  // A file left out wherever the walk meets it, under any name: the
  // unattended search's own output.
  bool skipFile = false;
  dev_t skipDevice = 0;
  ino_t skipInode = 0;
  std::string skipName;
  // Folders the walk does not enter (drives walked on their own), and the
  // devices of the kernel pseudo file systems, not entered from another
  // device.
  std::unordered_set<std::string> notEntered;
  std::vector<dev_t> pseudoDevices;

  bool PassesSize(std::uint64_t size) const;
  bool PassesDate(FileTime lastWrite) const;
};

// Receives one folder's verdicts in the order the system lists the entries.
class WalkVisitor {
 public:
  virtual ~WalkVisitor() = default;
  // An entry that passed the tests: a folder result when it is a folder,
  // otherwise a file found. The entry's name is valid during the call only.
  virtual void Found(const FolderEntry& entry) = 0;
  // A subfolder to walk: its full path, ending with "/".
  virtual void Subfolder(std::string path) = 0;
  // With WalkRules::keepFolders: how many held folders (FolderHandle) the
  // process may have for this one to be held too, and the handle of the
  // folder being listed, given before its entries when it is held.
  virtual std::size_t FoldersToHold() const { return 0; }
  virtual void FolderShared(std::shared_ptr<FolderHandle> /*folder*/) {}
  // Asked after every entry; true ends the listing there.
  virtual bool Stop() = 0;
};

enum class ListOutcome {
  kNotListed,  // cannot be listed, or a pseudo file system met from another device
  kListed,
  kCloseFailed,  // listed, but the system reported an error on closing the folder
};

// Lists folder (a full path ending with "/"). parentDevice is the device of
// the folder it was found in, null for a look-in folder; device receives the
// folder's own. The folder is opened by its name in parent when that (the
// folder it was found in, held open) is given; otherwise by its path, and
// paths of PATH_MAX bytes or more need opener.
ListOutcome ListFolderEntries(const std::string& folder, const dev_t* parentDevice, FolderOpener* opener,
                              const FolderHandle* parent, RegexMatcher& nameMatcher, const WalkRules& rules,
                              WalkVisitor& visitor, dev_t& device);
