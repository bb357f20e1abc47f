/*
 * Turns result entries into positioned, coloured runs of text for screen and printer. A
 * ContentsLineSetter takes fonts, indents and wrapping rules from a pass; its LayOut splits one
 * title or hit into runs with an x position and a row, and its Draw paints them below a top the
 * caller chooses. RunContentsPass strings these two together down the pages and reports its
 * progress in the pass it was given. Rows are broken on widths added up character by character,
 * while the place of the next run comes from measuring the run before it as a whole.
 */
#include "contents_painter.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>

#include "result_item.h"
#include "result_texts.h"

namespace {

constexpr int kMinimumRowCharacters = 10;

}  // namespace

// Outside the unnamed namespace: the setter's state, which has linkage,
// holds two of these.
namespace contents_setting {

// The width of every character of one font on one device, for deciding
// where rows break. Latin-1 widths come from a table made once per setter,
// because a pass measures every character of every line and most of them
// are ASCII. Where a run is drawn is measured on the run as a whole.
class FontAdvances {
 public:
  // The device sets the resolution, so one font can have other widths on a printer than on the
  // screen.
  FontAdvances(const QFont& font, QPaintDevice* device) : metrics_(font, device) {
    for (int c = 0; c < 256; ++c) latin_[static_cast<std::size_t>(c)] = metrics_.horizontalAdvance(QChar(c));
  }

  const QFontMetricsF& Metrics() const { return metrics_; }

  // Gives one width per UTF-16 unit, so an index into advances is also an index into text. A
  // letter, a surrogate pair and a letter give four values, the third being 0; half a pair
  // standing alone is measured like an ordinary character.
  void Measure(QStringView text, std::vector<qreal>& advances) const {
    advances.assign(static_cast<std::size_t>(text.size()), 0);
    for (qsizetype i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      if (c.unicode() < 256) {
        advances[static_cast<std::size_t>(i)] = latin_[c.unicode()];
      } else if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        advances[static_cast<std::size_t>(i)] = metrics_.horizontalAdvance(text.mid(i, 2).toString());
        ++i;  // the low half keeps width 0
      } else {
        advances[static_cast<std::size_t>(i)] = metrics_.horizontalAdvance(c);
      }
    }
  }

 private:
  QFontMetricsF metrics_;
  std::array<qreal, 256> latin_{};
};

}  // namespace contents_setting

namespace {

using contents_setting::FontAdvances;

// Fills rows greedily: takes characters while they fit, then goes back to just after the last
// space. advances must hold a width for each unit of text, since the index is not checked.
// firstWidth is smaller than fullWidth when the text continues a row already begun.
template <typename Advance>
std::vector<TextRow> BreakRows(QStringView text, const std::vector<Advance>& advances, Advance firstWidth,
                               Advance fullWidth, bool wrap) {
  std::vector<TextRow> rows;
  const int n = static_cast<int>(text.size());
  auto widthOf = [&](int start, int end) {
    Advance width = 0;
    for (int i = start; i < end; ++i) width += advances[static_cast<std::size_t>(i)];
    return static_cast<int>(std::lround(width));
  };
  if (!wrap) {
    rows.push_back({0, n, widthOf(0, n)});
    return rows;
  }
  int pos = 0;
  Advance available = firstWidth;
  while (pos < n) {
    int fit = 0;
    Advance used = 0;
    // If not even one character fits beside what the row already holds, fit stays 0 and an empty
    // row is pushed; the text then starts on the next row at full width.
    while (pos + fit < n && used + advances[static_cast<std::size_t>(pos + fit)] <= available) {
      used += advances[static_cast<std::size_t>(pos + fit)];
      ++fit;
    }
    // A full-width row takes at least ten characters, or what is left, even where they stick out.
    // Otherwise a pane narrower than one character would never move pos on and the loop would not
    // end.
    if (fit <= kMinimumRowCharacters && available == fullWidth) fit = std::min(kMinimumRowCharacters, n - pos);
    int end = pos + fit;
    if (end < n) {
      // The space stays at the end of its row: "hello world foo" with room for 13 characters
      // breaks after 12. Without a space the word is cut where the room ends.
      for (int j = end - 1; j > pos; --j) {
        if (text[j] == QLatin1Char(' ')) {
          end = j + 1;
          break;
        }
      }
      // Never leave half of a surrogate pair on either row.
      if (end > pos && end < n && text[end].isLowSurrogate()) {
        // Normally the whole pair goes to the next row. If the row holds just the high half, the
        // low half is added instead, because an emptied row would not move pos on.
        end = end - 1 > pos ? end - 1 : end + 1;
      }
    }
    rows.push_back({pos, end - pos, widthOf(pos, end)});
    pos = end;
    available = fullWidth;
  }
  // Empty text still counts as one row, as it does without wrapping.
  if (rows.empty()) rows.push_back({0, 0, 0});
  return rows;
}

// One segment of a line: its text (tabs already turned into spaces) and
// whether it is the match (bold, highlighted).
struct Segment {
  QString text;
  bool bold = false;
  bool match = false;
};

// a * b / c rounded half away from zero, as the font height rule wants.
int MulDivRounded(int a, int b, int c) {
  if (c == 0) return -1;
  const double exact = static_cast<double>(a) * b / c;
  return static_cast<int>(exact < 0 ? exact - 0.5 : exact + 0.5);
}

}  // namespace

// How one pass sets its lines: fonts and metrics of the device, indents,
// wrapping and colours.
struct ContentsLineSetter::State {
  State(QPaintDevice* device, const ContentsFonts& fonts)
      : fonts(fonts), regular(fonts.regular, device), bold(fonts.bold, device) {}

  // Only referred to, not copied: the caller's fonts must outlive the setter.
  const ContentsFonts& fonts;
  contents_setting::FontAdvances regular;
  contents_setting::FontAdvances bold;
  int rowHeightRegular = 0;
  int rowHeightBold = 0;
  int ascentRegular = 0;
  int ascentBold = 0;
  int indent = 0;
  int gap = 0;
  int left = 0;
  int width = 0;
  bool titleBold = false;
  bool titleWrap = false;
  bool hitWrap = false;
  QColor text;
  QColor highlight;
  // Scratch space that LayOut reuses from line to line although it is const; one setter must
  // therefore not lay out in two threads at once.
  mutable std::vector<qreal> advances;

  const contents_setting::FontAdvances& AdvancesOf(bool isBold) const { return isBold ? bold : regular; }
};

ContentsLineSetter::ContentsLineSetter(QPaintDevice* device, const ContentsFonts& fonts, const ContentsPass& pass)
    : state_(std::make_unique<State>(device, fonts)) {
  State& s = *state_;
  const QFontMetrics regularInt(fonts.regular, device);
  const QFontMetrics boldInt(fonts.bold, device);
  s.rowHeightRegular = regularInt.height();
  s.rowHeightBold = boldInt.height();
  s.ascentRegular = regularInt.ascent();
  s.ascentBold = boldInt.ascent();
  // Leaves room for a line number of six digits and its period left of the text.
  s.indent = regularInt.horizontalAdvance(QStringLiteral("888888."));
  // A twentieth of an inch in device pixels, rounded down: 4 at 96 dpi, 30 at 600.
  s.gap = pass.dpiX / 20;
  s.left = pass.marginLeft;
  s.width = pass.width;
  // Titles: bold and never wrapped in a contents search, else like a line.
  s.titleBold = pass.contentsSearch;
  s.titleWrap = !pass.contentsSearch && pass.wordWrap;
  // Paper cannot be scrolled sideways, so hits wrap when printing even with word wrap off.
  s.hitWrap = pass.printing || pass.wordWrap;
  s.text = pass.textColor;
  s.highlight = ColorFromColorRef(pass.highlightColor);
}

// Defined here because unique_ptr needs the complete State to delete it.
ContentsLineSetter::~ContentsLineSetter() = default;

int ContentsLineSetter::RowHeight(int hit) const {
  return hit < 0 && state_->titleBold ? state_->rowHeightBold : state_->rowHeightRegular;
}

bool ContentsLineSetter::Wraps(int hit) const {
  return state_->width > 0 && (hit < 0 ? state_->titleWrap : state_->hitWrap);
}

int ContentsLineSetter::Gap() const { return state_->gap; }

// A negative hit means the title; otherwise hit must be below Hits().size(). The parts of a line
// follow on from each other: x and row carry over, so a match can begin in the middle of a row and
// end on a later one.
ContentsLineLayout ContentsLineSetter::LayOut(const ResultItem& item, int hit) const {
  const State& s = *state_;
  Segment segments[3];
  int count = 1;
  int indent = 0;
  bool wrap = Wraps(hit);
  ContentsLineLayout layout;
  layout.title = hit < 0;
  if (hit < 0) {
    segments[0] = {SegmentText(PathText(item.DescribeItem())), s.titleBold, false};
  } else {
    const HitLineRef line = item.Hits()[static_cast<std::size_t>(hit)];
    const HitLineParts parts = SplitLineBytes(line.text, line.offset, line.length);
    layout.lineNumber = line.lineNumber;
    segments[0] = {SegmentText(parts.before), false, false};
    segments[1] = {SegmentText(parts.match), true, true};
    segments[2] = {SegmentText(parts.after), false, false};
    count = 3;
    indent = s.indent;
  }
  const qreal lineStart = s.left + indent;
  const qreal rowWidth = s.width - indent;
  qreal x = lineStart;
  qreal right = x;
  int row = 0;
  for (int k = 0; k < count; ++k) {
    const Segment& segment = segments[k];
    if (segment.text.isEmpty()) continue;
    const FontAdvances& advances = s.AdvancesOf(segment.bold);
    advances.Measure(segment.text, s.advances);
    // The first row gets only the room left: with rowWidth 451 and 120 already used, 331. At the
    // start of a line nothing is used, so both widths are equal and the minimum row length in
    // BreakRows applies at once.
    const std::vector<TextRow> rows =
        BreakRows<qreal>(segment.text, s.advances, rowWidth - (x - lineStart), rowWidth, wrap);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (r > 0) {
        ++row;
        x = lineStart;
      }
      // An empty first row means nothing fitted behind the previous part; the next turn of the
      // loop moves to a new row.
      if (rows[r].length == 0) continue;
      ContentsRun run{segment.text.mid(rows[r].start, rows[r].length), segment.match, segment.bold, x, row};
      x += advances.Metrics().horizontalAdvance(run.text);
      right = std::max(right, x);
      layout.runs.push_back(std::move(run));
    }
  }
  // A line without any text still takes one row.
  layout.rows = row + 1;
  layout.height = layout.rows * RowHeight(hit);
  layout.right = static_cast<int>(std::ceil(right));
  return layout;
}

void ContentsLineSetter::Draw(QPainter& painter, const ContentsLineLayout& line, int top, int clipTop,
                              int clipBottom) const {
  const State& s = *state_;
  const int rowHeight = RowHeight(line.title ? -1 : 0);
  // Bold matches are set on the regular ascent too, so that the runs of a row share one baseline.
  const int ascent = line.title && s.titleBold ? s.ascentBold : s.ascentRegular;
  // The clip range is half-open: a line ending exactly at clipTop is skipped.
  if (top >= clipBottom || top + line.height <= clipTop) return;
  for (const ContentsRun& run : line.runs) {
    const int rowTop = top + run.row * rowHeight;
    if (rowTop >= clipBottom || rowTop + rowHeight <= clipTop) continue;
    painter.setFont(run.bold ? s.fonts.bold : s.fonts.regular);
    painter.setPen(run.match ? s.highlight : s.text);
    painter.drawText(QPointF(run.x, rowTop + ascent), run.text);
  }
  // The number stands left of the line's first row.
  if (!line.title && top < clipBottom && top + s.rowHeightRegular > clipTop) {
    painter.setFont(s.fonts.regular);
    painter.setPen(s.text);
    painter.drawText(s.left, top + s.ascentRegular, QStringLiteral("%1.").arg(line.lineNumber));
  }
}

// Needs no device and no layout, so it also serves lines that have not been measured yet.
QString ContentsLineText(const ResultItem& item, int hit) {
  if (hit < 0) return SegmentText(PathText(item.DescribeItem()));
  const HitLineRef line = item.Hits()[static_cast<std::size_t>(hit)];
  return QStringLiteral("%1. ").arg(line.lineNumber) + SegmentText(DecodeLineBytes(line.text));
}

// One space per tab keeps the length, so positions in the text stay valid.
QString SegmentText(QString text) {
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return text;
}

std::vector<TextRow> BreakIntoRows(QStringView text, const std::vector<int>& advances, int firstWidth, int fullWidth,
                                   bool wrap) {
  return BreakRows<int>(text, advances, firstWidth, fullWidth, wrap);
}

std::vector<TextRow> BreakIntoRows(QStringView text, const std::vector<qreal>& advances, qreal firstWidth,
                                   qreal fullWidth, bool wrap) {
  return BreakRows<qreal>(text, advances, firstWidth, fullWidth, wrap);
}

ContentsFonts MakeContentsFonts(const QFont& base, int pointTenths, int dpiY) {
  ContentsFonts fonts;
  QFont regular = base;
  // Tenths of a point times dots per inch, over the 720 tenths in an inch: 80 at 96 dpi gives
  // 10.67, so 11 pixels, and at 600 dpi 67. QFont does not accept a pixel size of 0, hence the
  // minimum.
  regular.setPixelSize(std::max(1, MulDivRounded(pointTenths, dpiY, 720)));
  regular.setWeight(QFont::Normal);
  regular.setUnderline(false);
  regular.setItalic(base.italic());
  fonts.regular = regular;
  fonts.found = regular;
  fonts.found.setUnderline(true);
  fonts.bold = regular;
  fonts.bold.setWeight(QFont::Bold);
  fonts.bold.setUnderline(true);
  return fonts;
}

// Red sits in the lowest byte, so 0xFF0000 is pure blue.
QColor ColorFromColorRef(unsigned colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

unsigned ColorRefFromColor(const QColor& color) {
  return static_cast<unsigned>(color.red()) | (static_cast<unsigned>(color.green()) << 8) |
         (static_cast<unsigned>(color.blue()) << 16);
}

QString PageFooterText(int page, int pageCount) { return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount); }

// Without drawing it takes the same steps, so counted and drawn pages break at the same lines. The
// pass is also the result: where the layout stopped, its extents and the page count are written
// back into it.
void RunContentsPass(QPainter& painter, const ContentsFonts& fonts, ContentsPass& pass) {
  painter.save();
  const ContentsLineSetter setter(painter.device(), fonts, pass);
  int y = pass.marginTop;
  int page = pass.startPage;
  // Places one line; false when the page limit was reached (nothing placed).
  const auto place = [&](const ResultItem& item, std::size_t entry, int hit) {
    const ContentsLineLayout line = setter.LayOut(item, hit);
    // A height of 0 means one endless page. The gap below a line is not counted: with top 50 and
    // height 700, a line of 18 at 735 would end at 753 and moves on. A line already at the top
    // stays there even if it is taller than the page, since a new page would give it no more room.
    if (pass.height > 0 && y > pass.marginTop && y + line.height > pass.marginTop + pass.height) {
      ++page;
      y = pass.marginTop;
      // Recorded before the limit is checked, so a limited pass also leaves the start of the page
      // after its last one, from which another pass can go on.
      if (pass.pageStarts) pass.pageStarts->push_back({static_cast<int>(entry), std::max(0, hit), hit < 0});
    }
    if (pass.pageLimit >= 0 && page >= pass.pageLimit) return false;
    // Pages before firstPage are laid out all the same, because their lines decide where later
    // pages begin.
    if (pass.drawing && page >= pass.firstPage) setter.Draw(painter, line, y, pass.clipTop, pass.clipBottom);
    pass.maxX = std::max(pass.maxX, line.right);
    y += line.height + setter.Gap();
    pass.maxY = std::max(pass.maxY, y);
    return true;
  };

  pass.stopEntry = 0;
  pass.stopHit = 0;
  const std::vector<ResultItem*> none;
  const std::vector<ResultItem*>& entries = pass.entries ? *pass.entries : none;
  bool stopped = false;
  for (std::size_t e = static_cast<std::size_t>(std::max(0, pass.firstEntry)); e < entries.size() && !stopped; ++e) {
    const ResultItem& item = *entries[e];
    pass.stopEntry = static_cast<int>(e);
    pass.stopHit = 0;
    const std::size_t firstHit =
        e == static_cast<std::size_t>(pass.firstEntry) ? static_cast<std::size_t>(std::max(0, pass.firstHit)) : 0;
    // A page can begin at an entry's first hit with the title on the page before; firstTitle tells
    // this from a start at the title itself. It matters for the first entry only.
    const bool title = firstHit == 0 && (pass.firstTitle || e != static_cast<std::size_t>(pass.firstEntry));
    if (title && !place(item, e, -1)) break;
    const std::size_t hits = item.Hits().size();
    for (std::size_t h = firstHit; h < hits; ++h) {
      // Set before placing, so after a stop it names the first hit that was not placed.
      pass.stopHit = static_cast<int>(h);
      if (!place(item, e, static_cast<int>(h))) {
        stopped = true;
        break;
      }
    }
    if (!stopped) pass.stopHit = static_cast<int>(hits);
  }

  pass.pages = page + 1;
  // A stop leaves page one past the last page laid out: with a limit of 5, page is 5 and the sum
  // 6, which is cut back to 5.
  if (pass.pageLimit >= 0) pass.pages = std::min(pass.pages, pass.pageLimit);

  if (pass.printing && pass.drawing) {
    const QFontMetrics regular(fonts.regular, painter.device());
    // The footer is written once per pass, for firstPage alone, and pageCount must already be
    // known when the pass starts.
    const int pageNumber = pass.firstPage + 1;
    painter.setFont(fonts.regular);
    painter.setPen(pass.textColor);
    // Half way down the bottom margin, for example 300 + 6000 + 300 / 2 = 6450. drawText wants the
    // baseline, hence half the height up and the ascent down.
    const int middle = pass.marginTop + pass.height + pass.marginBottom / 2;
    painter.drawText(pass.width / 2, middle - regular.height() / 2 + regular.ascent(),
                     PageFooterText(pageNumber, pass.pageCount));
  }
  painter.restore();
}
