// What a compiled expression tells the content scan before any line is
// matched: the literals every match contains, whether the expression is one
// literal, the case rule, anchoring and the first byte. Each row is checked
// against the expression's meaning, and every claimed literal set is also
// checked on real matches: a subject that matches holds one of the literals.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "regex/regex_matcher.h"

namespace {

struct AnalysisCase {
  const char* pattern;
  bool case_sensitive;
  std::vector<std::string> literals;  // in sorted order
  bool is_literal;
  bool anchored;
  bool uses_line_start;
  char first_byte;
};

void PrintTo(const AnalysisCase& c, std::ostream* os) {
  *os << "/" << c.pattern << "/" << (c.case_sensitive ? "" : " ignoring case");
}

class RegexAnalysisTest : public testing::TestWithParam<AnalysisCase> {};

TEST_P(RegexAnalysisTest, TellsTheScanWhatEveryMatchHolds) {
  const AnalysisCase& c = GetParam();
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8(c.pattern, c.case_sensitive));
  const RegexAnalysis& analysis = matcher.Analysis();
  std::vector<std::string> literals = analysis.literals;
  std::sort(literals.begin(), literals.end());
  EXPECT_EQ(literals, c.literals);
  EXPECT_EQ(analysis.is_literal, c.is_literal);
  EXPECT_EQ(analysis.case_sensitive, c.case_sensitive);
  EXPECT_EQ(analysis.anchored, c.anchored);
  EXPECT_EQ(analysis.uses_line_start, c.uses_line_start);
  EXPECT_EQ(analysis.first_byte, static_cast<unsigned char>(c.first_byte));
}

const AnalysisCase kAnalysisCases[] = {
    // one literal
    {"xmlns", true, {"xmlns"}, true, false, false, 'x'},
    {"XmlNs", false, {"xmlns"}, true, false, false, 'x'},
    {"(abc)", true, {"abc"}, true, false, false, 0},
    {"a\\.b", true, {"a.b"}, true, false, false, 'a'},
    {"a|a", true, {"a"}, true, false, false, 0},
    // alternatives give a set; a member containing another is dropped
    {"unsigned|struct", true, {"struct", "unsigned"}, false, false, false, 0},
    {"a|ab", true, {"a"}, false, false, false, 0},
    {"(get|set)Value", true, {"getValue", "setValue"}, false, false, false, 0},
    {"[Ss]truct", true, {"Struct", "struct"}, false, false, false, 0},
    {"colou?r", true, {"color", "colour"}, false, false, false, 'c'},
    // repetitions and classes break the literal; the longest needed piece stays
    {"[A-Z]+_SUSPEND", true, {"_SUSPEND"}, false, false, false, 0},
    {"[A-Z]+_suspend", false, {"_suspend"}, false, false, false, 0},
    {"ab+c", true, {"ab"}, false, false, false, 'a'},
    {"a.*[0-9]", true, {"a"}, false, false, false, 'a'},
    {"foo.*barbaz", true, {"barbaz"}, false, false, false, 'f'},
    {"x(ab)+y", true, {"xab"}, false, false, false, 'x'},
    {"(foo|bar)[0-9]+(qux|quux)", true, {"bar", "foo"}, false, false, false, 0},
    // anchors keep the literal but not the claim that it is the match
    {"^abc", true, {"abc"}, false, true, true, 0},
    {"abc$", true, {"abc"}, false, false, false, 'a'},
    {"^a|^b", true, {"a", "b"}, false, true, true, 0},
    {"^a|b", true, {"a", "b"}, false, false, true, 0},
    {"x|(^y)", true, {"x", "y"}, false, false, true, 0},
    // nothing to look for
    {"", true, {}, false, false, false, 0},
    {"a*", true, {}, false, false, false, 0},
    {"[a-z]+[0-9]", true, {}, false, false, false, 0},
    {"abc|.", true, {}, false, false, false, 0},
    {"(ab)?", true, {}, false, false, false, 0},
    // bytes lines never hold, and non-ASCII bytes when case is ignored, are
    // left out of the literal
    {"ab\x01"
     "cde",
     true,
     {"cde"},
     false,
     false,
     false,
     'a'},
    {"tab\there", true, {"tab\there"}, true, false, false, 't'},
    {"caf\xC3\xA9s", true, {"caf\xC3\xA9s"}, true, false, false, 'c'},
    {"Caf\xC3\xA9S", false, {"caf"}, false, false, false, 'c'},
    {"\xC3\xA9", false, {}, false, false, false, '\xC3'},
};

INSTANTIATE_TEST_SUITE_P(Table, RegexAnalysisTest, testing::ValuesIn(kAnalysisCases));

TEST(RegexAnalysisTest, NothingIsKnownBeforeTheExpressionCompiles) {
  RegexMatcher matcher;
  matcher.SetExpressionUtf8("abc", true, false);
  EXPECT_TRUE(matcher.Analysis().literals.empty());
  EXPECT_FALSE(matcher.Analysis().is_literal);
  EXPECT_FALSE(matcher.SetExpressionUtf8("abc(", true));
  EXPECT_TRUE(matcher.Analysis().literals.empty());
  ASSERT_TRUE(matcher.SetExpressionUtf8("abc", true));
  EXPECT_EQ(matcher.Analysis().literals, std::vector<std::string>{"abc"});
}

// The claim the scan relies on, tried on random expressions and subjects:
// whenever Find matches, the matched text holds one of the literals (lowered
// for the case-insensitive rule), and a literal expression's match is the
// first occurrence of its literal.
TEST(RegexAnalysisTest, EveryMatchHoldsOneOfTheLiterals) {
  const std::string atoms[] = {"a", "b",   "ab",     "ba",   "c", "[ab]", "[abc]", "[a-c]",
                               ".", "\\.", "(a|bc)", "(ab)", "B", "x",    "(^a)",  "$"};
  const char repeats[] = {'\0', '\0', '\0', '*', '+', '?'};
  const char alphabet[] = "aabbcx.AB";
  std::mt19937 random(1234u);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  int checked = 0;
  for (int round = 0; round < 4000; ++round) {
    std::string pattern;
    for (int pieces = 1 + pick(4); pieces > 0; --pieces) {
      pattern += atoms[pick(int(std::size(atoms)))];
      if (char r = repeats[pick(int(std::size(repeats)))]) pattern += r;
      if (pick(8) == 0) pattern += '|';
    }
    const bool case_sensitive = pick(2) == 0;
    RegexMatcher matcher;
    if (!matcher.SetExpressionUtf8(pattern, case_sensitive)) continue;
    const RegexAnalysis analysis = matcher.Analysis();
    for (int s = 0; s < 20; ++s) {
      std::string subject;
      for (int i = pick(12); i > 0; --i) subject += alphabet[pick(int(sizeof alphabet - 1))];
      int start = 0;
      int length = 0;
      if (!matcher.Find(subject, &start, &length)) continue;
      std::string matched = subject.substr(std::size_t(start), std::size_t(length));
      if (!case_sensitive) std::transform(matched.begin(), matched.end(), matched.begin(), ::tolower);
      if (!analysis.literals.empty()) {
        ++checked;
        bool holds = std::any_of(analysis.literals.begin(), analysis.literals.end(),
                                 [&](const std::string& l) { return matched.find(l) != std::string::npos; });
        EXPECT_TRUE(holds) << "/" << pattern << "/ matched \"" << matched << "\" in \"" << subject << "\"";
      }
      if (analysis.is_literal) {
        std::string lowered = subject;
        if (!case_sensitive) std::transform(lowered.begin(), lowered.end(), lowered.begin(), ::tolower);
        EXPECT_EQ(std::size_t(start), lowered.find(analysis.literals[0])) << pattern;
        EXPECT_EQ(std::size_t(length), analysis.literals[0].size()) << pattern;
      }
    }
  }
  EXPECT_GT(checked, 1000);
}

}  // namespace
