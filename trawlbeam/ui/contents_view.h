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
// repaint.
#pragma once

#include <QAbstractScrollArea>
#include <QFont>

#include <optional>
#include <string>
#include <vector>

#include "contents_painter.h"
#include "contents_printer.h"
#include "quorvel_view.h"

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
  // The last screen pass, for tests: sizes reached.
  const ContentsPass& LastPass() const { return lastPass_; }

  // The stored font when the window layout is remembered and both values
  // are stored, else the default (Arial, 8 points).
  static void ReadFontSettings(QFont& font, int& pointTenths);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;

 private:
  unsigned ReadHighlightColor();
  void RepaintNow();

  CQuorvelDoc& document_;
  QFont baseFont_;
  int pointTenths_ = kDefaultPointTenths;
  std::optional<ContentsFonts> screenFonts_;
  ContentsPass lastPass_;
};
