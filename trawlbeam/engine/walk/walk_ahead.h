// Lists the folders a search walk will reach soon on helper threads, while
// the engine's thread goes on delivering the results of the folders before
// them.
//
// The walk itself does not change: the engine still takes the folders in
// walk order (a folder's own entries, then its subfolders depth first) and
// delivers every result on its own thread. What moves to the helpers is the
// reading: readdir, the stats the tests need and the name, size and date
// tests (WalkRules), whose verdicts a helper keeps in the folder's WalkNode
// until the engine reaches it. The engine claims each folder as the walk
// reaches it: a folder a helper has listed is taken as it is, one a helper is
// listing now is waited for, and one nobody has started is listed by the
// engine itself, so the engine never waits for work nobody does.
//
// Helpers take the subfolders of the folders listed last first, which is
// the order of the walk when they are ahead of it. They stop when
// kAheadFolders folders or kAheadEntries entries are waiting to be claimed,
// so memory stays flat on a huge tree; a folder with more entries than that
// is left to the engine, which delivers as it reads. Folders whose paths
// are too long for one system call are left to the engine too (it opens
// them in steps).
//
// Each helper has its own copy of the name matcher (a matcher is not shared
// between threads). Helpers read the run's stop request every few hundred
// entries and drop the folder they are listing once a stop is requested;
// the engine delivers nothing after a stop anyway.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "regex/regex_matcher.h"
#include "results/result_item.h"
#include "walk/walk_lister.h"

class SearchRun;

// One folder of a walk, from the moment its parent was listed until the
// engine has handled it.
struct WalkNode {
  explicit WalkNode(std::string folder) : path(std::move(folder)) {}

  std::string path;  // full path, ending with "/"
  bool hasParent = false;
  dev_t parentDevice = 0;
  // The folder it was found in, when that is held open: this one is opened
  // by its name there. Let go once this one is listed.
  std::shared_ptr<FolderHandle> parentFolder;

  // A helper's listing, complete once WalkAhead::Claim returned true: the
  // entries found, their names back to back in names, and the subfolders.
  struct Found {
    std::uint32_t nameStart = 0;
    std::uint32_t nameLength = 0;
    bool isDirectory = false;
    bool hasInfo = false;
    std::uint64_t size = 0;
    FileTime lastWrite = 0;
  };
  ListOutcome outcome = ListOutcome::kNotListed;
  dev_t device = 0;
  std::string names;
  std::vector<Found> found;
  std::vector<std::shared_ptr<WalkNode>> children;
  // The folder held open for its files to be opened by name, when the rules
  // keep folders, the bound allowed it and files were found.
  std::shared_ptr<FolderHandle> folder;

  // Read and written under WalkAhead's lock.
  enum class State { kWaiting, kListing, kListed, kClaimed };
  State state = State::kWaiting;
  std::size_t counted = 0;  // entries and subfolders counted as listed ahead
};

class WalkAhead {
 public:
  // Folders and entries listed ahead of the engine at most.
  static constexpr std::size_t kAheadFolders = 1024;
  static constexpr std::size_t kAheadEntries = 1 << 16;

  // threads helpers listing with copies of nameMatcher under rules; run
  // gives the stop request. rules and run must outlive the helpers.
  WalkAhead(int threads, const RegexMatcher& nameMatcher, const WalkRules& rules, const SearchRun* run);
  ~WalkAhead();
  WalkAhead(const WalkAhead&) = delete;
  WalkAhead& operator=(const WalkAhead&) = delete;

  // False when not a single helper could be started.
  bool Started() const { return !threads_.empty(); }

  // The walk reached node. True when a helper listed it: its listing is
  // complete and no helper touches it any more. False when the engine must
  // list it itself (no helper will start it from now on).
  bool Claim(WalkNode& node);
  // Subfolders found by the engine's own listing, in walk order, offered to
  // the helpers.
  void Offer(const std::vector<std::shared_ptr<WalkNode>>& children);
  // Forgets the folders offered and not started yet: the walk of a look-in
  // folder ended or was stopped.
  void Forget();

 private:
  void Work(RegexMatcher matcher);
  // Whether a helper may start a folder now; called under lock_.
  bool HasWork();
  // Lists node into its own fields; false when the listing was dropped.
  bool List(WalkNode& node, RegexMatcher& matcher);
  // Puts children on the stack of folders to list, the first on top; called
  // under lock_.
  void Push(const std::vector<std::shared_ptr<WalkNode>>& children);

  const WalkRules& rules_;
  const SearchRun* const run_;

  std::mutex lock_;
  std::condition_variable work_;                    // a folder to list, room to list it, or the end
  std::condition_variable listed_;                  // a helper finished or dropped a folder
  std::vector<std::shared_ptr<WalkNode>> pending_;  // a stack: the top is listed next
  // Folders being listed, and those listed and not claimed yet with their
  // entries and subfolders. Forget() starts a new generation: listings
  // of an older one are not counted, nor offered.
  std::size_t listing_ = 0;
  std::size_t listedFolders_ = 0;
  std::size_t listedEntries_ = 0;
  std::uint64_t generation_ = 0;
  // Set when the helpers ran out of room; they start again once the engine
  // has claimed a good part of what they listed, not for every folder.
  bool waitForRoom_ = false;
  int idle_ = 0;  // helpers waiting for work
  bool engineWaits_ = false;
  std::atomic<bool> ending_{false};
  std::vector<std::thread> threads_;
};
