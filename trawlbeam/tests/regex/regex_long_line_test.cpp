// Matching long lines: the work grows with the line's length times the
// program's size, never with the square of the length, and the answer stays
// the one plain backtracking gives (checked against PCRE2 on shorter lines
// of the same shape, which PCRE2 itself searches in quadratic time). The work
// is the executor's own count of nodes visited and bytes examined, so a
// quadratic search fails here by its count, whatever the machine's speed.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <string>

#include "regex/regex_compiler.h"
#include "regex/regex_executor.h"
#include "regex/regex_matcher.h"
#include "regex/regex_program.h"

namespace {

std::string Repeat(const std::string& unit, std::size_t bytes) {
  std::string text;
  while (text.size() < bytes) text += unit;
  return text;
}

// The subject is unit repeated to a length, then tail.
struct LongCase {
  const char* pattern;
  const char* unit;
  const char* tail;
  bool found;  // the answer on the long subject
  int start;
  int length;
};

void PrintTo(const LongCase& c, std::ostream* os) { *os << "/" << c.pattern << "/ on \"" << c.unit << "\"..."; }

constexpr std::size_t kLong = 200000;
constexpr std::size_t kShort = 3000;  // PCRE2 searches these lines in quadratic time
const char kWords[] = "lorem ipsum dolor sit amet ";
const int kWordsLong = int(std::string(kWords).size()) * int((kLong + sizeof kWords - 2) / (sizeof kWords - 1));
const int kFieldsLong = 11 * int((kLong + 10) / 11);

const LongCase kLongCases[] = {
    {"[a-z]+[0-9]", "q", "", false, 0, 0},
    {"[a-z]+[0-9]", "q", "7", true, 0, int(kLong) + 1},
    {"[a-z]+[0-9]", kWords, "", false, 0, 0},
    {"a.*[0-9]", kWords, "", false, 0, 0},
    {"a.*[0-9]", kWords, "1x", true, 22, kWordsLong - 21},
    {"m.*x", kWords, "", false, 0, 0},
    {"[a-z ]*[0-9]", kWords, "", false, 0, 0},
    {"([a-z]+ )*[0-9]", kWords, "", false, 0, 0},
    {"([a-z]+ )*[0-9]", kWords, "9", true, 0, kWordsLong + 1},
    {"(a|aa)*b", "a", "a", false, 0, 0},
    {"(ab|a)*c", "ab", "", false, 0, 0},
    {"(ab|a)*c", "ab", "c", true, 0, int(kLong) + 1},
    {"q*q*q*r", "q", "", false, 0, 0},
    {"[^,]*,[^,]*;", "alpha,beta,", "", false, 0, 0},
    {"[^,]*,[^,]*;", "alpha,beta,", "gamma;", true, kFieldsLong - 5, 11},
    {".*x.*y", "x.", "", false, 0, 0},
    {"(.*)(.*)(.*)z", "q", "", false, 0, 0},
    {"q+$", "q", "r", false, 0, 0},
    {"(qq)+r", "q", "", false, 0, 0},
};

// PCRE2's answer, or nothing when it gives up (match limit).
bool Pcre2Find(const char* pattern, const std::string& subject, bool* found, int* start, int* length) {
  int error_code = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                                   PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY, &error_code, &error_offset, nullptr);
  if (!code) return false;
  pcre2_match_data* data = pcre2_match_data_create(32, nullptr);
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
  bool answered = rc >= 0 || rc == PCRE2_ERROR_NOMATCH;
  *found = rc >= 0;
  if (rc >= 0) {
    PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
    *start = int(ovector[0]);
    *length = int(ovector[1] - ovector[0]);
  }
  pcre2_match_data_free(data);
  pcre2_code_free(code);
  return answered;
}

class RegexLongLineTest : public testing::TestWithParam<LongCase> {};

TEST_P(RegexLongLineTest, WorkGrowsWithLengthTimesProgramSize) {
  const LongCase& c = GetParam();
  RegexProgram program;
  ASSERT_EQ(RegexCompiler::Compile(c.pattern, &program), RegexCompileResult::kOk);
  const std::string subject = Repeat(c.unit, kLong) + c.tail;
  RegexExecutor executor;
  const bool found = executor.Execute(program, subject);
  ASSERT_EQ(found, c.found);
  if (found) {
    EXPECT_EQ(executor.group_start[0], c.start);
    EXPECT_EQ(executor.group_end[0] - executor.group_start[0], c.length);
  }
  const std::uint64_t bound = 16 * (std::uint64_t(subject.size()) + 1) * program.code.size();
  EXPECT_LE(executor.Work(), bound);
}

TEST_P(RegexLongLineTest, AgreesWithPcre2OnTheSameShapeOfLine) {
  const LongCase& c = GetParam();
  const std::string subject = Repeat(c.unit, kShort) + c.tail;
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8(c.pattern, true));
  int start = -1;
  int length = -1;
  const bool found = matcher.Find(subject, &start, &length);
  bool pcre_found = false;
  int pcre_start = 0;
  int pcre_length = 0;
  ASSERT_TRUE(Pcre2Find(c.pattern, subject, &pcre_found, &pcre_start, &pcre_length));
  ASSERT_EQ(found, pcre_found);
  if (found) {
    EXPECT_EQ(start, pcre_start);
    EXPECT_EQ(length, pcre_length);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, RegexLongLineTest, testing::ValuesIn(kLongCases));

// A later piece of an over-long line does not begin the line: "^" cannot
// match at its start, wherever it stands in the expression.
TEST(RegexLongLineTest, LineStartOnlyAtTheRealStartOfALine) {
  struct PieceCase {
    const char* pattern;
    const char* subject;
    bool starts_line;
    bool found;
    int start;
  };
  const PieceCase cases[] = {
      {"^a", "abc", true, true, 0},       {"^a", "abc", false, false, 0}, {"b|^a", "abc", false, true, 1},
      {"x|(^a)", "abc", false, false, 0}, {"c$", "abc", false, true, 2},  {"a", "abc", false, true, 0},
      {"^", "abc", false, false, 0},
  };
  for (const PieceCase& c : cases) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.SetExpressionUtf8(c.pattern, true)) << c.pattern;
    int start = -1;
    int length = -1;
    ASSERT_EQ(matcher.Find(c.subject, &start, &length, c.starts_line), c.found) << c.pattern << " " << c.starts_line;
    if (c.found) {
      EXPECT_EQ(start, c.start) << c.pattern;
    }
  }
}

}  // namespace
