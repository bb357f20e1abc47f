// The contents pane on screen: the help text while nothing is selected, the
// selected entries with their matching lines (rescanned when their scan
// stopped early) and the highlight, word wrap on and off, the font and
// colour dialogs with their settings, printing and preview to PDF.
#include <QAccessible>
#include <QFont>
#include <QFontMetricsF>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/prompter.h"
#include "scan/content_scanner.h"
#include "contents/contents_painter.h"
#include "contents/contents_view.h"
#include "document/quorvel_doc.h"
#include "results/result_set.h"
#include "results_test_support.h"
#include "window_test_main.h"

namespace {

// Answers the pane's dialogs: a chosen font and colour, a PDF file for
// printing.
class FakeDialogs : public CDialogPrompter {
 public:
  std::optional<QFont> Font(QWidget*, const QFont& initial) override {
    offeredFont = initial;
    if (!accept) return std::nullopt;
    return chosenFont;
  }
  std::optional<QColor> Color(QWidget*, const QColor& initial) override {
    offeredColour = initial;
    if (!accept) return std::nullopt;
    return chosenColour;
  }
  int Exec(QDialog& dialog) override {
    auto* print = qobject_cast<QPrintDialog*>(&dialog);
    if (!print) return QDialog::Rejected;
    print->printer()->setOutputFormat(QPrinter::PdfFormat);
    print->printer()->setOutputFileName(pdf);
    return accept ? QDialog::Accepted : QDialog::Rejected;
  }
  void PrintPreview(QWidget*, QPrinter& printer, const std::function<void(QPrinter*)>& paint) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    paint(&printer);
    previewed = true;
  }

  bool accept = true;
  QFont chosenFont;
  QColor chosenColour;
  QFont offeredFont;
  QColor offeredColour;
  QString pdf;
  bool previewed = false;
};

// How many pixels of the image have exactly this colour.
int CountPixels(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) ++count;
  return count;
}

// A text pixel: dark grey, not the highlight (black text on white).
bool IsTextPixel(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  return r < 140 && g < 140 && b < 140 && std::abs(r - g) < 40 && std::abs(g - b) < 40;
}
bool IsRedPixel(QRgb pixel) { return qRed(pixel) > 150 && qGreen(pixel) < 90 && qBlue(pixel) < 90; }

// Where the match (red) starts on the first image row that has red, and the
// right end of the text to its left on the rows of that line of text.
struct MatchEdges {
  int matchLeft = -1;
  int textRight = -1;
  int row = -1;
};
MatchEdges FindMatchEdges(const QImage& image, int rowHeight) {
  MatchEdges edges;
  for (int y = 0; y < image.height() && edges.row < 0; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (IsRedPixel(image.pixel(x, y))) {
        edges.row = y;
        break;
      }
  if (edges.row < 0) return edges;
  // The text row around the first red pixel row (the top of a bold glyph).
  const int top = edges.row;
  const int bottom = std::min(image.height(), top + rowHeight);
  edges.matchLeft = image.width();
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < image.width(); ++x)
      if (IsRedPixel(image.pixel(x, y))) edges.matchLeft = std::min(edges.matchLeft, x);
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < edges.matchLeft; ++x)
      if (IsTextPixel(image.pixel(x, y))) edges.textRight = std::max(edges.textRight, x);
  return edges;
}

}  // namespace

class ContentsViewTest : public QObject {
  Q_OBJECT

 private:
  SettingsSandbox sandbox_;
  TempTree tree_;
  QTemporaryDir out_;

  static void HighlightInRed() {
    auto store = settings::OpenSettings();
    store->setValue(QStringLiteral("Window Settings/HighlightColor"), 0x0000FF);
  }

  // A document whose result set holds one file of `lines` matching lines,
  // scanned only up to its first hit (as a first-phase scan leaves it): the
  // first hit comes before 90 KB of other lines, the rest after them.
  void FillDocument(CQuorvelDoc& document, int lines, const std::string& longLine = {},
                    const std::string& name = "found.txt", int padding = 3000) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
      text += "ligne " + std::to_string(i) + " avec\tle mot ici\n";
      if (i == 1)
        for (int pad = 0; pad < padding; ++pad) text += "remplissage sans rien a trouver\n";
    }
    text += longLine;
    QVERIFY(tree_.File(name, text));
    SearchController& controller = document.Controller();
    controller.Shown().containingEnabled = true;
    controller.ContentsMatcher().SetExpression(QStringLiteral("mot"), false);
    FileResult item(tree_.Root(), name, text.size(), FileTimeFromUnix(1'700'000'000, 0));
    std::vector<char> work(kScanBufferSize);
    std::vector<char> read(kScanBufferSize);
    item.ScanContents(controller.ContentsMatcher(), work.data(), read.data(), kScanBufferSize, &controller.Shown(),
                      true);
    controller.Results().Add(item);
  }

 private slots:
  void init() { sandbox_.Clear(); }

  void helpTextWhileNothingIsShown() {
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QImage image = view.viewport()->grab().toImage();
    QVERIFY(CountPixels(image, view.palette().color(QPalette::Text).rgb()) > 50);
    QCOMPARE(view.LineCount(), std::size_t(0));
    QVERIFY(view.ContentsSize().height() > 0);
    QVERIFY(ContentsHelpText().startsWith(QStringLiteral("Affichage du contenu (zone imprimable)\n\n")));
  }

  // Showing a selection of files whose scan stopped at their first hit
  // shows them at once and rescans them off the window's thread: the
  // window's timers go on firing meanwhile, the line at the top of the pane
  // stays there as the lines above it grow, and in the end every line of
  // every file is drawn, in order, with the match in the highlight colour.
  void showsTheSelectionWithItsRescannedLines() {
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    view.resize(500, 120);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::vector<std::string> paths;
    QString expected;
    for (int f = 0; f < 6; ++f) {
      const std::string name = "found" + std::to_string(f) + ".txt";
      FillDocument(document, 5 + f, {}, name, 60'000);
      paths.push_back(tree_.Root() + name);
      ResultItem* item = document.Controller().Results().FindByPath(paths.back());
      QCOMPARE(item->HitCount(), 1);
      // What a complete scan on the spot shows.
      const std::unique_ptr<ResultItem> complete = item->Clone();
      complete->RescanContents(document.Controller().ContentsMatcher(), &document.Controller().Shown());
      for (int hit = -1; hit < complete->HitCount(); ++hit)
        expected += (expected.isEmpty() ? QString() : QStringLiteral("\n")) + ContentsLineText(*complete, hit);
    }
    HighlightInRed();
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(1);
    connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start();
    QVERIFY(document.ShowContents(paths));
    QCOMPARE(document.DisplayedEntries().size(), paths.size());
    QVERIFY(document.RescanPending());
    QCOMPARE(ticks, 0);
    view.viewport()->repaint();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    const QString topLine = view.AccessibleText().section(QLatin1Char('\n'), 0, 0);
    QVERIFY(view.verticalScrollBar()->value() > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!document.RescanPending(), 20'000);
    QVERIFY(ticks > 0);
    view.viewport()->repaint();
    QCOMPARE(view.AccessibleText().section(QLatin1Char('\n'), 0, 0), topLine);
    view.verticalScrollBar()->setValue(0);
    for (std::size_t f = 0; f < paths.size(); ++f) QCOMPARE(document.DisplayedEntries()[f]->HitCount(), int(5 + f));
    QCOMPARE(view.AccessibleText(), expected);
    const QImage image = view.viewport()->grab().toImage();
    QVERIFY(CountPixels(image, qRgb(255, 0, 0)) > 20);
    QCOMPARE(document.HighlightColor(), 0x0000FF);
    // Every line was laid out: the drawing is taller than the pane.
    QVERIFY(view.ContentsSize().height() > view.viewport()->height());
    QVERIFY(view.verticalScrollBar()->maximum() > 0);
  }

  // A new selection stops the rescan of the previous one, which never
  // reaches its items afterwards.
  void aNewSelectionStopsTheRescanOfTheLastOne() {
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    view.resize(500, 400);
    view.show();
    FillDocument(document, 3, {}, "big.txt", 200'000);
    FillDocument(document, 1, {}, "small.txt", 0);
    QVERIFY(document.ShowContents({tree_.Root() + "big.txt"}));
    QVERIFY(document.ShowContents({tree_.Root() + "small.txt"}));
    QVERIFY(!document.RescanPending());
    QTest::qWait(2 * CQuorvelDoc::kRescanRefreshMs);
    QCOMPARE(document.Controller().Results().FindByPath(tree_.Root() + "big.txt")->HitCount(), 1);
  }

  // Word wrap off: a long line is one row and the pane scrolls sideways;
  // on: rows break, nothing is wider than the pane, the drawing is taller.
  void wordWrapOnAndOff() {
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    view.resize(700, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::string longLine = "mot";
    for (int i = 0; i < 60; ++i) longLine += " suite" + std::to_string(i);
    FillDocument(document, 1, longLine + "\n");
    QVERIFY(document.ShowContents({tree_.Root() + "found.txt"}));
    QTRY_VERIFY(!document.RescanPending());
    if (document.WordWrap()) document.SetWordWrap(false);
    view.viewport()->repaint();
    const int unwrappedHeight = view.ContentsSize().height();
    QVERIFY(view.ContentsSize().width() > view.viewport()->width());
    QVERIFY(view.horizontalScrollBar()->maximum() > 0);

    document.SetWordWrap(true);
    view.viewport()->repaint();
    QVERIFY(view.ContentsSize().width() <= view.viewport()->width());
    QCOMPARE(view.horizontalScrollBar()->maximum(), 0);
    QVERIFY(view.ContentsSize().height() > unwrappedHeight);
  }

  void fontDialogStoresTheFont_data() {
    QTest::addColumn<bool>("remember");
    QTest::newRow("remembered") << true;
    QTest::newRow("not remembered") << false;
  }

  void fontDialogStoresTheFont() {
    QFETCH(bool, remember);
    {
      auto store = settings::OpenSettings();
      store->setValue(QStringLiteral("Options/RememberWindowSize"), remember ? 1 : 0);
    }
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    {
      CFileContentsView view(document);
      QCOMPARE(view.PointTenths(), 80);
      dialogs.chosenFont = QFont(QStringLiteral("DejaVu Serif"));
      dialogs.chosenFont.setPointSizeF(12.5);
      dialogs.chosenFont.setBold(true);
      dialogs.chosenFont.setUnderline(true);
      document.BroadcastToViews(WM_CONTENTS_FONT);
      QCOMPARE(dialogs.offeredFont.pointSizeF(), 8.0);
      QCOMPARE(view.PointTenths(), 125);
      QCOMPARE(view.BaseFont().weight(), QFont::Normal);
      QVERIFY(!view.BaseFont().underline());
    }
    auto store = settings::OpenSettings();
    QCOMPARE(store->contains(QStringLiteral("Window Settings/ContentsFont")), remember);
    QCOMPARE(store->contains(QStringLiteral("Window Settings/ContentsFontPointSize")), remember);
    QFont font;
    int tenths = 0;
    CFileContentsView::ReadFontSettings(font, tenths);
    QCOMPARE(tenths, remember ? 125 : 80);
    QCOMPARE(font.family(), remember ? QStringLiteral("DejaVu Serif") : QStringLiteral("Arial"));
    if (remember) {
      QCOMPARE(store->value(QStringLiteral("Window Settings/ContentsFontPointSize")).toInt(), 125);
      // Only both values together count.
      store->remove(QStringLiteral("Window Settings/ContentsFontPointSize"));
      store->sync();
      CFileContentsView::ReadFontSettings(font, tenths);
      QCOMPARE(tenths, 80);
      QCOMPARE(font.family(), QStringLiteral("Arial"));
    }
  }

  // The colour is stored whatever "RememberWindowSize" says.
  void colourDialogStoresTheColour() {
    {
      auto store = settings::OpenSettings();
      store->setValue(QStringLiteral("Options/RememberWindowSize"), 0);
      store->setValue(QStringLiteral("Window Settings/HighlightColor"), 0x00FF00);
    }
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    dialogs.chosenColour = QColor(0x11, 0x22, 0x33);
    document.BroadcastToViews(WM_CONTENTS_COLOUR);
    QCOMPARE(dialogs.offeredColour, QColor(0, 255, 0));
    QCOMPARE(document.HighlightColor(), 0x332211);
    auto store = settings::OpenSettings();
    QCOMPARE(store->value(QStringLiteral("Window Settings/HighlightColor")).toInt(), 0x332211);
  }

  // The match of a 300-character line starts where the text before it ends
  // (the space before it kept), with word wrap off and on: positions come
  // from the measured text, not from summed character widths.
  void highlightStartsWhereTheTextBeforeEnds_data() {
    QTest::addColumn<bool>("wrap");
    QTest::newRow("no wrap") << false;
    QTest::newRow("word wrap") << true;
  }

  void highlightStartsWhereTheTextBeforeEnds() {
    QFETCH(bool, wrap);
    HighlightInRed();
    std::string before;
    for (int i = 0; before.size() < 280; ++i) before += "mo" + std::string(1, char('a' + i % 26)) + "illi ";
    const std::string line = before + "mutex" + std::string(15, 'z');
    QVERIFY(tree_.File("long.txt", line + "\n"));
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    document.SetWordWrap(wrap);
    CFileContentsView view(document);
    // Unhinted, as desktops set fonts: characters are fractions of a pixel
    // wide, which summed rounded widths get wrong.
    dialogs.chosenFont = QFont(QStringLiteral("DejaVu Sans"));
    dialogs.chosenFont.setPointSizeF(9);
    dialogs.chosenFont.setHintingPreference(QFont::PreferNoHinting);
    view.ChooseFont();
    view.resize(wrap ? 600 : 2800, 200);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    SearchController& controller = document.Controller();
    controller.Shown().containingEnabled = true;
    controller.ContentsMatcher().SetExpression(QStringLiteral("mutex"), false);
    controller.Results().Add(*ScannedFile(tree_.Root(), "long.txt", QStringLiteral("mutex")));
    QVERIFY(document.ShowContents({tree_.Root() + "long.txt"}));
    const QImage image = view.viewport()->grab().toImage();

    const ContentsFonts fonts = MakeContentsFonts(view.BaseFont(), view.PointTenths(), view.viewport()->logicalDpiY());
    const QFontMetricsF regular(fonts.regular, view.viewport());
    QVERIFY(regular.horizontalAdvance(QLatin1Char('m')) != std::floor(regular.horizontalAdvance(QLatin1Char('m'))));
    const MatchEdges edges = FindMatchEdges(image, QFontMetrics(fonts.regular, view.viewport()).height());
    QVERIFY(edges.matchLeft > 0);
    QVERIFY(edges.textRight > 0);
    // The space before the match stays free: the gap is a space wide.
    const qreal space = regular.horizontalAdvance(QLatin1Char(' '));
    const int gap = edges.matchLeft - edges.textRight - 1;
    QVERIFY2(gap >= space - 1 && gap <= space + 3, qPrintable(QStringLiteral("gap %1, space %2").arg(gap).arg(space)));
    if (!wrap) {
      // One row: the match starts at the indent plus the text before it.
      const qreal expected = QFontMetrics(fonts.regular, view.viewport()).horizontalAdvance(QStringLiteral("888888.")) +
                             regular.horizontalAdvance(QString::fromStdString(before));
      QVERIFY2(std::abs(edges.matchLeft - expected) <= 1,
               qPrintable(QStringLiteral("match at %1, expected %2").arg(edges.matchLeft).arg(expected)));
    }
  }

  // A dark palette: the pane draws its text and background from it, the
  // matches keep the user's colour.
  void darkPaletteDrawsLightTextOnDark() {
    HighlightInRed();
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    QPalette dark = view.palette();
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    view.setPalette(dark);
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    FillDocument(document, 5);
    QVERIFY(document.ShowContents({tree_.Root() + "found.txt"}));
    const QImage image = view.viewport()->grab().toImage();
    QCOMPARE(QColor(image.pixel(image.width() - 1, image.height() - 1)), QColor(30, 30, 30));
    QVERIFY(CountPixels(image, qRgb(230, 230, 230)) > 50);
    QCOMPARE(CountPixels(image, qRgb(0, 0, 0)), 0);
    QVERIFY(CountPixels(image, qRgb(255, 0, 0)) > 20);
  }

  // Assistive technology reads the pane as a read-only text of its lines.
  void linesAreReadAsText() {
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&view);
    QVERIFY(node && node->textInterface());
    QVERIFY(node->state().readOnly);
    QCOMPARE(node->text(QAccessible::Name), QStringLiteral("Contenu"));
    QAccessibleTextInterface* text = node->textInterface();
    QCOMPARE(text->text(0, text->characterCount()), ContentsHelpText());

    FillDocument(document, 3);
    QVERIFY(document.ShowContents({tree_.Root() + "found.txt"}));
    QTRY_VERIFY(!document.RescanPending());
    view.viewport()->repaint();
    const QStringList lines = text->text(0, text->characterCount()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].startsWith(tree_.RootText() + QStringLiteral("found.txt")));
    QCOMPARE(lines[1], QStringLiteral("1. ligne 1 avec le mot ici"));
    QCOMPARE(lines[3], QStringLiteral("3003. ligne 3 avec le mot ici"));
  }

  // A large selection shows at once: the lines on screen are laid out for
  // the first paint, the others follow from the event loop; the scroll
  // range covers them all from the start.
  void largeSelectionIsLaidOutOnDemand_data() {
    QTest::addColumn<bool>("wrap");
    QTest::newRow("no wrap") << false;
    QTest::newRow("word wrap") << true;
  }

  void largeSelectionIsLaidOutOnDemand() {
    QFETCH(bool, wrap);
    constexpr int kEntries = 5000;
    FakeDialogs dialogs;
    CQuorvelDoc document(dialogs);
    document.SetWordWrap(wrap);
    CFileContentsView view(document);
    view.resize(500, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    std::vector<std::string> paths;
    for (int i = 0; i < kEntries; ++i) {
      const std::string name = "f" + std::to_string(i) + ".txt";
      document.Controller().Results().Add(FileResult(tree_.Root(), name, 1, 0));
      paths.push_back(tree_.Root() + name);
    }
    QVERIFY(document.ShowContents(paths));
    QCOMPARE(view.LineCount(), std::size_t(kEntries));
    QVERIFY(view.LaidOutLines() < 100);
    const int rowHeight = view.verticalScrollBar()->singleStep();
    QVERIFY(view.verticalScrollBar()->maximum() >= (kEntries - 20) * rowHeight);
    // The last screenful is laid out when it is shown.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.viewport()->repaint();
    QVERIFY(view.LaidOutLines() < 200);
    QVERIFY(CountPixels(view.viewport()->grab().toImage(), view.palette().color(QPalette::Text).rgb()) > 50);
    QTRY_COMPARE(view.LaidOutLines(), std::size_t(kEntries));
  }

  void printAndPreviewWriteThePages() {
    QVERIFY(out_.isValid());
    FakeDialogs dialogs;
    dialogs.pdf = out_.filePath(QStringLiteral("print.pdf"));
    CQuorvelDoc document(dialogs);
    CFileContentsView view(document);
    FillDocument(document, 150);
    QVERIFY(document.ShowContents({tree_.Root() + "found.txt"}));
    document.BroadcastToViews(WM_CONTENTS_PRINT);
    const int pages = PdfPageCount(dialogs.pdf);
    QVERIFY(pages >= 2);
    QVERIFY(PdfPageText(dialogs.pdf, 2).contains(QStringLiteral("Page 2 of %1").arg(pages)));
    QVERIFY(PdfPageText(dialogs.pdf, 1).contains(QStringLiteral("found.txt")));
    QVERIFY(QFile::remove(dialogs.pdf));

    QVERIFY(view.OnCommand(57609));  // print preview while the pane is active
    QVERIFY(dialogs.previewed);
    QCOMPARE(PdfPageCount(dialogs.pdf), pages);

    // A print dialog that is cancelled prints nothing.
    QVERIFY(QFile::remove(dialogs.pdf));
    dialogs.accept = false;
    document.BroadcastToViews(WM_CONTENTS_PRINT);
    QVERIFY(!QFile::exists(dialogs.pdf));
  }
};

WINDOW_TEST_MAIN(ContentsViewTest)
#include "contents_view_test.moc"
