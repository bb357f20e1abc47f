/*
 * Converts text and positions between two-character and one-character line breaks, in one pass
 * from left to right. The position functions need the text their position refers to, because the
 * difference between the two counts is the number of breaks before it.
 */
#include "line_breaks.h"

#include <algorithm>

namespace tessary {

QString ToCrLf(const QString& text) {
  QString out;
  // The extra sixteenth is room for added characters; the string still grows if it is too little.
  out.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == kCr) {
      out += kCrLf;
      // Skipping the LF makes CR LF one break, while LF CR counts as two.
      if (i + 1 < text.size() && text.at(i + 1) == kLf) ++i;
    } else if (c == kLf || c == QChar::ParagraphSeparator) {
      out += kCrLf;
    } else {
      out += c;
    }
  }
  return out;
}

QString ToEditorText(const QString& crlf_text) {
  QString out;
  out.reserve(crlf_text.size());
  for (qsizetype i = 0; i < crlf_text.size(); ++i) {
    const QChar c = crlf_text.at(i);
    if (c == kCr) {
      out += QChar(kLf);
      if (i + 1 < crlf_text.size() && crlf_text.at(i + 1) == kLf) ++i;
    } else {
      out += c;
    }
  }
  return out;
}

QString ToPlatformLineEnds(const QString& crlf_text) { return ToEditorText(crlf_text); }

// In "a\r\nb", position 3 (the "b") maps to 2, and position 2, inside the pair, maps to 1.
// Positions past the end map to the end.
int CrLfPosToEditor(const QString& crlf_text, int pos) {
  if (pos < 0) return 0;
  int editor_pos = 0;
  const int end = static_cast<int>(std::min<qsizetype>(pos, crlf_text.size()));
  for (int i = 0; i < end; ++i) {
    // The LF of a CR LF pair is the same editor character as its CR.
    if (crlf_text.at(i) == kLf && i > 0 && crlf_text.at(i - 1) == kCr) continue;
    ++editor_pos;
  }
  // A position between CR and LF stands for the start of the line break.
  if (end > 0 && end < crlf_text.size() && crlf_text.at(end - 1) == kCr && crlf_text.at(end) == kLf) --editor_pos;
  return editor_pos;
}

// Adds one for each break before pos: in "a\nb", 2 becomes 3.
int EditorPosToCrLf(const QString& editor_text, int pos) {
  if (pos < 0) return 0;
  const int end = static_cast<int>(std::min<qsizetype>(pos, editor_text.size()));
  int crlf_pos = end;
  for (int i = 0; i < end; ++i) {
    const QChar c = editor_text.at(i);
    if (c == kLf || c == QChar::ParagraphSeparator) ++crlf_pos;
  }
  return crlf_pos;
}

}  // namespace tessary
