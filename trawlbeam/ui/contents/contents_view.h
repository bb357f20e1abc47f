// The contents pane: the lower right pane of a search window. It shows the
// entries selected in the results list, each as a title line and, after a
// contents search, every matching line with its number and the match
// highlighted; printing and the print preview print the same layout. It
// also owns the two appearance dialogs, the contents font and the highlight
// colour.
//
// The pane keeps no copy of what it shows: it draws the document's displayed
// entries (items of the result set) at every paint, re-reading the highlight
// colour each time, so another window's colour choice shows at the next
// repaint. It lays out only what it needs: the lines on screen at once, the
// others in slices from the event loop (their heights are estimated as one
// row until then), so a selection of a million entries shows at once. Text
// and background come from the palette, the matches keep the user's colour.
//
// For assistive technology the pane is a read-only text: the lines from the
// first one on screen on, one per line (see AccessibleText).
#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QTimer>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "contents/contents_painter.h"
#include "contents/contents_printer.h"
#include "document/quorvel_view.h"

class CQuorvelDoc;
class ResultItem;

// The help text shown while nothing is selected.
QString ContentsHelpText();

class CFileContentsView : public QAbstractScrollArea, public CQuorvelView {
  Q_OBJECT

 public:
  static constexpr int kDefaultPointTenths = 80;

  explicit CFileContentsView(CQuorvelDoc& document, QWidget* parent = nullptr);
  ~CFileContentsView() override;

  void OnViewMessage(ViewMessage message, StatusMessage* payload) override;
  QWidget* Widget() override { return this; }
  // Print and print preview when the pane is the active one.
  bool OnCommand(int command) override;

  // The font dialog, the colour dialog, printing and the preview.
  void ChooseFont();
  void ChooseColour();
  void Print();
  void Preview();

  const QFont& BaseFont() const { return baseFont_; }
  int PointTenths() const { return pointTenths_; }
  // What a print job of the current display draws.
  ContentsPrintJob PrintJob();
  // The size of what the pane draws (its lines, or the help text while
  // nothing is shown), which the scroll ranges follow.
  QSize ContentsSize() const { return contentsSize_; }
  // The lines laid out so far and in all (a title or a matching line each).
  std::size_t LaidOutLines() const { return laidOut_; }
  std::size_t LineCount() const { return lines_.size(); }
  // What assistive technology reads: the lines from the first one on screen
  // on, separated by line feeds, at most kAccessibleTextCap characters; the
  // help text while nothing is shown.
  static constexpr int kAccessibleTextCap = 64 * 1024;
  QString AccessibleText();

  // The stored font when the window layout is remembered and both values
  // are stored, else the default (Arial, 8 points).
  static void ReadFontSettings(QFont& font, int& pointTenths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  unsigned ReadHighlightColor();
  void RepaintNow();
  // Lays out anew at the next paint (entries, font, wrapping or width
  // changed).
  void Invalidate();
  ContentsPass ScreenPass() const;
  // Starts the layout of the displayed entries: every line gets its place,
  // measured when there are few, else estimated.
  void Rebuild();
  // Rebuilds when the layout is stale.
  void EnsureBuilt();
  // Lays out line i; true when its height changed.
  bool Measure(std::size_t i);
  // The lines from the first unmeasured one on, for a few milliseconds.
  void MeasureSlice();
  // Recomputes the tops of the lines from line `from` on.
  void UpdateTops(std::size_t from);
  void UpdateScrollRanges();
  // The line at y (the last one when y is below them all).
  std::size_t LineAt(int y) const;
  void AnnounceChange();

  struct LineRef {
    int entry;
    int hit;  // -1: the entry's title
  };

  CQuorvelDoc& document_;
  QFont baseFont_;
  int pointTenths_ = kDefaultPointTenths;
  std::optional<ContentsFonts> screenFonts_;
  QSize contentsSize_;

  bool dirty_ = true;
  std::unique_ptr<ContentsLineSetter> setter_;
  const std::vector<ResultItem*>* builtFrom_ = nullptr;
  std::size_t builtCount_ = 0;
  ResultItem* const* builtData_ = nullptr;
  bool builtWrap_ = false;
  std::vector<LineRef> lines_;
  std::vector<int> heights_;  // with the gap below
  std::vector<qint64> tops_;  // lines_.size() + 1 entries; the last is the total height
  std::vector<bool> measured_;
  std::size_t laidOut_ = 0;
  std::size_t nextToMeasure_ = 0;
  int maxRight_ = 0;
  QTimer measureTimer_;
  // AccessibleText is asked many times in a row; it is built once per
  // layout and first line on screen.
  std::uint64_t generation_ = 0;
  QString accessibleText_;
  std::uint64_t accessibleGeneration_ = ~std::uint64_t(0);
  std::size_t accessibleFirst_ = 0;
};
