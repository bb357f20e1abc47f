// Cross-checks RegexMatcher against PCRE2 on random expressions written in
// the syntax both understand the same way (literals, ".", bracket
// expressions, groups, "|", "*", "+", "?", "^" at the start, "$" at the end)
// and random subjects. Both engines pick the leftmost match and, there, the
// first successful alternative with greedy repetition, so start and length
// must agree. PCRE2 runs with DOTALL and DOLLAR_ENDONLY so that "." and "$"
// treat every byte alike, as lines handed to the matcher do.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <gtest/gtest.h>

#include <QString>

#include <random>
#include <string>

#include "regex/regex_matcher.h"

namespace {

class PatternGenerator {
 public:
  PatternGenerator(unsigned seed, bool letters_with_case) : random_(seed), letters_with_case_(letters_with_case) {}

  std::string Pattern() {
    groups_ = 0;
    std::string pattern;
    if (Chance(15)) pattern += '^';
    pattern += Expression(0);
    if (Chance(15)) pattern += '$';
    return pattern;
  }

  std::string Subject() {
    static const char kCommon[] = "abcab";
    static const char kCased[] = "abAB";
    static const char kRare[] = ".*+?()[]|^$\\{}-d";
    std::string subject;
    int length = Pick(13);
    for (int i = 0; i < length; ++i) {
      if (Chance(8))
        subject += kRare[Pick(sizeof kRare - 1)];
      else if (letters_with_case_)
        subject += kCased[Pick(sizeof kCased - 1)];
      else
        subject += kCommon[Pick(sizeof kCommon - 1)];
    }
    return subject;
  }

 private:
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool Chance(int percent) { return Pick(100) < percent; }

  std::string Expression(int depth) {
    std::string text = Branch(depth);
    while (Chance(depth == 0 ? 30 : 35)) text += "|" + Branch(depth);
    return text;
  }

  std::string Branch(int depth) {
    std::string text;
    int pieces = Pick(4) + (Chance(90) ? 1 : 0);
    for (int i = 0; i < pieces; ++i) text += Piece(depth);
    return text;
  }

  std::string Piece(int depth) {
    std::string text = Atom(depth);
    int roll = Pick(100);
    if (roll < 12)
      text += '*';
    else if (roll < 22)
      text += '+';
    else if (roll < 32)
      text += '?';
    return text;
  }

  std::string Atom(int depth) {
    int roll = Pick(100);
    if (roll < 12) return ".";
    if (roll < 24) return Class();
    if (roll < 36 && depth < 3 && groups_ < 9) {
      ++groups_;
      return "(" + Expression(depth + 1) + ")";
    }
    if (roll < 42) {
      static const char kEscapable[] = ".*+?()[|^$\\";
      return std::string("\\") + kEscapable[Pick(sizeof kEscapable - 1)];
    }
    if (roll < 45) {
      static const char kPlain[] = "]}{-d";
      return std::string(1, kPlain[Pick(sizeof kPlain - 1)]);
    }
    std::string run;
    int length = 1 + Pick(3);
    for (int i = 0; i < length; ++i) run += Letter();
    return run;
  }

  char Letter() {
    static const char kLetters[] = "abc";
    static const char kCased[] = "abAB";
    return letters_with_case_ ? kCased[Pick(sizeof kCased - 1)] : kLetters[Pick(sizeof kLetters - 1)];
  }

  // Members are letters, ranges between letters (not when letters have case:
  // lowering the ends changes a range's meaning), a leading "]" or "-" and a
  // trailing "-". A "-" right after a range is left out: engines disagree on it.
  std::string Class() {
    std::string text = "[";
    if (Chance(30)) text += '^';
    if (Chance(10))
      text += ']';
    else if (Chance(8))
      text += '-';
    int members = 1 + Pick(3);
    for (int i = 0; i < members; ++i) {
      if (!letters_with_case_ && Chance(30)) {
        char from = "abcd"[Pick(4)];
        char to = "abcd"[Pick(4)];
        if (from > to) std::swap(from, to);
        text += from;
        text += '-';
        text += to;
        break;
      }
      text += Letter();
    }
    if (Chance(10) && text.back() != '-') text += '-';
    return text + "]";
  }

  std::mt19937 random_;
  bool letters_with_case_;
  int groups_ = 0;
};

struct Pcre2Match {
  bool ok = false;  // compiled and matched or not without an engine error
  bool found = false;
  int start = 0;
  int length = 0;
};

Pcre2Match MatchWithPcre2(pcre2_code* code, pcre2_match_data* data, const std::string& subject) {
  Pcre2Match result;
  int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, data, nullptr);
  if (rc == PCRE2_ERROR_NOMATCH) {
    result.ok = true;
    return result;
  }
  if (rc < 0) return result;
  PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data);
  result.ok = result.found = true;
  result.start = int(ovector[0]);
  result.length = int(ovector[1] - ovector[0]);
  return result;
}

void RunDifferential(unsigned seed, bool case_sensitive, int patterns) {
  PatternGenerator generator(seed, !case_sensitive);
  pcre2_match_data* data = pcre2_match_data_create(32, nullptr);
  int compared = 0;
  int mismatches = 0;
  for (int p = 0; p < patterns && mismatches < 10; ++p) {
    std::string pattern = generator.Pattern();
    RegexMatcher matcher;
    if (!matcher.SetExpressionUtf8(pattern, case_sensitive)) continue;  // e.g. (a*)*: refused here only

    int error_code = 0;
    PCRE2_SIZE error_offset = 0;
    uint32_t options = PCRE2_DOTALL | PCRE2_DOLLAR_ENDONLY | (case_sensitive ? 0 : PCRE2_CASELESS);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error_code,
                                     &error_offset, nullptr);
    EXPECT_NE(code, nullptr) << "PCRE2 refuses " << pattern;
    if (!code) {
      ++mismatches;
      continue;
    }
    for (int s = 0; s < 12; ++s) {
      std::string subject = generator.Subject();
      Pcre2Match expected = MatchWithPcre2(code, data, subject);
      if (!expected.ok) continue;  // PCRE2 gave up (match limit)
      int start = -1;
      int length = -1;
      bool found = matcher.Find(subject, &start, &length);
      ++compared;
      if (found != expected.found || (found && (start != expected.start || length != expected.length))) {
        ++mismatches;
        ADD_FAILURE() << "pattern /" << pattern << "/ subject \"" << subject << "\": engine "
                      << (found ? std::to_string(start) + "+" + std::to_string(length) : "no match") << ", PCRE2 "
                      << (expected.found ? std::to_string(expected.start) + "+" + std::to_string(expected.length)
                                         : "no match");
        break;
      }
    }
    pcre2_code_free(code);
  }
  pcre2_match_data_free(data);
  // Most generated expressions must be comparable, or the check proves little.
  EXPECT_GT(compared, patterns * 12 / 2);
}

TEST(RegexDifferentialTest, AgreesWithPcre2OnRandomExpressions) { RunDifferential(20240501u, true, 20000); }

TEST(RegexDifferentialTest, AgreesWithPcre2CaselessOnAsciiLetters) { RunDifferential(7u, false, 5000); }

}  // namespace
