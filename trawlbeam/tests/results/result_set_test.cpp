// Found entries and the result set: the five sort orders with their tie
// rules, the column texts, the export lines, and the removal of entries whose
// files are gone.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "scan/content_scanner.h"
#include "results/path_index.h"
#include "regex/regex_matcher.h"
#include "results/remove_missing.h"
#include "results/result_item.h"
#include "results/result_set.h"
#include "results/result_texts.h"
#include "results/results_export.h"
#include "criteria/search_criteria.h"
#include "test_files.h"
#include "results/type_name_cache.h"

namespace {

FileTime LocalTime(int year, int month, int day, int hour, int minute, int second, int ms = 0) {
  const qint64 since_epoch =
      QDateTime(QDate(year, month, day), QTime(hour, minute, second, ms), Qt::LocalTime).toMSecsSinceEpoch();
  const qint64 seconds = since_epoch >= 0 ? since_epoch / 1000 : -((-since_epoch + 999) / 1000);
  return FileTimeFromUnix(seconds, (since_epoch - seconds * 1000) * 1'000'000);
}

std::vector<std::string> Paths(const ResultSet& set) {
  std::vector<std::string> paths;
  for (const ResultItem* item : set.CopyRange(0, set.Count())) paths.push_back(item->FullPath());
  return paths;
}

// Texts are checked in a fixed locale so that they do not depend on the machine.
class LocaleTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { QLocale::setDefault(QLocale(QLocale::French, QLocale::France)); }
  void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// --- sorting -------------------------------------------------------------------

struct SortCase {
  int key;
  std::vector<std::string> order;
};

TEST(ResultSetTest, SortsByEachKeyWithItsTieRules) {
  // Unknown extensions keep the type texts independent of the MIME database.
  ResultSet set;
  set.Add(FolderResult("/t/b/", "Zeta", 300));
  set.Add(FileResult("/t/a/", "alpha.qqa", 100, 200));
  set.Add(FileResult("/t/b/", "Alpha.qqa", 100, 100));  // same name ignoring case, other folder
  set.Add(FileResult("/t/a/", "beta.qqb", 5000, 100));
  set.Add(FileResult("/t/c/", "gamma", 10, 200));
  set.Add(FolderResult("/t/a/", "sub", 100));

  const std::string sub = "/t/a/sub", zeta = "/t/b/Zeta", alpha_a = "/t/a/alpha.qqa", alpha_b = "/t/b/Alpha.qqa",
                    beta = "/t/a/beta.qqb", gamma = "/t/c/gamma";
  const std::vector<SortCase> cases = {
      {ResultSet::kSortByName, {sub, zeta, alpha_a, alpha_b, beta, gamma}},
      {ResultSet::kSortByLocation, {sub, alpha_a, beta, zeta, alpha_b, gamma}},
      {ResultSet::kSortBySize, {sub, zeta, gamma, alpha_a, alpha_b, beta}},
      // "fichier" < "file folder" < "qqa fichier" < "qqb fichier"
      {ResultSet::kSortByType, {gamma, sub, zeta, alpha_a, alpha_b, beta}},
      {ResultSet::kSortByDate, {sub, alpha_b, beta, alpha_a, gamma, zeta}},
  };
  for (const SortCase& c : cases) {
    SCOPED_TRACE(c.key);
    set.Sort(c.key);
    EXPECT_EQ(Paths(set), c.order);
  }
  // An unknown key leaves the order alone.
  const std::vector<std::string> before = Paths(set);
  set.Sort(7);
  EXPECT_EQ(Paths(set), before);
}

TEST(ResultSetTest, SortsNumbersThatDifferInAnyByte) {
  // Sizes and dates whose order is decided in the low, middle or high bytes,
  // negative dates among them, given out of order; folders (no size) first.
  const std::vector<std::int64_t> values = {1LL << 40, 255,       -5, 0, (1LL << 62) + 1, 256, -(1LL << 50), 65'535,
                                            1LL << 32, 1LL << 62, 1,  -1};
  ResultSet set;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::string name = "f" + std::to_string(i);
    const std::uint64_t size =
        values[i] < 0 ? static_cast<std::uint64_t>(-values[i]) : static_cast<std::uint64_t>(values[i]);
    set.Add(FileResult("/t/", name, size, values[i]));
  }
  set.Add(FolderResult("/t/", "zfolder", 7));
  std::vector<std::size_t> bySize(values.size()), byDate(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) bySize[i] = byDate[i] = i;
  auto magnitude = [&](std::size_t i) { return values[i] < 0 ? -values[i] : values[i]; };
  std::stable_sort(bySize.begin(), bySize.end(), [&](std::size_t a, std::size_t b) {
    return magnitude(a) != magnitude(b) ? magnitude(a) < magnitude(b) : a < b;
  });
  std::stable_sort(byDate.begin(), byDate.end(), [&](std::size_t a, std::size_t b) { return values[a] < values[b]; });
  auto paths = [](const std::vector<std::size_t>& order, bool folderFirst) {
    std::vector<std::string> expected;
    if (folderFirst) expected.push_back("/t/zfolder");
    for (std::size_t i : order) expected.push_back("/t/f" + std::to_string(i));
    return expected;
  };
  set.Sort(ResultSet::kSortBySize);
  EXPECT_EQ(Paths(set), paths(bySize, true));
  set.Sort(ResultSet::kSortByDate);
  std::vector<std::string> expected = paths(byDate, false);
  // The folder's date (7) sits between 1 and 255.
  const std::size_t one = static_cast<std::size_t>(std::find(values.begin(), values.end(), 1) - values.begin());
  expected.insert(std::find(expected.begin(), expected.end(), "/t/f" + std::to_string(one)) + 1, "/t/zfolder");
  EXPECT_EQ(Paths(set), expected);
}

// --- the set's operations --------------------------------------------------------

TEST(ResultSetTest, KeepsCopiesAndFindsAndRemovesByExactPath) {
  ResultSet set;
  {
    FileResult engine_item("/t/", "one.txt", 1, 0);
    set.Add(engine_item);
  }  // the engine's own item is gone; the set's copy lives on
  set.Add(FolderResult("/t/", "two", 0));
  set.Add(FileResult("/t/", "three.txt", 3, 0));
  ASSERT_EQ(set.Count(), 3);
  EXPECT_EQ(set.CopyRange(0, 3)[0]->Name(), "one.txt");
  EXPECT_EQ(set.CopyRange(0, 3)[1]->Kind(), ResultItem::kFolderKind);

  struct RangeCase {
    int start, count;
    std::size_t size;
  };
  for (const RangeCase& c : std::vector<RangeCase>{{0, 3, 3}, {1, 10, 2}, {3, 1, 0}, {-1, 2, 0}, {0, 0, 0}}) {
    EXPECT_EQ(set.CopyRange(c.start, c.count).size(), c.size) << c.start << "," << c.count;
  }

  EXPECT_NE(set.FindByPath("/t/two"), nullptr);
  EXPECT_EQ(set.FindByPath("/t/TWO"), nullptr);
  EXPECT_EQ(set.FindByPath("/t/tw"), nullptr);

  ResultItem* removed = set.FindByPath("/t/two");
  EXPECT_TRUE(set.RemoveByPath("/t/two"));
  EXPECT_FALSE(set.RemoveByPath("/t/two"));
  EXPECT_EQ(Paths(set), (std::vector<std::string>{"/t/one.txt", "/t/three.txt"}));
  // The removed item stays readable for whoever still shows it.
  EXPECT_EQ(removed->Name(), "two");

  set.Clear();
  EXPECT_EQ(set.Count(), 0);
}

// The path index against a plain scan of the rows: after every insertion,
// removal and sort each path finds the first row that has it. Duplicate
// paths, enough rows to make the index grow, and removals between sorts.
TEST(ResultSetTest, FindsByPathThroughInsertionsRemovalsAndSorts) {
  ResultSet set;
  std::vector<std::string> every;
  std::srand(29);
  const auto expectFound = [&](const char* after) {
    const std::vector<ResultItem*> rows = set.CopyRange(0, set.Count());
    for (const std::string& path : every) {
      const auto first =
          std::find_if(rows.begin(), rows.end(), [&](const ResultItem* item) { return item->FullPath() == path; });
      ASSERT_EQ(set.FindByPath(path), first == rows.end() ? nullptr : *first) << path << " after " << after;
    }
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string folder = "/r/" + std::to_string(i % 37) + "/";
    const std::string name = "f" + std::to_string(i % 1700) + (i % 5 ? ".txt" : "");
    set.Add(FileResult(folder, name, static_cast<std::uint64_t>(std::rand() % 5000), std::rand()));
    if (i < 1700) every.push_back(folder + name);
  }
  every.push_back("/r/none");
  expectFound("insertion");
  for (int round = 0; round < 6; ++round) {
    for (int k = 0; k < 300; ++k) set.RemoveByPath(every[static_cast<std::size_t>(std::rand()) % every.size()]);
    // Found while the emptied rows are still there, then after they went.
    for (int k = 0; k < 50; ++k) {
      const std::string& path = every[static_cast<std::size_t>(std::rand()) % every.size()];
      ResultItem* found = set.FindByPath(path);
      if (found) {
        EXPECT_EQ(found->FullPath(), path);
      }
    }
    set.Sort(round % 5);
    expectFound("removals and a sort");
  }
  const int left = set.Count();
  for (int i = 0; i < 200; ++i) set.Add(FolderResult("/r/new/", "d" + std::to_string(i), 0));
  EXPECT_EQ(set.Count(), left + 200);
  EXPECT_NE(set.FindByPath("/r/new/d199"), nullptr);
  set.Clear();
  EXPECT_EQ(set.FindByPath(every.front()), nullptr);
}

// Entries whose hashes share a home or wrap past the end of the table: a
// removal moves the rest of the run back so that every entry stays found.
TEST(PathIndexTest, RemovalsKeepCollidingAndWrappingEntriesReachable) {
  struct Case {
    std::vector<std::uint32_t> hashes;  // of rows 0, 1, ...
    std::vector<std::uint32_t> erased;  // rows
  };
  const std::vector<Case> cases = {
      {{5, 5, 5, 6, 6}, {0}},
      {{5, 5, 5, 6, 6}, {1, 3}},
      {{1023, 1023, 1022, 0, 1023, 1}, {2}},
      {{1023, 1023, 1022, 0, 1023, 1}, {0, 4}},
      {{1022, 1023, 0, 0, 1, 1022}, {5, 0, 2}},
  };
  for (const Case& c : cases) {
    PathIndex index;
    for (std::uint32_t row = 0; row < c.hashes.size(); ++row) index.Insert(c.hashes[row], row);
    for (const std::uint32_t row : c.erased) index.Erase(c.hashes[row], row);
    EXPECT_EQ(index.Size(), c.hashes.size() - c.erased.size());
    for (std::uint32_t row = 0; row < c.hashes.size(); ++row) {
      const bool gone = std::find(c.erased.begin(), c.erased.end(), row) != c.erased.end();
      const std::uint32_t found = index.FindFirst(c.hashes[row], [&](std::uint32_t r) { return r == row; });
      EXPECT_EQ(found, gone ? PathIndex::kNone : row) << "row " << row << " of case " << (&c - cases.data());
    }
  }
}

TEST(ResultSetTest, AFileKeepsEveryHitLineExactlyAsTheScanFoundIt) {
  // Short lines, excerpts of long lines, pieces of a line too long for the
  // buffer, a TAB, and enough hits to fill several chunks.
  std::string text = "a key\n\n\tKEY\ttabbed\n";
  text += std::string(6000, 'x') + "key" + std::string(1000, 'y') + "\n";
  text += std::string(6000, 'x') + "key" + std::string(14000, 'y') + "\n";
  text += std::string(60000, 'z') + "key" + std::string(60000, 'z') + "\n";
  for (int line = 0; line < 20000; ++line) text += line % 3 ? "k\n" : "key " + std::to_string(line) + "\n";
  TempTree tree;
  tree.File("hits.txt", text);

  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("key", false));
  ScanOptions options;
  options.eolUnix = true;
  std::vector<char> work(kScanBufferSize), read(kScanBufferSize);
  std::vector<HitLine> scanned;
  bool fullyScanned = false;
  ScanFileContents(tree.Root() + "hits.txt", matcher, work.data(), read.data(), kScanBufferSize, options, scanned,
                   fullyScanned);
  ASSERT_GT(scanned.size(), 6000u);

  FileResult item(tree.Root(), "hits.txt", text.size(), 0);
  SearchCriteria criteria;
  criteria.EOLUnix = true;
  ASSERT_EQ(item.RescanContents(matcher, &criteria), int(scanned.size()));
  const std::vector<HitLine> kept(item.Hits().begin(), item.Hits().end());
  EXPECT_TRUE(kept == scanned);
  EXPECT_EQ(item.HitCount(), int(scanned.size()));
}

TEST(ResultSetTest, CloneCopiesKindAndEveryHit) {
  TempTree tree;
  tree.File("hits.txt", "a key\nnothing\nkey b\n");
  const std::string folder = tree.Root();

  FileResult item(folder, "hits.txt", 20, 0);
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("key", false));
  SearchCriteria criteria;
  criteria.EOLUnix = true;
  ASSERT_EQ(item.RescanContents(matcher, &criteria), 2);

  const std::unique_ptr<ResultItem> copy = item.Clone();
  EXPECT_EQ(copy->Kind(), ResultItem::kFileKind);
  EXPECT_EQ(copy->Hits(), item.Hits());
  EXPECT_TRUE(copy->FullyScanned());
  EXPECT_EQ(copy->Size(), 20u);

  const std::unique_ptr<ResultItem> folder_copy = FolderResult("/t/", "f", 5).Clone();
  EXPECT_EQ(folder_copy->Kind(), ResultItem::kFolderKind);
  EXPECT_EQ(folder_copy->Size(), ResultItem::kNoSize);
  EXPECT_EQ(folder_copy->LastWrite(), 5);
}

TEST(ResultSetTest, RemoveMissingTakesOutOnlyVanishedEntries) {
  TempTree tree;
  const std::string folder = tree.Root();
  for (const char* name : {"kept.txt", "deleted.txt", "target.txt"}) tree.File(name, "");
  tree.Link("link", folder + "target.txt");
  ResultSet set;
  for (const char* name : {"kept.txt", "deleted.txt", "link"}) set.Add(FileResult(folder, name, 0, 0));
  ASSERT_TRUE(QFile::remove(tree.RootText() + "deleted.txt"));
  ASSERT_TRUE(QFile::remove(tree.RootText() + "target.txt"));  // the link now points nowhere but still exists

  std::vector<std::string> told;
  const int removed = RemoveMissing(set, {folder + "kept.txt", folder + "deleted.txt", folder + "link"},
                                    [&](std::string_view path) { told.emplace_back(path); });
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(told, std::vector<std::string>{folder + "deleted.txt"});
  EXPECT_EQ(Paths(set), (std::vector<std::string>{folder + "kept.txt", folder + "link"}));
}

// A selection large enough to be checked on several threads: the entries
// still there stay, the vanished ones go, and the views hear of them in the
// selection's order.
TEST(ResultSetTest, RemoveMissingOverALargeSelectionKeepsItsOrder) {
  TempTree tree;
  const std::string folder = tree.Root();
  tree.File("kept.txt", "");
  ResultSet set;
  std::vector<std::string> selection;
  std::vector<std::string> gone;
  for (int i = 0; i < 60000; ++i) {
    if (i % 3 == 0) {
      selection.push_back(folder + "kept.txt");
    } else {
      const std::string name = "gone" + std::to_string(i);
      set.Add(FileResult(folder, name, 0, 0));
      selection.push_back(folder + name);
      gone.push_back(folder + name);
    }
  }
  set.Add(FileResult(folder, "kept.txt", 0, 0));
  std::vector<std::string> told;
  EXPECT_EQ(RemoveMissing(set, selection, [&](std::string_view path) { told.emplace_back(path); }),
            static_cast<int>(gone.size()));
  EXPECT_EQ(told, gone);
  EXPECT_EQ(Paths(set), std::vector<std::string>{folder + "kept.txt"});
}

// --- texts ---------------------------------------------------------------------

TEST(ResultTextsTest, SizeTextCountsStartedKilobytes) {
  const std::vector<std::pair<std::uint64_t, const char*>> cases = {
      {0, "0 Ko"},
      {1, "1 Ko"},
      {1024, "1 Ko"},
      {1025, "2 Ko"},
      {1500, "2 Ko"},
      {3ull << 40, "3221225472 Ko"},  // past what a 32-bit count can show
      {~0ull, "18014398509481984 Ko"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeTextForBytes(bytes), QString::fromLatin1(text)) << bytes;
  EXPECT_EQ(FileResult("/", "f", 1025, 0).SizeText(), QStringLiteral("2 Ko"));
  EXPECT_EQ(FolderResult("/", "d", 0).SizeText(), QString());
}

TEST_F(LocaleTextsTest, DateTextIsShortDateAndTimeWithoutTheTimeAtMidnight) {
  struct DateCase {
    FileTime time;
    const char* text;
  };
  const std::vector<DateCase> cases = {
      {LocalTime(2024, 3, 5, 14, 7, 9), "05/03/2024 14:07"},
      {LocalTime(2024, 3, 5, 0, 0, 0), "05/03/2024"},
      {LocalTime(2024, 3, 5, 0, 0, 0, 600), "05/03/2024"},  // whole seconds: still midnight
      {LocalTime(2024, 3, 5, 0, 0, 1), "05/03/2024 00:00"},
      {LocalTime(1899, 12, 30, 6, 0, 0), "30/12/1899 06:00"},
      {LocalTime(10000, 1, 1, 12, 0, 0), ""},  // past the last date the conversion knows
      {LocalTime(50, 6, 1, 12, 0, 0), ""},
  };
  for (const DateCase& c : cases) EXPECT_EQ(DateTextForFileTime(c.time), QString::fromLatin1(c.text)) << c.text;
}

// Each instant is shown with the offset local time had at that instant: on
// either side of the changes to and from summer time, and before 1970.
TEST_F(LocaleTextsTest, DateTextTakesTheLocalOffsetOfItsOwnInstant) {
  struct ZoneGuard {
    explicit ZoneGuard(const char* zone) {
      if (const char* old = std::getenv("TZ")) saved = old, had = true;
      ::setenv("TZ", zone, 1);
      ::tzset();
    }
    ~ZoneGuard() {
      if (had) {
        ::setenv("TZ", saved.c_str(), 1);
      } else {
        ::unsetenv("TZ");
      }
      ::tzset();
    }
    std::string saved;
    bool had = false;
  } zone("CET-1CEST,M3.5.0,M10.5.0/3");  // Central Europe, no zone file needed
  const std::vector<std::pair<std::int64_t, const char*>> cases = {
      {1'711'846'799, "31/03/2024 01:59"},  // the last second of winter time
      {1'711'846'800, "31/03/2024 03:00"},  // summer time
      {1'729'990'799, "27/10/2024 02:59"},  // the last second of summer time
      {1'729'990'800, "27/10/2024 02:00"},
      {0, "01/01/1970 01:00"},
      {-3'600, "01/01/1970"},  // local midnight before the Unix epoch
  };
  for (const auto& [seconds, text] : cases) {
    EXPECT_EQ(DateTextForFileTime(FileTimeFromUnix(seconds, 0)).toStdString(), text) << seconds;
  }
}

TEST(ResultTextsTest, FileTimeConversionsRoundTrip) {
  EXPECT_EQ(FileTimeToUnixMs(FileTimeFromUnix(0, 0)), 0);
  EXPECT_EQ(FileTimeFromUnix(0, 0), 116444736000000000);
  EXPECT_EQ(FileTimeToUnixMs(FileTimeFromUnix(-1, 999'999'999)), -1);  // 0.999 s before the epoch
  EXPECT_EQ(FileTimeToUnixMs(FileTimeFromUnix(1'700'000'000, 123'456'789)), 1'700'000'000'123);
  EXPECT_EQ(FileTimeFromUnix(INT64_MAX, 0), INT64_MAX);  // saturates instead of wrapping
  EXPECT_EQ(FileTimeFromUnix(INT64_MIN, 0), INT64_MIN);
}

TEST(ResultTextsTest, TypeKeyIsTheUpperCasedLastExtension) {
  const std::vector<std::pair<const char*, const char*>> cases = {{"readme", "Fichier"},
                                                                  {"archive.tar.gz", "GZ Fichier"},
                                                                  {"notes.TxT", "TXT Fichier"},
                                                                  {"name.", " Fichier"},
                                                                  {".profile", "PROFILE Fichier"}};
  for (const auto& [name, key] : cases) EXPECT_EQ(TypeNameCache::KeyFor(name), QString::fromLatin1(key)) << name;
}

TEST(ResultTextsTest, TypeTextComesFromTheMimeDatabaseOrIsTheKey) {
  EXPECT_EQ(FileResult("/", "data.qqz", 0, 0).TypeText(), QStringLiteral("QQZ Fichier"));
  EXPECT_EQ(FileResult("/", "Makefile", 0, 0).TypeText(), QStringLiteral("Fichier"));
  EXPECT_EQ(FolderResult("/", "d", 0).TypeText(), QStringLiteral("File Folder"));
  const QString text_type = FileResult("/", "a.txt", 0, 0).TypeText();
  EXPECT_FALSE(text_type.isEmpty());
  EXPECT_NE(text_type, QStringLiteral("TXT Fichier"));
  // One answer per key, whichever name asked first.
  EXPECT_EQ(FileResult("/", "B.TXT", 0, 0).TypeText(), text_type);
}

TEST_F(LocaleTextsTest, DescribeAndResultLines) {
  const FileTime time = LocalTime(2024, 3, 5, 14, 7, 9);
  const FileResult file("/t/a/", "report.txt", 1500, time);
  const FolderResult folder("/t/a/", "sub", time);
  EXPECT_EQ(file.DescribeItem(), "/t/a/report.txt   (2 Ko,  05/03/2024 14:07)");
  EXPECT_EQ(folder.DescribeItem(), "/t/a/sub   (05/03/2024 14:07)");

  StringWriter comma;
  file.WriteResultLine(comma, ",");
  EXPECT_EQ(comma.Text(), "/t/a/report.txt,2 Ko,05/03/2024 14:07\n");
  StringWriter tab;
  folder.WriteResultLine(tab, "\t");
  EXPECT_EQ(tab.Text(), "/t/a/sub\t\t05/03/2024 14:07\n");
}

TEST(ResultTextsTest, HitLinesRescanAFileWhoseScanStoppedEarly) {
  TempTree tree;
  std::string bytes = "hit one\nhit two\n";
  int lines = 2;
  while (bytes.size() < 120000) {
    bytes += "filler line\n";
    ++lines;
  }
  bytes += "hit three\n";
  tree.File("big.txt", bytes);
  const std::string folder = tree.Root();

  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("hit", false));
  SearchCriteria criteria;
  criteria.EOLUnix = true;
  criteria.containingEnabled = true;
  std::vector<char> work(kScanBufferSize), read(kScanBufferSize);

  FileResult item(folder, "big.txt", bytes.size(), 0);
  ASSERT_EQ(item.ScanContents(matcher, work.data(), read.data(), kScanBufferSize, &criteria, true), 2);
  ASSERT_FALSE(item.FullyScanned());

  // Without contents in the criteria the recorded hits are written as they are.
  FileResult partial = item;
  SearchCriteria names_only = criteria;
  names_only.containingEnabled = false;
  StringWriter first;
  partial.WriteHitLines(matcher, names_only, first, "\t");
  EXPECT_EQ(first.Text(), "1\thit one\n2\thit two\n\n");

  StringWriter all;
  item.WriteHitLines(matcher, criteria, all, ",");
  EXPECT_EQ(all.Text(), "1,hit one\n2,hit two\n" + std::to_string(lines + 1) + ",hit three\n\n");
  EXPECT_TRUE(item.FullyScanned());

  StringWriter none;
  FolderResult("/", "d", 0).WriteHitLines(matcher, criteria, none, "\t");
  EXPECT_EQ(none.Text(), "");
}

}  // namespace
