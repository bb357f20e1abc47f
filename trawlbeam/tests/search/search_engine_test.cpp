// The search engine on real folder trees written by the tests: what becomes a
// result, the walk order, the size and date bounds, links, the notices of one-
// and two-phase searches, stopping, and the document-side start and close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "walk/folder_reader.h"
#include "report/message_sink.h"
#include "criteria/ole_date.h"
#include "store/recent_list.h"
#include "results/result_item.h"
#include "results/result_set.h"
#include "search/search_controller.h"
#include "criteria/name_preparation.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"
#include "search/search_engine.h"
#include "search/search_notifier.h"
#include "settings_sandbox.h"
#include "test_files.h"

namespace {

// Keeps the texts, from whichever thread shows them.
class LockedTextSink : public MessageSink {
 public:
  // Takes the lock because a search shows messages from its own thread while the test thread is
  // running. The text is kept as UTF-8 so that tests can compare it with plain strings, and the
  // message kind is dropped.
  void Show(const QString& text, MessageKind) override {
    const std::lock_guard<std::mutex> guard(lock);
    texts.push_back(text.toStdString());
  }
  std::mutex lock;
  std::vector<std::string> texts;
};

// One line of what happened during a run, in order: posted notices and
// delivered items share one log so their order can be checked.
struct Event {
  enum Kind { kPost, kAdd } kind;
  int message = 0;  // kPost
  // Taken from the notice's payload; stays 0 for a notice without one.
  int position = 0;
  std::string text;  // notice text, or the item's path relative to the tree
  int itemKind = 0;  // kAdd
  // The hit count at the moment of delivery, which is 0 for an item found by its name alone.
  int hits = 0;
};

// Serves as notifier and result sink in one object, so that notices and items fall into one
// ordered log. Two separate recorders could not show whether a notice came before a delivery.
class Recorder : public SearchNotifier, public ResultSink {
 public:
  // The root is expected to end with a slash, as TempTree's does, so that stripped paths have no
  // leading slash. The default empty root leaves paths whole.
  explicit Recorder(std::string root = {}) : root_(std::move(root)) {}

  // Owns the payload and frees it on return, so the position and the text are copied into the
  // event first. A null payload leaves position 0 and an empty text.
  void Post(ViewMessage message, std::unique_ptr<StatusMessage> payload) override {
    Event event{Event::kPost, message, 0, {}, 0, 0};
    if (payload) {
      event.position = payload->position;
      event.text = payload->text.toStdString();
    }
    Record(std::move(event));
  }
  void Send(ViewMessage message) override { Record(Event{Event::kPost, message, 0, {}, 0, 0}); }
  void Add(const ResultItem& item) override {
    std::string path = item.FullPath();
    // Strips the root only where the path starts with it: with root "/tmp/t/", "/tmp/t/sub/b.txt"
    // becomes "sub/b.txt". An empty root compares equal and erases nothing.
    if (path.compare(0, root_.size(), root_) == 0) path.erase(0, root_.size());
    Record(Event{Event::kAdd, 0, 0, path, item.Kind(), item.HitCount()});
    // Called after the item is logged and with the lock released. A callback may therefore request
    // a stop, sleep or throw, and the item that triggered it still counts as added.
    if (onAdd) onAdd();
  }

  // Returns a copy made under the lock, so a test can walk through it while the engine thread goes
  // on appending.
  std::vector<Event> Events() {
    const std::lock_guard<std::mutex> guard(lock_);
    return events_;
  }
  // The delivered paths in order of delivery, repeats included.
  std::vector<std::string> Added() {
    std::vector<std::string> paths;
    for (const Event& event : Events()) {
      if (event.kind == Event::kAdd) paths.push_back(event.text);
    }
    return paths;
  }
  std::vector<Event> Posted(int message) {
    std::vector<Event> found;
    for (const Event& event : Events()) {
      // The kind has to be tested as well, because delivered items carry message 0 in the same
      // field.
      if (event.kind == Event::kPost && event.message == message) found.push_back(event);
    }
    return found;
  }
  // Waits until message was posted; false after five seconds.
  bool WaitFor(int message) {
    std::unique_lock<std::mutex> guard(lock_);
    // The condition is checked before the first wait, and events are never removed from the log. A
    // message posted before this call is therefore found at once instead of being waited for.
    return changed_.wait_for(guard, std::chrono::seconds(5), [&] {
      return std::any_of(events_.begin(), events_.end(),
                         [&](const Event& e) { return e.kind == Event::kPost && e.message == message; });
    });
  }

  // Runs on whichever thread calls Add and is read without the lock, so it has to be set before
  // the search starts.
  std::function<void()> onAdd;

 private:
  void Record(Event event) {
    {
      // The inner scope releases the lock before the waiters are woken, so that a thread in
      // WaitFor can take it straight away.
      const std::lock_guard<std::mutex> guard(lock_);
      events_.push_back(std::move(event));
    }
    changed_.notify_all();
  }

  std::string root_;
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

// Criteria over the tree, prepared the way a search prepares them.
SearchCriteria Prepared(const TempTree& tree, const char* pattern, const char* containing = nullptr) {
  SearchCriteria criteria;
  criteria.LookInList = {tree.RootText()};
  criteria.namePattern = QString::fromUtf8(pattern);
  if (containing) {
    criteria.containingText = QString::fromUtf8(containing);
    criteria.containingEnabled = true;
  }
  // The trees are written with bare "\n" line ends.
  criteria.EOLUnix = true;
  QString error;
  LockedTextSink messages;
  // EXPECT_TRUE rather than ASSERT_TRUE, which cannot be used in a function that returns a value.
  // After a failed preparation the test is marked as failed but goes on with the criteria as they
  // are.
  EXPECT_TRUE(PrepareForSearch(criteria, error, messages)) << error.toStdString();
  return criteria;
}

// run, when given, is the search's (its stop request and message sink).
void RunSearch(SearchCriteria& criteria, Recorder& recorder, bool withNotifier = true, SearchRun* run = nullptr) {
  // Stands in when the caller has no need to stop the search or read its messages. It is declared
  // before the engine, so it outlives the engine that points to it.
  SearchRun own;
  if (!run) run = &own;
  // Set for a caller's run too, so whatever sink that run was built with is replaced by the
  // recorder.
  run->SetResults(&recorder);
  SearchEngine engine;
  engine.SetCriteria(&criteria);
  engine.SetRun(run);
  if (withNotifier) engine.SetNotifier(&recorder);
  // A stopped run and a run that reported an exception also return true here; the tests for those
  // cases go through this function. A run expected to return false has to drive the engine itself.
  EXPECT_TRUE(engine.Run());
}

// Drops order and repeats, for checks where the order of siblings does not matter: the file system
// decides in which order it lists a folder's entries.
std::set<std::string> AsSet(const std::vector<std::string>& paths) { return {paths.begin(), paths.end()}; }

// --- what becomes a result -----------------------------------------------

struct ResultCase {
  const char* label;
  const char* pattern;
  const char* containing;  // null: none
  bool minSize;            // a size limit of 0 bytes, which every file passes
  // Paths relative to the tree's root, without a leading slash.
  std::set<std::string> expected;
};

class EngineResultsTest : public testing::TestWithParam<ResultCase> {};

// The tree pairs a folder whose own name matches "*.txt" (docs.txt) with one that fails the
// pattern but holds a matching file (misc). This separates being listed as a result from being
// searched for results.
TEST_P(EngineResultsTest, FoldersAreResultsOnlyInNameOnlySearches) {
  TempTree tree;
  tree.Folder("docs.txt/inner");
  tree.Folder("misc");
  tree.File("readme.txt", "alpha\n");
  tree.File("docs.txt/guide.txt", "beta alpha\n");
  tree.File("docs.txt/inner/deep.txt", "gamma\n");
  tree.File("misc/notes.txt", "alpha\n");
  tree.File("misc/image.png", "alpha\n");

  const ResultCase& c = GetParam();
  SearchCriteria criteria = Prepared(tree, c.pattern, c.containing);
  // Switches the lower bound on without giving it a value. Having a size bound at all is what
  // takes folders out of the results, since each file passes it.
  if (c.minSize) criteria.sizeRange.minEnabled = 1;
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);
  EXPECT_EQ(AsSet(recorder.Added()), c.expected) << c.label;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EngineResultsTest,
    testing::Values(
        ResultCase{"name only lists folders and files",
                   "*.txt",
                   nullptr,
                   false,
                   {"readme.txt", "docs.txt", "docs.txt/guide.txt", "docs.txt/inner/deep.txt", "misc/notes.txt"}},
        ResultCase{"an empty pattern lists everything",
                   "",
                   nullptr,
                   false,
                   {"readme.txt", "docs.txt", "docs.txt/inner", "docs.txt/guide.txt", "docs.txt/inner/deep.txt", "misc",
                    "misc/notes.txt", "misc/image.png"}},
        ResultCase{"a size limit leaves folders out",
                   "*.txt",
                   nullptr,
                   true,
                   {"readme.txt", "docs.txt/guide.txt", "docs.txt/inner/deep.txt", "misc/notes.txt"}},
        ResultCase{"containing text leaves folders out",
                   "*.txt",
                   "alpha",
                   false,
                   {"readme.txt", "docs.txt/guide.txt", "misc/notes.txt"}},
        // inner and misc fail the name test but are searched all the same.
        ResultCase{
            "subfolders are searched whatever their names", "deep", nullptr, false, {"docs.txt/inner/deep.txt"}}));

// Checks the order between levels and leaves the order among siblings open, because that comes
// from the file system.
TEST(SearchEngineTest, WalksAFoldersOwnEntriesBeforeItsSubfoldersDepthFirst) {
  TempTree tree;
  for (const char* folder : {"s1/t", "s2/t", "s3"}) tree.Folder(folder);
  for (const char* file : {"r1", "r2", "r3", "s1/a", "s1/t/b", "s2/c", "s2/t/d", "s3/e"}) tree.File(file, "x");
  SearchCriteria criteria = Prepared(tree, "");
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);

  const std::vector<std::string> added = recorder.Added();
  // Five folders (s1, s1/t, s2, s2/t, s3) and eight files. The check is fatal because the loops
  // below index into the list.
  ASSERT_EQ(added.size(), 13u);
  // The root's own entries (files and folders) come first.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(added[i].find('/', 0), std::string::npos) << added[i];
  // Then each top folder's subtree in one piece, its own entries first.
  std::vector<std::string> order;
  for (std::size_t i = 6; i < added.size(); ++i) {
    const std::string top = added[i].substr(0, 2);
    // Adds a name only where the top folder changes. A walk that went s1, s2, s1 would give three
    // names but a set of two, and the size comparison below would fail.
    if (order.empty() || order.back() != top) order.push_back(top);
  }
  EXPECT_EQ(AsSet(order).size(), order.size()) << "subtrees interleaved";
  // Gives a path's index in the delivery order, so that "comes before" becomes a comparison of
  // numbers.
  const auto at = [&](const std::string& path) { return std::find(added.begin(), added.end(), path) - added.begin(); };
  EXPECT_LT(at("s1/a"), at("s1/t/b"));
  EXPECT_LT(at("s1/t"), at("s1/t/b"));
  EXPECT_LT(at("s2/c"), at("s2/t/d"));
}

// Contents are scanned on several threads; results must still come in the
// order of the walk, which a name-only search shows.
class EngineOrderTest : public testing::TestWithParam<bool> {};

// Takes the expected order from a search by name over the same tree, so the test does not depend
// on how the file system orders entries. The contents search must then deliver the same list minus
// the files without the text.
TEST_P(EngineOrderTest, ContentResultsArriveInWalkOrder) {
  TempTree tree;
  for (int folder = 0; folder < 8; ++folder) {
    const std::string name = "f" + std::to_string(folder);
    tree.Folder(name + "/deeper");
    for (int file = 0; file < 25; ++file) {
      // Sizes vary so that scans end out of order.
      const std::string body = std::string(std::size_t(file % 5) * 40'000, 'x') + "\nneedle\n";
      tree.File(name + "/" + std::to_string(file) + ".txt", body);
      // In the deeper folders, files 0, 3, 6 and so on up to 24 get no match. That leaves gaps in
      // the walk order which the results have to close without changing places.
      tree.File(name + "/deeper/" + std::to_string(file) + ".txt", file % 3 == 0 ? "hay\n" : body);
    }
  }
  // The folders here (f0, deeper) do not match "*.txt", so this walk delivers files only.
  SearchCriteria byName = Prepared(tree, "*.txt");
  Recorder walk(tree.Root());
  RunSearch(byName, walk);
  std::vector<std::string> expected;
  for (const std::string& path : walk.Added()) {
    // Drops the files written as "hay". std::stoi stops at the dot, so "f2/deeper/9.txt" gives 9,
    // a multiple of 3, and is left out, while "f2/9.txt" is kept because it is not under deeper.
    if (path.find("deeper/") == std::string::npos || std::stoi(path.substr(path.rfind('/') + 1)) % 3 != 0) {
      expected.push_back(path);
    }
  }

  SearchCriteria byContents = Prepared(tree, "*.txt", "needle");
  byContents.OnePhaseSearch = GetParam();
  Recorder found(tree.Root());
  RunSearch(byContents, found);
  EXPECT_EQ(found.Added(), expected);
}

INSTANTIATE_TEST_SUITE_P(OneAndTwoPhases, EngineOrderTest, testing::Bool());

TEST(SearchEngineTest, WithoutSubfoldersOnlyTheFolderItselfIsSearched) {
  TempTree tree;
  tree.Folder("sub");
  tree.File("top.txt", "x");
  tree.File("sub/low.txt", "x");
  SearchCriteria criteria = Prepared(tree, "*.txt");
  // Changed after the preparation, which the engine accepts: it reads the flag from the criteria
  // when it runs.
  criteria.searchSubfolders = false;
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);
  EXPECT_EQ(recorder.Added(), std::vector<std::string>{"top.txt"});
}

// --- size and date bounds ------------------------------------------------

struct SizeCase {
  bool minEnabled;
  bool maxEnabled;
  std::set<std::string> expected;
};

class EngineSizeTest : public testing::TestWithParam<SizeCase> {};

// The three files are one byte apart around 10 * 1024 = 10,240 bytes, so a bound that excluded its
// own value would lose "exact" in each of the cases.
TEST_P(EngineSizeTest, BoundsOfTenKilobytesAreInclusive) {
  TempTree tree;
  tree.File("below", std::string(10'239, 'x'));
  tree.File("exact", std::string(10'240, 'x'));
  tree.File("above", std::string(10'241, 'x'));
  SearchCriteria criteria = Prepared(tree, "");
  // The same value serves as lower and upper bound, and the two flags choose which of them counts.
  // With both on, only a size of exactly 10,240 bytes passes.
  criteria.sizeRange = {10 * 1024, 10 * 1024, GetParam().minEnabled, GetParam().maxEnabled};
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);
  EXPECT_EQ(AsSet(recorder.Added()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineSizeTest,
                         testing::Values(SizeCase{true, false, {"exact", "above"}},
                                         SizeCase{false, true, {"below", "exact"}}, SizeCase{true, true, {"exact"}}));

struct DateCase {
  const char* label;
  int afterOffsetSeconds;   // relative to the file's time; INT_MIN: off
  int beforeOffsetSeconds;  // likewise
  bool passes;
};

class EngineDateTest : public testing::TestWithParam<DateCase> {};

// The file's time is set in seconds since 1970, while the bounds are OLE dates, which count days
// as a floating-point number. A second is about 0.0000116 of a day, and the cases check that equal
// instants still compare as equal and that one second apart does not.
TEST_P(EngineDateTest, BoundsAreInclusiveInLocalTime) {
  // A whole second in local time, so the file's time and a bound with offset 0 name the same
  // instant with no fraction lost on the way.
  const QDateTime stamp(QDate(2021, 6, 15), QTime(12, 34, 56), Qt::LocalTime);
  TempTree tree;
  tree.File("dated.txt", "x");
  tree.SetTime("dated.txt", stamp.toSecsSinceEpoch());
  SearchCriteria criteria = Prepared(tree, "dated");
  const DateCase& c = GetParam();
  // INT_MIN marks a bound that stays off. 0 could not do so, as it stands for a bound exactly at
  // the file's time.
  if (c.afterOffsetSeconds != INT_MIN) {
    criteria.dateRange.afterEnabled = 1;
    criteria.dateRange.afterDate = OleDateFromDateTime(stamp.addSecs(c.afterOffsetSeconds));
  }
  if (c.beforeOffsetSeconds != INT_MIN) {
    criteria.dateRange.beforeEnabled = 1;
    criteria.dateRange.beforeDate = OleDateFromDateTime(stamp.addSecs(c.beforeOffsetSeconds));
  }
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);
  EXPECT_EQ(recorder.Added().size(), c.passes ? 1u : 0u) << c.label;
}

INSTANTIATE_TEST_SUITE_P(Table, EngineDateTest,
                         testing::Values(DateCase{"after the exact instant", 0, INT_MIN, true},
                                         DateCase{"after a second later", 1, INT_MIN, false},
                                         DateCase{"before the exact instant", INT_MIN, 0, true},
                                         DateCase{"before a second earlier", INT_MIN, -1, false},
                                         DateCase{"a range of one instant", 0, 0, true},
                                         DateCase{"a day around it", -86400, 86400, true}));

// --- links ---------------------------------------------------------------

TEST(SearchEngineTest, LinksAreListedAsTheirTargetsAndLinkedFoldersAreNeverWalked) {
  TempTree tree;
  tree.Folder("a/b");
  tree.File("a/b/data.txt", std::string(3000, 'x'));
  tree.Link("a/b/loop", "../..");  // back to the root: a loop
  tree.Link("a/self", ".");
  tree.Link("shortcut.txt", "a/b/data.txt");
  tree.Link("dangling", "nowhere");
  SearchCriteria criteria = Prepared(tree, "");
  // A real ResultSet instead of the Recorder, because the checks need each item's size and kind
  // after the run.
  ResultSet results;
  SearchRun run(nullptr, &results);
  SearchEngine engine;
  engine.SetCriteria(&criteria);
  engine.SetRun(&run);
  ASSERT_TRUE(engine.Run());  // returns at all: the loop was not followed

  std::set<std::string> found;
  for (ResultItem* item : results.CopyRange(0, results.Count())) {
    found.insert(item->FullPath().substr(tree.Root().size()));
    // The link is reported with its target's 3000 bytes and not the length of the link itself.
    if (item->Name() == "shortcut.txt") {
      EXPECT_EQ(item->Kind(), ResultItem::kFileKind);
      EXPECT_EQ(item->Size(), 3000u);
    }
    // Linked folders count as folders even though the walk does not go into them. The full set
    // compared below shows that nothing was delivered from under either link.
    if (item->Name() == "loop" || item->Name() == "self") {
      EXPECT_EQ(item->Kind(), ResultItem::kFolderKind);
    }
    // With no target to take a kind from, a broken link is listed as a file.
    if (item->Name() == "dangling") {
      EXPECT_EQ(item->Kind(), ResultItem::kFileKind);
    }
  }
  EXPECT_EQ(found,
            (std::set<std::string>{"a", "a/b", "a/b/data.txt", "a/b/loop", "a/self", "shortcut.txt", "dangling"}));
}

// One file reached by two names gives two results, since alias.txt and real/data.txt are separate
// entries. No "alias-folder/data.txt" appears, because a linked folder is not walked.
TEST(SearchEngineTest, ContentsOfALinkedFileAreSearched) {
  TempTree tree;
  tree.Folder("real");
  tree.File("real/data.txt", "needle\n");
  tree.Link("alias.txt", "real/data.txt");
  tree.Link("alias-folder", "real");
  SearchCriteria criteria = Prepared(tree, "", "needle");
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);
  EXPECT_EQ(AsSet(recorder.Added()), (std::set<std::string>{"alias.txt", "real/data.txt"}));
}

struct SpecialCase {
  const char* label;
  const char* containing;  // null: a name-only search
  bool onePhase;
  std::set<std::string> expected;
};

class EngineSpecialFilesTest : public testing::TestWithParam<SpecialCase> {};

// Opening a FIFO for reading blocks until a writer comes, so a search that tried to scan one would
// hang. Such entries may be results by name, but a contents search has to leave them out without
// opening them.
TEST_P(EngineSpecialFilesTest, FifosSocketsAndLinksToThemAreListedButNeverOpened) {
  TempTree tree;
  tree.File("a.txt", "needle\n");
  const std::string fifo = tree.Root() + "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  tree.Link("pipe-link", "pipe");
  const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = tree.Root() + "sock";
  // A socket path has to fit the fixed array in sockaddr_un. The strict comparison leaves room for
  // the terminating zero, which the zeroed structure already supplies after the copy.
  ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  // Every open of the FIFO, from anyone, is reported here.
  const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watcher, 0);
  ASSERT_GE(::inotify_add_watch(watcher, fifo.c_str(), IN_OPEN), 0);

  const SpecialCase& c = GetParam();
  SearchCriteria criteria = Prepared(tree, "", c.containing);
  criteria.OnePhaseSearch = c.onePhase;
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);
  EXPECT_EQ(AsSet(recorder.Added()), c.expected) << c.label;

  // The kernel fills this buffer with inotify_event records, hence the alignment.
  alignas(inotify_event) char events[4096];
  // A negative result means that no event was waiting. A single open of the pipe, directly or
  // through its link, would make the read return a positive byte count.
  EXPECT_LT(::read(watcher, events, sizeof(events)), 0) << c.label << ": the FIFO was opened";
  ::close(watcher);
  ::close(listener);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineSpecialFilesTest,
                         testing::Values(SpecialCase{"by name", nullptr, false, {"a.txt", "pipe", "pipe-link", "sock"}},
                                         SpecialCase{"by contents, two phases", "needle", false, {"a.txt"}},
                                         SpecialCase{"by contents, one phase", "needle", true, {"a.txt"}}));

// A chain of nested folders whose full paths grow past PATH_MAX, with a file
// at the bottom. Calls that take a whole path cannot reach the deep end, so
// the chain is made and removed relative to open folders.
class DeepChain {
 public:
  // Holds only the current folder open and moves down one level at a time. Each folder's path is
  // recorded without a trailing slash, in the form in which the engine reports folders.
  DeepChain(const std::string& root, int levels, std::size_t nameLength) : root_(root) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    std::string relative;
    for (int level = 0; level < levels && fd >= 0; ++level) {
      std::string name = "level" + std::to_string(level) + "-";
      // Pads or cuts the name to the wanted length. That length has to leave the level number
      // whole, otherwise the names no longer differ; at 50 characters "level99-" fits easily.
      name.resize(nameLength, 'x');
      names_.push_back(name);
      EXPECT_EQ(::mkdirat(fd, name.c_str(), 0700), 0);
      // The next folder is opened before the current one is closed, since the open is relative to
      // it.
      const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      ::close(fd);
      fd = next;
      relative += name;
      folders_.push_back(relative);
      relative += "/";
    }
    EXPECT_GE(fd, 0);
    const int file = ::openat(fd, "deep.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::write(file, "a needle\n", 9), 9);
    ::close(file);
    ::close(fd);
    file_ = relative + "deep.txt";
    // Guards the point of the class: a chain that stayed within the limit would let the tests pass
    // without testing long paths. 100 levels of 50 characters and a slash make 5,100 characters,
    // above the 4,096 of PATH_MAX on Linux.
    EXPECT_GT(root.size() + file_.size(), std::size_t(PATH_MAX));
  }
  // Reopens the whole chain at once, one descriptor per level plus the root. It must therefore run
  // after a DescriptorLimit has been lifted, and before the TempTree that holds the chain is
  // removed.
  ~DeepChain() {
    // fds[0] is the root and fds[n] is the folder named names_[n - 1], so a folder's parent sits
    // one place before it.
    std::vector<int> fds{::open(root_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    for (const std::string& name : names_) fds.push_back(::openat(fds.back(), name.c_str(), O_RDONLY | O_DIRECTORY));
    ::unlinkat(fds.back(), "deep.txt", 0);
    // Goes from the bottom up, because a folder can be removed only when it is empty.
    for (std::size_t level = names_.size(); level > 0; --level) {
      ::close(fds[level]);
      ::unlinkat(fds[level - 1], names_[level - 1].c_str(), AT_REMOVEDIR);
    }
    ::close(fds[0]);
  }
  // Relative to the root.
  const std::vector<std::string>& Folders() const { return folders_; }
  const std::string& File() const { return file_; }

 private:
  std::string root_;
  std::vector<std::string> names_;
  std::vector<std::string> folders_;
  std::string file_;
};

// Lowers the limit of open descriptors for a scope.
class DescriptorLimit {
 public:
  // Changes only the soft limit and never raises it. The hard limit stays as it was, which is what
  // lets the destructor put the old soft limit back without special rights.
  explicit DescriptorLimit(rlim_t soft) {
    EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
    rlimit lowered = saved_;
    lowered.rlim_cur = std::min<rlim_t>(soft, saved_.rlim_cur);
    EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_{};
};

struct DeepCase {
  const char* label;
  const char* containing;  // null: a name-only search
  bool onePhase;
};

class EngineDeepTreeTest : public testing::TestWithParam<DeepCase> {};

// Combines two limits: paths too long to be passed whole to the system, and more levels than the
// process may have descriptors. The walk can neither name the deep entries by full path nor keep
// one open folder per level.
TEST_P(EngineDeepTreeTest, FindsEntriesWhosePathsAreLongerThanTheSystemLimit) {
  TempTree tree;
  // 100 levels: more than the descriptors left to the walk below.
  const DeepChain chain(tree.Root(), 100, 50);
  const DeepCase& c = GetParam();
  SearchCriteria criteria = Prepared(tree, "", c.containing);
  criteria.OnePhaseSearch = c.onePhase;
  Recorder recorder(tree.Root());
  {
    // Covers the search alone. The chain's destructor needs 101 descriptors and would fail under a
    // limit of 64.
    const DescriptorLimit limit(64);
    RunSearch(criteria, recorder);
  }
  std::vector<std::string> expected;
  // A search by name also lists the 100 folders; one by contents finds just the file at the
  // bottom.
  if (!c.containing) expected = chain.Folders();
  expected.push_back(chain.File());
  std::vector<std::string> added = recorder.Added();
  std::sort(added.begin(), added.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(added, expected) << c.label;
  for (const Event& event : recorder.Events()) {
    if (event.kind == Event::kAdd && event.text == chain.File() && c.containing) {
      // One hit shows that the file's contents were really read at that depth, and that the file
      // was not merely listed.
      EXPECT_EQ(event.hits, 1) << c.label;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EngineDeepTreeTest,
                         testing::Values(DeepCase{"by name", nullptr, false},
                                         DeepCase{"by contents, two phases", "needle", false},
                                         DeepCase{"by contents, one phase", "needle", true}));

TEST(SearchEngineTest, DoesNotEnterTheKernelFileSystemsItMeets) {
  // /dev/pts is a devpts mount inside /dev on Linux; its ptmx entry must not
  // be found by a walk from /dev, while /dev's own entries are.
  QFile mounts(QStringLiteral("/proc/self/mounts"));
  ASSERT_TRUE(mounts.open(QIODevice::ReadOnly));
  const std::vector<std::string> pseudo = PseudoFileSystemMountPoints(mounts.readAll().toStdString());
  // Skips where the system has no such mount, since the absence of its entries would then prove
  // nothing.
  if (std::find(pseudo.begin(), pseudo.end(), "/dev/pts") == pseudo.end() || !QFile::exists("/dev/pts/ptmx")) {
    GTEST_SKIP() << "no devpts at /dev/pts";
  }
  SearchCriteria criteria;
  criteria.LookInList = {QStringLiteral("/dev/")};
  // Anchored at both ends, so that entries whose names merely contain one of these words are not
  // results.
  criteria.namePattern = QStringLiteral("^(ptmx|pts)$");
  criteria.AutoConvertToDos = false;
  QString error;
  LockedTextSink messages;
  ASSERT_TRUE(PrepareForSearch(criteria, error, messages)) << error.toStdString();
  Recorder recorder;
  RunSearch(criteria, recorder);
  const std::set<std::string> found = AsSet(recorder.Added());
  // The mount point is an entry of /dev and is listed like any other folder; what the walk refuses
  // is to go inside.
  EXPECT_EQ(found.count("/dev/pts"), 1u);
  EXPECT_EQ(found.count("/dev/pts/ptmx"), 0u);
}

// The second field of a mount table line is the mount point and the third its type. The table
// mixes types to enter (ext4, tmpfs) with types to stay out of, and the result keeps the order of
// the table.
TEST(FolderReaderTest, FindsThePseudoFileSystemsOfAMountTable) {
  const std::string table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "sysfs /sys sysfs rw 0 0\n"
      "tmpfs /run tmpfs rw 0 0\n"
      "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
      "devpts /dev/pts devpts rw 0 0\n"
      "/dev/sdb1 /mnt/with\\040blank ext4 rw 0 0\n"
      "proc /mnt/odd\\040proc proc rw 0 0\n";
  EXPECT_EQ(PseudoFileSystemMountPoints(table),
            (std::vector<std::string>{"/proc", "/sys", "/sys/fs/cgroup", "/dev/pts", "/mnt/odd proc"}));
}

// --- notices -------------------------------------------------------------

TEST(SearchEngineTest, OnePhaseSearchListsDuringTheWalkWithoutProgress) {
  TempTree tree;
  tree.File("a.txt", "needle\n");
  tree.File("b.txt", "hay\n");
  SearchCriteria criteria = Prepared(tree, "", "needle");
  criteria.OnePhaseSearch = true;
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);

  EXPECT_EQ(recorder.Added(), std::vector<std::string>{"a.txt"});
  EXPECT_TRUE(recorder.Posted(WM_SEARCH_PROGRESS).empty());
  const std::vector<Event> status = recorder.Posted(WM_SEARCH_STATUS);
  ASSERT_FALSE(status.empty());
  // The first status already names the root, before anything below it is visited.
  EXPECT_EQ(status.front().text, "Phase 1 recherche " + tree.Root());
  const std::vector<Event> events = recorder.Events();
  // Needed before the last two events are indexed. Their order matters: the views are told of new
  // results before they are told that the search has finished.
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].message, WM_SEARCH_NEWRESULTS);
  EXPECT_EQ(events.back().message, WM_SEARCH_FINISHED);
}

TEST(SearchEngineTest, ContentResultsCarryTheFilesSizeAndDate) {
  // Both kinds of search are checked, because a contents search delivers its items by a different
  // path in each.
  for (const bool onePhase : {true, false}) {
    TempTree tree;
    tree.File("a.txt", std::string(3000, 'x') + "\nneedle\n");
    tree.SetTime("a.txt", 1'600'000'000);
    SearchCriteria criteria = Prepared(tree, "", "needle");
    criteria.OnePhaseSearch = onePhase;
    ResultSet results;
    SearchRun run(nullptr, &results);
    SearchEngine engine;
    engine.SetCriteria(&criteria);
    engine.SetRun(&run);
    ASSERT_TRUE(engine.Run());
    ASSERT_EQ(results.Count(), 1) << onePhase;
    const ResultItem& item = *results.CopyRange(0, 1).front();
    // 3,000 bytes of filling plus the 8 bytes of "\nneedle\n".
    EXPECT_EQ(item.Size(), 3008u) << onePhase;
    EXPECT_EQ(item.LastWrite(), FileTimeFromUnix(1'600'000'000, 0)) << onePhase;
  }
}

TEST(SearchEngineTest, TwoPhaseSearchListsNothingBeforeItsProgressStarts) {
  TempTree tree;
  tree.Folder("sub");
  tree.File("a.txt", "needle\n");
  tree.File("sub/b.txt", "needle\n");
  tree.File("c.txt", "hay\n");
  SearchCriteria criteria = Prepared(tree, "", "needle");
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);

  const std::vector<Event> events = recorder.Events();
  const auto firstProgress = std::find_if(events.begin(), events.end(), [](const Event& e) {
    return e.kind == Event::kPost && e.message == WM_SEARCH_PROGRESS;
  });
  // Fatal, because the iterator is dereferenced next.
  ASSERT_NE(firstProgress, events.end());
  EXPECT_EQ(firstProgress->position, 0);
  EXPECT_EQ(firstProgress->text, "0Mo sur 0Mo");  // candidates of a few bytes: unit 1
  const auto firstAdd =
      std::find_if(events.begin(), events.end(), [](const Event& e) { return e.kind == Event::kAdd; });
  // Positions in the shared log are compared, so a result delivered during the first phase would
  // show up as an earlier index.
  EXPECT_LT(firstProgress - events.begin(), firstAdd - events.begin());
  EXPECT_EQ(AsSet(recorder.Added()), (std::set<std::string>{"a.txt", "sub/b.txt"}));
  const std::vector<Event> progress = recorder.Posted(WM_SEARCH_PROGRESS);
  // 50 is the full position. The candidates hold 7 + 7 + 4 = 18 bytes, which at unit 1 would reach
  // only 18, so the last notice sets the end of the scale instead of counting up to it.
  EXPECT_EQ(progress.back().position, 50);
  EXPECT_EQ(progress.back().text, "0Mo sur 0Mo");
  EXPECT_EQ(events.back().message, WM_SEARCH_FINISHED);
}

TEST(SearchEngineTest, BigCandidatesShowProgressInMegabytesAtOnce) {
  TempTree tree;
  // 2,100,000 bytes each: over the 2,000,000-byte mark, so their progress and
  // status are posted whatever the time since the last ones.
  tree.File("one.bin", std::string(2'100'000, 'x'));
  tree.File("two.bin", std::string(2'100'000, 'y'));
  SearchCriteria criteria = Prepared(tree, "", "needle");
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder);

  std::vector<std::pair<int, std::string>> progress;
  for (const Event& e : recorder.Posted(WM_SEARCH_PROGRESS)) progress.emplace_back(e.position, e.text);
  // total 4,200,000 bytes: 4 megabytes of 1,024,000 bytes, unit 84,000.
  EXPECT_EQ(progress,
            (std::vector<std::pair<int, std::string>>{{0, "0Mo sur 4Mo"}, {25, "2Mo sur 4Mo"}, {50, "4Mo sur 4Mo"}}));
  std::vector<std::string> phaseTwo;
  for (const Event& e : recorder.Posted(WM_SEARCH_STATUS)) {
    // The text starts with 18 characters of phase label, followed by the root; cutting both leaves
    // the file's relative path.
    if (e.text.rfind("Phase 2 recherche ", 0) == 0) phaseTwo.push_back(e.text.substr(18 + tree.Root().size()));
  }
  // Compared as a set, since either file may come first in the folder.
  EXPECT_EQ(AsSet(phaseTwo), (std::set<std::string>{"one.bin", "two.bin"}));
}

TEST(SearchEngineTest, StopDuringPhaseTwoEndsWithFullProgressAndNoFinish) {
  TempTree tree;
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) tree.File(name, "needle\n");
  SearchCriteria criteria = Prepared(tree, "", "needle");
  Recorder recorder(tree.Root());
  SearchRun run;
  // The stop is requested from inside the first delivery, which makes the moment exact instead of
  // depending on timing.
  recorder.onAdd = [&] { run.RequestStop(); };
  RunSearch(criteria, recorder, true, &run);

  EXPECT_EQ(recorder.Added().size(), 1u);
  const std::vector<Event> progress = recorder.Posted(WM_SEARCH_PROGRESS);
  ASSERT_FALSE(progress.empty());
  // Progress is brought to its end even though three of the four files were not delivered, so a
  // progress display is not left standing halfway.
  EXPECT_EQ(progress.back().position, 50);
  // A stopped search posts no finish notice; the side that asked for the stop has to know that the
  // run is over by itself.
  EXPECT_TRUE(recorder.Posted(WM_SEARCH_FINISHED).empty());
}

TEST(SearchEngineTest, StopDuringTheWalkEndsAfterTheCurrentEntry) {
  TempTree tree;
  tree.Folder("sub");
  for (const char* name : {"a", "b", "c", "sub/d", "sub/e"}) tree.File(name, "x");
  SearchCriteria criteria = Prepared(tree, "");
  Recorder recorder(tree.Root());
  SearchRun run;
  recorder.onAdd = [&] { run.RequestStop(); };
  RunSearch(criteria, recorder, true, &run);
  // The tree offers six results, five files and the folder. The walk checks for a stop between
  // entries, so the one being delivered is the last.
  EXPECT_EQ(recorder.Added().size(), 1u);
  EXPECT_TRUE(recorder.Posted(WM_SEARCH_FINISHED).empty());
}

TEST(SearchEngineTest, WithoutANotifierNothingIsPostedButEverythingIsDelivered) {
  TempTree tree;
  tree.File("a.txt", "needle\n");
  SearchCriteria criteria = Prepared(tree, "", "needle");
  Recorder recorder(tree.Root());
  RunSearch(criteria, recorder, /*withNotifier=*/false);
  EXPECT_EQ(recorder.Added(), std::vector<std::string>{"a.txt"});
  // The single event is the delivered item, so no notice reached the recorder although it was able
  // to receive them.
  EXPECT_EQ(recorder.Events().size(), 1u);
}

TEST(SearchEngineTest, AnInvalidContainingExpressionEndsTheRunAtOnce) {
  TempTree tree;
  tree.File("a.txt", "needle\n");
  // Prepared without a containing text on purpose. The broken expression is put in afterwards, so
  // that it gets past the preparation and the engine itself has to reject it.
  SearchCriteria criteria = Prepared(tree, "");
  criteria.containingEnabled = true;
  criteria.containingText = QStringLiteral("(");
  Recorder recorder(tree.Root());
  SearchRun run(nullptr, &recorder);
  SearchEngine engine;
  engine.SetCriteria(&criteria);
  engine.SetRun(&run);
  engine.SetNotifier(&recorder);
  // The engine is driven directly because RunSearch expects true.
  EXPECT_FALSE(engine.Run());
  EXPECT_TRUE(recorder.Added().empty());
  // Unlike a stopped search, a refused one still posts its finish notice, exactly once.
  EXPECT_EQ(recorder.Posted(WM_SEARCH_FINISHED).size(), 1u);
}

// A failure inside the run is reported and the run still ends normally.
struct FailureCase {
  const char* label;
  bool outOfMemory;
  const char* message;
};

class EngineFailureTest : public testing::TestWithParam<FailureCase> {};

// Throws out of the result sink, so the exception starts in the middle of a delivery and unwinds
// through the engine.
TEST_P(EngineFailureTest, IsShownAndTheRunEnds) {
  TempTree tree;
  tree.File("a.txt", "x");
  SearchCriteria criteria = Prepared(tree, "");
  Recorder recorder(tree.Root());
  recorder.onAdd = [&] {
    // Memory exhaustion has a message of its own; all other exceptions share one, and the "boom"
    // text is not shown.
    if (GetParam().outOfMemory) throw std::bad_alloc();
    throw std::runtime_error("boom");
  };
  LockedTextSink sink;
  SearchRun run(&sink);
  RunSearch(criteria, recorder, true, &run);
  // Exactly one message: the failure is neither swallowed nor reported twice.
  EXPECT_EQ(sink.texts, std::vector<std::string>{GetParam().message}) << GetParam().label;
  EXPECT_EQ(recorder.Posted(WM_SEARCH_FINISHED).size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, EngineFailureTest,
                         testing::Values(FailureCase{"out of memory", true, kOutOfMemoryMessage},
                                         FailureCase{"anything else", false, kUnexpectedExceptionMessage}));

// --- listing ahead on helper threads -------------------------------------

// A tree of a few hundred folders on three levels, with files whose names
// and contents match or not, a link to a folder (listed, never walked) and
// a folder nobody may read (listed, its contents unknown unless the tests
// run with the rights to read it anyway).
class WideTree {
 public:
  // Builds 6 x 6 x 8 = 288 lowest folders, with 36 middle and 6 top folders above them. The
  // remainders spread matching names and matching contents over different folders, so name and
  // contents searches pick different subsets.
  WideTree() {
    for (int a = 0; a < 6; ++a) {
      const std::string top = "top" + std::to_string(a) + (a % 2 ? ".txt" : "");
      for (int b = 0; b < 6; ++b) {
        const std::string mid = top + "/mid" + std::to_string(b);
        for (int c = 0; c < 8; ++c) {
          const std::string low = mid + "/low" + std::to_string(c) + (c % 3 ? "" : ".txt");
          tree.File(low + "/a.txt", c % 2 ? "hay\nneedle\n" : "hay\n");
          tree.File(low + "/b.log", "needle\n");
        }
        // These files end without a line end, so the match lies on an unterminated last line.
        tree.File(mid + "/c.txt", b % 2 ? "needle" : "straw");
      }
      // Sizes grow from 0 to 150,000 bytes of filling, so that scans take unequal times.
      tree.File(top + "/d.txt", std::string(std::size_t(a) * 30'000, 'x') + "\nneedle\n");
    }
    tree.File("e.txt", "needle\n");
    // The target is relative to top0, where the link lies, so it leads to the root's top2.
    // Following it would deliver that whole subtree a second time.
    tree.Link("top0/to-top2", "../top2");
    tree.Folder("top4/closed/inner");
    tree.File("top4/closed/inner/f.txt", "needle\n");
    closed_ = tree.Root() + "top4/closed";
    // Has to come after the inner folder and its file are made, because a folder without any
    // rights cannot be filled.
    EXPECT_EQ(::chmod(closed_.c_str(), 0), 0);
  }
  // Gives the rights back before the tree is removed: this body runs before the member tree is
  // destroyed, and a closed folder could not be emptied.
  ~WideTree() { ::chmod(closed_.c_str(), 0700); }

  TempTree tree;

 private:
  std::string closed_;
};

// Runs a search with that many helper threads and returns what was
// delivered, in order, with the hit counts. The sink sleeps now and then so
// that the helpers get well ahead of the engine.
std::vector<std::string> RunWithHelpers(SearchCriteria criteria, const TempTree& tree, int helpers) {
  Recorder recorder(tree.Root());
  int added = 0;
  recorder.onAdd = [&] {
    // Pauses for 2 milliseconds at each sixteenth delivery.
    if (++added % 16 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  SearchRun run(nullptr, &recorder);
  SearchEngine engine;
  engine.SetCriteria(&criteria);
  engine.SetRun(&run);
  engine.SetNotifier(&recorder);
  // 0 means that the engine walks alone; this is the run the others are measured against.
  engine.SetWalkThreads(helpers);
  EXPECT_TRUE(engine.Run());
  std::vector<std::string> delivered;
  for (const Event& event : recorder.Events()) {
    // Path and hits become one string, such as "e.txt 1", so a single vector comparison covers
    // order, names and counts.
    if (event.kind == Event::kAdd) delivered.push_back(event.text + " " + std::to_string(event.hits));
  }
  EXPECT_EQ(recorder.Posted(WM_SEARCH_FINISHED).size(), 1u);
  return delivered;
}

struct AheadCase {
  const char* label;
  const char* pattern;
  const char* containing;  // null: a name-only search
  bool onePhase;
};

class EngineWalkAheadTest : public testing::TestWithParam<AheadCase> {};

// Helpers may change only the speed. The run without them sets the expected list, and the tree
// stays untouched between the runs, so the exact order can be compared.
TEST_P(EngineWalkAheadTest, DeliversWhatTheWalkAloneDeliversInTheSameOrder) {
  const WideTree wide;
  const AheadCase& c = GetParam();
  SearchCriteria criteria = Prepared(wide.tree, c.pattern, c.containing);
  criteria.OnePhaseSearch = c.onePhase;
  const std::vector<std::string> alone = RunWithHelpers(criteria, wide.tree, 0);
  // Keeps the comparison meaningful: two empty or very short lists would agree even if the helpers
  // did nothing.
  ASSERT_GT(alone.size(), 100u) << c.label;
  // rfind with start 0 tests for a prefix only. The link "top0/to-top2" itself may be listed;
  // paths below it may not.
  for (const std::string& path : alone) EXPECT_NE(path.rfind("top0/to-top2/", 0), 0u) << path;
  for (const int helpers : {1, 3}) {
    EXPECT_EQ(RunWithHelpers(criteria, wide.tree, helpers), alone) << c.label << ", " << helpers << " helpers";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EngineWalkAheadTest,
                         testing::Values(AheadCase{"by name, folders too", "*.txt", nullptr, false},
                                         AheadCase{"every entry", "", nullptr, false},
                                         AheadCase{"by contents, one phase", "*.txt", "needle", true},
                                         AheadCase{"by contents, two phases", "", "needle", false}));

TEST(SearchEngineTest, AStopWhileHelpersListAheadDeliversNothingAfterIt) {
  const WideTree wide;
  for (const bool byContents : {false, true}) {
    SearchCriteria criteria = Prepared(wide.tree, "", byContents ? "needle" : nullptr);
    // Makes the contents search deliver during the walk, so that the stop falls while the helpers
    // still have folders to list.
    criteria.OnePhaseSearch = true;
    Recorder recorder(wide.tree.Root());
    int added = 0;
    bool lateDelivery = false;
    SearchRun run(nullptr, &recorder);
    recorder.onAdd = [&] {
      // Catches a delivery made after the stop was requested, even one the final count might not
      // explain.
      if (run.StopRequested()) lateDelivery = true;
      // Let the helpers fill their room before the stop.
      if (++added == 20) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (added == 40) run.RequestStop();
    };
    SearchEngine engine;
    engine.SetCriteria(&criteria);
    engine.SetRun(&run);
    engine.SetNotifier(&recorder);
    engine.SetWalkThreads(3);
    EXPECT_TRUE(engine.Run());
    // Exactly 40: what the helpers had already listed or scanned ahead is thrown away, not
    // flushed.
    EXPECT_EQ(recorder.Added().size(), 40u) << byContents;
    EXPECT_FALSE(lateDelivery) << byContents;
    EXPECT_TRUE(recorder.Posted(WM_SEARCH_FINISHED).empty()) << byContents;
  }
}

// The iterator's own descriptor is counted as well. That happens in each call alike, so two counts
// can still be compared.
std::size_t OpenDescriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// A one-phase contents search opens each file by its name in its folder,
// which the walk holds open until the folder's files are scanned: never more
// folders held than the bound, every one closed at the end, and the same
// results as when no folder can be held and every file is opened by path.
TEST(SearchEngineTest, HoldsNoMoreFoldersOpenThanItsBoundAndClosesThemAll) {
  struct LimitGuard {
    // The limit is shared by the whole process. The guard restores it even when a fatal check
    // leaves the test early, so later tests are not affected.
    ~LimitGuard() { FolderHandle::SetLimit(FolderHandle::kFromOpenFileLimit); }
  } guard;
  const WideTree wide;
  SearchCriteria criteria = Prepared(wide.tree, "", "needle");
  criteria.OnePhaseSearch = true;
  const std::size_t before = OpenDescriptors();
  // With no folder allowed to stay open, files are opened by path, which gives the list to compare
  // with.
  FolderHandle::SetLimit(0);
  const std::vector<std::string> byPath = RunWithHelpers(criteria, wide.tree, 3);
  ASSERT_GT(byPath.size(), 100u);
  // A bound of 1 forces nearly constant falling back to paths, 6 is tight for a search with
  // helpers, and 1024 exceeds the few hundred folders of the tree.
  for (const std::size_t bound : {1, 6, 1024}) {
    FolderHandle::SetLimit(bound);
    // The maximum is kept across runs, so without the reset a later bound would be checked against
    // an earlier run's figure.
    FolderHandle::ResetMostHeld();
    EXPECT_EQ(RunWithHelpers(criteria, wide.tree, 3), byPath) << bound;
    EXPECT_LE(FolderHandle::MostHeld(), bound);
    EXPECT_GE(FolderHandle::MostHeld(), 1u) << bound;  // folders were held at all
    EXPECT_EQ(FolderHandle::Held(), 0u) << bound;
    // Counts what the process really has open, independently of the class's own bookkeeping.
    EXPECT_EQ(OpenDescriptors(), before) << bound;
  }
}

// --- the document side ---------------------------------------------------

// Holds the engine thread in its first status notice until the search is
// asked to stop, so that a test can act while a search is running.
class HoldingRecorder : public Recorder {
 public:
  // Takes a reference to the pointer because of a circle: the controller needs the recorder when
  // it is built, and the run belongs to the controller. The pointer is filled in once both exist.
  explicit HoldingRecorder(SearchRun*& running) : running_(running) {}
  void Post(ViewMessage message, std::unique_ptr<StatusMessage> payload) override {
    Recorder::Post(message, std::move(payload));
    // Other notices pass straight through, as does a status notice while no run has been set.
    if (message != WM_SEARCH_STATUS || !running_) return;
    // The deadline of five seconds keeps the test from hanging should a stop never be requested.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!running_->StopRequested() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

 private:
  // The variable referred to has to be declared before the recorder, so that it outlives it.
  SearchRun*& running_;
};

class SearchControllerTest : public SettingsSandboxTest {};

// Follows one search through its whole life: start, finish on the engine's thread, reading the
// results, then closing.
TEST_F(SearchControllerTest, RunsASearchOnItsOwnThreadAndClosesIt) {
  TempTree tree;
  tree.File("a.txt", "needle\n");
  tree.File("b.txt", "hay\n");
  SearchCriteria edited;
  edited.SetLookIn(tree.RootText());
  edited.containingText = QStringLiteral("needle");
  edited.containingEnabled = true;
  Recorder recorder;
  LockedTextSink messages;
  SearchController controller(messages, &recorder);
  bool cleared = false;
  controller.SetClearDisplayedEntries([&] { cleared = true; });

  ASSERT_TRUE(controller.StartSearch(edited));
  // The results are filled by the engine thread, so they are read only after its finish notice.
  ASSERT_TRUE(recorder.WaitFor(WM_SEARCH_FINISHED));
  EXPECT_TRUE(cleared);
  EXPECT_EQ(recorder.Events().front().message, WM_SEARCH_STARTING);
  ASSERT_EQ(controller.Results().Count(), 1);
  EXPECT_EQ(controller.Results().CopyRange(0, 1).front()->Name(), "a.txt");
  EXPECT_TRUE(controller.Shown().containingEnabled);
  EXPECT_TRUE(controller.ContentsMatcher().IsCompiled());

  EXPECT_TRUE(controller.CloseEngine());
  EXPECT_FALSE(controller.HasEngine());
  // The closing notice comes from CloseEngine, after the engine has gone.
  EXPECT_EQ(recorder.Events().back().message, WM_SEARCH_CLOSED);
  // The histories got the texts as typed.
  EXPECT_EQ(RecentContains().Items().front().toStdString(), "needle");
}

// The recorder holds the engine in its first status notice, so the second start is certain to meet
// a running search, however small the tree is.
TEST_F(SearchControllerTest, RefusesASecondSearchAndStopsTheFirstWithoutFinish) {
  TempTree tree;
  tree.File("a.txt", "x");
  SearchCriteria edited;
  edited.SetLookIn(tree.RootText());
  SearchRun* running = nullptr;
  HoldingRecorder recorder(running);
  LockedTextSink sink;
  SearchController controller(sink, &recorder);
  // Must be set before StartSearch, since the engine thread reads it at its first status notice.
  running = &controller.Run();

  ASSERT_TRUE(controller.StartSearch(edited));
  EXPECT_FALSE(controller.StartSearch(edited));
  EXPECT_EQ(sink.texts, std::vector<std::string>{"Search engine is still open!"});

  // Closing requests the stop, which releases the held thread, and the search then ends as a
  // stopped one.
  EXPECT_TRUE(controller.CloseEngine());
  EXPECT_TRUE(recorder.Posted(WM_SEARCH_FINISHED).empty());
  EXPECT_EQ(recorder.Events().back().message, WM_SEARCH_CLOSED);
  EXPECT_TRUE(controller.StartSearch(edited));  // idle again
}

TEST_F(SearchControllerTest, ShowsWhyCriteriaAreRefused) {
  SearchCriteria edited;
  edited.LookInList = {QStringLiteral("/no/such/folder/")};
  Recorder recorder;
  LockedTextSink sink;
  SearchController controller(sink, &recorder);
  EXPECT_FALSE(controller.StartSearch(edited));
  ASSERT_EQ(sink.texts.size(), 1u);
  // The message has to name the folder that could not be used, so that the user knows which entry
  // to correct.
  EXPECT_NE(sink.texts.front().find("/no/such/folder/"), std::string::npos);
  EXPECT_FALSE(controller.HasEngine());
  // Refusal comes before the starting notice, so the views are not told of a search that never
  // runs.
  EXPECT_TRUE(recorder.Events().empty());
}

// Former fault: a containing text left in the field with its check box off
// was compiled anyway, and a search by name then refused to start without a
// word.
TEST_F(SearchControllerTest, AnUnusedContainingExpressionDoesNotBlockANameSearch) {
  TempTree tree;
  tree.File("a.txt", "x");
  SearchCriteria edited;
  edited.SetLookIn(tree.RootText());
  // An unclosed group, which is invalid as a regular expression and would fail if it were
  // compiled.
  edited.containingText = QStringLiteral("(");
  edited.containingEnabled = false;
  Recorder recorder;
  LockedTextSink messages;
  SearchController controller(messages, &recorder);
  ASSERT_TRUE(controller.StartSearch(edited));
  ASSERT_TRUE(recorder.WaitFor(WM_SEARCH_FINISHED));
  EXPECT_EQ(controller.Results().Count(), 1);
  EXPECT_TRUE(controller.CloseEngine());
}

TEST_F(SearchControllerTest, ClosingWithoutAnEngineOnlyTellsTheViews) {
  Recorder recorder;
  LockedTextSink messages;
  SearchController controller(messages, &recorder);
  // Having nothing to close counts as success. The closing notice is posted all the same, so views
  // can rely on it after each close.
  EXPECT_TRUE(controller.CloseEngine());
  ASSERT_EQ(recorder.Events().size(), 1u);
  EXPECT_EQ(recorder.Events().front().message, WM_SEARCH_CLOSED);
}

// The thread leaves its loop only when it sees the request, so a flag that did not cross threads
// would show as a hang and not as a failed check.
TEST(SearchRunTest, AStopRequestCrossesThreads) {
  SearchRun run;
  std::atomic<bool> seen{false};
  std::thread engine([&] {
    while (!run.StopRequested()) std::this_thread::yield();
    seen = true;
  });
  run.RequestStop();
  // Joined before the check, so that the thread has finished writing its result.
  engine.join();
  EXPECT_TRUE(seen);
}

}  // namespace
