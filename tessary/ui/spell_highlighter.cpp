#include "spell_highlighter.h"

#include <QDeadlineTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <vector>

#include "spell_checker.h"

namespace tessary {
namespace {

// Longest stretch of checking between two looks at the clock's deadline,
// and the time one slice may take.
constexpr int kWordsBetweenDeadlineLooks = 32;
constexpr int kSliceMs = 15;
// An edit touching more lines than this (a paste, a loaded file) leaves
// them all to the check of the lines on screen.
constexpr int kEditedLinesCheckedAtOnce = 8;
// An edit of at most this many characters is typing (a key, a backspace).
constexpr int kTypedCharacters = 2;
// A line longer than this is checked only around the part that is seen or
// edited: the part that must be current is widened by the first margin,
// and when it is not current, the part checked by the second, so that
// typing and scrolling a little need no new check.
constexpr int kLongLine = 20000;
constexpr int kLongLineNeededMargin = 2000;
constexpr int kLongLineCheckedMargin = 50000;

struct SpellLineData : QTextBlockUserData {
  quint64 generation = 0;  // the checker answers the marks are from; 0: stale
  int from = 0;            // the part of the line the marks cover
  int to = 0;
  bool end_known = false;
  SpellRegion end = SpellRegion::kText;  // what the line leaves open
};

SpellLineData* FindLineData(const QTextBlock& block) { return dynamic_cast<SpellLineData*>(block.userData()); }

SpellLineData* LineData(QTextBlock block) {
  SpellLineData* data = FindLineData(block);
  if (!data) {
    data = new SpellLineData;
    block.setUserData(data);  // the document owns it from here on
  }
  return data;
}

}  // namespace

SpellHighlighter::SpellHighlighter(QPlainTextEdit* edit, SpellChecker& checker)
    : QObject(edit), edit_(edit), checker_(checker), timer_(new QTimer(this)) {
  format_.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
  format_.setUnderlineColor(Qt::red);
  timer_->setSingleShot(true);
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &SpellHighlighter::CheckVisibleNow);
  connect(edit_->document(), &QTextDocument::contentsChange, this, &SpellHighlighter::OnContentsChange);
  // Scrolling, resizing and repainting all come through here.
  connect(edit_, &QPlainTextEdit::updateRequest, this, &SpellHighlighter::ScheduleVisible);
  // An edit moves the caret after telling of the change, so a caret that is
  // not where the typing left it has been moved away.
  connect(edit_, &QPlainTextEdit::cursorPositionChanged, this, [this] {
    if (held_at_ >= 0 && edit_->textCursor().position() != held_at_) ReleaseHeldWord();
  });
  edit_->installEventFilter(this);
  ScheduleVisible();
}

void SpellHighlighter::Rehighlight() { ScheduleVisible(); }

bool SpellHighlighter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_ && event->type() == QEvent::FocusOut) ReleaseHeldWord();
  return QObject::eventFilter(watched, event);
}

void SpellHighlighter::ReleaseHeldWord() {
  if (held_at_ < 0) return;
  const QTextBlock block = edit_->document()->findBlock(held_at_);
  held_at_ = -1;
  if (!block.isValid()) return;
  LineData(block)->generation = 0;
  ScheduleVisible();
}

void SpellHighlighter::ScheduleVisible() {
  if (!timer_->isActive()) timer_->start();
}

SpellRegion SpellHighlighter::RegionAtStart(const QTextBlock& block) {
  // Back to the nearest line whose end is known, then forward again. Only
  // the first look at a new text goes far; after that the ends are kept
  // current by every edit.
  std::vector<QTextBlock> unknown;
  QTextBlock prev = block.previous();
  for (; prev.isValid(); prev = prev.previous()) {
    const SpellLineData* data = FindLineData(prev);
    if (data && data->end_known) break;
    unknown.push_back(prev);
  }
  SpellRegion region = prev.isValid() ? FindLineData(prev)->end : SpellRegion::kText;
  for (auto it = unknown.rbegin(); it != unknown.rend(); ++it) {
    SpellLineData* data = LineData(*it);
    region = LineEndRegion(it->text(), region);
    data->end = region;
    data->end_known = true;
  }
  return region;
}

void SpellHighlighter::OnContentsChange(int position, int removed, int added) {
  QTextDocument* doc = edit_->document();
  const bool typing = removed + added > 0 && removed + added <= kTypedCharacters;
  if (!typing) ReleaseHeldWord();
  held_at_ = typing ? position + added : -1;
  const QTextBlock first = doc->findBlock(position);
  const QTextBlock last = doc->findBlock(std::min(position + added, doc->characterCount() - 1));
  if (!first.isValid() || !last.isValid()) return;
  // The edited lines are stale. The lines after them are stale too while
  // the region they start in differs from before (a [code] opened or
  // closed); the first one that starts as before ends the walk.
  SpellRegion start = RegionAtStart(first);
  std::optional<SpellRegion> old_start;
  for (QTextBlock b = first; b.isValid(); b = b.next()) {
    const bool edited = b.position() <= last.position();
    if (!edited && old_start == start) break;
    SpellLineData* data = LineData(b);
    const std::optional<SpellRegion> old_end = data->end_known ? std::optional(data->end) : std::nullopt;
    data->generation = 0;
    data->end = LineEndRegion(b.text(), start);
    data->end_known = true;
    old_start = old_end;
    start = data->end;
  }
  if (last.blockNumber() - first.blockNumber() < kEditedLinesCheckedAtOnce) {
    const QDeadlineTimer deadline(kSliceMs);
    for (QTextBlock b = first; b.isValid() && b.position() <= last.position(); b = b.next())
      if (!CheckLine(b, deadline, {std::max(0, position - b.position()), 0})) break;
  }
  ScheduleVisible();
}

SpellHighlighter::Screen SpellHighlighter::OnScreen() const {
  // QPlainTextEdit scrolls by whole layout lines: the vertical scroll bar's
  // value is the number of the top line. Counting lines from there needs no
  // hit test, which on a very long line would cost a look at all of it.
  Screen screen;
  const int top_line = edit_->verticalScrollBar()->value();
  screen.top = edit_->document()->findBlockByLineNumber(top_line);
  screen.top_line_in_block = std::max(0, top_line - screen.top.firstLineNumber());
  screen.lines = edit_->viewport()->height() / std::max(1, edit_->fontMetrics().lineSpacing()) + 1;
  return screen;
}

SpellWord SpellHighlighter::SeenPart(const QTextBlock& block, const Screen& screen, int lines_before) {
  const QTextLayout* layout = block.layout();
  const int first = block == screen.top ? screen.top_line_in_block : 0;
  const int count = layout ? layout->lineCount() : 0;
  if (first >= count) return {0, 0};
  const int last = std::min(count - 1, first + screen.lines - lines_before - 1);
  const QTextLine top = layout->lineAt(first);
  const QTextLine bottom = layout->lineAt(std::max(first, last));
  return {top.textStart(), bottom.textStart() + bottom.textLength() - top.textStart()};
}

bool SpellHighlighter::CheckLine(const QTextBlock& block, const QDeadlineTimer& deadline, SpellWord focus) {
  SpellLineData* data = LineData(block);
  const quint64 generation = checker_.Generation();
  const int length = block.length() - 1;
  int need_from = 0;
  int need_to = length;
  int from = 0;
  int to = length;
  if (length > kLongLine) {
    need_from = std::max(0, focus.start - kLongLineNeededMargin);
    need_to = std::min(length, focus.end() + kLongLineNeededMargin);
    from = std::max(0, focus.start - kLongLineCheckedMargin);
    to = std::min(length, focus.end() + kLongLineCheckedMargin);
  }
  if (data->generation == generation && data->from <= need_from && need_to <= data->to) return true;
  const QString text = block.text();
  SpellRegion region = RegionAtStart(block);
  const QList<SpellWord> words = FindSpellWords(text, region, from, to);
  const auto is_correct = [this](QStringView word) { return checker_.IsCorrect(word); };
  QList<QTextLayout::FormatRange> ranges;
  const int held =
      held_at_ >= block.position() && held_at_ <= block.position() + length ? held_at_ - block.position() : -1;
  int since_look = 0;
  for (const SpellWord& word : words) {
    if (++since_look == kWordsBetweenDeadlineLooks) {
      since_look = 0;
      if (deadline.hasExpired()) return false;
    }
    if (word.end() == held) continue;
    for (const SpellWord& part : MisspeltParts(text, word, is_correct))
      ranges.append({part.start, part.length, format_});
  }
  ++lines_checked_;
  data->generation = generation;
  data->from = from;
  data->to = to;
  data->end = region;
  data->end_known = true;
  QTextLayout* layout = block.layout();
  if (layout && layout->formats() != ranges) {
    layout->setFormats(ranges);
    // A new look for the line, not a change of its text.
    edit_->document()->markContentsDirty(block.position(), block.length());
  }
  return true;
}

void SpellHighlighter::CheckVisibleNow() {
  timer_->stop();
  if (!edit_->isVisible()) return;
  const Screen screen = OnScreen();
  const QDeadlineTimer deadline(kSliceMs);
  int lines = 0;
  for (QTextBlock b = screen.top; b.isValid() && lines < screen.lines; b = b.next()) {
    if (!CheckLine(b, deadline, SeenPart(b, screen, lines))) {
      // The rest in the next slice, after the events that are waiting.
      timer_->start();
      return;
    }
    lines += std::max(1, b.lineCount() - (b == screen.top ? screen.top_line_in_block : 0));
  }
}

std::optional<SpellWord> SpellHighlighter::MisspeltAt(int position) {
  ReleaseHeldWord();  // asked about, so it counts as finished
  const QTextBlock block = edit_->document()->findBlock(position);
  if (!block.isValid()) return std::nullopt;
  const int offset = position - block.position();
  CheckLine(block, QDeadlineTimer(QDeadlineTimer::Forever), {offset, 0});
  for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
    if (offset >= range.start && offset <= range.start + range.length)
      return SpellWord{block.position() + range.start, range.length};
  }
  return std::nullopt;
}

}  // namespace tessary
