// The one drawing routine of the contents pane. The screen, the printed pages
// and the pass that counts the pages all run it, so what is printed is laid
// out exactly as what was counted, and the screen differs only by its layout
// record (no margins, one endless page, wrapping as the user set it).
//
// Each displayed entry is a title line followed by its matching lines; a
// matching line is drawn as up to three segments (before the match, the
// match, after it), each broken into rows after spaces. Lines are never split
// across pages: a line that does not fit in the rest of a page moves whole to
// the next one, its number with it.
//
// Where a run of text starts is the measured advance of the text before it
// on its row (fractional, as the text is drawn), never a sum of rounded
// character widths, so a match starts exactly where the text before it ends.
// ContentsLineSetter lays out and draws one line at a time, which lets the
// screen lay out only the lines it shows.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class QPaintDevice;
class ResultItem;

// One row of a broken segment: characters [start, start + length), width in
// device units.
struct TextRow {
  int start = 0;
  int length = 0;
  int width = 0;

  bool operator==(const TextRow&) const = default;
};

// A segment's text as it is broken and drawn: tabs become single spaces.
QString SegmentText(QString text);

// Breaks text into rows. advances[i] is the width of character i (0 for the
// second half of a surrogate pair). firstWidth is what is left on the current
// row, fullWidth a whole row. Without wrapping the text is one row. With
// wrapping, each row takes the characters that fit, at least 10 on a row that
// starts at the margin; a row that would cut a word ends after the last space
// before the cut (not at the row's first character) when there is one. A
// first row with no room at all comes back empty: the text starts on the
// next row.
std::vector<TextRow> BreakIntoRows(QStringView text, const std::vector<int>& advances, int firstWidth, int fullWidth,
                                   bool wrap);
// The same with fractional widths, as fonts measure them.
std::vector<TextRow> BreakIntoRows(QStringView text, const std::vector<qreal>& advances, qreal firstWidth,
                                   qreal fullWidth, bool wrap);

// The three fonts of one device, made from the base description: regular
// (normal weight), found (normal, underlined; only its metrics are read) and
// bold (bold, underlined) for titles and matched text. The height is
// pointTenths tenths of a point at dpiY pixels per inch.
struct ContentsFonts {
  QFont regular;
  QFont found;
  QFont bold;
};
ContentsFonts MakeContentsFonts(const QFont& base, int pointTenths, int dpiY);

// A colour stored as 0x00BBGGRR.
QColor ColorFromColorRef(unsigned colorRef);
unsigned ColorRefFromColor(const QColor& color);

// Where a page begins: at the title of entry `entry` (title true) or at its
// hit line `hit`.
struct ContentsPageStart {
  int entry = 0;
  int hit = 0;
  bool title = true;

  bool operator==(const ContentsPageStart&) const = default;
};

// The layout record of one pass; values in device units.
struct ContentsPass {
  // What to lay out.
  int width = 0;   // 0: no wrapping at all
  int height = 0;  // 0: one endless page
  int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  const std::vector<ResultItem*>* entries = nullptr;
  int firstEntry = 0;
  int firstHit = 0;
  int firstPage = 0;    // pages before it are laid out but not drawn
  int pageLimit = -1;   // stop when this page is reached; -1: no limit
  bool drawing = true;  // false in the counting pass
  // A pass that starts where a remembered page begins: false when that is
  // hit line firstHit of the first entry, without the entry's title; and the
  // number of that page.
  bool firstTitle = true;
  int startPage = 0;
  bool contentsSearch = false;
  bool printing = false;
  bool wordWrap = false;  // the user's setting
  unsigned highlightColor = 0xFF0000;
  QColor textColor = Qt::black;  // the screen's palette text; black on paper
  int pageCount = 0;             // from the counting pass, for the footer
  int dpiX = 96;
  // Only rows that meet [clipTop, clipBottom) are drawn; the layout runs
  // over everything so that the sizes stay right.
  int clipTop = -2147483647;
  int clipBottom = 2147483647;

  // When set, receives where each page after startPage begins, in order
  // (also the page at which pageLimit stopped the pass).
  std::vector<ContentsPageStart>* pageStarts = nullptr;

  // What the pass reached.
  int pages = 0;
  int maxX = 0;
  int maxY = 0;
  int stopEntry = 0;
  int stopHit = 0;
};

// One line laid out: its runs of text, each with its place, and its size.
struct ContentsRun {
  QString text;
  bool match = false;  // the matched text: bold, in the highlight colour
  bool bold = false;
  qreal x = 0;
  int row = 0;
};
struct ContentsLineLayout {
  std::vector<ContentsRun> runs;
  int rows = 1;
  int height = 0;  // rows times the row height, without the gap after the line
  int right = 0;   // the largest x reached
  bool title = false;
  std::int64_t lineNumber = 0;  // a matching line's number, drawn left of its first row
};

// Lays out and draws the lines of one pass on one device: the title of an
// entry (hit < 0) or its matching line number hit.
class ContentsLineSetter {
 public:
  ContentsLineSetter(QPaintDevice* device, const ContentsFonts& fonts, const ContentsPass& pass);
  ~ContentsLineSetter();
  ContentsLineSetter(const ContentsLineSetter&) = delete;
  ContentsLineSetter& operator=(const ContentsLineSetter&) = delete;

  ContentsLineLayout LayOut(const ResultItem& item, int hit) const;
  // Draws the rows of line that meet [clipTop, clipBottom), its top at top.
  void Draw(QPainter& painter, const ContentsLineLayout& line, int top, int clipTop, int clipBottom) const;
  // The height of a line of one row, and whether a line of that kind may
  // take more.
  int RowHeight(int hit) const;
  bool Wraps(int hit) const;
  // The space below every line.
  int Gap() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A line as plain text, for assistive technology: the title, or the line's
// number followed by the line.
QString ContentsLineText(const ResultItem& item, int hit);

// Runs one pass on painter (its device gives the metrics). The painter's
// font and pen are left as they were.
void RunContentsPass(QPainter& painter, const ContentsFonts& fonts, ContentsPass& pass);

// The footer of a printed page.
QString PageFooterText(int page, int pageCount);
