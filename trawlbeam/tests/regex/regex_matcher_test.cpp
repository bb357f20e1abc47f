// RegexMatcher: the matching rules (leftmost match, first successful
// alternative, greedy repetition), the syntax errors, the case rule, and the
// guarantees for long and hostile subjects.
#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "regex/regex_matcher.h"

namespace {

struct FindCase {
  const char* pattern;
  const char* subject;
  bool found;
  int start;
  int length;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << "/" << c.pattern << "/ on \"" << c.subject << "\""; }

void ExpectFind(const FindCase& c, bool case_sensitive) {
  RegexMatcher matcher;
  QString error;
  ASSERT_TRUE(matcher.SetExpressionUtf8(c.pattern, case_sensitive, true, &error)) << error.toStdString();
  int start = -7;
  int length = -7;
  bool found = matcher.Find(c.subject, &start, &length);
  ASSERT_EQ(found, c.found);
  if (c.found) {
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(length, c.length);
  }
}

// Each row derived by hand from the matching rules.
const FindCase kCaseSensitive[] = {
    // literals and anchors; "^" and "$" hold wherever they stand
    {"abc", "abc", true, 0, 3},
    {"abc", "xxabcxx", true, 2, 3},
    {"abc", "ab", false, 0, 0},
    {"abc", "", false, 0, 0},
    {"^abc", "abcabc", true, 0, 3},
    {"^abc", "xabc", false, 0, 0},
    {"abc$", "abcabc", true, 3, 3},
    {"abc$", "abcx", false, 0, 0},
    {"^abc$", "abc", true, 0, 3},
    {"^abc$", "abcabc", false, 0, 0},
    {"^", "xyz", true, 0, 0},
    {"$", "xyz", true, 3, 0},
    {"^$", "", true, 0, 0},
    {"^$", "a", false, 0, 0},
    {"a^b", "ab", false, 0, 0},
    {"a$b", "ab", false, 0, 0},
    {"x$|y", "ay", true, 1, 1},
    {"(^a)", "ba", false, 0, 0},
    {"b|^a", "ba", true, 0, 1},
    {"b|^a", "ca", false, 0, 0},
    {"", "", true, 0, 0},
    {"", "abc", true, 0, 0},
    // any byte
    {".", "", false, 0, 0},
    {".", "a", true, 0, 1},
    {"a.c", "abc", true, 0, 3},
    {"a.c", "ac", false, 0, 0},
    {"a..", "xab", false, 0, 0},
    {".*", "", true, 0, 0},
    {".*", "abc", true, 0, 3},
    {"a.*c", "abcabc", true, 0, 6},
    {"a.*c", "abcabd", true, 0, 3},
    {".*x", "abxcdxe", true, 0, 6},
    {".*foo.*bar", "zfoo bar", true, 0, 8},
    {".*foo.*bar", "bar foo", false, 0, 0},
    {".*a.*b.*c", "abcabc", true, 0, 6},
    {".+", "", false, 0, 0},
    {".+", "ab", true, 0, 2},
    {".?", "", true, 0, 0},
    {".?b", "ab", true, 0, 2},
    // repetition of one byte: greedy, giving back only what the rest needs
    {"a*", "bbb", true, 0, 0},
    {"a*", "aab", true, 0, 2},
    {"a+", "baaa", true, 1, 3},
    {"a+", "bbb", false, 0, 0},
    {"ba*", "xbaaay", true, 1, 4},
    {"ba+", "xbby", false, 0, 0},
    {"ba?", "xbaay", true, 1, 2},
    {"colou?r", "color", true, 0, 5},
    {"colou?r", "colour", true, 0, 6},
    {"colou?r", "colouur", false, 0, 0},
    {"ab*c", "ac", true, 0, 2},
    {"ab*c", "abbbc", true, 0, 5},
    {"ab+c", "ac", false, 0, 0},
    {"ab+c", "abbc", true, 0, 4},
    {"a*a", "aaa", true, 0, 3},
    {"a*ab", "aaab", true, 0, 4},
    {"a+a", "a", false, 0, 0},
    {"a+a", "aa", true, 0, 2},
    {"x*", "", true, 0, 0},
    // an operator after a run of literal bytes applies to the last byte only
    {"abc*", "abccc", true, 0, 5},
    {"abc*", "ab", true, 0, 2},
    {"abc+", "abab abcc", true, 5, 4},
    {"abc?d", "abd", true, 0, 3},
    {"abc?d", "abcd", true, 0, 4},
    {"[a-z]*ing", "singing", true, 0, 7},
    {"[A-Z]+_SUSPEND", "x PM_SUSPEND y", true, 2, 10},
    {"[A-Z]+_SUSPEND", "pm_SUSPEND", false, 0, 0},
    {"[0-9]+", "ab123c45", true, 2, 3},
    {"[0-9]*", "ab123", true, 0, 0},
    {"[^0-9]+", "12ab3", true, 2, 2},
    {"[^a]*", "bca", true, 0, 2},
    // bracket expressions
    {"[abc]", "xxb", true, 2, 1},
    {"[abc]", "xyz", false, 0, 0},
    {"[^abc]", "abcd", true, 3, 1},
    {"[^abc]", "abc", false, 0, 0},
    {"[a-c]+", "xxcabz", true, 2, 3},
    {"[]x]", "a]", true, 1, 1},
    {"[]x]", "ax", true, 1, 1},
    {"[]x]+", "]x]y", true, 0, 3},
    {"[^]x]", "]xa", true, 2, 1},
    {"[a-]", "b-", true, 1, 1},
    {"[a-]", "ba", true, 1, 1},
    {"[-a]", "x-", true, 1, 1},
    {"[^-]", "--x", true, 2, 1},
    {"[\\]", "a\\b", true, 1, 1},
    {"[\\d]", "d", true, 0, 1},
    {"[\\d]", "5", false, 0, 0},
    {"[.]", "a.b", true, 1, 1},
    {"[.]", "ab", false, 0, 0},
    {"[*+?]", "a?b", true, 1, 1},
    {"[a-cx-z]", "mmy", true, 2, 1},
    {"[a-c-e]", "d", true, 0, 1},
    {"[a-a]", "a", true, 0, 1},
    {"[$^]", "a^", true, 1, 1},
    {"[(|)]", "a|", true, 1, 1},
    // escapes: the next byte is literal, there are no class escapes
    {"a\\.b", "axb a.b", true, 4, 3},
    {"\\*", "a*", true, 1, 1},
    {"\\d", "5d", true, 1, 1},
    {"\\\\", "a\\", true, 1, 1},
    {"a\\*", "aaa*", true, 2, 2},
    {"\\(a\\)", "(a)", true, 0, 3},
    {"\\^a", "b^a", true, 1, 2},
    {"a\\$", "a$b", true, 0, 2},
    {"{2}", "a{2}", true, 1, 3},
    {"a{2}", "aa", false, 0, 0},
    {"]", "a]", true, 1, 1},
    {"a}", "a}", true, 0, 2},
    // alternatives: the first that leads to success wins, not the longest
    {"a|ab", "ab", true, 0, 1},
    {"ab|a", "ab", true, 0, 2},
    {"cat|dog", "hotdog", true, 3, 3},
    {"cat|dog", "catdog", true, 0, 3},
    {"x|y|z", "abz", true, 2, 1},
    {"a|", "b", true, 0, 0},
    {"|a", "a", true, 0, 0},
    {"b|a|", "ca", true, 0, 0},
    {"int|char|void", "  void f(char c)", true, 2, 4},
    {"ab|cd|ef", "xxefcd", true, 2, 2},
    // groups
    {"(ab)", "xab", true, 1, 2},
    {"(ab)*", "ababx", true, 0, 4},
    {"(ab)*", "xab", true, 0, 0},
    {"(ab)+", "xabab", true, 1, 4},
    {"(ab)+", "aabb", true, 1, 2},
    {"(ab)?c", "abc", true, 0, 3},
    {"(ab)?c", "ac", true, 1, 1},
    {"x(a|b)*y", "xababy", true, 0, 6},
    {"x(a|b)*y", "xabcy", false, 0, 0},
    {"(a|ab)c", "abc", true, 0, 3},
    {"(a|ab)(c|bcd)", "abcd", true, 0, 4},
    {"(a*)b", "aab", true, 0, 3},
    {"(a*)?b", "b", true, 0, 1},
    {"(a+|b)+", "abba", true, 0, 4},
    {"((a)(b))", "ab", true, 0, 2},
    {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "xabcdefghi", true, 1, 9},
    {"()", "abc", true, 0, 0},
    {"(|a)b", "ab", true, 0, 2},
    {"(a|b)*c", "abac", true, 0, 4},
    {"(a|b)*c", "abab", false, 0, 0},
    {"a(b|c)+d", "abcbd", true, 0, 5},
    {"(aa|a)a", "aa", true, 0, 2},
    {"(aa|a)*", "aaa", true, 0, 3},
    {"(a|aa)*b", "aaab", true, 0, 4},
    {"(a|ab)*c", "abc", true, 0, 3},
    {"(ab|a)(bc|c)?", "abc", true, 0, 3},
    {"(a)?a", "a", true, 0, 1},
    {"(x+x+)+y", "xxxxy", true, 0, 5},
    {"(x+x+)+y", "xxxx", false, 0, 0},
    {"a(b)?c(d)?", "acd", true, 0, 3},
    // bytes above 0x7F are ordinary bytes
    {"\xC3\xA9t\xC3\xA9", "un \xC3\xA9t\xC3\xA9", true, 3, 5},
    {"[\xC3\xA9]+", "ab\xC3\xA9\xC3\xA9", true, 2, 4},
    {"\xC3.", "\xC3\xA9", true, 0, 2},
};

class RegexFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(RegexFindTest, CaseSensitive) { ExpectFind(GetParam(), true); }

INSTANTIATE_TEST_SUITE_P(HandDerived, RegexFindTest, testing::ValuesIn(kCaseSensitive));

// The expression and a copy of the subject are lowered; offsets stay those
// of the original bytes.
const FindCase kCaseInsensitive[] = {
    {"ABC", "xabcx", true, 1, 3},
    {"abc", "XABCX", true, 1, 3},
    {"[A-C]", "b", true, 0, 1},
    {"[A-C]", "B", true, 0, 1},
    {"[a-z]+", "ABC", true, 0, 3},
    {"\xC3\x89T\xC3\x89", "un \xC3\xA9t\xC3\xA9 chaud", true, 3, 5},  // ÉTÉ finds été
    {"\xC3\xA9t\xC3\xA9", "UN \xC3\x89T\xC3\x89", true, 3, 5},        // été finds ÉTÉ
    {"\xC5\x92UVRE", "chef-d'\xC5\x93uvre", true, 7, 6},              // ŒUVRE finds œuvre
    {"stra\xC3\x9F"
     "e",
     "STRASSE", false, 0, 0},  // ß has no one-letter upper case
    {"^\xC3\x80"
     "B$",
     "\xC3\xA0"
     "b",
     true, 0, 3},  // ÀB finds àb
};

class RegexFindCaseInsensitiveTest : public testing::TestWithParam<FindCase> {};

TEST_P(RegexFindCaseInsensitiveTest, LowersExpressionAndSubject) { ExpectFind(GetParam(), false); }

INSTANTIATE_TEST_SUITE_P(HandDerived, RegexFindCaseInsensitiveTest, testing::ValuesIn(kCaseInsensitive));

TEST(RegexMatcherTest, CaseSensitiveMatchingDoesNotFold) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("ABC", true));
  EXPECT_FALSE(matcher.Find("xabcx", nullptr, nullptr));
  EXPECT_TRUE(matcher.Find("xABCx", nullptr, nullptr));
}

TEST(RegexMatcherTest, CaseInsensitiveExpressionIsStoredLowered) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpression(QStringLiteral("[A-Z]+\u00C9"), false));
  EXPECT_EQ(matcher.Expression(), QStringLiteral("[a-z]+\u00E9"));
  ASSERT_TRUE(matcher.SetExpression(QStringLiteral("[A-Z]+\u00C9"), true));
  EXPECT_EQ(matcher.Expression(), QStringLiteral("[A-Z]+\u00C9"));
}

// Find works on a range inside a larger buffer: the byte after the range is
// not part of the subject, so "$" holds at the range's end.
TEST(RegexMatcherTest, FindsInsideAByteRangeWithoutCopying) {
  const std::string buffer = "first line\rsecond LINE here\rthird";
  std::string_view line(buffer.data() + 11, 16);  // "second LINE here"
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("line here$", false));
  int start = 0;
  int length = 0;
  ASSERT_TRUE(matcher.Find(line, &start, &length));
  EXPECT_EQ(start, 7);
  EXPECT_EQ(length, 9);
  EXPECT_EQ(buffer, "first line\rsecond LINE here\rthird");  // the caller's bytes are untouched
  ASSERT_TRUE(matcher.SetExpressionUtf8("here.", true));
  EXPECT_FALSE(matcher.Find(line, &start, &length));
}

TEST(RegexMatcherTest, ReportsGroupsAndMatchText) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("x(a|b)*(y)", true));
  ASSERT_TRUE(matcher.Find("--xababy", nullptr, nullptr));
  EXPECT_EQ(matcher.MatchText(), "xababy");
  EXPECT_EQ(matcher.GroupStart(0), 2);
  EXPECT_EQ(matcher.GroupEnd(0), 8);
  // A repeated group holds its last repetition.
  EXPECT_EQ(matcher.GroupStart(1), 6);
  EXPECT_EQ(matcher.GroupEnd(1), 7);
  EXPECT_EQ(matcher.GroupStart(2), 7);
  EXPECT_EQ(matcher.GroupStart(3), -1);
}

// Every way an expression can be malformed; the error text quotes the stored
// expression, lower-cased when matching ignores case.
TEST(RegexMatcherTest, RefusesMalformedExpressions) {
  const char* const kInvalid[] = {
      "*",     "+a",    "?",     "a|*",     "(*a)", "a**",  "a*+",  "a+?",  "a??",   "a(b)**", "(a*)*",
      "(a*)+", "(a?)*", "(|a)*", "(a|b*)+", "()*",  "^*",   "$+",   "(^)*", "[z-a]", "[abc",   "[",
      "[]",    "[^]",   "[a-",   "(abc",    "(",    "((a)", "abc)", ")",    "a)(",   "a\\",    "\\",
  };
  for (const char* pattern : kInvalid) {
    RegexMatcher matcher;
    QString error;
    EXPECT_FALSE(matcher.SetExpressionUtf8(pattern, true, true, &error)) << pattern;
    EXPECT_FALSE(matcher.IsCompiled()) << pattern;
    EXPECT_EQ(error, QStringLiteral("The expression: %1 is not valid").arg(QString::fromUtf8(pattern))) << pattern;
  }
  RegexMatcher matcher;
  QString error;
  EXPECT_FALSE(matcher.SetExpression(QStringLiteral("AB**"), false, true, &error));
  EXPECT_EQ(error, QStringLiteral("The expression: ab** is not valid"));
}

TEST(RegexMatcherTest, FindOnAnInvalidExpressionFailsEveryTime) {
  RegexMatcher matcher;
  EXPECT_TRUE(matcher.SetExpressionUtf8("(a", true, false));
  EXPECT_FALSE(matcher.IsCompiled());
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(matcher.Find("(a", nullptr, nullptr));
  // A valid expression set without compiling is compiled by the first Find.
  EXPECT_TRUE(matcher.SetExpressionUtf8("a+", true, false));
  int start = 0;
  int length = 0;
  EXPECT_TRUE(matcher.Find("baa", &start, &length));
  EXPECT_TRUE(matcher.IsCompiled());
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 2);
}

TEST(RegexMatcherTest, NineGroupsCompileAndTheTenthGivesTooManyParens) {
  RegexMatcher matcher;
  QString error;
  QString fault;
  EXPECT_TRUE(matcher.SetExpressionUtf8("(a)(b)(c)(d)(e)(f)(g)(h)(i)", true, true, &error, &fault));
  EXPECT_TRUE(matcher.SetExpressionUtf8("(((((((((a)))))))))", true, true, &error, &fault));
  EXPECT_TRUE(fault.isEmpty());

  EXPECT_FALSE(matcher.SetExpressionUtf8("(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)", true, true, &error, &fault));
  EXPECT_EQ(fault, QStringLiteral("Too many parens (). Max number allowed in expression is 10\n"));
  EXPECT_EQ(error, QStringLiteral("The expression: (a)(b)(c)(d)(e)(f)(g)(h)(i)(j) is not valid"));

  fault.clear();
  EXPECT_FALSE(matcher.SetExpressionUtf8("((((((((((a))))))))))", true, true, &error, &fault));
  EXPECT_EQ(fault, QStringLiteral("Too many parens (). Max number allowed in expression is 10\n"));
  // A fault without a text of its own leaves the fault text empty.
  EXPECT_FALSE(matcher.SetExpressionUtf8("(a", true, true, &error, &fault));
  EXPECT_TRUE(fault.isEmpty());
}

// Class ranges compare unsigned bytes, so a range may run from ASCII into
// the bytes above 0x7F; a range that runs backwards is still refused.
TEST(RegexMatcherTest, ClassRangesCompareUnsignedBytes) {
  RegexMatcher matcher;
  ASSERT_TRUE(matcher.SetExpressionUtf8("[a-\xE9]", true));
  int start = 0;
  int length = 0;
  EXPECT_TRUE(matcher.Find("\xE0", &start, &length));
  EXPECT_TRUE(matcher.Find("z", &start, &length));
  EXPECT_FALSE(matcher.Find("\xF0", &start, &length));
  EXPECT_FALSE(matcher.SetExpressionUtf8("[\xE9-a]", true));
}

// Node offsets are 16 bits wide: a program that would not fit is refused
// instead of being linked wrongly.
TEST(RegexMatcherTest, RefusesAnExpressionTooLongForItsProgram) {
  RegexMatcher matcher;
  std::string fits(30000, 'a');
  ASSERT_TRUE(matcher.SetExpressionUtf8(fits, true));
  int start = -1;
  int length = -1;
  ASSERT_TRUE(matcher.Find("b" + fits, &start, &length));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 30000);

  QString error;
  EXPECT_FALSE(matcher.SetExpressionUtf8(std::string(33000, 'a'), true, true, &error));
  EXPECT_TRUE(error.startsWith(QStringLiteral("The expression: aaa")));
  // Many small nodes overflow too: 8000 groups-free alternatives.
  std::string alternatives;
  for (int i = 0; i < 8000; ++i) alternatives += i ? "|ab" : "ab";
  EXPECT_FALSE(matcher.SetExpressionUtf8(alternatives, true));
}

// Long and hostile subjects: no recursion per repetition, no exponential
// search, and the same answer plain backtracking gives.
TEST(RegexMatcherTest, LongSubjectsAndNestedRepetitionsReturnTheBacktrackingAnswer) {
  std::string megabyte;
  for (int i = 0; i < 512 * 1024; ++i) megabyte += "ab";
  struct Long {
    const char* pattern;
    std::string subject;
    bool found;
    int start;
    int length;
  };
  const std::string a10k(10000, 'a');
  const Long cases[] = {
      {"(ab)*", megabyte, true, 0, int(megabyte.size())},
      {"(ab)+$", "x" + megabyte, true, 1, int(megabyte.size())},
      {"(a|b)*c", megabyte, false, 0, 0},
      {".*", megabyte, true, 0, int(megabyte.size())},
      {"(a|aa)*b", a10k, false, 0, 0},
      {"(a|aa)*b", a10k + "b", true, 0, 10001},
      {"(a|aa)*c", "x" + a10k + "b" + a10k + "c", true, 10002, 10001},
      {"(a+)+b", a10k, false, 0, 0},
      {"(x+x+)+y", std::string(3000, 'x'), false, 0, 0},
      {"((a|a)|a)*b", std::string(2000, 'a'), false, 0, 0},
  };
  for (const Long& c : cases) {
    RegexMatcher matcher;
    ASSERT_TRUE(matcher.SetExpressionUtf8(c.pattern, true)) << c.pattern;
    int start = -1;
    int length = -1;
    ASSERT_EQ(matcher.Find(c.subject, &start, &length), c.found) << c.pattern;
    if (c.found) {
      EXPECT_EQ(start, c.start) << c.pattern;
      EXPECT_EQ(length, c.length) << c.pattern;
    }
  }
}

// Expressions typed by the user or read from criteria files are arbitrary
// bytes: whatever they hold, compiling and matching stay within bounds.
TEST(RegexMatcherTest, ArbitraryBytesNeverBreakCompilingOrMatching) {
  const std::string alphabet = std::string("^$.[]()|?+*\\-ab{}") + '\0' + "\x80\xC3\xA9\xFF";
  std::mt19937 random(99u);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
  for (int round = 0; round < 20000; ++round) {
    std::string pattern;
    for (int i = pick(12); i > 0; --i) pattern += alphabet[std::size_t(pick(int(alphabet.size())))];
    RegexMatcher matcher;
    matcher.SetExpressionUtf8(pattern, pick(2) == 0);
    for (int s = 0; s < 4; ++s) {
      std::string subject;
      for (int i = pick(10); i > 0; --i) subject += alphabet[std::size_t(pick(int(alphabet.size())))];
      int start = -1;
      int length = -1;
      if (matcher.Find(subject, &start, &length)) {
        ASSERT_GE(start, 0) << pattern;
        ASSERT_GE(length, 0) << pattern;
        ASSERT_LE(start + length, int(subject.size())) << pattern;
      }
    }
  }
}

TEST(RegexMatcherTest, CopiesCarryTheExpressionAndCaseRule) {
  RegexMatcher original;
  ASSERT_TRUE(original.SetExpressionUtf8("B+", false));
  RegexMatcher copy(original);
  int start = 0;
  int length = 0;
  ASSERT_TRUE(copy.Find("aBbB", &start, &length));
  EXPECT_EQ(start, 1);
  EXPECT_EQ(length, 3);
  RegexMatcher moved(std::move(copy));
  ASSERT_TRUE(moved.Find("xb", &start, &length));
  EXPECT_EQ(start, 1);
}

}  // namespace
