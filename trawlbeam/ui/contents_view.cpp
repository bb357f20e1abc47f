/*
 * Paints the displayed entries, or a help text when there are none, and carries out the pane's
 * print, preview, font and colour requests, which arrive through OnCommand or as view messages.
 * paintEvent also measures: it runs the drawing pass, keeps the record in lastPass_ and sets the
 * scroll ranges from it. A change of layout therefore needs a repaint, and a new font also needs
 * screenFonts_ reset, because paintEvent builds those fonts only when they are absent.
 */
#include "contents_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPaintEvent>
#include <QPrinter>
#include <QScrollBar>

#include <algorithm>
#include <memory>

#include "application_printer.h"
#include "command_ids.h"
#include "contents_dialogs.h"
#include "quorvel_doc.h"
#include "result_item.h"
#include "result_set.h"
#include "search_controller.h"
#include "settings_store.h"
#include "small_widgets.h"

namespace {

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
  // Registering comes last, so that a message sent from then on finds the font fields set. The
  // destructor undoes it, which means the document must outlive the view.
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

// The defaults are set first, so each early return leaves a complete font and size. The stored
// pair is taken only when both keys exist, the size is a number above 0 and the font string
// parses; otherwise neither half is used.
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
  stored.setWeight(QFont::Normal);
  stored.setUnderline(false);
  font = stored;
  pointTenths = tenths;
}

// Passes the document's current colour to the read and stores the answer back in the document.
// Painting and printing both come through here, so the view has no copy of its own to keep in
// step.
unsigned CFileContentsView::ReadHighlightColor() {
  const int colour = settings::Read(settings::kHighlightColor, document_.HighlightColor());
  document_.SetHighlightColor(colour);
  return static_cast<unsigned>(colour);
}

// repaint() paints a visible viewport before it returns, where update() would wait for the event
// loop.
void CFileContentsView::RepaintNow() { viewport()->repaint(); }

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
  // The size in use is pointTenths_, which baseFont_ need not match; without this the dialog could
  // open at another size.
  font.setPointSizeF(pointTenths_ / 10.0);
  if (CurrentContentsDialogs().ChooseFont(this, font)) {
    font.setWeight(QFont::Normal);
    font.setUnderline(false);
    // A font sized in pixels has no positive point size, so it is converted: 16 pixels at 96 dpi
    // are 12 points, kept as 120 tenths.
    const double points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / logicalDpiY();
    pointTenths_ = std::max(1, static_cast<int>(points * 10.0 + 0.5));
    baseFont_ = font;
    screenFonts_.reset();
    settings::Write(settings::kContentsFont, font.toString());
    settings::Write(settings::kContentsFontPointSize, pointTenths_);
  }
  RepaintNow();
}

void CFileContentsView::ChooseColour() {
  QColor colour = ColorFromColorRef(ReadHighlightColor());
  if (CurrentContentsDialogs().ChooseColour(this, colour)) {
    const unsigned chosen = ColorRefFromColor(colour);
    document_.SetHighlightColor(static_cast<int>(chosen));
    settings::Write(settings::kHighlightColor, static_cast<int>(chosen));
  }
  RepaintNow();
}

ContentsPrintJob CFileContentsView::PrintJob() {
  ContentsPrintJob job;
  // The job only points at the document's list and must be used before that list changes; Print
  // and Preview build it right where they draw.
  job.entries = &document_.DisplayedEntries();
  job.contentsSearch = document_.Controller().Shown().containingEnabled;
  job.wordWrap = document_.WordWrap();
  job.highlightColor = ReadHighlightColor();
  job.baseFont = baseFont_;
  job.pointTenths = pointTenths_;
  return job;
}

void CFileContentsView::Print() {
  QPrinter& printer = ApplicationPrinter();
  // Clears a page range left on the printer before the dialog shows it.
  printer.setPrintRange(QPrinter::AllPages);
  if (!CurrentContentsDialogs().SetUpPrintJob(this, printer)) return;
  WaitCursor wait;
  PrintContents(printer, PrintJob());
}

void CFileContentsView::Preview() {
  QPrinter& printer = ApplicationPrinter();
  CurrentContentsDialogs().Preview(this, printer, [this](QPrinter* target) { PrintContents(*target, PrintJob()); });
}

void CFileContentsView::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  const QRect client = viewport()->rect();
  if (!screenFonts_) screenFonts_ = MakeContentsFonts(baseFont_, pointTenths_, viewport()->logicalDpiY());
  const ContentsFonts& fonts = *screenFonts_;
  const std::vector<ResultItem*>& entries = document_.DisplayedEntries();
  const unsigned highlight = ReadHighlightColor();

  int totalWidth = 0;
  int totalHeight = 0;
  if (entries.empty()) {
    painter.setFont(fonts.regular);
    painter.setPen(palette().color(QPalette::Text));
    QRect used;
    // The help text is wrapped to the client width, so it scrolls only vertically and totalWidth
    // stays 0.
    const QRect area = client.translated(0, -verticalScrollBar()->value());
    painter.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, ContentsHelpText(), &used);
    totalHeight = used.height();
    lastPass_ = ContentsPass{};
  } else {
    ContentsPass pass;
    pass.width = document_.WordWrap() ? client.width() : 0;
    pass.entries = &entries;
    pass.contentsSearch = document_.Controller().Shown().containingEnabled;
    pass.wordWrap = document_.WordWrap();
    pass.highlightColor = highlight;
    pass.dpiX = viewport()->logicalDpiX();
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    pass.clipTop = event->rect().top() + dy;
    // QRect::bottom() is the last row inside the rectangle, while clipBottom is exclusive. Rows 0
    // to 99 scrolled by 200 give the clip 200 to 300.
    pass.clipBottom = event->rect().bottom() + 1 + dy;
    painter.translate(-dx, -dy);
    RunContentsPass(painter, fonts, pass);
    totalWidth = pass.maxX;
    totalHeight = pass.maxY;
    lastPass_ = pass;
  }
  painter.end();

  // Scroll sizes: the whole drawing, a page of the client, a line of one
  // character.
  const QFontMetrics metrics(fonts.regular, viewport());
  // The range is the part that does not fit: a drawing 1500 high in a client of 600 gives 0 to
  // 900. A shrinking range can lower the scroll value, which leads to scrollContentsBy and a
  // further paint.
  horizontalScrollBar()->setRange(0, std::max(0, totalWidth - client.width()));
  verticalScrollBar()->setRange(0, std::max(0, totalHeight - client.height()));
  horizontalScrollBar()->setPageStep(client.width());
  verticalScrollBar()->setPageStep(client.height());
  horizontalScrollBar()->setSingleStep(std::max(1, metrics.averageCharWidth()));
  verticalScrollBar()->setSingleStep(std::max(1, metrics.height()));
}

void CFileContentsView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // The scroll ranges depend on the client size, and with word wrap so do the row breaks;
  // paintEvent works out both again.
  viewport()->update();
}

// Queues the paint, because setRange inside paintEvent can lead here and repaint() would then
// recurse. No pixels are shifted; paintEvent reads the scroll values itself.
void CFileContentsView::scrollContentsBy(int, int) { viewport()->update(); }
