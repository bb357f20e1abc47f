// The contents scan on real files: line ends and control bytes, line
// numbers across read chunks, pieces of over-long lines, hit excerpts, early
// stops, and a slow reference scan that pins the fast one (normalisation in
// blocks, chunks skipped for want of the required literal).
#include <gtest/gtest.h>

#include <QFile>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "scan/content_scanner.h"
#include "report/message_sink.h"
#include "regex/regex_matcher.h"
#include "results/result_item.h"
#include "criteria/search_criteria.h"
#include "report/search_run.h"
#include "message_sinks.h"
#include "settings_sandbox.h"
#include "test_files.h"
#include "regex/utf8_case.h"

// Readable hits in failure messages.
static void PrintTo(const HitLine& hit, std::ostream* out) {
  *out << "{line " << hit.lineNumber << ", offset " << hit.offset << ", length " << hit.length << ", \""
       << hit.text.substr(0, 80) << (hit.text.size() > 80 ? "...\"" : "\"") << "}";
}

namespace {

constexpr std::size_t kChunk = kScanBufferSize - kScanCarryBytes;

struct ScanOutcome {
  std::vector<HitLine> hits;
  bool fullyScanned = false;
  int returned = -1;
};

class ContentScannerTest : public ::testing::Test {
 protected:
  std::string WriteFile(const std::string& name, const std::string& bytes) {
    tree_.File(name, bytes);
    return tree_.Root() + name;
  }

  static ScanOutcome Scan(const std::string& path, const std::string& expression, bool eolUnix, bool eolMac,
                          bool stopAtFirstHit = false, bool caseSensitive = false, const SearchRun* run = nullptr) {
    ScanOptions options;
    options.eolUnix = eolUnix;
    options.eolMac = eolMac;
    options.stopAtFirstHit = stopAtFirstHit;
    if (run != nullptr) options.stopRequested = [run] { return run->StopRequested(); };
    return Scan(path, expression, options, caseSensitive);
  }

  static ScanOutcome Scan(const std::string& path, const std::string& expression, const ScanOptions& options,
                          bool caseSensitive = false) {
    RegexMatcher matcher;
    EXPECT_TRUE(matcher.SetExpressionUtf8(expression, caseSensitive));
    std::vector<char> work(kScanBufferSize);
    std::vector<char> read(kScanBufferSize);
    ScanOutcome outcome;
    outcome.returned = ScanFileContents(path, matcher, work.data(), read.data(), kScanBufferSize, options, outcome.hits,
                                        outcome.fullyScanned);
    return outcome;
  }

  TempTree tree_;
};

// (line number, text) of every hit, for compact expectations.
std::vector<std::pair<std::int64_t, std::string>> Lines(const std::vector<HitLine>& hits) {
  std::vector<std::pair<std::int64_t, std::string>> lines;
  for (const HitLine& hit : hits) lines.emplace_back(hit.lineNumber, hit.text);
  return lines;
}

// --- line ends and control bytes ---------------------------------------------

struct LineCase {
  const char* label;
  std::string bytes;
  bool eolUnix;
  bool eolMac;
  std::vector<std::pair<std::int64_t, std::string>> lines;  // every non-empty line
};

TEST_F(ContentScannerTest, CutsLinesAndNormalisesControlBytes) {
  using namespace std::string_literals;
  const std::vector<LineCase> cases = {
      {"CR LF lines, empty lines counted", "a\r\n\r\n\r\nb\r\n", false, false, {{1, "a"}, {4, "b"}}},
      {"LF only, Unix option off: one line", "one\ntwo\nthree\n", false, false, {{1, "one two three "}}},
      {"LF only, Unix option on", "one\ntwo\nthree\n", true, false, {{1, "one"}, {2, "two"}, {3, "three"}}},
      {"lone CR, Mac option off", "one\rtwo", false, false, {{1, "one two"}}},
      {"lone CR, Mac option on", "one\rtwo", false, true, {{1, "one"}, {2, "two"}}},
      {"CR LF is one line end with both options", "x\r\ny\r\n", true, true, {{1, "x"}, {2, "y"}}},
      {"NUL joins, TAB stays, BEL separates", "a\0b\tc\ad"s, true, false, {{1, "ab\tc d"}}},
      {"a run of control bytes is one blank", "x\a\x01\x1fy"s, true, false, {{1, "x y"}}},
      {"a run starting with NUL leaves nothing", "p\0\aq"s, true, false, {{1, "pq"}}},
      {"a run at the start of the file leaves nothing", "\a\x01z"s, true, false, {{1, "z"}}},
      {"a run after a line end is a blank", "a\n\ab"s, true, false, {{1, "a"}, {2, " b"}}},
      {"high bytes and DEL are kept", "\xc3\xa9\x7f\xff"s, true, false, {{1, "\xc3\xa9\x7f\xff"}}},
      {"LF LF after CR: second LF ends a line", "a\r\n\nb"s, true, false, {{1, "a"}, {3, "b"}}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = WriteFile("lines.txt", c.bytes);
    const ScanOutcome outcome = Scan(path, "", c.eolUnix, c.eolMac);  // the empty expression matches every line
    EXPECT_EQ(Lines(outcome.hits), c.lines);
    EXPECT_TRUE(outcome.fullyScanned);
    EXPECT_EQ(outcome.returned, int(c.lines.size()));
  }
}

TEST_F(ContentScannerTest, CrLfSplitAcrossReadsEndsOneLine) {
  // 999 lines of 50 bytes, then a line whose CR is the chunk's last byte and
  // whose LF is the first byte of the next read.
  std::string bytes;
  for (int i = 0; i < 999; ++i) bytes += std::string(48, 'x') + "\r\n";
  bytes += std::string(43, 'y') + "needle\r\n";
  ASSERT_EQ(bytes[kChunk - 1], '\r');
  ASSERT_EQ(bytes[kChunk], '\n');
  bytes += "needle after\r\nplain\r\nneedle last\r\n";
  const std::string path = WriteFile("split.txt", bytes);
  for (const bool eolUnix : {false, true}) {
    SCOPED_TRACE(eolUnix ? "Unix option on" : "Unix option off");
    const ScanOutcome outcome = Scan(path, "needle", eolUnix, false);
    const std::vector<std::pair<std::int64_t, std::string>> expected = {
        {1000, std::string(43, 'y') + "needle"}, {1001, "needle after"}, {1003, "needle last"}};
    EXPECT_EQ(Lines(outcome.hits), expected);
    EXPECT_TRUE(outcome.fullyScanned);
  }
}

TEST_F(ContentScannerTest, LongLineIsTestedInPiecesCarryingItsNumber) {
  // A 120,000-byte line after a first line of 7 bytes: the pieces end at line
  // offsets 48,493 and 98,493, and the rest of the line is complete in the
  // last chunk.
  std::string line(120000, 'a');
  line.replace(10000, 6, "needle");   // inside the first piece
  line.replace(48490, 6, "needle");   // straddles the first cut: not found
  line.replace(100000, 6, "needle");  // in the complete last part
  const std::string path = WriteFile("long.txt", "first\r\n" + line + "\r\nend needle\r\n");

  const ScanOutcome outcome = Scan(path, "needle", true, false);
  ASSERT_EQ(outcome.hits.size(), 3u);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(outcome.hits[i].lineNumber, 2);
  EXPECT_EQ(outcome.hits[2].lineNumber, 3);
  EXPECT_EQ(outcome.hits[2].text, "end needle");
  for (const HitLine& hit : outcome.hits) EXPECT_EQ(hit.text.substr(hit.offset, hit.length), "needle");
  EXPECT_EQ(outcome.hits[0].text, line.substr(10000 - 2497, 5000));

  // A piece ends with a CR, so "$" matches only at the true end of the line.
  const ScanOutcome at_end = Scan(path, "a$", true, false);
  ASSERT_EQ(at_end.hits.size(), 1u);
  EXPECT_EQ(at_end.hits[0].lineNumber, 2);
  EXPECT_EQ(at_end.hits[0].text, std::string(2500, 'a'));
  EXPECT_EQ(at_end.hits[0].offset, 2499);
}

TEST_F(ContentScannerTest, LineStartMatchesOnlyAtTheTrueStartOfALongLine) {
  // A 200,000-byte line of "a" after a "b": its later pieces, and its last
  // part, begin with "a" but do not begin the line.
  const std::string path = WriteFile("caret.txt", "b" + std::string(200000, 'a') + "\nab\n");
  struct CaretCase {
    const char* expression;
    std::vector<std::int64_t> lines;
  };
  const std::vector<CaretCase> cases = {
      {"^a", {2}},
      {"^b", {1}},
      {"x|^a", {2}},
      {"^a+$", {}},
      {"a", {1, 1, 1, 1, 1, 2}},  // four pieces and the last part of line 1, then line 2
  };
  for (const CaretCase& c : cases) {
    SCOPED_TRACE(c.expression);
    std::vector<std::int64_t> lines;
    for (const HitLine& hit : Scan(path, c.expression, true, false).hits) lines.push_back(hit.lineNumber);
    EXPECT_EQ(lines, c.lines);
  }
}

struct ExcerptCase {
  const char* label;
  std::size_t lineLength;
  std::size_t matchAt;
  std::size_t matchLength;
  std::size_t textFrom;  // where the excerpt starts in the line
  std::size_t textLength;
  int offset;
  int length;
};

TEST_F(ContentScannerTest, LongHitLinesKeepAnExcerptAroundTheMatch) {
  const std::vector<ExcerptCase> cases = {
      {"short line kept whole", 4999, 4000, 10, 0, 4999, 4000, 10},
      {"7,000-byte line, match at 6,000", 7000, 6000, 10, 3505, 3495, 2495, 10},
      {"20,000-byte line, match at 6,000", 20000, 6000, 10, 3505, 5000, 2495, 10},
      {"match near the start", 7000, 100, 10, 0, 5000, 100, 10},
      {"match of 6,000 bytes", 20000, 6000, 6000, 6000, 5000, 0, 5000},
  };
  for (const ExcerptCase& c : cases) {
    SCOPED_TRACE(c.label);
    std::string line(c.lineLength, 'x');
    line.replace(c.matchAt, c.matchLength, std::string(c.matchLength, 'm'));
    const std::string path = WriteFile("excerpt.txt", line + "\n");
    const ScanOutcome outcome = Scan(path, "m+", true, false);
    ASSERT_EQ(outcome.hits.size(), 1u);
    EXPECT_EQ(outcome.hits[0].text, line.substr(c.textFrom, c.textLength));
    EXPECT_EQ(outcome.hits[0].offset, c.offset);
    EXPECT_EQ(outcome.hits[0].length, c.length);
  }
}

// --- what a scan reads -------------------------------------------------------

// Three chunks: hits in the first (two of them) and in the last.
std::string ThreeChunkFile() {
  std::string bytes = "hit one\nhit two\n";
  while (bytes.size() < 2 * kChunk + 100) bytes += "filler line of text\n";
  return bytes + "hit three\n";
}

TEST_F(ContentScannerTest, StopAtFirstHitKeepsTheWholeFirstMatchingChunk) {
  const std::string path = WriteFile("three.txt", ThreeChunkFile());
  const ScanOutcome first = Scan(path, "hit", true, false, /*stopAtFirstHit=*/true);
  EXPECT_EQ(first.returned, 2);
  EXPECT_FALSE(first.fullyScanned);

  const ScanOutcome all = Scan(path, "hit", true, false, false);
  EXPECT_EQ(all.returned, 3);
  EXPECT_TRUE(all.fullyScanned);
  EXPECT_EQ(all.hits.back().text, "hit three");
}

TEST_F(ContentScannerTest, StopFlagEndsTheScanAfterTheChunk) {
  const std::string path = WriteFile("three.txt", ThreeChunkFile());
  SearchRun run;
  run.RequestStop();
  const ScanOutcome outcome = Scan(path, "hit", true, false, false, false, &run);
  EXPECT_EQ(outcome.returned, 2);
  EXPECT_FALSE(outcome.fullyScanned);
}

TEST_F(ContentScannerTest, HitLinesCanBeTakenAsTheyAreFoundInsteadOfKept) {
  std::string bytes = ThreeChunkFile() + std::string(7000, 'x') + "hit in a long line\n";
  const std::string path = WriteFile("stream.txt", bytes);
  const ScanOutcome kept = Scan(path, "hit", true, false);
  ASSERT_EQ(kept.returned, 4);

  ScanOptions options;
  std::vector<HitLine> streamed;
  options.onHit = [&](const FoundHit& hit) {
    streamed.push_back(HitLine{std::string(hit.text), hit.offset, hit.length, hit.lineNumber});
  };
  const ScanOutcome outcome = Scan(path, "hit", options);
  EXPECT_TRUE(outcome.hits.empty());
  EXPECT_EQ(streamed, kept.hits);
  EXPECT_EQ(outcome.returned, 4);
  EXPECT_TRUE(outcome.fullyScanned);
}

TEST_F(ContentScannerTest, EmptyFileIsFullyScannedWithoutHits) {
  const ScanOutcome outcome = Scan(WriteFile("empty.txt", ""), "", true, false);
  EXPECT_TRUE(outcome.hits.empty());
  EXPECT_TRUE(outcome.fullyScanned);
}

TEST_F(ContentScannerTest, RescanOfADeletedFileDropsItsHits) {
  const std::string path = WriteFile("gone.txt", "a needle\n");
  std::string folder = path.substr(0, path.rfind('/') + 1);
  FileResult item(folder, "gone.txt", 9, 0);
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("needle", false));
  SearchCriteria criteria;
  criteria.EOLUnix = true;
  EXPECT_EQ(item.RescanContents(matcher, &criteria), 1);
  EXPECT_TRUE(item.FullyScanned());

  ASSERT_TRUE(QFile::remove(QFile::decodeName(path.c_str())));
  EXPECT_EQ(item.RescanContents(matcher, &criteria), 0);
  EXPECT_EQ(item.HitCount(), 0);
  EXPECT_FALSE(item.FullyScanned());
}

// Without criteria the scan takes the line-end options from the settings,
// where a lone LF ends a line unless the user said otherwise.
class ContentScannerDefaultsTest : public SettingsSandboxTest {};

TEST_F(ContentScannerDefaultsTest, WithoutCriteriaLfEndsALine) {
  TempTree tree;
  tree.File("lf.txt", "one\ntwo\n");
  FileResult item(tree.Root(), "lf.txt", 8, 0);
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("two", false));
  ASSERT_EQ(item.RescanContents(matcher, nullptr), 1);
  EXPECT_EQ(item.Hits()[0].lineNumber, 2);
  EXPECT_EQ(item.Hits()[0].text, "two");
}

TEST_F(ContentScannerTest, WhatIsNotARegularFileIsNeverRead) {
  // A FIFO without a writer would block a plain open; /dev/zero reached by a
  // link would deliver bytes for ever; a socket cannot be read at all.
  const std::string fifo = tree_.Root() + "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string zero = tree_.Root() + "zero-link";
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  // A program run as root that saved a file through such a link would have
  // put a regular file in place of the device for the whole machine.
  struct stat device {};
  ASSERT_EQ(::stat("/dev/zero", &device), 0);
  ASSERT_TRUE(S_ISCHR(device.st_mode)) << "/dev/zero is no longer a device: something wrote over it";
  const std::string socket_path = tree_.Root() + "sock";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
  std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

  for (const std::string& path : {fifo, zero, socket_path}) {
    SCOPED_TRACE(path);
    const ScanOutcome outcome = Scan(path, "", true, false);
    EXPECT_EQ(outcome.returned, 0);
    EXPECT_FALSE(outcome.fullyScanned);
  }
  ::close(sock);
}

TEST(ContentScannerPseudoFileTest, FilesOfProcAreReadWithinABound) {
  struct ProcCase {
    const char* path;
    const char* expression;
    bool hit;
    bool fullyScanned;
  };
  // status ends like any text; pagemap reports no size and reads on over the
  // whole address space, which would take days.
  const std::vector<ProcCase> cases = {
      {"/proc/self/status", "^Name:", true, true},
      {"/proc/self/pagemap", "needle", false, false},
  };
  for (const ProcCase& c : cases) {
    SCOPED_TRACE(c.path);
    if (::access(c.path, R_OK) != 0) GTEST_SKIP() << c.path << " cannot be read here";
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.SetExpressionUtf8(c.expression, false));
    std::vector<char> work(kScanBufferSize);
    std::vector<char> read(kScanBufferSize);
    std::vector<HitLine> hits;
    bool fully = false;
    const int returned =
        ScanFileContents(c.path, matcher, work.data(), read.data(), kScanBufferSize, ScanOptions{}, hits, fully);
    EXPECT_EQ(returned > 0, c.hit);
    EXPECT_EQ(fully, c.fullyScanned);
  }
}

TEST_F(ContentScannerTest, StopSetFromAnotherThreadEndsTheScanAtTheChunkBoundary) {
  // Every line matches; the stop comes from another thread while the first
  // chunk's hits are being taken.
  std::string bytes;
  while (bytes.size() < 20 * kChunk) bytes += "a matching line\n";
  const std::string path = WriteFile("many.txt", bytes);

  std::atomic<bool> stop{false};
  std::promise<void> first_hit;
  std::thread stopper([&, seen = first_hit.get_future()]() mutable {
    seen.wait();
    stop = true;
  });
  ScanOptions options;
  options.stopRequested = [&] { return stop.load(); };
  std::int64_t last_line = 0;
  bool signalled = false;
  options.onHit = [&](const FoundHit& hit) {
    last_line = hit.lineNumber;
    if (signalled) return;
    signalled = true;
    first_hit.set_value();
    while (!stop.load()) std::this_thread::yield();
  };
  const ScanOutcome outcome = Scan(path, "matching", options);
  stopper.join();
  EXPECT_FALSE(outcome.fullyScanned);
  // The whole first chunk, and not a line more.
  EXPECT_EQ(last_line, std::int64_t(kChunk / 16));
  EXPECT_EQ(outcome.returned, int(kChunk / 16));
}

TEST_F(ContentScannerTest, BufferOfCarrySizeIsRefusedWithAMessage) {
  RecordingSink recorder;
  const std::string path = WriteFile("small.txt", "text\n");
  RegexMatcher matcher;
  matcher.SetExpressionUtf8("text", false);
  std::vector<char> work(kScanCarryBytes);
  std::vector<char> read(kScanCarryBytes);
  std::vector<HitLine> hits;
  bool fully = true;
  ScanOptions options;
  options.messages = &recorder;
  EXPECT_EQ(ScanFileContents(path, matcher, work.data(), read.data(), kScanCarryBytes, options, hits, fully), 0);
  EXPECT_FALSE(fully);
  EXPECT_EQ(recorder.messages, QStringList{QStringLiteral("Read buffer size zero")});
}

// --- the reference scan --------------------------------------------------------

// The scan done the obvious way: the whole file in memory, one byte at a time,
// every line handed to the matcher.
ScanOutcome ReferenceScan(const std::string& file, RegexMatcher& matcher, bool eolUnix, bool eolMac,
                          bool stopAtFirstHit) {
  ScanOutcome outcome;
  std::string carry;
  std::int64_t counter = 0;
  bool hit_seen = false;
  bool continuing = false;  // the carry is the rest of a line already tested in part
  auto record = [&](const std::string& line, std::int64_t number, bool startsLine) {
    int s = 0, k = 0;
    if (!matcher.Find(line, &s, &k, startsLine)) return;
    hit_seen = true;
    HitLine hit;
    hit.lineNumber = number;
    hit.length = k;
    if (line.size() < 5000) {
      hit.text = line;
      hit.offset = s;
    } else if (k < 5000) {
      const int half = (5000 - k) / 2;
      if (s < half) {
        hit.text = line.substr(0, 5000);
        hit.offset = s;
      } else {
        hit.text = line.substr(std::size_t(s - half), 5000);
        hit.offset = half;
      }
    } else {
      hit.text = line.substr(std::size_t(s), 5000);
      hit.length = 5000;
    }
    outcome.hits.push_back(hit);
  };

  for (std::size_t pos = 0;; pos += kChunk) {
    const std::size_t n = std::min(kChunk, file.size() - std::min(pos, file.size()));
    std::string work = carry;
    bool wrote = false, in_run = false;
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char c = static_cast<unsigned char>(file[pos + i]);
      const int prev = pos + i > 0 ? static_cast<unsigned char>(file[pos + i - 1]) : -1;
      const int next =
          (i + 1 < n || n == kChunk) && pos + i + 1 < file.size() ? static_cast<unsigned char>(file[pos + i + 1]) : -1;
      bool removed = false;
      if (c == '\t' || c >= 0x20) {
        work += char(c);
        wrote = true;
        in_run = false;
      } else if (c == '\r' && (eolMac || next == '\n')) {
        work += '\r';
        wrote = true;
        in_run = false;
      } else if (c == '\n' && prev == '\r') {
      } else if (c == '\n' && eolUnix) {
        work += '\r';
        wrote = true;
        in_run = false;
      } else {
        removed = true;
      }
      if (removed && !in_run) {
        in_run = true;
        if (wrote && c != 0) work += ' ';
      }
    }
    if (n < kChunk) work += '\r';
    std::size_t p = 0;
    for (;;) {
      const std::size_t q = work.find('\r', p);
      if (q != std::string::npos) {
        ++counter;
        if (q > p) record(work.substr(p, q - p), counter, !(p == 0 && continuing));
        p = q + 1;
        continuing = false;
      } else if (work.size() - p <= 1500) {
        break;
      } else {
        record(work.substr(p, work.size() - 1500 - p) + "\r", counter + 1, !(p == 0 && continuing));
        p = work.size() - 1500;
        continuing = true;
        break;
      }
    }
    carry = work.substr(p);
    if (n < kChunk) {
      outcome.fullyScanned = true;
      break;
    }
    if (hit_seen && stopAtFirstHit) break;
  }
  outcome.returned = int(outcome.hits.size());
  return outcome;
}

// Random files built from bytes that matter: letters of both cases, line
// ends, control bytes, an accented letter; some with lines far longer than
// the carry, one with a CR LF pair split at the chunk boundary.
std::string RandomFile(std::mt19937& random, std::size_t size, int lineEndPercent, bool text = false) {
  static const std::string kBinary = std::string("abAB xy.\t") + '\0' + "\a\xc3\xa9\x89";
  static const std::string kText = "abAB xy.\xc3\xa9";
  const std::string& kAlphabet = text ? kText : kBinary;
  std::uniform_int_distribution<int> percent(0, 99);
  std::uniform_int_distribution<std::size_t> pick(0, kAlphabet.size() - 1);
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    if (percent(random) < lineEndPercent) {
      static const char* kEnds[] = {"\r\n", "\n", "\r", "\n\n", "\r\n\r\n"};
      bytes += text && percent(random) < 90 ? "\n" : kEnds[percent(random) % 5];
    } else {
      bytes += kAlphabet[pick(random)];
    }
  }
  bytes.resize(size);
  return bytes;
}

TEST_F(ContentScannerTest, MatchesTheReferenceScanOnRandomFiles) {
  std::mt19937 random(20240611);
  std::vector<std::string> files;
  files.push_back(RandomFile(random, 130000, 3));
  files.push_back(RandomFile(random, 160000, 0));  // no line ends: pieces only
  files.push_back(RandomFile(random, 101000, 1));
  files.push_back(RandomFile(random, 2 * kChunk, 5));
  files.push_back(RandomFile(random, 110000, 2, /*text=*/true));  // mostly LF lines without other control bytes
  std::string split = RandomFile(random, 120000, 4);
  split[kChunk - 1] = '\r';
  split[kChunk] = '\n';
  files.push_back(split);
  // Text without NUL where a word is rare: most chunks hold none of it, and
  // the few occurrences sit across and just after chunk boundaries, in the
  // carried end of a line and after control bytes.
  std::string sparse = RandomFile(random, 5 * kChunk, 2, /*text=*/true);
  for (std::size_t at = 997; at < sparse.size(); at += 7919) sparse[at] = '\a';
  for (const std::size_t at : {kChunk - 3, kChunk + 1, 2 * kChunk - 700, 3 * kChunk - 6, 4 * kChunk + 2})
    sparse.replace(at, 6, "Needle");
  sparse.replace(4 * kChunk - 2, 2, "\a\x01");
  files.push_back(sparse);
  // The same with NUL bytes here and there, some of them inside the word,
  // where they join its parts, and other control bytes that do not.
  std::string joined = sparse;
  for (std::size_t at = 1237; at < joined.size(); at += 1237) joined[at] = '\0';
  joined.replace(kChunk + 20000, 9, std::string("Ne\0edle\n", 9));
  joined.replace(2 * kChunk + 100, 10, std::string("Need\0\x02le\n", 10));
  joined.replace(3 * kChunk + 100, 10, std::string("Need\x02\0le\n", 10));
  joined.replace(kChunk - 2, 4, std::string("ne\0e", 4));
  files.push_back(joined);

  const std::vector<std::string> expressions = {"ab",   "Ab",  "aba",      "b+a",      "ab+a",   "ab*a",     "^a",
                                                "b$",   "a.b", "[ab]a",    "(ab|ba)b", "x\\.y",  "\xc3\xa9", "\xc3\x89",
                                                "a\tb", "",    "abababab", "zz",       "needle", "ne+dle$",  "dle.b"};
  // Whatever a failed assertion leaves behind, later tests get the block pass back.
  struct BlockPassRestorer {
    ~BlockPassRestorer() { EnableScannerBlockPass(true); }
  } restorer;
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string path = WriteFile("random" + std::to_string(f) + ".bin", files[f]);
    for (const std::string& expression : expressions) {
      for (const bool caseSensitive : {false, true}) {
        for (const int eol : {0, 1, 2, 3}) {
          const bool eolUnix = eol & 1;
          const bool eolMac = eol & 2;
          for (const bool stopAtFirstHit : {false, true}) {
            SCOPED_TRACE("file " + std::to_string(f) + ", expression '" + expression + "', case " +
                         std::to_string(caseSensitive) + ", eol " + std::to_string(eol) + ", stop " +
                         std::to_string(stopAtFirstHit));
            RegexMatcher matcher;
            ASSERT_TRUE(matcher.SetExpressionUtf8(expression, caseSensitive));
            const ScanOutcome expected = ReferenceScan(files[f], matcher, eolUnix, eolMac, stopAtFirstHit);
            for (const bool blockPass : {true, false}) {
              EnableScannerBlockPass(blockPass);
              const ScanOutcome actual = Scan(path, expression, eolUnix, eolMac, stopAtFirstHit, caseSensitive);
              ASSERT_EQ(actual.hits, expected.hits) << (blockPass ? "block pass" : "portable path");
              ASSERT_EQ(actual.fullyScanned, expected.fullyScanned);
              ASSERT_EQ(actual.returned, expected.returned);
            }
          }
        }
      }
    }
  }
}

// The scan looks for an ASCII literal in a copy of the chunk lowered for ASCII
// letters only. That finds exactly what the matcher's own lowering finds as
// long as the folding never produces an ASCII byte from a longer sequence.
TEST(Utf8FoldingTest, NonAsciiCharactersNeverFoldToAscii) {
  for (char32_t code = 0x80; code <= 0x10FFFF; ++code) {
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    const QString text = QString::fromUcs4(&code, 1);
    const QByteArray utf8 = text.toUtf8();
    const std::string lowered = Utf8ToLower(std::string_view(utf8.constData(), std::size_t(utf8.size())));
    ASSERT_EQ(lowered.size(), std::size_t(utf8.size()));
    for (const char byte : lowered)
      ASSERT_GE(static_cast<unsigned char>(byte), 0x80u) << "U+" << std::hex << unsigned(code);
  }
}

// A scan that stops early tells where; a second scan going on from there
// finds exactly the hits the whole scan finds after those of the first, with
// the same line numbers, so a file need never be read twice.
TEST_F(ContentScannerTest, AScanStoppedEarlyGoesOnWhereItStopped) {
  std::mt19937 random(7321);
  std::vector<std::string> files;
  files.push_back(RandomFile(random, 4 * kChunk + 999, 3));
  files.push_back(RandomFile(random, 3 * kChunk + 5, 0));  // one line in pieces
  files.back()[0] = 'a';
  std::string split = RandomFile(random, 3 * kChunk, 4, /*text=*/true);
  split[kChunk - 1] = '\r';
  split[kChunk] = '\n';
  files.push_back(split);
  struct Case {
    std::string expression;
    std::size_t keepHitBytes;
  };
  const Case cases[] = {{"ab", 0},       {"b+a", 3000},  {"^a", 0},       {"^", 0},
                        {"a.b$", 20000}, {"xy", 100000}, {"yx", 1u << 30}};
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string path = WriteFile("resume" + std::to_string(f) + ".bin", files[f]);
    for (const Case& c : cases) {
      for (const int eol : {1, 2, 3}) {
        SCOPED_TRACE("file " + std::to_string(f) + ", expression '" + c.expression + "', keep " +
                     std::to_string(c.keepHitBytes) + ", eol " + std::to_string(eol));
        ScanOptions options;
        options.eolUnix = eol & 1;
        options.eolMac = eol & 2;
        const ScanOutcome whole = Scan(path, c.expression, options);
        ASSERT_TRUE(whole.fullyScanned);

        ScanResumePoint stopped;
        options.stopAtFirstHit = true;
        options.keepHitBytes = c.keepHitBytes;
        options.stoppedAt = &stopped;
        const ScanOutcome first = Scan(path, c.expression, options);
        std::size_t kept = 0;
        for (const HitLine& hit : first.hits) kept += hit.text.size() + kHitKeptCost;
        if (first.fullyScanned) {
          // The hits never reached what may be kept before the end.
          EXPECT_FALSE(stopped.valid);
          EXPECT_EQ(first.hits, whole.hits);
          continue;
        }
        ASSERT_TRUE(stopped.valid);
        EXPECT_GE(kept, c.keepHitBytes);

        ScanOptions rest;
        rest.eolUnix = options.eolUnix;
        rest.eolMac = options.eolMac;
        rest.resumeFrom = &stopped;
        const ScanOutcome second = Scan(path, c.expression, rest);
        EXPECT_TRUE(second.fullyScanned);
        std::vector<HitLine> joined = first.hits;
        joined.insert(joined.end(), second.hits.begin(), second.hits.end());
        ASSERT_EQ(joined, whole.hits);
        EXPECT_EQ(second.returned, int(second.hits.size()));
      }
    }
  }
}

TEST_F(ContentScannerTest, AResumePointOfAnotherFileScansNothing) {
  const std::string path = WriteFile("three.txt", ThreeChunkFile());
  ScanResumePoint stopped;
  ScanOptions options;
  options.stopAtFirstHit = true;
  options.stoppedAt = &stopped;
  ASSERT_EQ(Scan(path, "hit", options).returned, 2);
  ASSERT_TRUE(stopped.valid);

  // The same name, now another file (written before the old one goes, so
  // that it cannot take over its inode).
  const std::string replacement = WriteFile("three.new", ThreeChunkFile());
  ASSERT_EQ(::rename(replacement.c_str(), path.c_str()), 0);
  ScanOptions rest;
  rest.resumeFrom = &stopped;
  const ScanOutcome outcome = Scan(path, "hit", rest);
  EXPECT_EQ(outcome.returned, 0);
  EXPECT_FALSE(outcome.fullyScanned);
}

}  // namespace
