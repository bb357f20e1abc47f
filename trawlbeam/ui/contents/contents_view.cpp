/*
 * Keeps one record per line to show, a title or a hit, with its height and a running sum of
 * heights, and paints those crossing the exposed area. A change that makes this layout stale sets
 * a flag, and the next paint or accessibility request rebuilds it. Lines are then measured by
 * paintEvent just before drawing, or by a zero-interval timer working down the list; a mark per
 * line prevents measuring twice. When a height differs from its estimate, the tops below it and
 * the scroll ranges are computed again. Printing lays the same entries out separately, in
 * PrintContents.
 */
#include "contents/contents_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "app/application_printer.h"
#include "app/command_ids.h"
#include "app/prompter.h"
#include "document/quorvel_doc.h"
#include "results/result_item.h"
#include "results/result_set.h"
#include "search/search_controller.h"
#include "store/settings_store.h"
#include "dialogs/small_widgets.h"

namespace {

// Up to this many lines are laid out at once; more are laid out in slices.
constexpr std::size_t kLinesLaidOutAtOnce = 2000;
// A slice of the layout lasts about this long.
constexpr int kSliceMilliseconds = 8;

// The pane as assistive technology sees it: a read-only, multi-line text.
class ContentsAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ContentsAccessible(CFileContentsView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  // The cast to the text base must come before the conversion to void*: with two base classes that
  // part may lie at another address than the object itself.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true;
    state.multiLine = true;
    return state;
  }

  // Offsets count from the first line on screen, so after scrolling the same offset names another
  // character.
  QString text(int start, int end) const override { return Text().mid(start, end - start); }
  int characterCount() const override { return int(Text().size()); }
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int) override {}
  int selectionCount() const override { return 0; }
  void selection(int, int* start, int* end) const override { *start = *end = 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int offset, int* start, int* end) const override {
    *start = *end = offset;
    return QString();
  }

 private:
  QString Text() const { return static_cast<CFileContentsView*>(widget())->AccessibleText(); }
};

// Returning null for an object of another class leaves it to the next factory or to Qt's own
// handling.
QAccessibleInterface* ContentsAccessibleFactory(const QString&, QObject* object) {
  if (auto* view = qobject_cast<CFileContentsView*>(object)) return new ContentsAccessible(view);
  return nullptr;
}

// No size is set here: it travels separately in tenths of a point and is applied by
// MakeContentsFonts. The style hint asks for a sans serif face where Arial is missing.
QFont DefaultBaseFont() {
  QFont font(QStringLiteral("Arial"));
  font.setStyleHint(QFont::SansSerif, QFont::PreferAntialias);
  font.setWeight(QFont::Normal);
  return font;
}

}  // namespace

QString ContentsHelpText() {
  return QStringLiteral(
      "Affichage du contenu (zone imprimable)\n\nCe panneau affiche tous les fichiers sélectionnés dans le panneau "
      "de gauche (liste des fichiers). Si vous recherchez par contenu, alors ce panneau affiche aussi les lignes "
      "trouvées dans les fichiers sélectionnés.");
}

CFileContentsView::CFileContentsView(CQuorvelDoc& document, QWidget* parent)
    : QAbstractScrollArea(parent), document_(document) {
  setObjectName(QStringLiteral("ContentsView"));
  setAccessibleName(QStringLiteral("Contenu"));
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  ReadFontSettings(baseFont_, pointTenths_);
  horizontalScrollBar()->setRange(0, 0);
  verticalScrollBar()->setRange(0, 0);
  // The static makes the installation happen once per process, however many panes are opened.
  static const bool factoryInstalled = [] {
    QAccessible::installFactory(&ContentsAccessibleFactory);
    return true;
  }();
  Q_UNUSED(factoryInstalled);
  // With interval 0 the timer fires once the event loop has worked off its pending events, which
  // lets input and painting in between two slices.
  measureTimer_.setInterval(0);
  connect(&measureTimer_, &QTimer::timeout, this, &CFileContentsView::MeasureSlice);
  document_.AddView(this);
}

CFileContentsView::~CFileContentsView() { document_.RemoveView(this); }

bool CFileContentsView::OnCommand(int command) {
  switch (command) {
    case ID_FILE_PRINT: Print(); return true;
    case ID_FILE_PRINT_PREVIEW: Preview(); return true;
    default: return false;
  }
}

// The defaults are written first, so that each early return leaves a complete pair. Font and size
// are replaced together at the end, and only when both are stored, the size is a positive number
// and the font string parses.
void CFileContentsView::ReadFontSettings(QFont& font, int& pointTenths) {
  font = DefaultBaseFont();
  pointTenths = kDefaultPointTenths;
  if (!settings::Read(settings::kRememberWindowSize)) return;
  const std::unique_ptr<QSettings> store = settings::OpenSettings();
  store->beginGroup(QLatin1String(settings::kWindowSection));
  const QString fontKey = QLatin1String(settings::kContentsFont.name);
  const QString sizeKey = QLatin1String(settings::kContentsFontPointSize.name);
  if (!store->contains(fontKey) || !store->contains(sizeKey)) return;
  bool sizeRead = false;
  const int tenths = store->value(sizeKey).toInt(&sizeRead);
  QFont stored;
  if (!sizeRead || tenths <= 0 || !stored.fromString(store->value(fontKey).toString())) return;
  // Bold and underline mark the matches, so a stored font must not bring them along; family and
  // italics survive.
  stored.setWeight(QFont::Normal);
  stored.setUnderline(false);
  font = stored;
  pointTenths = tenths;
}

// Copies the setting into the document, where ScreenPass picks the colour up, so this has to run
// before a pass is built.
unsigned CFileContentsView::ReadHighlightColor() {
  const int colour = settings::Read(settings::kHighlightColor, document_.HighlightColor());
  document_.SetHighlightColor(colour);
  return static_cast<unsigned>(colour);
}

// repaint() draws before it returns, so a visible pane has its new layout by then. A hidden pane
// is not painted and stays marked until it is shown or its text is asked for.
void CFileContentsView::RepaintNow() {
  Invalidate();
  viewport()->repaint();
}

// The timer is stopped so that no slice measures old lines against entries that may have changed.
// No repaint is requested here; that is left to the caller.
void CFileContentsView::Invalidate() {
  dirty_ = true;
  measureTimer_.stop();
}

void CFileContentsView::OnViewMessage(ViewMessage message, StatusMessage*) {
  switch (message) {
    case WM_SEARCH_STARTING:
    case WM_CONTENTS_REFRESH:
    case WM_CONTENTS_WORDWRAP: RepaintNow(); break;
    case WM_CONTENTS_FONT: ChooseFont(); break;
    case WM_CONTENTS_COLOUR: ChooseColour(); break;
    case WM_CONTENTS_PRINT: Print(); break;
    case WM_CONTENTS_PREVIEW: Preview(); break;
    default: break;
  }
}

void CFileContentsView::ChooseFont() {
  QFont font = baseFont_;
  font.setPointSizeF(pointTenths_ / 10.0);
  if (const std::optional<QFont> chosen = document_.Prompts().Font(this, font)) {
    font = *chosen;
    font.setWeight(QFont::Normal);
    font.setUnderline(false);
    // A font sized in pixels reports a point size of -1 and is converted by the resolution: 16
    // pixels at 96 dpi are 12 points, kept as 120.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / logicalDpiY();
    pointTenths_ = std::max(1, static_cast<int>(points * 10.0 + 0.5));
    baseFont_ = font;
    // Rebuild makes fonts only when there are none, so the old ones have to go. setter_ still
    // refers to them, which is why Invalidate must follow before anything is measured: it holds
    // off MeasureSlice until Rebuild has made a new setter.
    screenFonts_.reset();
    Invalidate();
    settings::Write(settings::kContentsFont, font.toString());
    settings::Write(settings::kContentsFontPointSize, pointTenths_);
  }
  RepaintNow();
}

void CFileContentsView::ChooseColour() {
  QColor colour = ColorFromColorRef(ReadHighlightColor());
  if (const std::optional<QColor> picked = document_.Prompts().Color(this, colour)) {
    colour = *picked;
    const unsigned chosen = ColorRefFromColor(colour);
    document_.SetHighlightColor(static_cast<int>(chosen));
    // The setting has to be written before the repaint, because paintEvent reads it back into the
    // document and would restore the old colour.
    settings::Write(settings::kHighlightColor, static_cast<int>(chosen));
  }
  RepaintNow();
}

// The job borrows the document's entry list instead of copying it, so it has to be used while that
// list stands.
ContentsPrintJob CFileContentsView::PrintJob() {
  ContentsPrintJob job;
  job.entries = &document_.DisplayedEntries();
  job.contentsSearch = document_.Controller().Shown().containingEnabled;
  job.wordWrap = document_.WordWrap();
  job.highlightColor = ReadHighlightColor();
  job.baseFont = baseFont_;
  job.pointTenths = pointTenths_;
  return job;
}

void CFileContentsView::Print() {
  // Every matching line is printed, also of files still being rescanned.
  document_.WaitForRescan();
  QPrinter& printer = ApplicationPrinter();
  // The printer object is not made anew for this dialog and could still carry the page range of an
  // earlier job.
  printer.setPrintRange(QPrinter::AllPages);
  QPrintDialog dialog(&printer, this);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  // How many pages there are is known only after PrintContents has laid them out, so the dialog
  // gets a fixed, wide range.
  dialog.setMinMax(1, 9999);
  if (document_.Prompts().Exec(dialog) != QDialog::Accepted) return;
  WaitCursor wait;
  PrintContents(printer, PrintJob(), document_.Prompts());
}

void CFileContentsView::Preview() {
  document_.WaitForRescan();
  QPrinter& printer = ApplicationPrinter();
  // The job is made inside the callback, so each call takes entries, font and colour as they are
  // at that moment.
  document_.Prompts().PrintPreview(
      this, printer, [this](QPrinter* target) { PrintContents(*target, PrintJob(), document_.Prompts()); });
}

ContentsPass CFileContentsView::ScreenPass() const {
  ContentsPass pass;
  // A width of 0 turns wrapping off in ContentsLineSetter::Wraps, whatever the other flags say.
  pass.width = document_.WordWrap() ? viewport()->width() : 0;
  pass.entries = &document_.DisplayedEntries();
  pass.contentsSearch = document_.Controller().Shown().containingEnabled;
  pass.wordWrap = document_.WordWrap();
  pass.highlightColor = static_cast<unsigned>(document_.HighlightColor());
  pass.textColor = palette().color(QPalette::Text);
  pass.dpiX = viewport()->logicalDpiX();
  return pass;
}

void CFileContentsView::Rebuild() {
  // Cleared at the start, because moving the scroll bars below reaches AnnounceChange, and a
  // reader that then asks for the text comes back to EnsureBuilt, which must not start a second
  // rebuild.
  dirty_ = false;
  ++generation_;
  measureTimer_.stop();
  if (!screenFonts_) screenFonts_ = MakeContentsFonts(baseFont_, pointTenths_, viewport()->logicalDpiY());
  const ContentsPass pass = ScreenPass();
  setter_ = std::make_unique<ContentsLineSetter>(viewport(), *screenFonts_, pass);
  const std::vector<ResultItem*>& entries = *pass.entries;
  // The same entries laid out again (their rescanned lines came in): the
  // line at the top of the pane stays there while lines above it grow.
  std::optional<LineRef> anchor;
  qint64 anchorOffset = 0;
  if (!lines_.empty() && &entries == builtFrom_ && entries.size() == builtCount_ && entries.data() == builtData_) {
    const std::size_t top = LineAt(verticalScrollBar()->value());
    // Read from the old lines_ and tops_, before both are overwritten. With a line top of 300 and
    // the bar at 310 the offset is 10.
    anchor = lines_[top];
    anchorOffset = verticalScrollBar()->value() - tops_[top];
  }
  builtFrom_ = &entries;
  builtCount_ = entries.size();
  builtData_ = entries.data();
  builtWrap_ = pass.wordWrap;
  lines_.clear();
  std::size_t anchorLine = 0;
  for (std::size_t e = 0; e < entries.size(); ++e) {
    lines_.push_back({int(e), -1});
    const int hits = int(entries[e]->Hits().size());
    for (int h = 0; h < hits; ++h) lines_.push_back({int(e), h});
    // The title sits just before the entry's hits. With 10 lines so far, 3 of them hits, hit 1
    // gives 10 - 3 + 1 = 8 and the title (-1) gives 6. A hit that is gone falls back to the last
    // one, and in an entry without hits to the title.
    if (anchor && anchor->entry == int(e))
      anchorLine = lines_.size() - std::size_t(hits) + std::size_t(std::min(anchor->hit, hits - 1));
  }
  // Without wrapping every line is one row: its height is known before it
  // is laid out; only its width waits.
  heights_.resize(lines_.size());
  for (std::size_t i = 0; i < lines_.size(); ++i) heights_[i] = setter_->RowHeight(lines_[i].hit) + setter_->Gap();
  measured_.assign(lines_.size(), false);
  laidOut_ = 0;
  nextToMeasure_ = 0;
  maxRight_ = 0;
  // A short list is measured completely here, so its scroll ranges are exact at once and the timer
  // is not started.
  if (lines_.size() <= kLinesLaidOutAtOnce) {
    for (std::size_t i = 0; i < lines_.size(); ++i) Measure(i);
    nextToMeasure_ = lines_.size();
  }
  UpdateTops(0);
  // Tops and ranges must be current first, because a scroll bar cuts a value down to its range.
  if (anchor && anchorLine < lines_.size())
    verticalScrollBar()->setValue(int(std::clamp<qint64>(tops_[anchorLine] + anchorOffset, 0, INT_MAX)));
  if (laidOut_ < lines_.size()) measureTimer_.start();
  AnnounceChange();
}

// The layout itself is discarded; only its height and right edge are kept. A result of true
// obliges the caller to run UpdateTops from this line: a line estimated at 14 + 4 pixels that
// wraps into three rows becomes 46, and the tops below it no longer fit.
bool CFileContentsView::Measure(std::size_t i) {
  if (measured_[i]) return false;
  const LineRef line = lines_[i];
  const ContentsLineLayout layout = setter_->LayOut(*(*builtFrom_)[std::size_t(line.entry)], line.hit);
  measured_[i] = true;
  ++laidOut_;
  maxRight_ = std::max(maxRight_, layout.right);
  const int height = layout.height + setter_->Gap();
  if (height == heights_[i]) return false;
  heights_[i] = height;
  return true;
}

void CFileContentsView::MeasureSlice() {
  // A stale layout is not measured further; Rebuild starts the timer again if lines are left.
  if (dirty_ || !setter_) {
    measureTimer_.stop();
    return;
  }
  QElapsedTimer clock;
  clock.start();
  std::size_t firstChanged = lines_.size();
  while (nextToMeasure_ < lines_.size()) {
    if (Measure(nextToMeasure_)) firstChanged = std::min(firstChanged, nextToMeasure_);
    ++nextToMeasure_;
    // The clock is read only at every 256th line, so a slice may run somewhat past its time.
    if ((nextToMeasure_ & 255) == 0 && clock.elapsed() >= kSliceMilliseconds) break;
  }
  if (firstChanged < lines_.size()) {
    // Lines above the view that grow must not move what is on screen.
    const std::size_t anchor = LineAt(verticalScrollBar()->value());
    // Taken before UpdateTops, which moves tops_ and may cut the bar's value. If the top line
    // starts at 600 with the bar at 610 and a line above grows by 14, the bar goes to 624.
    const qint64 offset = verticalScrollBar()->value() - tops_[anchor];
    UpdateTops(firstChanged);
    if (anchor > firstChanged) verticalScrollBar()->setValue(int(std::min<qint64>(tops_[anchor] + offset, INT_MAX)));
    viewport()->update();
  } else {
    // Even with heights unchanged, a wider line may have raised maxRight_.
    UpdateScrollRanges();
  }
  if (nextToMeasure_ >= lines_.size()) measureTimer_.stop();
}

// tops_[from] itself must be right already, so from has to be the first line whose height changed.
// Heights 18, 46, 18 give tops 0, 18, 64, 82.
void CFileContentsView::UpdateTops(std::size_t from) {
  tops_.resize(lines_.size() + 1);
  if (from == 0) tops_[0] = 0;
  for (std::size_t i = from; i < lines_.size(); ++i) tops_[i + 1] = tops_[i] + heights_[i];
  UpdateScrollRanges();
}

void CFileContentsView::UpdateScrollRanges() {
  const QRect client = viewport()->rect();
  // Without lines the height is that of the help text, which paintEvent has stored in
  // contentsSize_.
  const qint64 totalHeight = lines_.empty() ? contentsSize_.height() : tops_.back();
  const int totalWidth = lines_.empty() ? 0 : maxRight_;
  if (!lines_.empty()) contentsSize_ = QSize(totalWidth, int(std::min<qint64>(totalHeight, INT_MAX)));
  horizontalScrollBar()->setRange(0, std::max(0, totalWidth - client.width()));
  verticalScrollBar()->setRange(0, int(std::clamp<qint64>(totalHeight - client.height(), 0, INT_MAX)));
  horizontalScrollBar()->setPageStep(client.width());
  verticalScrollBar()->setPageStep(client.height());
  if (screenFonts_) {
    const QFontMetrics metrics(screenFonts_->regular, viewport());
    horizontalScrollBar()->setSingleStep(std::max(1, metrics.averageCharWidth()));
    verticalScrollBar()->setSingleStep(std::max(1, metrics.height()));
  }
}

std::size_t CFileContentsView::LineAt(int y) const {
  if (lines_.empty()) return 0;
  const auto after = std::upper_bound(tops_.begin(), tops_.end(), qint64(y));
  const std::size_t index = after == tops_.begin() ? 0 : std::size_t(after - tops_.begin()) - 1;
  return std::min(index, lines_.size() - 1);
}

void CFileContentsView::AnnounceChange() {
  QAccessibleEvent event(this, QAccessible::VisibleDataChanged);
  QAccessible::updateAccessibility(&event);
}

void CFileContentsView::EnsureBuilt() {
  // The entries or the wrapping changed behind the pane's back.
  const std::vector<ResultItem*>& entries = document_.DisplayedEntries();
  // Only the list's address, length and buffer are compared. New hits of an entry, or other
  // entries in the same buffer, go unnoticed here and need Invalidate.
  if (&entries != builtFrom_ || entries.size() != builtCount_ || entries.data() != builtData_ ||
      document_.WordWrap() != builtWrap_)
    dirty_ = true;
  if (dirty_) Rebuild();
}

QString CFileContentsView::AccessibleText() {
  EnsureBuilt();
  if (lines_.empty()) return ContentsHelpText();
  const std::size_t first = LineAt(verticalScrollBar()->value());
  if (accessibleGeneration_ == generation_ && accessibleFirst_ == first) return accessibleText_;
  QString text;
  for (std::size_t i = first; i < lines_.size(); ++i) {
    if (!text.isEmpty()) text += QLatin1Char('\n');
    text += ContentsLineText(*(*builtFrom_)[std::size_t(lines_[i].entry)], lines_[i].hit);
    // Stopping at the cap also bounds the work for very long lists, since the lines after it are
    // not decoded.
    if (text.size() >= kAccessibleTextCap) {
      text.truncate(kAccessibleTextCap);
      break;
    }
  }
  accessibleGeneration_ = generation_;
  accessibleFirst_ = first;
  accessibleText_ = text;
  return text;
}

void CFileContentsView::paintEvent(QPaintEvent* event) {
  const std::vector<ResultItem*>& entries = document_.DisplayedEntries();
  // The colour is read before EnsureBuilt, whose rebuild copies it from the document into setter_.
  // The fonts used below exist only after EnsureBuilt.
  ReadHighlightColor();
  EnsureBuilt();
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  const ContentsFonts& fonts = *screenFonts_;

  if (lines_.empty()) {
    painter.setFont(fonts.regular);
    painter.setPen(palette().color(QPalette::Text));
    QRect used;
    const QRect area = client.translated(0, -verticalScrollBar()->value());
    painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, ContentsHelpText(), &used);
    painter.end();
    // The height of the wrapped help text is known only from drawing it, so the scroll range
    // follows afterwards.
    contentsSize_ = QSize(0, used.height());
    UpdateScrollRanges();
    return;
  }

  const int dx = horizontalScrollBar()->value();
  const int dy = verticalScrollBar()->value();
  const int clipTop = event->rect().top() + dy;
  // bottom() of a QRect is its last pixel row, so + 1 makes the range half-open: 100 rows from 0,
  // scrolled by 50, give 50 to 150.
  const int clipBottom = event->rect().bottom() + 1 + dy;
  // The lines in view are laid out before they are drawn; their heights may
  // move the lines below, so the range is looked up again until it holds.
  std::size_t first = 0;
  std::size_t last = 0;
  // A round without a changed height ends the loop. Lines already measured report no change, so a
  // repeated round costs little, and the timer later passes over them too.
  for (int attempt = 0; attempt < 4; ++attempt) {
    first = LineAt(clipTop);
    last = first;
    std::size_t changed = lines_.size();
    for (std::size_t i = first; i < lines_.size() && tops_[i] < clipBottom; ++i) {
      if (Measure(i)) changed = std::min(changed, i);
      last = i;
    }
    if (changed == lines_.size()) break;
    UpdateTops(changed);
  }
  // The colour may have changed in another window since the layout.
  ContentsPass pass = ScreenPass();
  pass.highlightColor = static_cast<unsigned>(document_.HighlightColor());
  // setter_ keeps the colour it was built with, so painting uses a setter of its own.
  const ContentsLineSetter setter(viewport(), fonts, pass);
  // From here on the painter works in contents coordinates, like tops_, clipTop and clipBottom.
  painter.translate(-dx, -dy);
  for (std::size_t i = first; i <= last; ++i) {
    const LineRef line = lines_[i];
    const ContentsLineLayout layout = setter.LayOut(*entries[std::size_t(line.entry)], line.hit);
    setter.Draw(painter, layout, int(tops_[i]), clipTop, clipBottom);
  }
  painter.end();
  UpdateScrollRanges();
}

void CFileContentsView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) Invalidate();
}

void CFileContentsView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // Without wrapping no line depends on the width, and a new height alone changes only the scroll
  // ranges, which the next paint sets at its end.
  if (document_.WordWrap() && event->size().width() != event->oldSize().width()) Invalidate();
  viewport()->update();
}

// The deltas are ignored, because the paint reads the scroll bars itself. Assistive technology is
// told, since its text begins at the first visible line.
void CFileContentsView::scrollContentsBy(int, int) {
  viewport()->update();
  AnnounceChange();
}
