// The cut of a matching line into the text before the match, the match and
// the text after it, from the byte offsets the scanner records.
#include <gtest/gtest.h>

#include <string>

#include "results/result_texts.h"

namespace {

struct SplitCase {
  const char* label;
  std::string line;  // raw bytes
  int offset;
  int length;
  const char16_t* before;
  const char16_t* match;
  const char16_t* after;
};

class SplitLineBytesTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitLineBytesTest, CutsBytesThenDecodesEachPart) {
  const SplitCase& c = GetParam();
  const HitLineParts parts = SplitLineBytes(c.line, c.offset, c.length);
  EXPECT_EQ(parts.before, QString::fromUtf16(c.before)) << c.label;
  EXPECT_EQ(parts.match, QString::fromUtf16(c.match)) << c.label;
  EXPECT_EQ(parts.after, QString::fromUtf16(c.after)) << c.label;
}

// "café crème: mot" has é and è as two bytes each in UTF-8 and one byte each
// in Windows-1252, so the offset of "mot" differs by two between them.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitLineBytesTest,
    ::testing::Values(
        SplitCase{"ascii", "abc match xyz", 4, 5, u"abc ", u"match", u" xyz"},
        SplitCase{"utf8 accents before", "caf\xC3\xA9 cr\xC3\xA8me: mot!", 14, 3, u"café crème: ", u"mot", u"!"},
        SplitCase{"utf8 accented match", "un \xC3\xA9t\xC3\xA9 chaud", 3, 5, u"un ", u"été", u" chaud"},
        SplitCase{"cp1252 accents before", "caf\xE9 cr\xE8me: mot!", 12, 3, u"café crème: ", u"mot", u"!"},
        SplitCase{"cp1252 euro and quotes", "\x80 \x93x\x94 prix", 6, 4, u"€ “x” ", u"prix", u""},
        SplitCase{"match at start", "mot fin", 0, 3, u"", u"mot", u" fin"},
        SplitCase{"match at end", "fin mot", 4, 3, u"fin ", u"mot", u""},
        SplitCase{"empty match", "abc", 1, 0, u"a", u"", u"bc"},
        SplitCase{"offset past the end", "abc", 10, 3, u"abc", u"", u""},
        SplitCase{"length past the end", "abc", 1, 99, u"a", u"bc", u""},
        SplitCase{"negative offset", "abc", -4, 2, u"", u"ab", u"c"},
        SplitCase{"cut inside a utf8 letter widens", "x\xC3\xA9y", 2, 1, u"x", u"é", u"y"}));

TEST(SplitHitLine, UsesTheRecordedOffsets) {
  HitLine hit;
  hit.text =
      "Gr\xC3\xBC\xC3\x9F"
      "e an alle";
  hit.offset = 8;
  hit.length = 4;
  hit.lineNumber = 7;
  const HitLineParts parts = SplitHitLine(hit);
  EXPECT_EQ(parts.before, QStringLiteral("Grüße "));
  EXPECT_EQ(parts.match, QStringLiteral("an a"));
  EXPECT_EQ(parts.after, QStringLiteral("lle"));
}

TEST(DecodeLineBytes, FallsBackToWindows1252ForInvalidUtf8) {
  EXPECT_EQ(DecodeLineBytes("\xC3\xA9t\xC3\xA9"), QStringLiteral("été"));
  EXPECT_EQ(DecodeLineBytes("\xE9t\xE9"), QStringLiteral("été"));
  // An overlong form is not valid UTF-8.
  EXPECT_EQ(DecodeLineBytes("\xC0\xAF"), QStringLiteral("À¯"));
}

}  // namespace
