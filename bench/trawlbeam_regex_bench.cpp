// bench-links: trawlbeam_engine pcre2-8
// Trawlbeam's regular-expression engine line by line over real text (C
// headers from /usr/include and a package log), beside std::regex
// (ECMAScript) and PCRE2 without JIT on the same lines and patterns. The
// table printed at the end gives each pattern's CPU time per pass over the
// lines (CPU time, so that other load on the machine counts less) and the
// engine's ratio to each peer (below 1 is faster).
//
// A second table: expressions over one line of 1 MB without a match, the
// case where a backtracking search can turn quadratic, beside `grep -E -c`
// on a file holding the same line (the whole grep process, wall time; the
// engine's time is one Find, wall time too). Target: at most 10x grep.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "regex/regex_matcher.h"

namespace {

// The views in lines point into text's own buffer, so text must be complete before SplitLines runs
// and must not change afterwards.
struct Corpus {
  std::string name;
  std::string text;
  std::vector<std::string_view> lines;
};

// id becomes the last part of a benchmark's name and of the key in RatioReporter's maps, so it has
// to be unique within kPatterns. The same pattern text goes to all three engines, so it should
// keep to syntax they read alike.
struct PatternCase {
  const char* id;
  const char* pattern;
  bool case_sensitive;
};

const PatternCase kPatterns[] = {
    {"literal", "status", true},           {"literal-nocase", "Error", false},
    {"class-led", "[A-Z]+_SUSPEND", true}, {"alternation", "unsigned|struct|install|remove", true},
    {"dot-star", ".*foo.*bar", true},
};

// Cuts text at each '\n' without copying. Empty lines are kept, but a final newline adds no extra
// line: "a\n\nb\n" gives "a", "" and "b".
void SplitLines(Corpus* corpus) {
  std::string_view all(corpus->text);
  std::size_t at = 0;
  while (at < all.size()) {
    std::size_t end = all.find('\n', at);
    // A last line without a newline runs to the end of the text; at then becomes size + 1, which
    // ends the loop.
    if (end == std::string_view::npos) end = all.size();
    corpus->lines.push_back(all.substr(at, end - at));
    at = end + 1;
  }
}

Corpus LoadHeaders() {
  Corpus corpus{"headers", {}, {}};
  std::vector<std::filesystem::path> files;
  for (const char* folder : {"/usr/include", "/usr/include/linux", "/usr/include/x86_64-linux-gnu/sys"}) {
    // With an error_code the iterator doesn't throw for a folder that can't be opened; it equals
    // the end iterator, and the folder adds nothing.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
      if (entry.is_regular_file() && entry.path().extension() == ".h") files.push_back(entry.path());
  }
  // Directory order is unspecified. Sorting makes the size cap below keep the same headers on
  // every run over the same files.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    corpus.text += bytes.str();
    // The check comes after a whole file is added, so the corpus may pass 2 MB by part of the last
    // header, and no header is cut short.
    if (corpus.text.size() > 2 * 1024 * 1024) break;
  }
  SplitLines(&corpus);
  return corpus;
}

// The package manager's log when there is one; otherwise lines of the same
// shape, so the benchmark runs on any machine.
Corpus LoadLog() {
  Corpus corpus{"log", {}, {}};
  std::ifstream in("/var/log/dpkg.log", std::ios::binary);
  if (in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    corpus.text = bytes.str();
  }
  // A log that is present but under 100,000 bytes is kept, and made-up lines are added after it
  // until the text reaches 500,000 bytes.
  if (corpus.text.size() < 100000) {
    static const char* const kActions[] = {
        "status installed", "status unpacked", "status half-configured", "configure", "upgrade", "remove", "trigproc"};
    char line[200];
    for (int i = 0; corpus.text.size() < 500000; ++i) {
      // The differing moduli vary the fields without a random source, so the lines are the same on
      // every run. For i = 30: day 03, time 12:30:30, action kActions[2] ("status
      // half-configured"), libexample30, versions 1.3.4-1 and 1.3.8-2.
      std::snprintf(line, sizeof line, "2024-05-%02d 12:%02d:%02d %s libexample%d:amd64 1.%d.%d-1 1.%d.%d-2\n",
                    1 + i % 28, i % 60, (i * 7) % 60, kActions[i % 7], i % 50, i % 9, i % 13, i % 9, i % 11);
      corpus.text += line;
    }
  }
  SplitLines(&corpus);
  return corpus;
}

// Loaded once, on the first call, which main makes while registering, so reading files is never
// part of a measured time. main keeps pointers to the elements, so the vector must not grow after
// that.
std::vector<Corpus>& Corpora() {
  static std::vector<Corpus> corpora = [] {
    std::vector<Corpus> loaded;
    loaded.push_back(LoadHeaders());
    loaded.push_back(LoadLog());
    return loaded;
  }();
  return corpora;
}

void SetCounters(benchmark::State& state, const Corpus& corpus, long matched) {
  // The byte count is that of the whole text, newlines included, although the engines are handed
  // lines without them. It is the same for all three, so their rates stay comparable.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(corpus.text.size()));
  state.counters["lines_matched"] = double(matched);
}

// The expression is compiled once, outside the measured loop, so the time covers searching only.
// RunStdRegex and RunPcre2 do the same.
void RunEngine(benchmark::State& state, const Corpus& corpus, const PatternCase& row) {
  RegexMatcher matcher;
  if (!matcher.SetExpressionUtf8(row.pattern, row.case_sensitive)) {
    state.SkipWithError("does not compile");
    return;
  }
  long matched = 0;
  for (auto _ : state) {
    // Reset on each pass, so the counter reports the lines matched in one pass however many
    // iterations the library chooses.
    matched = 0;
    int start = 0;
    int length = 0;
    for (std::string_view line : corpus.lines) matched += matcher.Find(line, &start, &length);
    benchmark::DoNotOptimize(matched);
  }
  SetCounters(state, corpus, matched);
}

void RunStdRegex(benchmark::State& state, const Corpus& corpus, const PatternCase& row) {
  auto flags = std::regex::ECMAScript;
  if (!row.case_sensitive) flags |= std::regex::icase;
  // A pattern that std::regex can't read throws std::regex_error here, where the other two runners
  // skip the benchmark with a message.
  std::regex expression(row.pattern, flags);
  std::cmatch match;
  long matched = 0;
  for (auto _ : state) {
    matched = 0;
    for (std::string_view line : corpus.lines)
      matched += std::regex_search(line.data(), line.data() + line.size(), match, expression);
    benchmark::DoNotOptimize(matched);
  }
  SetCounters(state, corpus, matched);
}

void RunPcre2(benchmark::State& state, const Corpus& corpus, const PatternCase& row) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(row.pattern), PCRE2_ZERO_TERMINATED,
                                   row.case_sensitive ? 0 : PCRE2_CASELESS, &error_code, &error_offset, nullptr);
  if (!code) {
    state.SkipWithError("does not compile");
    return;
  }
  // Sized from the compiled pattern, so it has room for every capture group, and reused for all
  // lines to keep allocation out of the loop.
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  long matched = 0;
  for (auto _ : state) {
    matched = 0;
    // Lines are views with no terminating zero, so the length is passed. A negative result, such
    // as PCRE2_ERROR_NOMATCH, counts as no match.
    for (std::string_view line : corpus.lines)
      matched += pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(line.data()), line.size(), 0, 0, data, nullptr) >= 0;
    benchmark::DoNotOptimize(matched);
  }
  SetCounters(state, corpus, matched);
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}

// One line of 1 MB: words without digits, or a single run of letters.
struct LongLineCase {
  const char* pattern;
  const char* line;  // "words" or "letters"
};

// Every pattern needs a digit at its end and neither text holds one, so a search can't stop early
// at a match.
const LongLineCase kLongLines[] = {
    {"[a-z]+[0-9]", "words"},     {"[a-z]+[0-9]", "letters"}, {"a.*[0-9]", "words"},
    {"([a-z]+ )*[0-9]", "words"}, {"[a-z ]*[0-9]", "words"},  {"(.*)(.*)[0-9]", "letters"},
};

// Whole units are added until the size is reached: "words" ends at 1,000,010 bytes (18,182 units
// of 55), while any other kind gives exactly 1,000,000 letters.
std::string LongLine(const std::string& kind) {
  std::string line;
  const std::string unit = kind == "words" ? "lorem ipsum dolor sit amet consectetur adipiscing elit " : "q";
  while (line.size() < 1000000) line += unit;
  return line;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

void PrintLongLineTable() {
  std::printf("\n%-18s %-8s %12s %12s %10s  %s\n", "1 MB line", "text", "engine ms", "grep -E ms", "vs grep",
              "found (engine/grep)");
  const std::string path = (std::filesystem::temp_directory_path() / "trawlbeam_regex_bench_line.txt").string();
  for (const LongLineCase& row : kLongLines) {
    const std::string line = LongLine(row.line);
    {
      // The inner block closes the stream, which flushes the line to disk before grep opens the
      // file.
      std::ofstream out(path, std::ios::binary);
      out << line << '\n';
    }
    RegexMatcher matcher;
    // The clock starts before the expression is set, so the engine's figure includes compiling it,
    // as grep's does.
    auto begin = std::chrono::steady_clock::now();
    matcher.SetExpressionUtf8(row.pattern, true);
    int start = 0;
    int length = 0;
    const bool found = matcher.Find(line, &start, &length);
    const double engine = Seconds(std::chrono::steady_clock::now() - begin);

    // Single quotes keep the shell from expanding the pattern's * and brackets, so a pattern in
    // kLongLines must not contain a single quote itself.
    const std::string command = std::string("grep -E -c '") + row.pattern + "' " + path + " > /dev/null";
    begin = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double grep = Seconds(std::chrono::steady_clock::now() - begin);
    // grep -c exits 0 when a line matched, 1 when none did.
    std::printf("%-18s %-8s %12.2f %12.2f %10.2f  %d/%d\n", row.pattern, row.line, engine * 1e3, grep * 1e3,
                engine / grep, int(found), status == 0 ? 1 : 0);
  }
  std::filesystem::remove(path);
}

// Collects the time per pass of every run to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Notes each run's figures, then passes all runs to the base class, which prints the usual
  // console lines.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregates such as the mean of repeated runs are left out, as are runs that failed. If a
      // name is repeated, the last run's figures stay.
      if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
      // Seconds per pass: 0.6 s of CPU time over 200 iterations is stored as 0.003 and printed as
      // 3.000 ms.
      seconds_[run.benchmark_name()] = run.cpu_accumulated_time / double(run.iterations);
      matched_[run.benchmark_name()] =
          run.counters.count("lines_matched") ? run.counters.at("lines_matched").value : -1;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintTable() const {
    std::printf("\n%-8s %-15s %13s %12s %12s %10s %10s  %s\n", "corpus", "pattern", "engine cpu ms", "std::regex",
                "pcre2", "vs std", "vs pcre2", "lines matched (engine/std/pcre2)");
    for (const Corpus& corpus : Corpora()) {
      for (const PatternCase& row : kPatterns) {
        // Must be built exactly as in main, for example "engine/headers/literal", or the lookups
        // below find nothing.
        std::string suffix = "/" + corpus.name + "/" + row.id;
        double engine = Get(seconds_, "engine" + suffix);
        double std_regex = Get(seconds_, "std_regex" + suffix);
        double pcre2 = Get(seconds_, "pcre2" + suffix);
        // A row needs all three times, so a filter that leaves out one engine also drops the rows
        // it would have been compared in.
        if (engine <= 0 || std_regex <= 0 || pcre2 <= 0) continue;
        std::printf("%-8s %-15s %13.3f %12.3f %12.3f %10.3f %10.3f  %.0f/%.0f/%.0f\n", corpus.name.c_str(), row.id,
                    engine * 1e3, std_regex * 1e3, pcre2 * 1e3, engine / std_regex, engine / pcre2,
                    Get(matched_, "engine" + suffix), Get(matched_, "std_regex" + suffix),
                    Get(matched_, "pcre2" + suffix));
      }
    }
  }

 private:
  // Returns -1 for a missing key, which no real time can be, so PrintTable can tell that a run is
  // absent.
  static double Get(const std::map<std::string, double>& values, const std::string& key) {
    auto it = values.find(key);
    return it == values.end() ? -1 : it->second;
  }
  std::map<std::string, double> seconds_;
  std::map<std::string, double> matched_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const Corpus& corpus : Corpora()) {
    for (const PatternCase& row : kPatterns) {
      std::string suffix = "/" + corpus.name + "/" + row.id;
      // The lambdas run later, from RunSpecifiedBenchmarks, so they capture pointers to objects of
      // static lifetime, not the loop's local names.
      const Corpus* c = &corpus;
      const PatternCase* s = &row;
      benchmark::RegisterBenchmark(("engine" + suffix).c_str(), [c, s](benchmark::State& st) {
        RunEngine(st, *c, *s);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("std_regex" + suffix).c_str(), [c, s](benchmark::State& st) {
        RunStdRegex(st, *c, *s);
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("pcre2" + suffix).c_str(), [c, s](benchmark::State& st) {
        RunPcre2(st, *c, *s);
      })->Unit(benchmark::kMillisecond);
    }
  }
  // Takes the library's own --benchmark_ options out of argc and argv; it has to come before the
  // run for a filter to apply.
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The reporter's maps are filled during the run, so the table can only be printed after it. The
  // long-line table does its own timing and ignores any benchmark filter.
  reporter.PrintTable();
  PrintLongLineTable();
  benchmark::Shutdown();
  return 0;
}
