// Underlines the misspelt words of a plain-text editor with the platform's
// spell-check underline (a red wave). A post can be a megabyte long, so only
// two kinds of lines are ever checked: the lines an edit touched, at once,
// and the lines on screen, a moment later and in slices of a few
// milliseconds each. Every other line keeps what it had and is checked when
// it scrolls into view.
//
// The word being typed is not marked while the caret stays at its end: a
// word is not wrong before it is finished. It is checked like any other as
// soon as the caret leaves it or the editor loses the focus.
//
// The marks live in each line's layout as extra formats, beside the text:
// setting them is no edit, so the post's history and its changed flag never
// see them. Each line remembers which checker answers its marks came from
// (SpellChecker::Generation) and whether a [code] block is still open at its
// end, so a line is checked again only when its text, the block above it or
// the dictionary changed.
#pragma once

#include <QObject>
#include <QTextBlock>
#include <QTextCharFormat>

#include <optional>

#include "spell_words.h"

class QDeadlineTimer;
class QPlainTextEdit;
class QTimer;

namespace tessary {

class SpellChecker;

class SpellHighlighter : public QObject {
  Q_OBJECT
 public:
  SpellHighlighter(QPlainTextEdit* edit, SpellChecker& checker);

  // Checks the lines on screen again: call it after the dictionary, the
  // personal words or the ignored words changed.
  void Rehighlight();

  // The misspelt word (or part of a hyphenated word) at a document
  // position, its start in document positions; the line is checked first
  // when it has not been yet.
  std::optional<SpellWord> MisspeltAt(int position);

  // Lines checked so far (tests and the benchmark see how little is done).
  qint64 LinesChecked() const { return lines_checked_; }
  // Runs the pending check of the lines on screen now (tests, benchmark).
  void CheckVisibleNow();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void OnContentsChange(int position, int removed, int added);
  // Lets the word being typed be marked.
  void ReleaseHeldWord();
  void ScheduleVisible();
  // Checks a line unless its marks are current. On a very long line only
  // the part around `focus` counts (start and length in the line). Returns
  // false when the deadline passed first; the answers found so far are kept
  // by the checker, so the next try goes faster.
  bool CheckLine(const QTextBlock& block, const QDeadlineTimer& deadline, SpellWord focus);
  // The lines on screen: the top line's block, the top line's number in it
  // and how many lines fit.
  struct Screen {
    QTextBlock top;
    int top_line_in_block = 0;
    int lines = 0;
  };
  Screen OnScreen() const;
  // The part of a line on screen when `lines_before` screen lines are
  // taken by the lines above it.
  static SpellWord SeenPart(const QTextBlock& block, const Screen& screen, int lines_before);
  SpellRegion RegionAtStart(const QTextBlock& block);

  QPlainTextEdit* edit_;
  SpellChecker& checker_;
  QTimer* timer_;
  QTextCharFormat format_;
  qint64 lines_checked_ = 0;
  int held_at_ = -1;  // where the word being typed ends (the caret), or -1
};

}  // namespace tessary
