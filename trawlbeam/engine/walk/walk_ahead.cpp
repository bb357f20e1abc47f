/*
 * Lists folders on helper threads and hands the finished listings to the engine, with one mutex
 * guarding the stack of waiting folders, the counters and each node's state. A node goes from
 * waiting to listing to listed, and Claim ends its way; a dropped listing puts it back to waiting,
 * so the engine lists it itself. Work takes a node from the stack, fills it through List without
 * the lock, then counts it and pushes its subfolders. While a node is in the listing state its
 * helper alone touches the listing fields, which is why these need no lock.
 */
#include "walk/walk_ahead.h"

#include <algorithm>
#include <climits>
#include <system_error>

#include "report/search_run.h"

namespace {

// Entries a helper lists between two looks at the stop request.
constexpr unsigned kStopCheckEntries = 256;

// Keeps a helper's verdicts in the folder's node.
class StoringVisitor final : public WalkVisitor {
 public:
  StoringVisitor(WalkNode& node, const SearchRun* run, const std::atomic<bool>& ending)
      : node_(node), run_(run), ending_(ending) {}

  void Found(const FolderEntry& entry) override {
    WalkNode::Found found;
    // Taken before the name is appended, so it is the offset where this name begins. 32 bits are
    // enough because Stop ends a listing at 65536 entries: at 255 bytes a name that is about 16.7
    // million bytes.
    found.nameStart = static_cast<std::uint32_t>(node_.names.size());
    found.nameLength = static_cast<std::uint32_t>(entry.name.size());
    found.isDirectory = entry.isDirectory;
    found.hasInfo = entry.hasInfo;
    found.size = entry.size;
    found.lastWrite = entry.lastWrite;
    node_.names.append(entry.name);
    node_.found.push_back(found);
  }
  void Subfolder(std::string path) override {
    auto child = std::make_shared<WalkNode>(std::move(path));
    // Null unless FolderShared came first, which ListFolderEntries sees to by sharing the folder
    // before it reads entries.
    child->parentFolder = node_.folder;
    node_.children.push_back(std::move(child));
  }
  // Helpers leave a share of the held folders to the engine, so that
  // folders listed far ahead cannot take them all.
  std::size_t FoldersToHold() const override { return FolderHandle::Limit() * 3 / 4; }
  void FolderShared(std::shared_ptr<FolderHandle> folder) override { node_.folder = std::move(folder); }
  bool Stop() override {
    // A folder this large is left to the engine, which delivers as it reads.
    if (node_.found.size() + node_.children.size() >= WalkAhead::kAheadEntries ||
        ending_.load(std::memory_order_relaxed)) {
      // Stays set once true, so List can tell a listing cut short from a complete one.
      dropped_ = true;
    } else if (++seen_ % kStopCheckEntries == 0 && run_->StopRequested()) {
      dropped_ = true;
    }
    return dropped_;
  }
  bool Dropped() const { return dropped_; }

 private:
  WalkNode& node_;
  const SearchRun* const run_;
  const std::atomic<bool>& ending_;
  unsigned seen_ = 0;
  bool dropped_ = false;
};

// Undoes a partial listing so the engine starts from an empty node. The path, parentDevice and
// parentFolder stay, since the engine needs them to open the folder.
void ClearListing(WalkNode& node) {
  node.outcome = ListOutcome::kNotListed;
  node.names.clear();
  node.names.shrink_to_fit();
  node.found.clear();
  node.found.shrink_to_fit();
  node.children.clear();
  node.children.shrink_to_fit();
  node.folder.reset();
}

}  // namespace

WalkAhead::WalkAhead(int threads, const RegexMatcher& nameMatcher, const WalkRules& rules, const SearchRun* run)
    : rules_(rules), run_(run) {
  // Reserved first: a vector growing after a thread started could throw and
  // leave that thread unjoined.
  threads_.reserve(static_cast<std::size_t>(threads > 0 ? threads : 0));
  for (int i = 0; i < threads; ++i) {
    try {
      // The matcher is copied on the constructing thread, before the helper starts, so helpers
      // never read nameMatcher itself.
      threads_.emplace_back([this, copy = nameMatcher]() mutable { Work(std::move(copy)); });
    } catch (const std::system_error&) {
      break;  // fewer helpers; Started() tells whether there is any
    }
  }
}

WalkAhead::~WalkAhead() {
  {
    const std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock so that a helper between testing its wait condition and falling asleep
    // cannot miss the notification. It is atomic because StoringVisitor also reads it without the
    // lock, to drop a listing under way.
    ending_ = true;
    pending_.clear();
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

bool WalkAhead::HasWork() {
  if (pending_.empty() || waitForRoom_) return false;
  // Folders still being listed count towards the 1024, but their entries are unknown until they
  // finish, so listedEntries_ can pass its limit by what is under way.
  if (listing_ + listedFolders_ >= kAheadFolders || listedEntries_ >= kAheadEntries) {
    waitForRoom_ = true;
    return false;
  }
  return true;
}

void WalkAhead::Push(const std::vector<std::shared_ptr<WalkNode>>& children) {
  // Pushed in reverse: for a, b, c the stack receives c, b, a, and a is taken first.
  for (auto child = children.rbegin(); child != children.rend(); ++child) pending_.push_back(*child);
}

bool WalkAhead::Claim(WalkNode& node) {
  std::unique_lock<std::mutex> guard(lock_);
  if (node.state == WalkNode::State::kListing) {
    engineWaits_ = true;
    // Ends for a dropped listing too, as Work then sets the state back to kWaiting.
    listed_.wait(guard, [&] { return node.state != WalkNode::State::kListing; });
    engineWaits_ = false;
  }
  const bool listed = node.state == WalkNode::State::kListed;
  // The node may still be on the stack; this state makes Work skip it when it comes up.
  node.state = WalkNode::State::kClaimed;
  if (!listed) return false;
  --listedFolders_;
  listedEntries_ -= node.counted;
  bool wake = false;
  // Helpers halt at 1024 folders or 65536 entries and resume only when both are down to three
  // quarters, 768 and 49152. The gap keeps them from being woken for each claimed folder.
  if (waitForRoom_ && listing_ + listedFolders_ <= kAheadFolders * 3 / 4 && listedEntries_ <= kAheadEntries * 3 / 4) {
    waitForRoom_ = false;
    wake = idle_ > 0;
  }
  guard.unlock();
  if (wake) work_.notify_all();
  return true;
}

void WalkAhead::Offer(const std::vector<std::shared_ptr<WalkNode>>& children) {
  if (children.empty()) return;
  bool wake;
  {
    const std::lock_guard<std::mutex> guard(lock_);
    Push(children);
    wake = idle_ > 0 && !waitForRoom_;
  }
  if (wake) work_.notify_all();
}

void WalkAhead::Forget() {
  const std::lock_guard<std::mutex> guard(lock_);
  pending_.clear();
  listing_ = 0;
  listedFolders_ = 0;
  listedEntries_ = 0;
  waitForRoom_ = false;
  // Helpers still listing compare this number before touching the counters, so none takes 1 from a
  // listing_ already reset to 0.
  ++generation_;
}

bool WalkAhead::List(WalkNode& node, RegexMatcher& matcher) {
  // The visitor looks at the stop request only at every 256th entry, which a small folder never
  // reaches.
  if (run_->StopRequested()) return false;
  StoringVisitor visitor(node, run_, ending_);
  dev_t device = 0;
  const ListOutcome outcome = ListFolderEntries(node.path, node.hasParent ? &node.parentDevice : nullptr, nullptr,
                                                node.parentFolder.get(), matcher, rules_, visitor, device);
  // Returns before parentFolder is let go, so the engine can still open the folder by name. A
  // folder that could not be opened is not dropped: it returns true with its outcome as the
  // verdict.
  if (visitor.Dropped()) return false;
  node.parentFolder.reset();
  if (node.folder && std::none_of(node.found.begin(), node.found.end(),
                                  [](const WalkNode::Found& found) { return !found.isDirectory; })) {
    // Children took their own references in Subfolder, so the handle stays open for as long as
    // they need it.
    node.folder.reset();  // no file to open in it
  }
  node.outcome = outcome;
  node.device = device;
  for (const std::shared_ptr<WalkNode>& child : node.children) {
    child->hasParent = true;
    child->parentDevice = device;
  }
  return true;
}

void WalkAhead::Work(RegexMatcher matcher) {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    // idle_ lets Offer, Claim and Work skip a notification when nobody is waiting.
    ++idle_;
    work_.wait(guard, [&] { return ending_ || HasWork(); });
    --idle_;
    if (ending_) return;
    // This reference keeps the node alive while the lock is released.
    const std::shared_ptr<WalkNode> node = std::move(pending_.back());
    pending_.pop_back();
    // Claimed by the engine meanwhile, or a path only the engine can open.
    if (node->state != WalkNode::State::kWaiting || node->path.size() >= PATH_MAX) continue;
    node->state = WalkNode::State::kListing;
    ++listing_;
    const std::uint64_t generation = generation_;
    guard.unlock();

    bool complete = false;
    try {
      // An exception leaving a thread function would end the whole program.
      complete = List(*node, matcher);
    } catch (...) {
      complete = false;  // the engine lists it itself and meets the failure there
    }
    if (!complete) ClearListing(*node);

    guard.lock();
    bool wakeHelpers = false;
    if (generation == generation_) {
      --listing_;
      if (complete) {
        node->counted = node->found.size() + node->children.size();
        ++listedFolders_;
        listedEntries_ += node->counted;
        Push(node->children);
        wakeHelpers = idle_ > 0 && !node->children.empty() && !waitForRoom_;
      }
    }
    // Set even after Forget changed the generation, or an engine waiting in Claim would never
    // wake.
    node->state = complete ? WalkNode::State::kListed : WalkNode::State::kWaiting;
    if (engineWaits_) listed_.notify_one();
    // One is enough, as this helper goes on to take a folder itself and each woken helper can wake
    // another in turn.
    if (wakeHelpers) work_.notify_one();
  }
}
