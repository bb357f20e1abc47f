#include "contents_painter.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>

#include "result_item.h"
#include "result_texts.h"

namespace {

constexpr int kMinimumRowCharacters = 10;

// The width of every character of one font on one device. Latin-1 widths
// come from a table made once per pass, because a pass measures every
// character of every line and most of them are ASCII.
class FontAdvances {
 public:
  FontAdvances(const QFont& font, QPaintDevice* device) : metrics_(font, device) {
    for (int c = 0; c < 256; ++c) latin_[static_cast<std::size_t>(c)] = metrics_.horizontalAdvance(QChar(c));
  }

  const QFontMetrics& Metrics() const { return metrics_; }

  void Measure(QStringView text, std::vector<int>& advances) const {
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
  QFontMetrics metrics_;
  std::array<int, 256> latin_{};
};

// One segment of a line: its text (tabs already turned into spaces), the
// font it is drawn with and whether it is the match.
struct Segment {
  QString text;
  const QFont* font = nullptr;
  const FontAdvances* advances = nullptr;
  bool highlight = false;
};

struct PlacedRun {
  int segment;
  int start;
  int length;
  int x;
  int row;
};

struct LineLayout {
  std::vector<PlacedRun> runs;
  int rows = 1;
  int right = 0;
};

// How one kind of line is set: font, indent, wrapping and the gap below.
struct LineStyle {
  const QFont* font;
  const FontAdvances* advances;
  int indent;
  bool wrap;
  int gap;
};

LineLayout LayOutLine(const Segment* segments, int count, int left, int indent, int layoutWidth, bool wrap,
                      std::vector<int>& advances) {
  LineLayout layout;
  const int lineStart = left + indent;
  const int rowWidth = layoutWidth - indent;
  const bool wrapping = wrap && layoutWidth > 0;
  int x = lineStart;
  int row = 0;
  layout.right = x;
  for (int s = 0; s < count; ++s) {
    const Segment& segment = segments[s];
    if (segment.text.isEmpty()) continue;
    segment.advances->Measure(segment.text, advances);
    const std::vector<TextRow> rows =
        BreakIntoRows(segment.text, advances, rowWidth - (x - lineStart), rowWidth, wrapping);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (k > 0) {
        ++row;
        x = lineStart;
      }
      if (rows[k].length == 0) continue;
      layout.runs.push_back({s, rows[k].start, rows[k].length, x, row});
      x += rows[k].width;
      layout.right = std::max(layout.right, x);
    }
  }
  layout.rows = row + 1;
  return layout;
}

// Carries the position through one pass and places lines on pages.
class PassRunner {
 public:
  PassRunner(QPainter& painter, ContentsPass& pass) : painter_(painter), pass_(pass), page_(pass.startPage) {
    y_ = pass.marginTop;
  }

  // Places one line; false when the page limit was reached (nothing placed).
  // rowTop receives the top of the line's first row.
  bool Place(const Segment* segments, int count, const LineStyle& style, int& rowTop, bool& drawn) {
    const QFontMetrics& metrics = style.advances->Metrics();
    const int rowHeight = metrics.height();
    const LineLayout layout =
        LayOutLine(segments, count, pass_.marginLeft, style.indent, pass_.width, style.wrap, advances_);
    const int lineHeight = layout.rows * rowHeight;
    if (pass_.height > 0 && y_ > pass_.marginTop && y_ + lineHeight > pass_.marginTop + pass_.height) {
      ++page_;
      y_ = pass_.marginTop;
    }
    if (pass_.pageLimit >= 0 && page_ >= pass_.pageLimit) {
      reachedLimit_ = true;
      return false;
    }
    rowTop = y_;
    drawn = pass_.drawing && page_ >= pass_.firstPage;
    if (drawn && y_ < pass_.clipBottom && y_ + lineHeight > pass_.clipTop) {
      const QColor highlight = ColorFromColorRef(pass_.highlightColor);
      for (const PlacedRun& run : layout.runs) {
        const int top = y_ + run.row * rowHeight;
        if (top >= pass_.clipBottom || top + rowHeight <= pass_.clipTop) continue;
        const Segment& segment = segments[run.segment];
        painter_.setFont(*segment.font);
        painter_.setPen(segment.highlight ? highlight : QColor(Qt::black));
        painter_.drawText(run.x, top + metrics.ascent(),
                          QStringView(segment.text).mid(run.start, run.length).toString());
      }
    }
    pass_.maxX = std::max(pass_.maxX, layout.right);
    y_ += lineHeight + style.gap;
    pass_.maxY = std::max(pass_.maxY, y_);
    return true;
  }

  int Page() const { return page_; }
  bool ReachedLimit() const { return reachedLimit_; }

 private:
  QPainter& painter_;
  ContentsPass& pass_;
  std::vector<int> advances_;
  int y_;
  int page_;
  bool reachedLimit_ = false;
};

// a * b / c rounded half away from zero, as the font height rule wants.
int MulDivRounded(int a, int b, int c) {
  if (c == 0) return -1;
  const double exact = static_cast<double>(a) * b / c;
  return static_cast<int>(exact < 0 ? exact - 0.5 : exact + 0.5);
}

}  // namespace

QString SegmentText(QString text) {
  text.replace(QLatin1Char('\t'), QLatin1Char(' '));
  return text;
}

std::vector<TextRow> BreakIntoRows(QStringView text, const std::vector<int>& advances, int firstWidth, int fullWidth,
                                   bool wrap) {
  std::vector<TextRow> rows;
  const int n = static_cast<int>(text.size());
  auto widthOf = [&](int start, int end) {
    int width = 0;
    for (int i = start; i < end; ++i) width += advances[static_cast<std::size_t>(i)];
    return width;
  };
  if (!wrap) {
    rows.push_back({0, n, widthOf(0, n)});
    return rows;
  }
  int pos = 0;
  int available = firstWidth;
  while (pos < n) {
    int fit = 0;
    int used = 0;
    while (pos + fit < n && used + advances[static_cast<std::size_t>(pos + fit)] <= available) {
      used += advances[static_cast<std::size_t>(pos + fit)];
      ++fit;
    }
    if (fit <= kMinimumRowCharacters && available == fullWidth) fit = std::min(kMinimumRowCharacters, n - pos);
    int end = pos + fit;
    if (end < n) {
      for (int j = end - 1; j > pos; --j) {
        if (text[j] == QLatin1Char(' ')) {
          end = j + 1;
          break;
        }
      }
      // Never leave half of a surrogate pair on either row.
      if (end > pos && end < n && text[end].isLowSurrogate()) {
        end = end - 1 > pos ? end - 1 : end + 1;
      }
    }
    rows.push_back({pos, end - pos, widthOf(pos, end)});
    pos = end;
    available = fullWidth;
  }
  if (rows.empty()) rows.push_back({0, 0, 0});
  return rows;
}

ContentsFonts MakeContentsFonts(const QFont& base, int pointTenths, int dpiY) {
  ContentsFonts fonts;
  QFont regular = base;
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

QColor ColorFromColorRef(unsigned colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

unsigned ColorRefFromColor(const QColor& color) {
  return static_cast<unsigned>(color.red()) | (static_cast<unsigned>(color.green()) << 8) |
         (static_cast<unsigned>(color.blue()) << 16);
}

QString PageFooterText(int page, int pageCount) { return QStringLiteral("Page %1 of %2").arg(page).arg(pageCount); }

void RunContentsPass(QPainter& painter, const ContentsFonts& fonts, ContentsPass& pass) {
  painter.save();
  QPaintDevice* device = painter.device();
  const FontAdvances regular(fonts.regular, device);
  const FontAdvances bold(fonts.bold, device);
  const int indent = regular.Metrics().horizontalAdvance(QStringLiteral("888888."));
  const int gap = pass.dpiX / 20;

  // Titles: bold and never wrapped in a contents search, else like a line.
  const bool titleWrap = pass.wordWrap;
  const LineStyle titleStyle = pass.contentsSearch ? LineStyle{&fonts.bold, &bold, 0, false, gap}
                                                   : LineStyle{&fonts.regular, &regular, 0, titleWrap, gap};
  const LineStyle hitStyle{&fonts.regular, &regular, indent, pass.printing || pass.wordWrap, gap};

  PassRunner runner(painter, pass);
  pass.stopEntry = 0;
  pass.stopHit = 0;
  const std::vector<ResultItem*> none;
  const std::vector<ResultItem*>& entries = pass.entries ? *pass.entries : none;
  bool stopped = false;
  int pageOfLastLine = runner.Page();
  const auto notePageStart = [&](std::size_t entry, std::size_t hit, bool title) {
    if (runner.Page() == pageOfLastLine) return;
    pageOfLastLine = runner.Page();
    if (pass.pageStarts) pass.pageStarts->push_back({static_cast<int>(entry), static_cast<int>(hit), title});
  };
  for (std::size_t e = static_cast<std::size_t>(std::max(0, pass.firstEntry)); e < entries.size() && !stopped; ++e) {
    const ResultItem* item = entries[e];
    pass.stopEntry = static_cast<int>(e);
    pass.stopHit = 0;
    const std::size_t firstHit =
        e == static_cast<std::size_t>(pass.firstEntry) ? static_cast<std::size_t>(std::max(0, pass.firstHit)) : 0;
    if (firstHit == 0 && (pass.firstTitle || e != static_cast<std::size_t>(pass.firstEntry))) {
      Segment title{SegmentText(PathText(item->DescribeItem())), titleStyle.font, titleStyle.advances, false};
      int top = 0;
      bool drawn = false;
      const bool placed = runner.Place(&title, 1, titleStyle, top, drawn);
      notePageStart(e, 0, true);
      if (!placed) break;
    }
    const HitLines& hits = item->Hits();
    for (std::size_t h = firstHit; h < hits.size(); ++h) {
      pass.stopHit = static_cast<int>(h);
      const HitLineRef hit = hits[h];
      const HitLineParts parts = SplitLineBytes(hit.text, hit.offset, hit.length);
      const Segment segments[3] = {
          {SegmentText(parts.before), &fonts.regular, &regular, false},
          {SegmentText(parts.match), &fonts.bold, &bold, true},
          {SegmentText(parts.after), &fonts.regular, &regular, false},
      };
      int top = 0;
      bool drawn = false;
      const bool placed = runner.Place(segments, 3, hitStyle, top, drawn);
      notePageStart(e, h, false);
      if (!placed) {
        stopped = true;
        break;
      }
      // The number stands left of the line's first row, on the page the
      // line went to.
      if (drawn && top < pass.clipBottom && top + regular.Metrics().height() > pass.clipTop) {
        painter.setFont(fonts.regular);
        painter.setPen(Qt::black);
        painter.drawText(pass.marginLeft, top + regular.Metrics().ascent(),
                         QStringLiteral("%1.").arg(hits[h].lineNumber));
      }
    }
    if (!stopped) pass.stopHit = static_cast<int>(hits.size());
  }

  pass.pages = runner.Page() + 1;
  if (pass.pageLimit >= 0) pass.pages = std::min(pass.pages, pass.pageLimit);

  if (pass.printing && pass.drawing) {
    const int pageNumber = pass.firstPage + 1;
    painter.setFont(fonts.regular);
    painter.setPen(Qt::black);
    const int middle = pass.marginTop + pass.height + pass.marginBottom / 2;
    painter.drawText(pass.width / 2, middle - regular.Metrics().height() / 2 + regular.Metrics().ascent(),
                     PageFooterText(pageNumber, pass.pageCount));
  }
  painter.restore();
}
