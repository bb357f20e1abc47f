// Length-preserving UTF-8 lower-casing: which letters fold, which stay, and
// that the byte length (and so every offset) never changes.
#include <gtest/gtest.h>

#include <QChar>
#include <QString>

#include <cctype>
#include <random>
#include <string>

#include "regex/utf8_case.h"

namespace {

// One row of the table. Both texts are read as C strings, so a row cannot hold a NUL byte.
struct FoldCase {
  const char* name;
  const char* input;
  const char* expected;
};

// The rows are spelled in bytes: C3 80 is U+00C0 and folds to C3 A0, U+00E0. U+212A takes three
// bytes but its lower case "k" takes one, so it stays. Literals are split after a hex escape
// because \x swallows every hex digit that follows: "\xC3A" would be one escape, not a byte and a
// letter.
const FoldCase kFoldCases[] = {
    {"ascii letters only", "Hello WORLD 123 @[`{ Zz", "hello world 123 @[`{ zz"},
    {"latin-1 capitals", "\xC3\x80\xC3\x89\xC3\x8E\xC3\x95\xC3\x9C\xC3\x9D\xC3\x9E",
     "\xC3\xA0\xC3\xA9\xC3\xAE\xC3\xB5\xC3\xBC\xC3\xBD\xC3\xBE"},
    {"multiplication sign and sharp s stay", "\xC3\x97\xC3\x9F", "\xC3\x97\xC3\x9F"},
    {"latin extended-a", "\xC4\x80\xC4\x90\xC5\x81\xC5\x92\xC5\xA0\xC5\xBD",
     "\xC4\x81\xC4\x91\xC5\x82\xC5\x93\xC5\xA1\xC5\xBE"},
    {"Y with diaeresis lowers into latin-1", "\xC5\xB8", "\xC3\xBF"},
    {"latin extended-b", "\xC7\x84\xC6\x81", "\xC7\x86\xC9\x93"},
    {"latin extended additional", "\xE1\xB8\x80\xE1\xBB\xB2", "\xE1\xB8\x81\xE1\xBB\xB3"},
    {"fullwidth latin", "\xEF\xBC\xA1", "\xEF\xBD\x81"},
    // lower case of another length: left alone
    {"capital sharp s", "\xE1\xBA\x9E", "\xE1\xBA\x9E"},
    {"dotted capital I", "\xC4\xB0", "\xC4\xB0"},
    {"kelvin sign", "\xE2\x84\xAA", "\xE2\x84\xAA"},
    {"A with stroke", "\xC8\xBA", "\xC8\xBA"},
    // not Latin: left alone
    {"greek", "\xCE\xA3\xCE\x91", "\xCE\xA3\xCE\x91"},
    {"cyrillic", "\xD0\x94\xD0\x96", "\xD0\x94\xD0\x96"},
    // not UTF-8: copied byte for byte, ASCII around it still lowered
    {"lead byte at the end", "AB\xC3", "ab\xC3"},
    {"lead byte before ascii",
     "\xC3"
     "A",
     "\xC3"
     "a"},
    {"stray bytes",
     "\x80\xFF"
     "Q",
     "\x80\xFF"
     "q"},
    {"overlong two-byte",
     "\xC0\x81"
     "A",
     "\xC0\x81"
     "a"},
    {"overlong three-byte", "\xE0\x80\x80", "\xE0\x80\x80"},
    {"surrogate",
     "\xED\xA0\x80"
     "B",
     "\xED\xA0\x80"
     "b"},
    {"truncated three-byte", "X\xE1\xB8", "x\xE1\xB8"},
    {"four-byte",
     "\xF0\x9F\x98\x80"
     "A",
     "\xF0\x9F\x98\x80"
     "a"},
    // letters across the eight-byte steps of the ASCII fast path
    {"word boundaries", "ABCDEFG\xC3\x89HIJKLMNOPQRSTUVWXYZ", "abcdefg\xC3\xA9hijklmnopqrstuvwxyz"},
};

class Utf8CaseTest : public testing::TestWithParam<FoldCase> {};

// Runs each row through the three entry points, returned copy, in place and caller's buffer, which
// must agree byte for byte.
TEST_P(Utf8CaseTest, LowersOnlyLettersOfTheSameLength) {
  const FoldCase& c = GetParam();
  std::string input = c.input;
  EXPECT_EQ(Utf8ToLower(input), c.expected);

  std::string in_place = input;
  Utf8ToLowerInPlace(in_place);
  EXPECT_EQ(in_place, c.expected);

  // The call is given no capacity, so the buffer must already have the input's size; that is
  // enough only because folding keeps the length. A byte left unwritten would show as '?'.
  std::string into(input.size(), '?');
  Utf8ToLowerInto(input, into.data());
  EXPECT_EQ(into, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, Utf8CaseTest, testing::ValuesIn(kFoldCases),
                         [](const testing::TestParamInfo<FoldCase>& row) {
                           // googletest accepts only letters, digits and underscores here, and
                           // names must be unique, so two labels may not differ in punctuation
                           // alone. "latin-1 capitals" becomes latin_1_capitals.
                           std::string name;
                           for (const char* p = row.param.name; *p; ++p)
                             name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                           return name;
                         });

TEST(Utf8CaseTextTest, LowersQStringsByTheSameRule) {
  EXPECT_EQ(TextToLower(QStringLiteral("\u00C9T\u00C9 \u0152UVRE \u1E9E \u03A3")),
            QStringLiteral("\u00E9t\u00E9 \u0153uvre \u1E9E \u03A3"));
}

// Against a per-character reference on random valid text drawn mostly from
// the Latin blocks: the folded text matches and keeps its length.
TEST(Utf8CaseTextTest, MatchesAPerCharacterReference) {
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 random(12345u);
  // Both bounds are inclusive. The draw goes through uint32_t because the standard distribution is
  // not defined for char32_t.
  auto pick = [&](char32_t low, char32_t high) {
    return char32_t(std::uniform_int_distribution<std::uint32_t>(low, high)(random));
  };
  for (int round = 0; round < 300; ++round) {
    QString text;
    QString expected;
    int length = std::uniform_int_distribution<int>(0, 40)(random);
    for (int i = 0; i < length; ++i) {
      char32_t cp = 0;
      // The ranges also bring in letters that must stay: Greek and Cyrillic in case 3, and the
      // kelvin sign in case 4.
      switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 0: cp = pick(0x20, 0x7E); break;
        case 1: cp = pick(0xC0, 0x24F); break;
        case 2: cp = pick(0x1E00, 0x1EFF); break;
        case 3: cp = pick(0x370, 0x52F); break;
        case 4: cp = pick(0x2100, 0x2C7F); break;
        default: cp = pick(0xA720, 0xFFFD); break;
      }
      // The last range spans the surrogates, which have no UTF-8 form on their own and would not
      // survive the round trip.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 'x';
      char32_t lower = QChar::toLower(cp);
      QString original = QString::fromUcs4(&cp, 1);
      QString lowered = QString::fromUcs4(&lower, 1);
      // The whole rule in one line: the script is Latin and both forms take equally many UTF-8
      // bytes. U+0178 to U+00FF is two bytes each and folds.
      bool folds = QChar::script(cp) == QChar::Script_Latin && original.toUtf8().size() == lowered.toUtf8().size();
      text += original;
      expected += folds ? lowered : original;
    }
    // The view passed below points into this array, so it must outlive the call.
    QByteArray bytes = text.toUtf8();
    std::string folded = Utf8ToLower(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    EXPECT_EQ(folded.size(), std::size_t(bytes.size()));
    EXPECT_EQ(QString::fromStdString(folded), expected);
  }
}

}  // namespace
