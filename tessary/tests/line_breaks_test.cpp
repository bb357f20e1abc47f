/*
 * Checks the conversion between text with CRLF line ends and the editor's text, where a break is a
 * single LF, and the matching conversion of caret positions. Tables of pairs are run in both
 * directions, so that a position taken over from one form and back again ends where it began.
 */
#include <gtest/gtest.h>

#include "line_breaks.h"

namespace tessary {
namespace {

struct ConversionCase {
  const char* in;
  const char* crlf;
  const char* editor;
};

TEST(TessaryLineBreaks, ConvertsEveryLineEndBothWays) {
  const ConversionCase cases[] = {
      {"", "", ""},
      {"a\r\nb", "a\r\nb", "a\nb"},
      {"a\nb\n", "a\r\nb\r\n", "a\nb\n"},
      {"a\rb", "a\r\nb", "a\nb"},
      {"a\r\n\r\n\nb\r", "a\r\n\r\n\r\nb\r\n", "a\n\n\nb\n"},
      {"a\xE2\x80\xA9"
       "b",
       "a\r\nb",
       "a\xE2\x80\xA9"
       "b"},
  };
  // A CRLF pair counts as one break, while a lone CR or a lone LF counts as one each: "\r\n\r\n\n"
  // is three breaks.
  for (const auto& c : cases) {
    const QString in = QString::fromUtf8(c.in);
    EXPECT_EQ(ToCrLf(in), QString::fromUtf8(c.crlf)) << c.in;
    // For text with a paragraph separator only the conversion to CRLF is checked.
    if (!in.contains(QChar::ParagraphSeparator)) {
      EXPECT_EQ(ToEditorText(in), QString::fromUtf8(c.editor)) << c.in;
    }
  }
}

TEST(TessaryLineBreaks, MapsPositionsBetweenCrLfAndEditorText) {
  const QString crlf = QStringLiteral("ab\r\ncd\r\n\r\ne");
  const QString editor = ToEditorText(crlf);  // "ab\ncd\n\ne"
  ASSERT_EQ(editor, QStringLiteral("ab\ncd\n\ne"));
  // {crlf position, editor position}
  const int pairs[][2] = {{0, 0}, {2, 2}, {4, 3}, {6, 5}, {8, 6}, {10, 7}, {11, 8}};
  // Each break passed takes one character off the position: 8 in the CRLF text lies after two
  // breaks, so it is 6 in the editor. 11 and 8 are the ends of the two texts, which are valid
  // positions.
  for (const auto& p : pairs) {
    EXPECT_EQ(CrLfPosToEditor(crlf, p[0]), p[1]) << p[0];
    EXPECT_EQ(EditorPosToCrLf(editor, p[1]), p[0]) << p[1];
  }
  // Between CR and LF: the line break itself.
  EXPECT_EQ(CrLfPosToEditor(crlf, 3), 2);
  // Out of range is clamped.
  EXPECT_EQ(CrLfPosToEditor(crlf, 99), 8);
  // A negative position becomes 0, the start of the text.
  EXPECT_EQ(EditorPosToCrLf(editor, -1), 0);
}

}  // namespace
}  // namespace tessary
